#pragma once
// Tweens of transforms, label colours and graphic alpha. A tween starts playing on the first
// tween update after it was made (it takes its start value then and calls onPlay), reaches
// its end value exactly when its time is up, and is removed then unless it loops. A loop of
// kind Yoyo goes back and forth, each way taking the duration; loops = -1 is endless.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math.hpp"

namespace ludo {

class SceneObject;
class Transform;
class Graphic;
class Label;
class Tweens;

enum class Ease { Linear, InOutQuad, OutQuad, OutBack, InOutSine };
enum class LoopType { Restart, Yoyo };

class Tween {
  public:
    Tween& setEase(Ease e) {
        ease_ = e;
        return *this;
    }
    Tween& setLoops(int loops, LoopType type = LoopType::Restart) {
        loops_ = loops;
        loopType_ = type;
        return *this;
    }
    Tween& setDelay(float d) {
        delay_ = d;
        return *this;
    }
    Tween& onPlay(std::function<void()> f) {
        onPlay_ = std::move(f);
        return *this;
    }
    Tween& onComplete(std::function<void()> f) {
        onComplete_ = std::move(f);
        return *this;
    }
    // For a value that nothing reads while its owner is hidden and that nobody else writes:
    // while the owner is not active in the hierarchy the tween keeps its time but writes
    // nothing, and it writes the value it has reached when the owner is shown again, or
    // when it is paused or killed, so that what is seen then is what it would have written.
    Tween& setIdleWhileHidden() {
        idleWhileHidden_ = true;
        return *this;
    }
    void kill() {
        settle();
        killed_ = true;
    }
    bool isPlaying() const { return started_ && !paused_ && !killed_; }
    bool isPaused() const { return paused_; }
    void pause() {
        settle();
        paused_ = true;
    }
    void play() { paused_ = false; }
    const void* target() const { return target_; }
    SceneObject* owner() const { return owner_; }

  private:
    friend class Tweens;
    using Apply = std::function<void(float t)>;  // t in 0..1, eased
    using Capture = std::function<void()>;
    // The eased value for the time reached, as the last update left it.
    float valueNow(bool finished) const;
    // Writes the value held back while the owner was hidden.
    void settle();
    const void* target_ = nullptr;
    SceneObject* owner_ = nullptr;
    Capture capture_;
    Apply apply_;
    float duration_ = 1;
    float delay_ = 0;
    float elapsed_ = 0;
    int loops_ = 1;
    int loopsDone_ = 0;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    bool started_ = false;
    bool paused_ = false;
    bool killed_ = false;
    bool idleWhileHidden_ = false;
    bool held_ = false;  // the value the last update reached is not written yet
    // Held and endless: updates pass it by, and the times they would have added are owed to it
    // from Tweens::owed_[owedFrom_] on. Whatever reads its time first pays them (Tweens::wake).
    bool asleep_ = false;
    uint64_t passedIn_ = 0;  // the update that last passed it by while asleep
    std::size_t owedFrom_ = 0;
    Tweens* home_ = nullptr;
    std::function<void()> onPlay_;
    std::function<void()> onComplete_;
};

class Tweens {
  public:
    Tween& moveLocal(Transform& t, Vec3 to, float duration);
    // One axis (0 x, 1 y, 2 z) of the local position.
    Tween& moveLocalAxis(Transform& t, int axis, float to, float duration);
    Tween& moveLocalX(Transform& t, float to, float d) { return moveLocalAxis(t, 0, to, d); }
    Tween& moveLocalY(Transform& t, float to, float d) { return moveLocalAxis(t, 1, to, d); }
    Tween& moveLocalZ(Transform& t, float to, float d) { return moveLocalAxis(t, 2, to, d); }
    Tween& move(Transform& t, Vec3 toWorld, float duration);
    // Local rotation to Euler degrees, the shortest way.
    Tween& rotateLocal(Transform& t, Vec3 eulerTo, float duration);
    Tween& scale(Transform& t, Vec3 to, float duration);
    Tween& labelColor(Label& l, Color to, float duration);
    Tween& fade(Graphic& g, float alphaTo, float duration);
    // A value of the caller's own, from -> to.
    Tween& value(SceneObject* owner, const void* target, float from, float to, float duration,
                 std::function<void(float)> set);

    // Pauses, resumes or kills every tween whose target is this transform or graphic.
    int pauseAll(const void* target);
    int playAll(const void* target);
    int killAll(const void* target);
    // Tweens of objects that are going away.
    void forget(const SceneObject& o);
    // The object is shown again: the tweens idle while it was hidden write their values.
    void shown(const SceneObject& o);
    int count() const { return static_cast<int>(tweens_.size()); }
    // Grows with every tween that was added, started, wrote its value or completed: what the
    // scene's code may see of them.
    uint64_t changes() const { return changes_; }
    int countOf(const void* target) const;

    void update(float dt);
    // How many updates' times are kept for the tweens left alone while hidden before each of
    // them is brought up to date (between two updates).
    static constexpr std::size_t kOwedKept = 512;

  private:
    friend class Tween;
    Tween& add(SceneObject* owner, const void* target, float duration);
    // Adds a step of time to the tween; true when that ends its last loop.
    static bool advance(Tween& t, float step);
    // Adds the owed times to an asleep tween, which then stays asleep; during an update, the
    // current one's time too with `withCurrent`.
    void payOwed(Tween& t, bool withCurrent);
    // Pays an asleep tween what it is owed and puts it back in the updates.
    void wake(Tween& t);
    // Pays every asleep tween, so that the list of owed times starts again (between updates).
    void payAllOwed();
    std::vector<std::unique_ptr<Tween>> tweens_;
    std::vector<std::unique_ptr<Tween>> pending_;
    bool anyHeld_ = false;  // some tween may hold its value back
    uint64_t changes_ = 0;
    // A hidden object's endless idle tween is a function of the times added to it alone: while
    // it stays hidden, the updates only write down their times, here, and leave it be.
    std::vector<float> owed_;
    std::size_t asleep_ = 0;  // how many of tweens_ are asleep
    // The activation count (SceneObject::activationEpoch) at which every asleep tween's owner
    // was last seen hidden: until it moves, none can have been shown.
    uint64_t hiddenSeenAt_ = 0;
    uint64_t updates_ = 0;   // update() calls so far, the one under way included
    bool updating_ = false;  // within update(), whose time is the last of owed_
};

float applyEase(Ease e, float t);

}  // namespace ludo
