#pragma once
// The game's own adverts behind the advertising SDK's classes: a banner strip at the bottom of
// the screen and full-screen interstitials, drawn by the engine as an overlay. It behaves as a
// network would: a request loads in the background, on a thread of its own that the main thread
// only polls, after a delay; a share of requests never loads; an interstitial is closed by the
// player with a button that appears after a moment, and the scene is paused behind it.
//
// On a fixed-step clock (headless) the delay counts on the engine's clock and the main thread
// waits for a load that is due but not yet made, so that a run with a seed repeats exactly.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads.hpp"
#include "platform/math.hpp"
#include "platform/overlay.hpp"
#include "platform/services.hpp"

namespace ludo {

struct Texture;

// What one advert shows. Texts hold their own line breaks.
// A rounded rectangle of an advert's icon, in fractions of the icon's square (0,0 bottom left).
struct IconShape {
    Rect rect;
    Color color;
    float corner = 0;  // fraction of the square's side
};

struct HouseAd {
    // Row 0 at the top; may be empty. Its pixels move to the screen's picture when it is shown.
    std::shared_ptr<Texture> picture;
    // A banner's icon drawn from shapes, in place of a picture: it needs no texture of its own,
    // which a software renderer would have to switch to and back on every frame.
    std::vector<IconShape> icon;
    std::string headline;
    std::string body;
    Color background{0.09f, 0.11f, 0.2f, 1};
};

struct HouseAdsOptions {
    float loadSeconds = 1;  // how long a request takes to load
    float fill = 1;         // the share of requests that load, 0 to 1
    float closeAfter = 2;   // seconds before an interstitial's close button appears
    uint64_t seed = 1;      // decides which requests load
    // Makes the advert of a request on the loading thread (it must not touch the engine);
    // `serial` counts the requests of that format from 0.
    std::function<HouseAd(AdFormat format, int serial)> make;
};

class HouseAds : public AdNetwork, public ScreenOverlay {
  public:
    HouseAds(Engine& engine, HouseAdsOptions options);
    ~HouseAds() override;
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    void initialize(const std::string& appId) override;
    std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;

    double update(Engine& engine) override;
    float reservedBottom(Screen s) const override;
    bool modal() const override { return open_ != nullptr; }
    bool press(Vec2 p) override;
    void release(Vec2 p) override;
    void draw(Screen s, std::vector<UiDrawItem>& out) const override;

    bool initialized() const { return initialized_; }
    bool bannerShowing() const { return shownBanner_.has_value(); }
    bool interstitialShowing() const { return open_ != nullptr; }
    // Where the open interstitial's close button is, once it has appeared: the top right
    // corner of the safe area (a tap within the close button's touch area closes it).
    std::optional<Rect> closeButton(Screen s) const;
    // The banner's rectangle (the standard size, centred at the bottom), in pixels, on a screen
    // without insets; placedBanner() is where it is drawn, at the bottom of the safe area.
    static Rect bannerRect(Screen s);
    Rect placedBanner(Screen s) const;

    // The sprite names the pictures are drawn under.
    static constexpr const char* kBannerSprite = "house-ad:banner";
    static constexpr const char* kInterstitialSprite = "house-ad:interstitial";

  private:
    struct Load;
    class Banner;
    class Interstitial;
    std::shared_ptr<Load> request(AdFormat format);
    void open(const std::shared_ptr<Load>& load);
    bool closeVisible() const;
    void loadingThread();
    void present(const char* sprite, std::shared_ptr<Texture>& slot, Texture* picture);

    Engine& engine_;
    HouseAdsOptions options_;
    Random random_;
    bool initialized_ = false;
    int serials_[2] = {0, 0};
    double now_ = 0;

    std::vector<std::weak_ptr<Load>> pending_;  // requests that will load, in request order
    std::weak_ptr<Load> newestBanner_;
    bool bannerPlaced_ = false;
    std::optional<HouseAd> shownBanner_;
    std::shared_ptr<Load> open_;  // the interstitial on screen
    // The pictures on screen: one texture each for the banner and the interstitial, whose
    // pixels each advert shown takes over, so that a renderer keeps one picture of each, however
    // many adverts come and go.
    std::shared_ptr<Texture> bannerPicture_, interstitialPicture_;
    uint64_t revisions_ = 0;
    double openedAt_ = 0;
    bool closePressed_ = false;
    bool closeShown_ = false;  // the close button, as last drawn

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Load>> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace ludo
