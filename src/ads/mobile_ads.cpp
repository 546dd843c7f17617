/*
 * Keeps one advert object alive per engine and decides when the menu requests and shows
 * interstitials. Creation claims the shared slot and hooks SDK events into the trace, and the
 * later begin step initialises the SDK. Requests fill the component's views. A successful show
 * writes the time and count into MatchConfig, which menuAdPacing reads to choose its next action.
 */
#include "ads/mobile_ads.hpp"

#include "match/game_trace.hpp"
#include "match/match_config.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {

struct AdManagerInstance {
    SceneObject* object = nullptr;
};

const char* eventName(AdEvent::Kind k) {
    switch (k) {
        case AdEvent::Kind::Requested:
            return "ad_request";
        case AdEvent::Kind::Loaded:
            return "ad_loaded";
        case AdEvent::Kind::Shown:
            return "ad_shown";
    }
    return "";
}

}  // namespace

MobileAdsScript::MobileAdsScript(const MobileAdsScript& o)
    : ComponentOf<MobileAdsScript>(o),
      AppID_Andriod(o.AppID_Andriod),
      AppID_IOS(o.AppID_IOS),
      bannerID_Android(o.bannerID_Android),
      videoID_Android(o.videoID_Android),
      bannerID_IOS(o.bannerID_IOS),
      videoID_IOS(o.videoID_IOS) {}

// A destroyed holder counts as none, so the next component created can take the slot.
SceneObject* MobileAdsScript::instance(Engine& engine) {
    SceneObject* o = engine.service<AdManagerInstance>().object;
    return o && !o->isDestroyed() ? o : nullptr;
}

void MobileAdsScript::onCreate() {
    AdManagerInstance& holder = engine().service<AdManagerInstance>();
    if (instance(engine())) {
        // The holder itself may get here again, and must not be destroyed as its own duplicate.
        if (holder.object == &object()) return;
        // Off at once, so that the copy never begins (and never initialises the SDK again).
        object().setActive(false);
        engine().destroy(object());
        return;
    }
    holder.object = &object();
    engine().keepAcrossLoads(object());
    // What the SDK does goes into the game's trace, so that a headless run shows the pacing.
    Engine& e = engine();
    // The handler keeps a reference to the engine, so it must not be called after the engine is
    // gone.
    e.service<Advertising>().sdk().onEvent = [&e](const AdEvent& ev) {
        e.service<GameTrace>().emit(e, eventName(ev.kind), {{"kind", adFormatName(ev.format)}});
    };
}

void MobileAdsScript::onBegin() {
    engine().service<Advertising>().sdk().initialize(AppID_Andriod);
}

void MobileAdsScript::RequestBanner() {
    bannerView = engine().service<Advertising>().sdk().createBanner(
        bannerID_Android, AdSize::banner(), AdPosition::Bottom);
    bannerView->loadAd(AdRequest{});
}

void MobileAdsScript::RequestInterstitial() {
    interstitial = engine().service<Advertising>().sdk().createInterstitial(videoID_Android);
    interstitial->loadAd(AdRequest{});
}

void MobileAdsScript::ShowInterstitial() {
    // Leaving the pacing values untouched here lets the menu try again on its next frame.
    if (!interstitial || !interstitial->isLoaded()) return;
    interstitial->show();
    MatchConfig& cfg = engine().service<MatchConfig>();
    cfg.AdCount += 1;
    cfg.AdTime = engine().now();
    cfg.Adloaded = false;
}

MobileAdsScript* findAdComponent(Engine& engine) {
    SceneObject* o = engine.find("AdManager");
    return o ? o->getComponent<MobileAdsScript>() : nullptr;
}

// With AdInterval 60, AdTime 0, AdCount 0 and isMainSceneVisited set, a request goes out from 30
// and a show is tried from 60. A show at 60 moves AdTime to 60, so the half-interval test (60 >=
// 90) fails and that call requests nothing.
bool menuAdPacing(Engine& engine, double& wake) {
    MatchConfig& cfg = engine.service<MatchConfig>();
    const float now = engine.now();
    const bool due = now >= cfg.AdTime + cfg.AdInterval;
    wake = cfg.AdTime + cfg.AdInterval;
    if (!due && !(cfg.AdCount == 0 && cfg.isMainSceneVisited)) return true;
    MobileAdsScript* ads = findAdComponent(engine);
    if (!ads) return false;
    if (due) ads->ShowInterstitial();
    // AdTime as the show above left it.
    if (now >= cfg.AdTime + cfg.AdInterval * 0.5f && !cfg.Adloaded) {
        ads->RequestInterstitial();
        cfg.Adloaded = true;
        engine.log().write("Adloaded in Update main menu script");
    }
    return false;
}

}  // namespace ludo
