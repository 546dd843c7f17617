#pragma once
// The mobile advertising SDK as the game uses it: initialise with an application id, a banner
// view of the standard size at the bottom of the screen, an interstitial with load, is-loaded
// and show, and an ad request with no options. Adverts load in the background; the game
// registers no callbacks and only polls "is loaded", on the main thread.
//
// The engine's SDK is engine.service<Advertising>(): the program plugs in a backend (the
// game's own house adverts, or none); until it does, requests never load. A phone build plugs
// a real network's SDK in behind the same classes.
#include <functional>
#include <memory>
#include <string>

namespace ludo {

enum class AdFormat { Banner, Interstitial };
const char* adFormatName(AdFormat f);  // "banner", "interstitial"

// Sizes in points: a point is 1/360 of a portrait phone's width, so the standard banner is a
// little narrower than the screen of any phone.
struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize banner() { return {320, 50}; }
};
enum class AdPosition { Bottom };

// An ad request with no options (no targeting, no keywords).
struct AdRequest {};

// What the SDK did, for the game's trace: a load asked for, an advert loaded, one shown.
struct AdEvent {
    enum class Kind { Requested, Loaded, Shown };
    Kind kind;
    AdFormat format;
};

class BannerView {
  public:
    virtual ~BannerView() = default;
    // Loads an advert into the view; once loaded, it shows at the view's position.
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    // True from the frame in which the advert has loaded until it is shown.
    virtual bool isLoaded() const = 0;
    // Shows the loaded advert over the whole screen; the player closes it. Does nothing
    // unless isLoaded().
    virtual void show() = 0;
};

class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    virtual void initialize(const std::string& appId) = 0;
    // A new banner view takes the place of the ones made before (they are not stacked): the
    // strip shows the newest view's advert once it has loaded, the last loaded one until then.
    virtual std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;

    // Told of every request, load and show, on the main thread.
    std::function<void(const AdEvent&)> onEvent;

  protected:
    void report(AdEvent::Kind kind, AdFormat format) const {
        if (onEvent) onEvent({kind, format});
    }
};

// A network that never fills a request and draws nothing: no advert ever loads.
class NoAds : public AdNetwork {
  public:
    void initialize(const std::string& appId) override;
    std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
};

// The engine's advertising SDK.
class Advertising {
  public:
    // The backend in use; NoAds until one is set.
    AdNetwork& sdk();
    void use(std::shared_ptr<AdNetwork> network) { network_ = std::move(network); }

  private:
    std::shared_ptr<AdNetwork> network_;
};

}  // namespace ludo
