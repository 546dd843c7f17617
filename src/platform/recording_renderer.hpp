#pragma once
// A renderer that keeps the frames it is given instead of drawing them: headless tests ask it
// what would be drawn (which meshes with which transforms, the lights, the cameras' viewports,
// the interface's items).
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/frame.hpp"
#include "platform/scene_object.hpp"

namespace ludo {

class RecordingRenderer : public RenderBackend {
  public:
    void render(const FrameData& frame, Log& /*log*/) override {
        last_ = frame;
        ++frames_;
    }
    bool capture(const std::string& /*pngPath*/, int /*sizeFactor*/) override {
        captureError_ = "a recording renderer keeps no pictures";
        return false;
    }

    // The last frame given; empty before the first.
    const FrameData& last() const { return last_; }
    int frames() const { return frames_; }

    // The meshes of the last frame drawn for this renderer component (an object may have
    // several components, a component one mesh).
    const FrameMesh* meshOf(const void* owner) const {
        for (const FrameMesh& m : last_.meshes)
            if (m.owner == owner) return &m;
        return nullptr;
    }
    // The interface items of the last frame that come from this object or lie below it.
    std::vector<const UiDrawItem*> itemsUnder(const SceneObject& root) const {
        std::vector<const UiDrawItem*> out;
        for (const UiDrawItem& it : last_.ui)
            for (const Transform* t = it.source ? &it.source->transform() : nullptr; t;
                 t = t->parent())
                if (&t->object() == &root) {
                    out.push_back(&it);
                    break;
                }
        return out;
    }

  private:
    FrameData last_;
    int frames_ = 0;
};

}  // namespace ludo
