#pragma once
// The pictures behind the interface's sprite names. The content layer fills it
// (engine.service<SpriteRegistry>()); the renderer looks names up when it draws an Image.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/look.hpp"
#include "platform/render.hpp"

namespace ludo {

class SpriteRegistry {
  public:
    // A later picture under the same name replaces the earlier one.
    void add(std::string name, std::shared_ptr<const Texture> texture) {
        sprites_[std::move(name)] = std::move(texture);
        lookChanged();
    }
    const Texture* get(const std::string& name) const {
        auto it = sprites_.find(name);
        return it == sprites_.end() ? nullptr : it->second.get();
    }
    // The owning pointer, for backends that cache uploads and must notice a replaced picture.
    std::shared_ptr<const Texture> find(const std::string& name) const {
        auto it = sprites_.find(name);
        return it == sprites_.end() ? nullptr : it->second;
    }
    bool has(const std::string& name) const { return sprites_.count(name) != 0; }
    std::size_t size() const { return sprites_.size(); }

  private:
    std::unordered_map<std::string, std::shared_ptr<const Texture>> sprites_;
};

}  // namespace ludo
