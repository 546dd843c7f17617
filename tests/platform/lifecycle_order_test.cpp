// The order of the frame calls while components begin late, go and come, and what a destroyed
// tree leaves behind, whatever order its objects were marked in.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "support/game_fixture.hpp"

namespace ludo {
namespace {

using Ids = std::vector<std::string>;

// Who was called in each frame, onFrame and onAfterRender apart.
struct Calls {
    std::map<uint64_t, Ids> frames, afters;
};

class Ordered : public ComponentOf<Ordered> {
  public:
    Ordered(Calls* calls, std::string name, int* gone = nullptr)
        : calls(calls), id(std::move(name)), gone(gone) {}
    ~Ordered() override {
        if (gone) ++*gone;
    }
    Calls* calls;
    std::string id;
    int* gone;
    std::function<void()> frameAction;
    void onFrame() override {
        calls->frames[engine().frameCount()].push_back(id);
        if (frameAction) frameAction();
    }
    void onAfterRender() override { calls->afters[engine().frameCount()].push_back(id); }
};

// No frame work: it leaves the frame lists after its first calls.
class Quiet : public ComponentOf<Quiet> {};

Ids idsOf(const std::vector<Ordered*>& list) {
    Ids out;
    for (const Ordered* o : list) out.push_back(o->id);
    return out;
}

// Frames call in creation order, however late each component began, while others go and new
// ones come; destroyed ones are still called in the frame they were destroyed in (destruction
// waits for its end), and never after.
TEST(LifecycleOrder, FramesCallInCreationOrderWhateverOrderTheyBeganIn) {
    Engine e(testing::headlessOptions());
    Calls calls;
    auto add = [&](const std::string& id, SceneObject* parent = nullptr) -> Ordered& {
        SceneObject& o = e.createObject(id, parent);
        return o.addComponent<Ordered>(&calls, id);
    };
    Ordered& a = add("a");
    a.setEnabled(false);  // begins once enabled, after components made later
    e.createObject("q").addComponent<Quiet>();
    Ordered& b = add("b");
    Ordered& c = add("c");
    add("cc", &c.object());
    e.createObject("q2").addComponent<Quiet>();
    Ordered& d = add("d");
    d.setEnabled(false);
    Ordered& last = add("e");
    // What b (early in the order) does in a frame, and what the test does before it.
    struct Case {
        uint64_t frame;
        std::function<void()> before, inFrame;
        Ids called;  // onFrame and onAfterRender alike
        Ids alive;   // findComponents after the frame, inactive ones too
    };
    const Ids all = {"a", "b", "c", "cc", "d", "e"};
    const std::vector<Case> cases = {
        {1, nullptr, nullptr, {"b", "c", "cc", "e"}, all},
        {2, [&] { d.setEnabled(true); }, nullptr, {"b", "c", "cc", "d", "e"}, all},
        {3, [&] { a.setEnabled(true); }, nullptr, {"a", "b", "c", "cc", "d", "e"}, all},
        {4,
         nullptr,
         [&] {
             e.destroy(c.object());
             add("f");
         },
         {"a", "b", "c", "cc", "d", "e"},
         {"a", "b", "d", "e", "f"}},
        {5, nullptr, nullptr, {"a", "b", "d", "e", "f"}, {"a", "b", "d", "e", "f"}},
        {6, [&] { b.setEnabled(false); }, nullptr, {"a", "d", "e", "f"}, {"a", "b", "d", "e", "f"}},
        {7,
         [&] { b.setEnabled(true); },
         [&] { e.destroy(last.object()); },
         {"a", "b", "d", "e", "f"},
         {"a", "b", "d", "f"}},
        {8,
         nullptr,
         [&] {
             add("g").setEnabled(false);
             add("h");
         },
         {"a", "b", "d", "f"},
         {"a", "b", "d", "f", "g", "h"}},
        {9, nullptr, nullptr, {"a", "b", "d", "f", "h"}, {"a", "b", "d", "f", "g", "h"}},
        {10,
         [&] { e.find("g")->getComponent<Ordered>()->setEnabled(true); },
         [&] { e.destroy(d.object()); },
         {"a", "b", "d", "f", "g", "h"},
         {"a", "b", "f", "g", "h"}},
        {11, nullptr, nullptr, {"a", "b", "f", "g", "h"}, {"a", "b", "f", "g", "h"}},
    };
    b.frameAction = [&] {
        for (const Case& k : cases)
            if (k.frame == e.frameCount() && k.inFrame) k.inFrame();
    };
    const std::size_t objectsBefore = e.objectCount();
    for (const Case& k : cases) {
        SCOPED_TRACE("frame " + std::to_string(k.frame));
        ASSERT_EQ(e.frameCount() + 1, k.frame);
        if (k.before) k.before();
        e.step();
        EXPECT_EQ(calls.frames[k.frame], k.called);
        EXPECT_EQ(calls.afters[k.frame], k.called);
        EXPECT_EQ(idsOf(e.findComponents<Ordered>(true)), k.alive);
        if (k.frame == 4) {
            EXPECT_EQ(e.objectCount(), objectsBefore - 2 + 1);  // c and cc gone, f made
        }
    }
    EXPECT_EQ(e.find("c"), nullptr);
    EXPECT_EQ(e.find("cc"), nullptr);
    EXPECT_EQ(e.find("f")->getComponent<Ordered>()->id, "f");
}

// A tree goes once and whole however its objects were marked: a child before its parent, the
// parent first, or a root moved under another destroyed root before the end of the frame (it
// then goes with that root). Objects made before and after it stay, and still work.
TEST(LifecycleOrder, ADestroyedTreeGoesOnceHoweverItsObjectsWereMarked) {
    struct Case {
        const char* what;
        std::function<void(Engine&, SceneObject& parent, SceneObject& child, SceneObject& other)>
            mark;
    };
    const Case cases[] = {
        {"the child, then its parent",
         [](Engine& e, SceneObject& p, SceneObject& ch, SceneObject& other) {
             e.destroy(ch);
             e.destroy(p);
             e.destroy(other);
         }},
        {"the parent, then its child",
         [](Engine& e, SceneObject& p, SceneObject& ch, SceneObject& other) {
             e.destroy(p);
             e.destroy(ch);
             e.destroy(other);
         }},
        {"a root moved under a destroyed root",
         [](Engine& e, SceneObject& p, SceneObject&, SceneObject& other) {
             e.destroy(p);
             e.destroy(other);
             other.transform().setParent(&p.transform());
         }},
        {"a destroyed root moved under another",
         [](Engine& e, SceneObject& p, SceneObject&, SceneObject& other) {
             e.destroy(other);
             e.destroy(p);
             other.transform().setParent(&p.transform());
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Engine e(testing::headlessOptions());
        Calls calls;
        int gone = 0;
        auto add = [&](const std::string& id, SceneObject* parent = nullptr) -> Ordered& {
            SceneObject& o = e.createObject(id, parent);
            return o.addComponent<Ordered>(&calls, id, &gone);
        };
        add("before");
        SceneObject& parent = add("parent").object();
        SceneObject& child = add("child", &parent).object();
        // One waiting to begin: it must leave the waiting list as it goes.
        Ordered& other = add("other");
        other.setEnabled(false);
        add("after");
        e.step();
        const std::size_t objects = e.objectCount();
        k.mark(e, parent, child, other.object());
        e.step();
        EXPECT_EQ(gone, 3);
        EXPECT_EQ(e.objectCount(), objects - 3);
        for (const char* name : {"parent", "child", "other"}) EXPECT_EQ(e.find(name), nullptr);
        // A new component makes the waiting list be looked through again.
        add("late");
        e.step();
        EXPECT_EQ(calls.frames[3], (Ids{"before", "after", "late"}));
        EXPECT_EQ(idsOf(e.findComponents<Ordered>(true)), (Ids{"before", "after", "late"}));
        EXPECT_EQ(e.find("after")->getComponent<Ordered>()->id, "after");
    }
}

}  // namespace
}  // namespace ludo
