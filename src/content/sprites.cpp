#include "content/sprites.hpp"

#include "content/icons.hpp"
#include "platform/engine.hpp"
#include "platform/sprites.hpp"

namespace ludo::content {

void registerSprites(Engine& engine) {
    SpriteRegistry& reg = engine.service<SpriteRegistry>();
    if (reg.size() > 0) return;
    for (auto& [name, tex] : icons()) reg.add(name, tex);
}

}  // namespace ludo::content
