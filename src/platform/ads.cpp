/*
 * Provides the advertising backend that serves until the program sets another: its banners and
 * interstitials report each load request but never become loaded, so a game polling isLoaded()
 * simply carries on without adverts.
 */
#include "platform/ads.hpp"

namespace ludo {

const char* adFormatName(AdFormat f) {
    return f == AdFormat::Banner ? "banner" : "interstitial";
}

namespace {

class UnfilledBanner : public BannerView {
  public:
    explicit UnfilledBanner(std::function<void()> requested) : requested_(std::move(requested)) {}
    void loadAd(const AdRequest&) override { requested_(); }
    bool isLoaded() const override { return false; }

  private:
    std::function<void()> requested_;
};

class UnfilledInterstitial : public InterstitialAd {
  public:
    explicit UnfilledInterstitial(std::function<void()> requested)
        : requested_(std::move(requested)) {}
    void loadAd(const AdRequest&) override { requested_(); }
    bool isLoaded() const override { return false; }
    void show() override {}

  private:
    std::function<void()> requested_;
};

}  // namespace

void NoAds::initialize(const std::string&) {}

std::unique_ptr<BannerView> NoAds::createBanner(const std::string&, AdSize, AdPosition) {
    // The callback keeps a plain pointer to this network, so loadAd needs the network to be still
    // alive; replacing it through use() may destroy it.
    return std::make_unique<UnfilledBanner>(
        [this] { report(AdEvent::Kind::Requested, AdFormat::Banner); });
}

std::unique_ptr<InterstitialAd> NoAds::createInterstitial(const std::string&) {
    return std::make_unique<UnfilledInterstitial>(
        [this] { report(AdEvent::Kind::Requested, AdFormat::Interstitial); });
}

AdNetwork& Advertising::sdk() {
    // Created on first use, and again if use() was given a null pointer, so the dereference below
    // has an object.
    if (!network_) network_ = std::make_shared<NoAds>();
    return *network_;
}

}  // namespace ludo
