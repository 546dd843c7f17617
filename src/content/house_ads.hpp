#pragma once
// The game's own adverts, each promoting something the game really has: four players on one
// phone, the camera that follows a walking piece, the six that brings a piece out. Made in code
// on the advertising layer's loading thread (nothing here touches an engine); a process that
// draws nothing gets the interstitial's picture with its size alone.
#include "platform/ads.hpp"
#include "platform/house_ads.hpp"

namespace ludo::content {

inline constexpr int kHouseAdPictureSize = 512;
inline constexpr int kHouseAdCount = 3;

// The advert for a request: the adverts take turns, by the request's serial. An interstitial
// has a picture, a banner an icon of shapes.
HouseAd houseAd(AdFormat format, int serial);

}  // namespace ludo::content
