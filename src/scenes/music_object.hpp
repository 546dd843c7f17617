#pragma once
// The music object that both scenes hold; only the first one of a run plays and stays.
namespace ludo {
class Engine;
class SceneObject;
}  // namespace ludo

namespace ludo::scenes {

// Adds "Music": the looping music on an audio source that plays as it is created, and the
// component that keeps it across scene loads (a copy that a later scene brings removes itself
// before its sound starts).
SceneObject& addMusic(Engine& engine);

}  // namespace ludo::scenes
