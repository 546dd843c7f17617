#pragma once
// The pictures behind the interface's sprite names. The content layer fills it
// (engine.service<SpriteRegistry>()); the renderer looks names up when it draws an Image.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/look.hpp"
#include "platform/render.hpp"

namespace ludo {

class SpriteRegistry {
  public:
    using Painting = std::function<std::shared_ptr<const Texture>()>;

    // A later picture under the same name replaces the earlier one.
    void add(std::string name, std::shared_ptr<const Texture> texture) {
        put(std::move(name), {std::move(texture), nullptr});
    }
    // A picture that is made the first time it is looked up, or by paintOne().
    void addUnpainted(std::string name, Painting paint) {
        put(std::move(name), {nullptr, std::move(paint)});
    }
    const Texture* get(const std::string& name) const { return find(name).get(); }
    // The owning pointer, for backends that cache uploads and must notice a replaced picture.
    std::shared_ptr<const Texture> find(const std::string& name) const {
        auto it = sprites_.find(name);
        return it == sprites_.end() ? nullptr : painted(it->second);
    }
    bool has(const std::string& name) const { return sprites_.count(name) != 0; }
    std::size_t size() const { return sprites_.size(); }
    // Makes one of the pictures not made yet (for the time between frames); false when none
    // is left.
    bool paintOne() {
        if (unpainted_ == 0) return false;
        for (auto& [name, s] : sprites_)
            if (s.paint) {
                painted(s);
                return true;
            }
        return false;
    }

  private:
    struct Sprite {
        std::shared_ptr<const Texture> texture;
        Painting paint;  // set until the picture is made
    };
    // The picture is the same whenever it is made: looking it up changes nothing a frame shows.
    const std::shared_ptr<const Texture>& painted(Sprite& s) const {
        if (s.paint) {
            s.texture = s.paint();
            s.paint = nullptr;
            --unpainted_;
        }
        return s.texture;
    }
    void put(std::string name, Sprite s) {
        Sprite& at = sprites_[std::move(name)];
        unpainted_ += (s.paint ? 1 : 0) - (at.paint ? 1 : 0);
        at = std::move(s);
        lookChanged();
    }
    // Looking up may make the picture.
    mutable std::unordered_map<std::string, Sprite> sprites_;
    mutable std::size_t unpainted_ = 0;
};

}  // namespace ludo
