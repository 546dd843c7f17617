#pragma once
// The interface's pictures, drawn in code: die faces "dice1" to "dice6", round badges
// "settings", "sound", "sound_off", "music", "music_off", "home", "restart", "play", "info",
// the plain round "button", the decorations "trophy" and "star", and the "panel" background.
// Each is an RGBA8 texture with straight alpha and a transparent surround; row 0 of `pixels` is
// the top of the picture. Generated once per process on first use.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render.hpp"

namespace ludo::content {

inline constexpr int kIconSize = 128;
inline constexpr int kPanelSize = 256;

// Every picture with the sprite name it is meant to be registered under.
std::vector<std::pair<std::string, std::shared_ptr<const Texture>>> icons();
// The same pictures, each painted the first time its function is called (once per process, as
// by icons()).
std::vector<std::pair<std::string, std::function<std::shared_ptr<const Texture>()>>> iconMakers();

}  // namespace ludo::content
