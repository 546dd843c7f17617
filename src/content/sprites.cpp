#include "content/sprites.hpp"

#include "content/icons.hpp"
#include "content/making.hpp"
#include "platform/engine.hpp"
#include "platform/sprites.hpp"

namespace ludo::content {

void registerSprites(Engine& engine) {
    SpriteRegistry& reg = engine.service<SpriteRegistry>();
    // Other pictures (an advert's) may be there already; the interface's come all at once.
    if (reg.has("dice1")) return;
    if (makingLate())
        for (auto& [name, paint] : iconMakers()) reg.addUnpainted(name, std::move(paint));
    else
        for (auto& [name, tex] : icons()) reg.add(name, tex);
}

}  // namespace ludo::content
