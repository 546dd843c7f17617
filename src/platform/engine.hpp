#pragma once
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio.hpp"
#include "platform/backend.hpp"
#include "platform/component.hpp"
#include "platform/physics.hpp"
#include "platform/scene_object.hpp"
#include "platform/services.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

namespace ludo {

class Camera;

struct EngineOptions {
    bool fixedStep = true;      // headless clock
    float step = 1.0f / 60.0f;  // seconds per frame with a fixed step
    uint64_t seed = 1;
    bool echoLog = false;
    Screen screen{1080, 1920};
};

class Scheduler {
  public:
    explicit Scheduler(Engine& e) : engine_(e) {}
    ~Scheduler();
    // Runs the sequence up to its first wait; it lives on until it ends or its owner goes.
    void start(Component& owner, Sequence s);
    void stopOwnedBy(const Component& owner);
    void stopAll();
    // Frame step 6: waits for seconds and for the next frame that are over, in start order.
    void resumeFrameWaits();
    // Frame step 8: waits for the end of this frame.
    void resumeEndOfFrame();
    int count() const;
    // Grows with every sequence started or resumed.
    uint64_t resumes() const { return resumes_; }
    Engine& engine() { return engine_; }
    // A sequence began a wait (from the wait itself): the frames know then that a look through
    // the sequences may find one ready.
    void noteWait(WaitKind kind, float until) {
        if (kind == WaitKind::Seconds) due_ = std::min(due_, until);
        if (kind == WaitKind::NextFrame) frameWaits_ = true;
        if (kind == WaitKind::EndOfFrame) endWaits_ = true;
    }

  private:
    struct Entry {
        const Component* owner;
        Sequence::Handle handle;
    };
    template <class Ready>
    void resumeWhere(Ready ready);
    Engine& engine_;
    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    Sequence::Handle running_{};
    bool cancelRunning_ = false;
    int passes_ = 0;
    uint64_t resumes_ = 0;
    // What the waits of the sequences may need, taken again from them after each pass that
    // looked at them all: no sequence waits for seconds that end before due_, none waits for
    // the next frame unless frameWaits_, none for the end of the frame unless endWaits_.
    // In between, each new wait adds to them (noteWait); a sequence that goes leaves them as
    // they were, which costs at most one pass that finds nothing.
    float due_ = std::numeric_limits<float>::infinity();
    bool frameWaits_ = false, endWaits_ = false;
    bool nested_ = false;  // a pass began within the outermost one
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Scenes ----------------------------------------------------------------------------
    using SceneBuilder = std::function<void(Engine&)>;
    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(const std::string& name) const { return scenes_.count(name) != 0; }
    std::vector<std::string> sceneNames() const {
        std::vector<std::string> names;
        for (const auto& [name, builder] : scenes_) names.push_back(name);
        return names;
    }
    // Loads at the end of the current frame.
    void loadScene(const std::string& name);
    // Loads at once (start-up, tests).
    void loadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    bool buildingScene() const { return building_; }

    // Objects ---------------------------------------------------------------------------
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // An object kept out of the scene, to be cloned; never found, never updated.
    SceneObject& createTemplate(std::string name);
    SceneObject& instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);
    // Removed with its children at the end of the frame.
    void destroy(SceneObject& o);
    void keepAcrossLoads(SceneObject& root);

    // The first active object of that name, in creation order.
    SceneObject* find(std::string_view name) const;
    // A name looked up every frame: find(lookup) answers as find(lookup.name) would, and
    // looks again only once an object was made, marked for destruction, removed or renamed,
    // or any activity changed since the last answer. For one engine only.
    struct NamedLookup {
        std::string name;
        SceneObject* found = nullptr;
        uint64_t stamp = 0;
    };
    SceneObject* find(NamedLookup& lookup) const {
        const uint64_t stamp = namesVersion_ + SceneObject::activationEpoch;
        if (lookup.stamp != stamp) {
            lookup.found = find(lookup.name);
            lookup.stamp = stamp;
        }
        return lookup.found;
    }
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    std::vector<SceneObject*> roots() const;
    // The first active and enabled component of the type, in creation order.
    template <class T>
    T* findComponent() const {
        for (const auto& [c, t] : typeList<T>().list)
            if (!c->dead_ && c->isActiveAndEnabled()) return static_cast<T*>(t);
        return nullptr;
    }
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& [c, t] : typeList<T>().list)
            if (!c->dead_ && (includeInactive || c->isActiveAndEnabled()))
                out.push_back(static_cast<T*>(t));
        return out;
    }
    // The enabled camera on an active object tagged "MainCamera".
    Camera* mainCamera() const;
    std::size_t objectCount() const { return objects_.size(); }

    // Services --------------------------------------------------------------------------
    Clock& clock() { return clock_; }
    float now() const { return clock_.now(); }
    float deltaTime() const { return clock_.deltaTime(); }
    uint64_t frameCount() const { return clock_.frame(); }
    Input& input() { return input_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Tweens& tweens() { return tweens_; }
    Scheduler& scheduler() { return scheduler_; }
    PhysicsWorld& physics() { return *physics_; }
    AudioSystem& audio() { return audio_; }
    UiSystem& ui() { return ui_; }
    Screen screen() const { return screen_; }
    void setScreen(Screen s) {
        if (s.width != screen_.width || s.height != screen_.height) lookChanged();
        screen_ = s;
    }
    // The part of the screen that cameras and canvases are laid out in: the safe area (below)
    // but the strip that overlays keep at its bottom (a banner advert's), in pixels.
    Rect sceneArea() const;
    // What a notch, rounded corners or a browser's bars cover at the screen's edges: the window
    // says so every frame (tests set it). The safe area is the screen without them, at least
    // half of it each way whatever they say; overlays and the scene's layout stay inside it.
    Insets safeInsets() const { return insets_; }
    void setSafeInsets(Insets i) {
        if (!(i == insets_)) lookChanged();
        insets_ = i;
    }
    Rect safeArea() const;
    // Pixels per device-independent pixel: the window's where it tells (a browser's pixel
    // ratio), else a point of a portrait phone's screen (pointScale).
    float pixelsPerDp() const;
    void setPixelsPerDp(float k) {
        if (k != pixelsPerDp_) lookChanged();
        pixelsPerDp_ = k;
    }
    // While a modal overlay is up (a full-screen advert) frames run no scene code: nothing
    // begins, no physics, no onFrame, no timed sequence and no tween. The clock goes on.
    bool paused() const { return ui_.modalOverlay(); }
    // The overlays' update is called in the next frame (ScreenOverlay::update), and whether
    // one is modal asked again. An overlay calls it when it has new work or becomes modal or
    // stops being so.
    void wakeOverlays() {
        overlaysDue_ = 0;
        ui_.overlaysChanged();
    }

    // A per-engine object of the game's own, made on first use and kept across scene loads.
    template <class T>
    T& service() {
        const std::size_t slot = serviceSlot<T>();
        if (slot < services_.size() && services_[slot])
            return *static_cast<T*>(services_[slot].get());
        std::shared_ptr<void> made = std::make_shared<T>();
        if (slot >= services_.size()) services_.resize(slot + 1);
        services_[slot] = std::move(made);
        return *static_cast<T*>(services_[slot].get());
    }

    // Backends --------------------------------------------------------------------------
    void setWindow(WindowBackend* w) {
        window_ = w;
        textInputKnown_ = false;
    }
    void setRenderer(RenderBackend* r) {
        renderer_ = r;
        framed_ = 0;
    }
    // How many frames were gathered for the renderer so far: a frame in which nothing it
    // would show changed is not.
    uint64_t framesGathered() const { return gathered_; }
    RenderBackend* renderer() const { return renderer_; }
    // Asks the renderer to write the frame that is drawn next to a PNG file. The callback gets
    // whether it worked. Without a renderer it is called with false at the end of the frame.
    void requestCapture(std::string path, std::function<void(bool)> done = {});

    // The loop --------------------------------------------------------------------------
    void step();
    void requestQuit() { quit_ = true; }
    // Counts a change that the scene's code may poll but that none of the engine's own counts
    // sees (a service's state that changed outside the scene's code): it ends a run of frames
    // in which every component rests (Component::restUntil).
    void stir() { ++stirs_; }
    // Grows with every change that ends a rest. A component may read it before and after its
    // own call: the same count, and its own state as before, mean the call changed nothing.
    uint64_t stirCount() const { return stirStamp(); }
    // Frames so far whose onFrame calls were all left out because every component rested.
    uint64_t restingFrames() const { return restingFrames_; }
    bool quitRequested() const { return quit_; }

    // Used by SceneObject and Component.
    void onComponentAttached(Component& c);
    void onActivationChanged(SceneObject& o, bool active);
    void renameIndexed(SceneObject& o, const std::string& oldName);
    void onComponentEnabled() { ++enableCount_; }

  private:
    void processInput();
    // The onBegin of a scene loaded since the last frame, unless a modal overlay pauses it.
    void beginLoadedScene();
    void runCreates();
    void create(Component& c);
    void runBegins();
    void sceneFrame(float dt);
    // Brings the frame lists below up to date when they are out of date.
    void refreshUsers();
    void renderFrame();
    void endOfFrame();
    void performLoad(const std::string& name);
    void destroyNow(SceneObject& o);
    void collectDestroyed();
    SceneObject& cloneTree(const SceneObject& src, SceneObject* parent, bool asTemplate);

    EngineOptions options_;
    Clock clock_;
    // What a frame in which nothing happens reads is kept together: such a frame comes after
    // a wait in which the caches went cold, and each line it touches is one more miss.
    WindowBackend* window_ = nullptr;
    RenderBackend* renderer_ = nullptr;
    Screen screen_;
    Insets insets_;
    float pixelsPerDp_ = 0;
    bool quit_ = false;
    bool sceneToBegin_ = false;  // a scene was loaded and has not begun yet
    bool usersDirty_ = true;     // the frame lists are out of date
    // Every component called at the stamp restStamp_ rested, the earliest until wakeAt_.
    bool allRested_ = false;
    // The same for the onAfterRender calls, which rest with no time.
    bool afterRested_ = false;
    // What the window was last told of typed text, once it was told.
    bool textInputKnown_ = false, textInputAsked_ = false;
    double wakeAt_ = 0;
    double overlaysDue_ = 0;  // the clock's time from which the overlays' update is called
    uint64_t restStamp_ = 0, afterStamp_ = 0;
    uint64_t restingFrames_ = 0;
    uint64_t framed_ = 0;  // the stamp of the last gathered frame; 0 before the first
    // Look::rectMoves when the interface was last laid out for drawing, and the layout's
    // rectangles at the last gathered frame.
    uint64_t rectMovesLaid_ = 0, rectsFramed_ = 0;
    uint64_t enableCount_ = 0;    // components created or enabled so far
    uint64_t beginsChecked_ = 0;  // the counts when the waiting list was last looked at
    // Counts every change that can change what find() answers but for activity.
    uint64_t namesVersion_ = 1;
    // Counts changes of components_, for the per-type lists of findComponents().
    uint64_t componentsVersion_ = 1;
    uint64_t begunCount_ = 0;  // components begun so far
    uint64_t stirs_ = 0, inputStirs_ = 0;
    // Looked at in every frame, empty in most.
    std::vector<Component*> toBegin_;
    // With its serial, read while it was alive: an entry may have gone with an ancestor by the
    // time the list is collected, and is then looked for, never read.
    std::vector<std::pair<SceneObject*, uint64_t>> toDestroy_;
    std::vector<std::pair<std::string, std::function<void(bool)>>> captures_;
    std::string pendingLoad_;
    Input input_;
    Log log_;
    Random random_;
    Tweens tweens_;
    Scheduler scheduler_;
    AudioSystem audio_;
    UiSystem ui_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<FrameData> frame_;  // what the renderer is given, its storage kept
    // Everything that counts changes to what a frame shows, added up: when it is the same as
    // at the last gathered frame, nothing changed (each count only grows).
    uint64_t lookStamp() const {
        return Look::changes + SceneObject::activationEpoch + componentsVersion_ + enableCount_;
    }
    uint64_t gathered_ = 0;
    double startReal_ = 0;

    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    bool building_ = false;
    int deferCreates_ = 0;

    std::vector<std::unique_ptr<SceneObject>> objects_;  // scene objects and templates
    std::unordered_multimap<std::string, SceneObject*> byName_;
    std::vector<Component*> components_;  // creation order
    // The begun components whose onFrame / onAfterRender may still do work, in creation
    // order; brought up to date after a component came, went, began or turned out to have
    // none (refreshUsers()).
    std::vector<Component*> frameUsers_, afterRenderUsers_;
    // Begun since the lists were last brought up to date, in the order they began; the lists
    // take them in by serial, and drop what has gone or turned out to have nothing to do.
    std::vector<Component*> begunSince_;
    struct TypeList {
        uint64_t version = 0;
        std::vector<std::pair<Component*, void*>> list;
    };
    // By a number each type asked for gets once: the lookup is an index, not a hash.
    mutable std::vector<TypeList> typeLists_;
    static std::size_t newTypeSlot();
    template <class T>
    static std::size_t typeSlot() {
        static const std::size_t slot = newTypeSlot();
        return slot;
    }
    // The same for services, whose lookups are as frequent (every frame, in places).
    static std::size_t newServiceSlot();
    template <class T>
    static std::size_t serviceSlot() {
        static const std::size_t slot = newServiceSlot();
        return slot;
    }
    // The components of a type are looked for by cast once after each change of the component
    // list; the renderer and the interface ask for the same few types, and a cast per component
    // per type was most of an idle frame.
    template <class T>
    const TypeList& typeList() const {
        const std::size_t slot = typeSlot<T>();
        if (slot >= typeLists_.size()) typeLists_.resize(slot + 1);
        TypeList& entry = typeLists_[slot];
        if (entry.version != componentsVersion_) {
            entry.list.clear();
            for (auto* c : components_)
                if (auto* t = dynamic_cast<T*>(c)) entry.list.emplace_back(c, t);
            entry.version = componentsVersion_;
        }
        return entry;
    }
    // Of those, the positions of the ones that were called the last time, valid while no
    // component or object changed its activity since (the stamp): most of the scene is
    // inactive interface or has nothing to do per frame, and frames need not look at it.
    struct LiveUsers {
        std::vector<uint32_t> at;
        uint64_t stamp = 0;
        bool valid = false;
    };
    LiveUsers liveFrame_, liveAfterRender_;
    // Everything whose change may give a resting component work, added up (each count only
    // grows). The input's part counts the events and the frames after them, whose presses and
    // keys are cleared again.
    uint64_t stirStamp() const {
        return lookStamp() + Look::rectMoves + activityStamp() + namesVersion_ + stirs_ +
               inputStirs_ + scheduler_.resumes() + tweens_.changes() + physics_->stats().events;
    }
    uint64_t activityStamp() const {
        return SceneObject::activationEpoch + enableCount_ + begunCount_;
    }
    template <class Unused, class Call>
    void callUsers(const std::vector<Component*>& users, LiveUsers& live, Unused unused, Call call);
    std::vector<Component*> toCreate_;
    // The objects_ entry of a live object (objects_ is in serial order); end() if it has gone.
    std::vector<std::unique_ptr<SceneObject>>::iterator findObject(const SceneObject* o,
                                                                   uint64_t serial);
    // The overlays a frame updates, taken before the first update adds or removes one; kept
    // for its capacity.
    std::vector<ScreenOverlay*> overlaysNow_;
    uint64_t nextSerial_ = 1;
    std::vector<std::shared_ptr<void>> services_;  // by serviceSlot; empty where not made
    friend class SceneObject;
    friend class Component;
};

}  // namespace ludo
