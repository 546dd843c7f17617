#pragma once
// The one ad component, `MobileAdsScript` on the scene object "AdManager": the first one
// survives every scene load and a later copy removes itself at creation; it initialises the
// advertising SDK once and requests and shows the adverts that the game scene and the menu
// ask for. The pacing values live in the match configuration (AdTime, AdCount, AdInterval,
// Adloaded, isMainSceneVisited).
#include <memory>
#include <string>

#include "platform/ads.hpp"
#include "platform/component.hpp"

namespace ludo {

class Engine;
class SceneObject;

class MobileAdsScript : public ComponentOf<MobileAdsScript> {
  public:
    MobileAdsScript() = default;
    // A copy has the scene-set ids and no views of its own.
    MobileAdsScript(const MobileAdsScript& o);

    // The views of the last requests; a new request replaces the reference.
    std::unique_ptr<BannerView> bannerView;
    std::unique_ptr<InterstitialAd> interstitial;
    // Scene-set. The Android ids serve every store platform; the iOS ones are not used.
    std::string AppID_Andriod;
    std::string AppID_IOS;
    std::string bannerID_Android;
    std::string videoID_Android;
    std::string bannerID_IOS;
    std::string videoID_IOS;

    void onCreate() override;
    void onBegin() override;

    // A banner of the standard size at the bottom of the screen, loaded with an empty request.
    void RequestBanner();
    // A new interstitial in place of any earlier one (loaded or not), loading.
    void RequestInterstitial();
    // Shows the interstitial if one was requested and has loaded, and counts it.
    void ShowInterstitial();

    // The "AdManager" object that holds the surviving component (the class-level reference),
    // or null before the first one was created.
    static SceneObject* instance(Engine& engine);
};

// The ad component as every caller finds it: the object "AdManager", then its component.
// Null when the scene has none.
MobileAdsScript* findAdComponent(Engine& engine);

// The menu's advert pacing, the whole of the menu's onFrame: once AdInterval has passed since
// the last interstitial, try to show one every frame, and request one when none has been
// requested by the menu since the last show. True when it had nothing to do, as it will
// have until `wake` (the clock's seconds) unless the configuration changes meanwhile.
bool menuAdPacing(Engine& engine, double& wake);

// Declared by the game without fields or operations of their own.
class AdManager : public ComponentOf<AdManager> {};
class Splashscreen : public ComponentOf<Splashscreen> {};
class PSpawner : public ComponentOf<PSpawner> {};

}  // namespace ludo
