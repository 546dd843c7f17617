#pragma once
namespace ludo {
class Engine;
namespace content {
// Puts the interface's pictures into the engine's sprite registry (once per engine).
void registerSprites(Engine& engine);
}  // namespace content
}  // namespace ludo
