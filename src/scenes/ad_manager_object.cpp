// The object "AdManager" as every scene that holds it sets it up.
#include "ads/mobile_ads.hpp"
#include "platform/engine.hpp"
#include "scenes/promo_objects.hpp"

namespace ludo::scenes {

SceneObject& addAdManager(Engine& e) {
    SceneObject& o = e.createObject("AdManager");
    auto& ads = o.addComponent<MobileAdsScript>();
    // The game's own house adverts: these ids name this game's placements to them. A network's
    // SDK on a phone build gets that network's ids here.
    ads.AppID_Andriod = "ludo3d.house";
    ads.AppID_IOS = "ludo3d.house.ios";
    ads.bannerID_Android = "ludo3d.house.banner";
    ads.videoID_Android = "ludo3d.house.interstitial";
    ads.bannerID_IOS = "ludo3d.house.ios.banner";
    ads.videoID_IOS = "ludo3d.house.ios.interstitial";
    o.addComponent<AdManager>();
    return o;
}

}  // namespace ludo::scenes
