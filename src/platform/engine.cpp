#include "platform/engine.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <utility>

#include "platform/camera.hpp"
#include "platform/every_frame.hpp"
#include "platform/frame.hpp"

namespace ludo {

namespace {
LUDO_EVERY_FRAME double realSecondsSinceStart() {
    using Clk = std::chrono::steady_clock;
    static const Clk::time_point start = Clk::now();
    return std::chrono::duration<double>(Clk::now() - start).count();
}
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(options),
      screen_(options.screen),
      random_(options.seed),
      scheduler_(*this),
      audio_(*this),
      ui_(*this) {
    if (options_.fixedStep)
        clock_.useFixedStep(options_.step);
    else
        clock_.useRealTime();
    log_.echo = options_.echoLog;
    startReal_ = realSecondsSinceStart();
    physics_ = std::make_unique<PhysicsWorld>(*this);
}

Engine::~Engine() {
    // Components may reach the engine's services while they go, so the objects are removed
    // while every service is still alive, children before parents.
    scheduler_.stopAll();
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) (*it)->components_.clear();
    objects_.clear();
    physics_.reset();
}

// Scenes ----------------------------------------------------------------------------------

void Engine::registerScene(const std::string& name, SceneBuilder builder) {
    scenes_[name] = std::move(builder);
}

void Engine::loadScene(const std::string& name) {
    pendingLoad_ = name;
}

void Engine::loadSceneNow(const std::string& name) {
    performLoad(name);
}

void Engine::performLoad(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        log_.write("Scene not found: " + name);
        return;
    }
    // Everything that does not survive goes now: roots not kept, and their subtrees.
    std::vector<SceneObject*> doomed;
    for (auto& o : objects_)
        if (!o->transform_.parent_ && !o->survives_) doomed.push_back(o.get());
    for (auto* o : doomed) destroyNow(*o);
    toDestroy_.clear();

    sceneName_ = name;
    building_ = true;
    ++deferCreates_;
    it->second(*this);
    --deferCreates_;
    building_ = false;
    runCreates();
    sceneToBegin_ = true;
}

// Objects ---------------------------------------------------------------------------------

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    o->serial_ = nextSerial_++;
    SceneObject& ref = *o;
    objects_.push_back(std::move(o));
    if (parent) {
        ref.transform_.setParent(&parent->transform_);
        ref.template_ = parent->template_;
    }
    if (!ref.template_) {
        byName_.emplace(ref.name_, &ref);
        ref.registered_ = true;
        ++namesVersion_;
    }
    return ref;
}

SceneObject& Engine::createTemplate(std::string name) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    o->serial_ = nextSerial_++;
    o->template_ = true;
    SceneObject& ref = *o;
    objects_.push_back(std::move(o));
    return ref;
}

SceneObject& Engine::cloneTree(const SceneObject& src, SceneObject* parent, bool asTemplate) {
    SceneObject& o = asTemplate ? createTemplate(src.name_) : createObject(src.name_, parent);
    if (asTemplate && parent) o.transform_.setParent(&parent->transform_);
    o.tag_ = src.tag_;
    o.active_ = src.active_;
    o.transform_.localPosition_ = src.transform_.localPosition_;
    o.transform_.localRotation_ = src.transform_.localRotation_;
    o.transform_.localScale_ = src.transform_.localScale_;
    for (auto& c : src.components_) o.attach(c->cloneComponent());
    for (auto* ch : src.transform_.children()) cloneTree(ch->object(), &o, asTemplate);
    return o;
}

SceneObject& Engine::instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                                 SceneObject* parent) {
    // The whole copy is built before any of its onCreate calls, as for a scene.
    ++deferCreates_;
    SceneObject& o = cloneTree(original, parent, false);
    o.transform_.setPosition(position);
    o.transform_.setRotation(rotation);
    --deferCreates_;
    if (deferCreates_ == 0) runCreates();
    return o;
}

void Engine::destroy(SceneObject& o) {
    if (o.destroyed_) return;
    ++namesVersion_;
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        s->destroyed_ = true;
        for (auto* ch : s->transform_.children()) stack.push_back(&ch->object());
    }
    toDestroy_.emplace_back(&o, o.serial_);
}

void Engine::keepAcrossLoads(SceneObject& root) {
    SceneObject* r = &root;
    while (r->transform_.parent_) r = &r->transform_.parent_->object();
    r->survives_ = true;
}

std::vector<std::unique_ptr<SceneObject>>::iterator Engine::findObject(const SceneObject* o,
                                                                       uint64_t serial) {
    auto it = std::lower_bound(
        objects_.begin(), objects_.end(), serial,
        [](const std::unique_ptr<SceneObject>& p, uint64_t s) { return p->serial_ < s; });
    return it != objects_.end() && it->get() == o ? it : objects_.end();
}

namespace {
// Removes each of `gone` (in serial order, as the list is) from a list in serial order, by a
// search rather than a pass over the list: a destroyed object has a few components among
// thousands.
template <class Gone>
void eraseBySerial(std::vector<Component*>& list, const Gone& gone) {
    for (const auto& g : gone) {
        Component* c = g.get();
        auto it = std::lower_bound(list.begin(), list.end(), c->serial(),
                                   [](const Component* a, uint64_t s) { return a->serial() < s; });
        if (it != list.end() && *it == c) list.erase(it);
    }
}
}  // namespace

void Engine::destroyNow(SceneObject& o) {
    // Children first, so that nothing below still points at a parent being removed.
    while (!o.transform_.children_.empty()) destroyNow(o.transform_.children_.back()->object());
    // Whether any of its components may wait to begin, read before they die.
    bool beginning = false;
    for (auto& c : o.components_) {
        beginning = beginning || (c->created_ && !c->begun_);
        c->dead_ = true;
        scheduler_.stopOwnedBy(*c);
    }
    // No list may keep a pointer to a component once it is freed below. components_ and the
    // frame lists are in serial order, and so are an object's components.
    eraseBySerial(components_, o.components_);
    eraseBySerial(frameUsers_, o.components_);
    eraseBySerial(afterRenderUsers_, o.components_);
    if (!begunSince_.empty())
        std::erase_if(begunSince_, [&](Component* c) { return c->owner_ == &o; });
    usersDirty_ = true;
    ++componentsVersion_;
    tweens_.forget(o);
    ui_.forget(o);
    // Only a created component that has not begun waits in toBegin_.
    if (!toCreate_.empty())
        std::erase_if(toCreate_, [&](Component* c) { return &c->object() == &o; });
    if (beginning) std::erase_if(toBegin_, [&](Component* c) { return &c->object() == &o; });
    if (o.registered_) {
        ++namesVersion_;
        auto range = byName_.equal_range(o.name_);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == &o) {
                byName_.erase(it);
                break;
            }
    }
    o.transform_.setParent(nullptr);
    auto it = findObject(&o, o.serial_);
    if (it != objects_.end()) {
        std::unique_ptr<SceneObject> keep = std::move(*it);
        objects_.erase(it);
        keep->components_.clear();
    }
}

LUDO_EVERY_FRAME void Engine::collectDestroyed() {
    if (toDestroy_.empty()) return;
    auto list = std::move(toDestroy_);
    toDestroy_.clear();
    for (auto [o, serial] : list) {
        // A root may have been removed already with an ancestor destroyed in the same frame.
        if (findObject(o, serial) != objects_.end()) destroyNow(*o);
    }
}

void Engine::renameIndexed(SceneObject& o, const std::string& oldName) {
    if (!o.registered_) return;
    ++namesVersion_;
    auto range = byName_.equal_range(oldName);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == &o) {
            byName_.erase(it);
            break;
        }
    byName_.emplace(o.name_, &o);
}

SceneObject* Engine::find(std::string_view name) const {
    auto range = byName_.equal_range(std::string(name));
    SceneObject* best = nullptr;
    for (auto it = range.first; it != range.second; ++it) {
        SceneObject* o = it->second;
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        if (!best || o->serial_ < best->serial_) best = o;
    }
    return best;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->tag_ == tag && !o->destroyed_ && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->tag_ == tag && !o->destroyed_ && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> Engine::roots() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (!o->transform_.parent_ && !o->template_) out.push_back(o.get());
    return out;
}

Rect Engine::safeArea() const {
    const float w = static_cast<float>(screen_.width), h = static_cast<float>(screen_.height);
    // Each pair of opposite insets is cut down in proportion to leave half of the screen.
    auto fit = [](float a, float b, float side) {
        a = std::max(a, 0.0f);
        b = std::max(b, 0.0f);
        const float k = a + b > side / 2 ? side / 2 / (a + b) : 1.0f;
        return std::pair{a * k, b * k};
    };
    const auto [left, right] = fit(insets_.left, insets_.right, w);
    const auto [bottom, top] = fit(insets_.bottom, insets_.top, h);
    return {left, bottom, w - left - right, h - bottom - top};
}

Rect Engine::sceneArea() const {
    const Rect safe = safeArea();
    const float bottom = std::min(ui_.reservedBottom(screen_), safe.h / 2);
    return {safe.x, safe.y + bottom, safe.w, safe.h - bottom};
}

float Engine::pixelsPerDp() const {
    return pixelsPerDp_ > 0 ? pixelsPerDp_ : pointScale(screen_);
}

Camera* Engine::mainCamera() const {
    for (const auto& [c, t] : typeList<Camera>().list) {
        auto* cam = static_cast<Camera*>(t);
        if (!c->dead_ && cam->object().tag() == "MainCamera" && cam->isActiveAndEnabled())
            return cam;
    }
    return nullptr;
}

std::size_t Engine::newTypeSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

std::size_t Engine::newServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

// Lifecycle -------------------------------------------------------------------------------

void Engine::onComponentAttached(Component& c) {
    c.serial_ = nextSerial_++;
    // Not in the frame lists until it has begun (which marks them out of date).
    components_.push_back(&c);
    ++componentsVersion_;
    if (c.owner_->template_) return;
    if (deferCreates_ > 0) {
        toCreate_.push_back(&c);
        return;
    }
    if (c.owner_->activeInHierarchy()) create(c);
}

void Engine::create(Component& c) {
    if (c.created_ || c.dead_) return;
    c.created_ = true;
    c.onCreate();
    if (c.enabled_ && c.owner_->activeInHierarchy()) c.onEnabled();
    toBegin_.push_back(&c);
    ++enableCount_;
}

void Engine::runCreates() {
    // Every onCreate of a batch (a scene, a clone) runs before anything begins; components of
    // inactive objects wait for their first activation.
    while (!toCreate_.empty()) {
        auto batch = std::move(toCreate_);
        toCreate_.clear();
        for (auto* c : batch)
            if (!c->dead_ && c->owner_->activeInHierarchy()) create(*c);
    }
}

void Engine::onActivationChanged(SceneObject& o, bool active) {
    // Its components may look at what its tweens wrote.
    if (active) tweens_.shown(o);
    for (auto& cp : o.components_) {
        Component& c = *cp;
        if (active) {
            if (!c.created_) {
                if (deferCreates_ > 0)
                    toCreate_.push_back(&c);
                else
                    create(c);
            } else if (c.enabled_) {
                c.onEnabled();
            }
        } else if (c.created_ && c.enabled_) {
            c.onDisabled();
        }
    }
}

LUDO_EVERY_FRAME void Engine::runBegins() {
    // Waiting components can only be ready once something was created, enabled or activated.
    if (toBegin_.empty() || beginsChecked_ == SceneObject::activationEpoch + enableCount_) return;
    beginsChecked_ = SceneObject::activationEpoch + enableCount_;
    auto list = std::move(toBegin_);
    toBegin_.clear();
    std::vector<Component*> waiting;
    for (auto* c : list) {
        if (c->dead_ || c->begun_) continue;
        if (!c->isActiveAndEnabled()) {
            waiting.push_back(c);
            continue;
        }
        c->begun_ = true;
        ++begunCount_;
        usersDirty_ = true;  // the frame lists hold begun components only
        begunSince_.push_back(c);
        c->onBegin();
    }
    // Components disabled at creation begin once they are first enabled.
    toBegin_.insert(toBegin_.begin(), waiting.begin(), waiting.end());
}

// The frame -------------------------------------------------------------------------------

LUDO_EVERY_FRAME void Engine::beginLoadedScene() {
    if (!sceneToBegin_ || paused()) return;
    sceneToBegin_ = false;
    runBegins();
}

LUDO_EVERY_FRAME void Engine::processInput() {
    if (input_.pressed_ || input_.pressedRaw_ || !input_.keys_.empty() || !input_.queue_.empty())
        ++inputStirs_;
    input_.pressed_ = false;
    input_.pressedRaw_ = false;
    input_.keys_.clear();
    if (input_.queue_.empty()) return;
    ui_.layout();
    while (!input_.queue_.empty()) {
        // A scene loaded behind a modal overlay begins once the overlay has gone: one event
        // can close it and the next reach the scene in the same frame.
        if (sceneToBegin_ && !paused()) {
            beginLoadedScene();
            ui_.layout();
        }
        InputEvent e = std::move(input_.queue_.front());
        input_.queue_.pop_front();
        if (input_.observer) input_.observer(e);
        switch (e.kind) {
            case InputEvent::Kind::PointerDown: {
                input_.position_ = e.position;
                input_.held_ = true;
                input_.pressedRaw_ = true;
                if (ui_.pointerDown(e.position)) break;
                input_.pressed_ = true;
                if (Camera* cam = mainCamera()) {
                    // Taps reach trigger colliders too: a piece takes taps through one.
                    auto hit =
                        physics_->raycast(cam->screenPointToRay(e.position), cam->farClip, true);
                    if (hit && hit->collider) {
                        SceneObject& target = hit->collider->object();
                        for (size_t i = 0; i < target.components_.size(); ++i) {
                            Component* c = target.components_[i].get();
                            if (c->begun_ && c->isActiveAndEnabled()) c->onClicked();
                        }
                    }
                }
                break;
            }
            case InputEvent::Kind::PointerUp:
                input_.position_ = e.position;
                input_.held_ = false;
                ui_.pointerUp(e.position);
                break;
            case InputEvent::Kind::PointerMove:
                input_.position_ = e.position;
                ui_.pointerMove(e.position);
                break;
            case InputEvent::Kind::Key:
                input_.keys_.insert(e.key);
                if (e.key == Key::Backspace) ui_.backspace();
                if (e.key == Key::Return) ui_.submit();
                break;
            case InputEvent::Kind::Text:
                ui_.textInput(e.text);
                break;
        }
    }
}

void Engine::requestCapture(std::string path, std::function<void(bool)> done) {
    captures_.emplace_back(std::move(path), std::move(done));
}

// Calls each component of `users` that is begun, alive, active and enabled and may still have
// work, in order. A call may change any of that for any component: from then on, each one
// after it is looked at afresh, as if the list of last time had not been there.
template <class Unused, class Call>
void Engine::callUsers(const std::vector<Component*>& users, LiveUsers& live, Unused unused,
                       Call call) {
    auto wanted = [&](const Component* c) {
        return !unused(c) && !c->dead_ && c->begun_ && c->isActiveAndEnabled();
    };
    const uint64_t stamp = activityStamp();
    auto changed = [&] { return usersDirty_ || activityStamp() != stamp; };
    auto rest = [&](size_t from) {
        live.valid = false;
        for (size_t i = from; i < users.size(); ++i)
            if (wanted(users[i])) call(users[i]);
    };
    if (live.valid && live.stamp == stamp) {
        for (const uint32_t i : live.at) {
            Component* c = users[i];
            if (unused(c)) continue;
            call(c);
            if (unused(c)) usersDirty_ = true;
            if (changed()) return rest(i + 1);
        }
        return;
    }
    live.at.clear();
    for (size_t i = 0; i < users.size(); ++i) {
        Component* c = users[i];
        if (!wanted(c)) continue;
        live.at.push_back(static_cast<uint32_t>(i));
        call(c);
        if (unused(c)) usersDirty_ = true;
        if (changed()) return rest(i + 1);
    }
    live.stamp = stamp;
    live.valid = true;
}

LUDO_EVERY_FRAME void Engine::refreshUsers() {
    if (!usersDirty_) return;
    usersDirty_ = false;
    // The lists are kept as components_ filtered by begun and used, in its (serial) order:
    // only a begun component is ever called, and components begin only between the calls
    // (each one that does marks the lists out of date): most of a scene's components sit on
    // hidden interface that never began, and a look through the lists after each change of
    // activity need not pass them. Destroyed components left them when they went; here the
    // ones found to have nothing to do go, and the newly begun come in.
    std::erase_if(frameUsers_, [](const Component* c) { return c->framesUnused_; });
    std::erase_if(afterRenderUsers_, [](const Component* c) { return c->afterRenderUnused_; });
    if (!begunSince_.empty()) {
        auto bySerial = [](const Component* a, const Component* b) {
            return a->serial() < b->serial();
        };
        std::sort(begunSince_.begin(), begunSince_.end(), bySerial);
        auto take = [&](std::vector<Component*>& list, auto unused) {
            const auto old = static_cast<std::ptrdiff_t>(list.size());
            for (Component* c : begunSince_)
                if (!unused(c)) list.push_back(c);
            std::inplace_merge(list.begin(), list.begin() + old, list.end(), bySerial);
        };
        take(frameUsers_, [](const Component* c) { return c->framesUnused_; });
        take(afterRenderUsers_, [](const Component* c) { return c->afterRenderUnused_; });
        begunSince_.clear();
    }
    liveFrame_.valid = liveAfterRender_.valid = false;
}

LUDO_EVERY_FRAME void Engine::step() {
    // 1. The clock: one "now" for the whole frame. A fixed or scripted step needs no reading
    // of the real clock.
    clock_.advance(clock_.fixed() ? 0.0 : realSecondsSinceStart() - startReal_);
    const float dt = clock_.deltaTime();
    if (window_ && !std::exchange(window_->stillSinceWait, false)) {
        if (!window_->pumpEvents(input_)) quit_ = true;
        // Through the setters: a new size is a change for what lays itself out by the screen.
        setScreen(window_->size());
        setSafeInsets(window_->safeInsets());
        if (const float k = window_->pixelsPerDp(); k > 0) setPixelsPerDp(k);
    }
    // A copy: an update may add or remove overlays. Its storage is kept from frame to frame.
    // A wake during the updates stands.
    if (clock_.nowPrecise() >= overlaysDue_) {
        overlaysDue_ = std::numeric_limits<double>::infinity();
        overlaysNow_.assign(ui_.overlays().begin(), ui_.overlays().end());
        for (ScreenOverlay* o : overlaysNow_)
            overlaysDue_ = std::min(overlaysDue_, o->update(*this));
    }
    // 2. Input: overlays, then widgets, then 3D colliders through the main camera. A scene
    // loaded since the last frame begins before it, so that a tap in its first frame cannot
    // reach one of its controllers before that controller has started.
    beginLoadedScene();
    processInput();
    // 3 to 6, unless a modal overlay pauses the scene.
    if (!paused()) sceneFrame(dt);
    // Sound plays on behind a modal overlay.
    audio_.advance(dt);
    renderFrame();
    // 8. End of frame.
    if (!paused()) scheduler_.resumeEndOfFrame();
    collectDestroyed();
    if (!pendingLoad_.empty()) {
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        performLoad(name);
    }
}

LUDO_EVERY_FRAME void Engine::sceneFrame(float dt) {
    // 3. Components created since the last frame begin.
    runBegins();
    // 4. Physics, with its sensor and contact events.
    physics_->step(dt);
    // 5. Frame updates in creation order; components added meanwhile wait for their onBegin.
    // While every component rests and nothing stirs, the calls would change nothing.
    refreshUsers();
    const uint64_t stamp = stirStamp();
    if (allRested_ && stamp == restStamp_ && static_cast<double>(clock_.now()) < wakeAt_) {
        ++restingFrames_;
    } else {
        restStamp_ = stamp;
        allRested_ = true;
        wakeAt_ = std::numeric_limits<double>::infinity();
        callUsers(
            frameUsers_, liveFrame_, [](const Component* c) { return c->framesUnused_; },
            [this](Component* c) {
                c->rested_ = false;
                c->restUntil_ = std::numeric_limits<double>::infinity();
                c->onFrame();
                if (c->rested_)
                    wakeAt_ = std::min(wakeAt_, c->restUntil_);
                else if (!c->framesUnused_)
                    allRested_ = false;
            });
    }
    // 6. Sequences whose wait is over, then tweens.
    scheduler_.resumeFrameWaits();
    tweens_.update(dt);
}

LUDO_EVERY_FRAME void Engine::renderFrame() {
    // 7. Render.
    // Typed text is asked of the window only while an input field has the focus.
    if (const bool wanted = ui_.focused() != nullptr;
        window_ && (!textInputKnown_ || wanted != textInputAsked_)) {
        textInputKnown_ = true;
        textInputAsked_ = wanted;
        window_->setTextInput(wanted);
    }
    // Layout is for drawing; presses lay the interface out themselves when they come.
    // A frame is gathered (the interface laid out, the scene looked through) only when
    // something it would show changed: the stamp is made of counts that the changes
    // themselves move. A focused field's caret blinks with the clock.
    if (renderer_) {
        const uint64_t stamp = lookStamp();
        bool same = stamp == framed_ && !renderer_->wantsFrame() && !ui_.focused();
        // Interface slid by less than a pixel since the last gathered frame: the same picture.
        if (same && Look::rectMoves != rectMovesLaid_) {
            rectMovesLaid_ = Look::rectMoves;
            ui_.layout();
            same = ui_.rectsVersion() == rectsFramed_;
        }
        if (same) {
            renderer_->unchanged();
        } else {
            framed_ = stamp;
            ++gathered_;
            rectMovesLaid_ = Look::rectMoves;
            ui_.layout();
            rectsFramed_ = ui_.rectsVersion();
            if (!frame_) frame_ = std::make_unique<FrameData>();
            gatherFrame(*this, *frame_);
            renderer_->render(*frame_, log_);
        }
    }
    if (!captures_.empty()) {
        auto caps = std::move(captures_);
        captures_.clear();
        for (auto& [path, done] : caps) {
            const bool ok = renderer_ && renderer_->capture(path, 1);
            if (done) done(ok);
        }
    }
    if (paused()) return;
    refreshUsers();
    // Rests as the onFrame calls do, with no time: until something stirs.
    const uint64_t stamp = stirStamp();
    if (afterRested_ && stamp == afterStamp_) return;
    afterStamp_ = stamp;
    afterRested_ = true;
    callUsers(
        afterRenderUsers_, liveAfterRender_,
        [](const Component* c) { return c->afterRenderUnused_; },
        [this](Component* c) {
            c->rested_ = false;
            c->restUntil_ = std::numeric_limits<double>::infinity();
            c->onAfterRender();
            const bool rested =
                c->rested_ && c->restUntil_ == std::numeric_limits<double>::infinity();
            if (!rested && !c->afterRenderUnused_) afterRested_ = false;
        });
}

}  // namespace ludo
