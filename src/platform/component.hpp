#pragma once
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/sequence.hpp"

namespace ludo {

class Engine;
class SceneObject;
class Transform;
class Collider;
struct Contact;

// Base of every behaviour. The engine calls, per component:
//   onCreate       once, when its object is created and active (all of a scene's onCreate
//                  calls run, in creation order, before any onBegin of that scene)
//   onBegin        once, before its first onFrame, in the frame after it was created
//   onFrame        every frame while enabled on an active object, in creation order
//   onSensorEnter  when a trigger collider of this object starts touching another collider
//   onContact      when a solid collider of this object starts touching another
//   onClicked      when the pointer presses on a collider of this object through the main camera
//   onAfterRender  after the frame was drawn
//   onEnabled / onDisabled when the component or its object turns on or off
class Component {
  public:
    Component() = default;
    Component(const Component& o) : enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    virtual void onCreate() {}
    virtual void onBegin() {}
    // The default notes that the class has no frame work, so the loop stops calling it.
    virtual void onFrame() { framesUnused_ = true; }
    virtual void onSensorEnter(Collider& /*other*/) {}
    virtual void onContact(const Contact& /*contact*/) {}
    virtual void onClicked() {}
    virtual void onAfterRender() { afterRenderUnused_ = true; }
    virtual void onEnabled() {}
    virtual void onDisabled() {}

    // A copy for a cloned object: public fields copied, working state as the copy constructor
    // leaves it.
    virtual std::unique_ptr<Component> cloneComponent() const = 0;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    SceneObject& object() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    // Starts a timed sequence that lives as long as this component.
    void startSequence(Sequence s);
    void stopAllSequences();

    bool created() const { return created_; }
    bool begun() const { return begun_; }
    uint64_t serial() const { return serial_; }

    // A tag per class; isKind(kindOf<T>()) says whether this component is a T for every class
    // that declares its own ComponentKind (each ComponentOf does), without a cast.
    template <class T>
    static const void* kindOf() {
        static const char tag = 0;
        return &tag;
    }
    virtual bool isKind(const void* kind) const { return kind == kindOf<Component>(); }

  protected:
    // Said from onFrame, by a call that changed nothing: as long as nothing else changes, no
    // call before the clock reaches `time` (seconds, as now()) would change anything either.
    // Once every component called in a frame has said so, the frames after it call no onFrame
    // until the earliest of those times, or until something else stirs: an input event, a
    // timed sequence, a tween, a physics event, a change of activity, of names or of what a
    // frame shows, or Engine::stir(). An earlier time than the true one is always safe.
    void restUntil(double time) {
        if (time < restUntil_) restUntil_ = time;
        rested_ = true;
    }
    // The same with no time: only a change elsewhere can give the next call something to do.
    // Said from onAfterRender, it is the same for those calls (which take no time).
    void rest() { rested_ = true; }

  private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* owner_ = nullptr;
    uint64_t serial_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool begun_ = false;
    bool dead_ = false;
    bool framesUnused_ = false;
    bool afterRenderUnused_ = false;
    bool rested_ = false;  // in the call under way, by restUntil() or rest()
    double restUntil_ = std::numeric_limits<double>::infinity();
};

// Whether T answers isKind for itself (a class below one that does, without a ComponentKind
// of its own, is found by a cast).
template <class T>
concept HasOwnKind = requires {
    typename T::ComponentKind;
}
&&std::same_as<typename T::ComponentKind, T>;

// Gives a component type its clone operation and its kind.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
  public:
    using Base::Base;
    using ComponentKind = Derived;
    std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    bool isKind(const void* kind) const override {
        return kind == Component::kindOf<Derived>() || Base::isKind(kind);
    }
};

}  // namespace ludo
