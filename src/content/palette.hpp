#pragma once
// The colours the content generators share, so the board, the pieces and the interface agree.
#include "content/raster.hpp"

namespace ludo::content::palette {

inline constexpr Rgba kBlue = rgb(0x1f77e0);
inline constexpr Rgba kRed = rgb(0xe53935);
inline constexpr Rgba kYellow = rgb(0xfbc62a);
inline constexpr Rgba kGreen = rgb(0x2eaa4a);

inline constexpr Rgba kTrackWhite = rgb(0xfbfbf7);
inline constexpr Rgba kCellLine = rgb(0x3a404c);
inline constexpr Rgba kRim = rgb(0x283244);
inline constexpr Rgba kRimLine = rgb(0xd9b45a);
inline constexpr Rgba kSafeStar = rgb(0xc3cad8);
inline constexpr Rgba kSafeStarLine = rgb(0x6b7488);

inline constexpr Rgba kWhite = rgb(0xffffff);
inline constexpr Rgba kInk = rgb(0x23262e);

// Indexed by turn - 1.
inline constexpr Rgba kTeam[4] = {kBlue, kRed, kYellow, kGreen};

}  // namespace ludo::content::palette
