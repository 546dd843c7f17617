#pragma once
// An advertising SDK whose loading the test decides: every request stays loading until the
// test lets it load or fail. It counts what the game asked of it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads.hpp"

namespace ludo::testing {

class ScriptedAds : public AdNetwork {
  public:
    struct Load {
        AdFormat format;
        bool loaded = false;
        bool shown = false;
    };
    std::vector<std::shared_ptr<Load>> loads;  // every request, in order
    int initialized = 0;
    std::string appId;
    std::vector<std::string> unitIds;  // of every view made, in order

    void initialize(const std::string& id) override {
        ++initialized;
        appId = id;
    }
    std::unique_ptr<BannerView> createBanner(const std::string& unit, AdSize, AdPosition) override {
        unitIds.push_back(unit);
        return std::make_unique<Banner>(*this);
    }
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unit) override {
        unitIds.push_back(unit);
        return std::make_unique<Interstitial>(*this);
    }

    // Lets the latest request of that format load (true) or fail for good (false).
    void finishLatest(AdFormat f, bool fills = true) {
        for (auto it = loads.rbegin(); it != loads.rend(); ++it)
            if ((*it)->format == f) {
                (*it)->loaded = fills;
                if (fills) report(AdEvent::Kind::Loaded, f);
                return;
            }
    }
    int requests(AdFormat f) const {
        return static_cast<int>(
            std::count_if(loads.begin(), loads.end(), [&](auto& l) { return l->format == f; }));
    }
    int shows() const {
        return static_cast<int>(
            std::count_if(loads.begin(), loads.end(), [](auto& l) { return l->shown; }));
    }

  private:
    std::shared_ptr<Load> start(AdFormat f) {
        loads.push_back(std::make_shared<Load>(Load{f}));
        report(AdEvent::Kind::Requested, f);
        return loads.back();
    }
    class Banner : public BannerView {
      public:
        explicit Banner(ScriptedAds& n) : n_(n) {}
        void loadAd(const AdRequest&) override { load_ = n_.start(AdFormat::Banner); }
        bool isLoaded() const override { return load_ && load_->loaded; }

      private:
        ScriptedAds& n_;
        std::shared_ptr<Load> load_;
    };
    class Interstitial : public InterstitialAd {
      public:
        explicit Interstitial(ScriptedAds& n) : n_(n) {}
        void loadAd(const AdRequest&) override { load_ = n_.start(AdFormat::Interstitial); }
        bool isLoaded() const override { return load_ && load_->loaded && !load_->shown; }
        void show() override {
            if (!isLoaded()) return;
            load_->shown = true;
            n_.report(AdEvent::Kind::Shown, AdFormat::Interstitial);
        }

      private:
        ScriptedAds& n_;
        std::shared_ptr<Load> load_;
    };
};

}  // namespace ludo::testing
