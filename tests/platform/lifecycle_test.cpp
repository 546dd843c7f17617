// The engine's lifecycle contract, seen through small components that record their callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/overlay.hpp"
#include "support/game_fixture.hpp"

namespace ludo {
namespace {

using Events = std::vector<std::string>;

// All recorders of a test write into one list, so the order of its entries is the order of the
// calls across objects. The tests declare the list after the engine, so it is destroyed first; a
// recorder must therefore write nothing from its destructor.
class Recorder : public ComponentOf<Recorder> {
  public:
    Recorder(Events* ev, std::string name) : events(ev), id(std::move(name)) {}
    Events* events = nullptr;
    std::string id;
    // Runs after the frame's own entry is written, so whatever the action causes is listed behind
    // it. It gets the recorder as an argument, through which it reaches the engine.
    std::function<void(Recorder&)> frameAction;
    void onCreate() override { events->push_back(id + ".create"); }
    void onBegin() override { events->push_back(id + ".begin"); }
    void onFrame() override {
        // The frame number makes each entry unique, so a test can ask whether a component ran in
        // one given frame.
        events->push_back(id + ".frame" + std::to_string(engine().frameCount()));
        if (frameAction) frameAction(*this);
    }
};

Recorder& addRecorder(SceneObject& o, Events& ev, const std::string& id) {
    // Fields set before onCreate runs, as a scene editor's values would be.
    return o.addComponent<Recorder>(&ev, id);
}

// Gives the first match, or -1 when the entry is missing. The result is signed so that -1 can be
// compared with directly, which is how the tests state that a call did not happen.
int indexOf(const Events& ev, const std::string& e) {
    for (size_t i = 0; i < ev.size(); ++i)
        if (ev[i] == e) return static_cast<int>(i);
    return -1;
}

TEST(Lifecycle, SceneCreatesAllBeforeAnyBeginAndBeginsOnceBeforeFrames) {
    Engine e(testing::headlessOptions());
    Events ev;
    e.registerScene("S", [&](Engine& en) {
        addRecorder(en.createObject("a"), ev, "a");
        SceneObject& b = en.createObject("b");
        addRecorder(b, ev, "b");
        addRecorder(en.createObject("c", &b), ev, "c");
    });
    // Builds the scene within the call, and onCreate runs for each object, but onBegin waits for
    // the first step.
    e.loadSceneNow("S");
    EXPECT_EQ(ev, (Events{"a.create", "b.create", "c.create"}));
    e.step();
    e.step();
    // The whole list is compared, so a second begin in frame 2, or a begin that slipped in behind
    // the first frame call, would fail here. The child c takes its turn by creation order like the
    // roots.
    EXPECT_EQ(ev, (Events{"a.create", "b.create", "c.create", "a.begin", "b.begin", "c.begin",
                          "a.frame1", "b.frame1", "c.frame1", "a.frame2", "b.frame2", "c.frame2"}));
}

TEST(Lifecycle, ObjectMadeDuringPlayBeginsBeforeItsFirstFrame) {
    Engine e(testing::headlessOptions());
    Events ev;
    e.registerScene("S", [&](Engine& en) {
        auto& spawner = addRecorder(en.createObject("spawner"), ev, "s");
        spawner.frameAction = [&](Recorder& r) {
            // Limited to frame 1, since the action runs in each frame and would otherwise make
            // another object every time.
            if (r.engine().frameCount() == 1)
                addRecorder(r.engine().createObject("late"), ev, "late");
        };
    });
    e.loadSceneNow("S");
    e.step();
    e.step();
    // Created (and its onCreate run) in frame 1; onBegin at the start of frame 2, then its frame.
    EXPECT_LT(indexOf(ev, "late.create"), indexOf(ev, "late.begin"));
    // A component made while a frame's calls are running does not join that frame.
    EXPECT_EQ(indexOf(ev, "late.frame1"), -1);
    EXPECT_LT(indexOf(ev, "late.begin"), indexOf(ev, "late.frame2"));
    // The begins come before all frame calls of frame 2, even before that of the spawner, which is
    // earlier in creation order.
    EXPECT_LT(indexOf(ev, "late.begin"), indexOf(ev, "s.frame2"));
}

TEST(Lifecycle, InactiveObjectsCreateOnFirstActivation) {
    Engine e(testing::headlessOptions());
    Events ev;
    SceneObject* hidden = nullptr;
    e.registerScene("S", [&](Engine& en) {
        hidden = &en.createObject("hidden");
        addRecorder(*hidden, ev, "h");
        // Switched off while the builder is still running, before the load gets to calling
        // onCreate, so the recorder misses it with the rest of its callbacks.
        hidden->setActive(false);
    });
    e.loadSceneNow("S");
    e.step();
    EXPECT_TRUE(ev.empty());
    EXPECT_EQ(e.find("hidden"), nullptr) << "find sees active objects only";
    hidden->setActive(true);
    // No step lies between: setActive itself runs the onCreate that was held back. onBegin still
    // waits for the next frame, which is frame 2.
    EXPECT_EQ(ev, (Events{"h.create"}));
    e.step();
    EXPECT_EQ(ev, (Events{"h.create", "h.begin", "h.frame2"}));
    EXPECT_EQ(e.find("hidden"), hidden);
}

TEST(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    Engine e(testing::headlessOptions());
    Events ev;
    e.registerScene("S", [&](Engine& en) {
        auto& killer = addRecorder(en.createObject("killer"), ev, "k");
        SceneObject& victim = en.createObject("victim");
        addRecorder(victim, ev, "v");
        addRecorder(en.createObject("child", &victim), ev, "vc");
        killer.frameAction = [&](Recorder& r) {
            // The victim is looked up by name in frame 2 only; from frame 3 on there would be
            // nothing to find.
            if (r.engine().frameCount() == 2) r.engine().destroy(*r.engine().find("victim"));
        };
    });
    e.loadSceneNow("S");
    e.step();
    e.step();
    // The victim's own frame 2 still ran: it comes after the killer in creation order.
    EXPECT_NE(indexOf(ev, "v.frame2"), -1);
    // Checked after the step of frame 2, at whose end the victim was removed. Its child went with
    // it without being destroyed by name.
    EXPECT_EQ(e.find("victim"), nullptr);
    EXPECT_EQ(e.find("child"), nullptr);
    e.step();
    EXPECT_EQ(indexOf(ev, "v.frame3"), -1);
    EXPECT_EQ(indexOf(ev, "vc.frame3"), -1);
    EXPECT_NE(indexOf(ev, "k.frame3"), -1);
}

TEST(Lifecycle, LoadKeepsSurvivorsAndRebuildsTheRest) {
    Engine e(testing::headlessOptions());
    Events ev;
    // Counts the runs of the builder and goes into the scenery's id, so entries of the first and
    // the second build can be told apart.
    int builds = 0;
    e.registerScene("S", [&](Engine& en) {
        ++builds;
        addRecorder(en.createObject("scenery"), ev, "scenery" + std::to_string(builds));
        // Only the first build makes the music. It survives the load, so making it again would
        // leave two of them.
        if (builds == 1) {
            SceneObject& keep = en.createObject("Music");
            en.createObject("Inner", &keep);
            en.keepAcrossLoads(keep);
            addRecorder(keep, ev, "music");
        }
    });
    e.loadSceneNow("S");
    e.step();
    SceneObject* music = e.find("Music");
    ASSERT_NE(music, nullptr);
    e.loadScene("S");  // deferred: still the old scene during this frame
    e.step();
    EXPECT_EQ(builds, 2);
    // The same address, so the object itself was kept and not replaced by a copy; its child Inner
    // stayed with it.
    EXPECT_EQ(e.find("Music"), music);
    EXPECT_NE(music->findChild("Inner"), nullptr);
    SceneObject* second = e.find("scenery");
    ASSERT_NE(second, nullptr);
    // The kept Music and the new scenery. A third root would mean that the first scenery had
    // outlived the load.
    EXPECT_EQ(e.roots().size(), 2u);
    e.step();
    EXPECT_NE(indexOf(ev, "scenery2.begin"), -1);
    EXPECT_EQ(indexOf(ev, "scenery1.frame3"), -1);
    EXPECT_NE(indexOf(ev, "music.frame3"), -1);
    // Three frames and one load have passed by now, while the new scenery has begun for itself.
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "music.begin"), 1)
        << "a survivor does not begin again";
}

// A scene of a recording controller and a button over the whole screen whose click notes
// whether the controller has begun.
Engine::SceneBuilder controllerAndButton(Events& ev, Recorder*& controller) {
    // The returned builder holds references to the caller's variables, so both must live as long
    // as the scene can be built or clicked.
    return [&ev, &controller](Engine& en) {
        // Each build points this at its newest controller. The click reads it when it happens, so
        // after a reload it asks the new one and not the one that was removed.
        controller = &addRecorder(en.createObject("controller"), ev, "controller");
        SceneObject& canvas = en.createObject("Canvas");
        canvas.addComponent<Canvas>();
        SceneObject& b = en.createObject("button", &canvas);
        auto& rt = b.addComponent<RectTransform>();
        // Anchors from 0 to 1 stretch the button over its whole canvas, so the place of a tap does
        // not matter.
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        b.addComponent<Button>().onClick.push_back([&] {
            ev.push_back(std::string("click, begun ") + (controller->begun() ? "yes" : "no"));
        });
    };
}

// A scene loaded at the end of a frame has begun before the next frame takes its input in: a
// tap on one of its buttons in its first frame reaches a controller that has begun (and is not
// undone by that controller's start).
TEST(Lifecycle, ALoadedSceneBeginsBeforeItsFirstFramesInput) {
    Engine e(testing::headlessOptions());
    Events ev;
    Recorder* controller = nullptr;
    e.registerScene("S", controllerAndButton(ev, controller));
    e.loadSceneNow("S");
    e.step();
    e.loadScene("S");
    e.step();  // the load, at the end of this frame
    // Drops the entries of the first scene and the second one's create, which leaves just what
    // frame 3 does.
    ev.clear();
    e.input().queueTap({540, 960});
    e.step();
    // The order within one frame: first the begins still owed, then the input, then the frame
    // calls. With the input first, the click would say "no".
    EXPECT_EQ(ev, (Events{"controller.begin", "click, begun yes", "controller.frame3"}));
}

// The same when the scene was loaded behind a modal overlay (a full-screen advert): a press
// that closes the overlay and a tap after it in the same frame find the scene begun.
TEST(Lifecycle, ASceneLoadedBehindAModalOverlayBeginsBeforeTheTapAfterItCloses) {
    struct Modal : ScreenOverlay {
        UiSystem* ui = nullptr;
        bool modal() const override { return true; }
        bool press(Vec2) override {
            // The overlay takes itself off from inside its own press, so what follows in the same
            // frame no longer meets it.
            ui->removeOverlay(*this);
            return true;
        }
        void draw(Screen, std::vector<UiDrawItem>&) const override {}
    } modal;
    Engine e(testing::headlessOptions());
    // Filled in here because the overlay is declared before the engine. That order also keeps it
    // alive until the engine is gone.
    modal.ui = &e.ui();
    Events ev;
    Recorder* controller = nullptr;
    e.registerScene("S", controllerAndButton(ev, controller));
    e.loadSceneNow("S");
    e.step();
    e.ui().addOverlay(modal);
    e.loadScene("S");
    e.step();  // the load, at the end of this frame, behind the overlay
    // A whole frame with the new scene behind the overlay. The controller does not begin in it, as
    // its begin is still found after the list is cleared.
    e.step();
    ev.clear();
    e.input().queueTap({540, 960});  // closes the overlay
    // Both taps are queued before a single step, so they are handled in one frame. The scene has
    // to begin between the closing press and this tap, not only at the start of a later frame.
    e.input().queueTap({540, 960});  // on the button
    e.step();
    EXPECT_EQ(ev, (Events{"controller.begin", "click, begun yes", "controller.frame4"}));
}

TEST(Lifecycle, CloneCopiesTreeAndComponentsAtPositionAndRotation) {
    Engine e(testing::headlessOptions());
    Events ev;
    SceneObject& tmpl = e.createTemplate("Piece");
    tmpl.setTag("piece");
    tmpl.transform().setLocalScale(Vec3(6));
    // Turned by 45 degrees and scaled by 6 to see what a copy takes over: the rotation gives way
    // to the one passed to instantiate, the scale stays.
    tmpl.transform().setLocalEulerAngles({0, 45, 0});
    addRecorder(tmpl, ev, "piece");
    e.createObject("hand cursor", &tmpl).setActive(false);
    e.step();
    EXPECT_TRUE(ev.empty()) << "templates never run";
    EXPECT_EQ(e.find("Piece"), nullptr);

    // The copy runs its onCreate within this call, the first callback any of these recorders gets.
    // Its name can be changed right after, and find goes by the new one.
    SceneObject& c = e.instantiate(tmpl, {103, 141.6f, 208}, identityQuat());
    c.setName("Player11");
    EXPECT_EQ(ev, (Events{"piece.create"}));
    EXPECT_EQ(e.find("Player11"), &c);
    EXPECT_EQ(e.findWithTag("piece"), &c);
    EXPECT_EQ(c.transform().position(), Vec3(103, 141.6f, 208));
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; the
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(c.transform().rotation(), identityQuat())), 1.0f, 1e-6f);
    EXPECT_EQ(c.transform().localScale(), Vec3(6));
    ASSERT_NE(c.findChild("hand cursor"), nullptr);
    EXPECT_FALSE(c.findChild("hand cursor")->activeSelf());
    // The copy has a child of its own with the same name and the same inactive flag, not a link to
    // the template's.
    EXPECT_NE(c.findChild("hand cursor"), tmpl.findChild("hand cursor"));
}

TEST(Lifecycle, ActiveInHierarchyFollowsEveryAncestorAfterEachChange) {
    // A board, a piece on it, the piece's cursor and the cursor's look, and a second board; each
    // step changes one flag or parent and states which of piece, cursor and look are active.
    Engine e(testing::headlessOptions());
    SceneObject& board = e.createObject("board");
    SceneObject& other = e.createObject("other");
    SceneObject& piece = e.createObject("piece", &board);
    SceneObject& cursor = e.createObject("cursor", &piece);
    SceneObject& look = e.createObject("look", &cursor);
    struct Step {
        const char* what;
        std::function<void()> change;
        bool piece, cursor, look;
    };
    // The steps build on each other, so their order matters. "cursor on under a hidden board" sets
    // a flag that shows only once "board on" follows, and moving the piece under the hidden other
    // board switches all three off although their own flags are on.
    const Step steps[] = {
        {"all on", [] {}, true, true, true},
        {"cursor off", [&] { cursor.setActive(false); }, true, false, false},
        {"board off", [&] { board.setActive(false); }, false, false, false},
        {"cursor on under a hidden board", [&] { cursor.setActive(true); }, false, false, false},
        {"board on", [&] { board.setActive(true); }, true, true, true},
        {"other off", [&] { other.setActive(false); }, true, true, true},
        {"piece moved under other", [&] { piece.transform().setParent(&other.transform()); }, false,
         false, false},
        {"other on", [&] { other.setActive(true); }, true, true, true},
        {"look off", [&] { look.setActive(false); }, true, true, false},
        {"piece back on the board", [&] { piece.transform().setParent(&board.transform()); }, true,
         true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // Asked from the bottom first, then from the top, so that no answer comes only from
        // an order of asking.
        EXPECT_EQ(look.activeInHierarchy(), s.look);
        EXPECT_EQ(cursor.activeInHierarchy(), s.cursor);
        EXPECT_EQ(piece.activeInHierarchy(), s.piece);
        // Running a frame must not change an answer. Asking again from the top down covers the
        // opposite order.
        e.step();
        EXPECT_EQ(piece.activeInHierarchy(), s.piece);
        EXPECT_EQ(cursor.activeInHierarchy(), s.cursor);
        EXPECT_EQ(look.activeInHierarchy(), s.look);
    }
    // A template and what is made inside it are never active.
    SceneObject& tmpl = e.createTemplate("tmpl");
    // Its own flag is not touched here; being made inside a template is enough to keep it
    // inactive.
    SceneObject& inside = e.createObject("inside", &tmpl);
    EXPECT_FALSE(tmpl.activeInHierarchy());
    EXPECT_FALSE(inside.activeInHierarchy());
}

TEST(Lifecycle, AKeptLookupAnswersAsFindByNameAfterEveryChange) {
    Engine e(testing::headlessOptions());
    // The lookup is kept through all the steps, so it can hold an answer from an earlier one. The
    // plain find by name is the measure it has to match.
    Engine::NamedLookup lookup{"DiceHand"};
    SceneObject& holder = e.createObject("Holder");
    // Null until the steps that make the objects have run; the later steps reach them through
    // these variables.
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // Each step is a way for a kept answer to go out of date: a new object, a hidden one, a hidden
    // parent, a new name or a removal.
    const Step steps[] = {
        {"none yet", [] {}},
        {"made", [&] { a = &e.createObject("DiceHand"); }},
        {"a second, later", [&] { b = &e.createObject("DiceHand", &holder); }},
        {"the first hidden", [&] { a->setActive(false); }},
        {"the second's parent hidden", [&] { holder.setActive(false); }},
        {"both shown",
         [&] {
             a->setActive(true);
             holder.setActive(true);
         }},
        {"the first renamed", [&] { a->setName("Hand"); }},
        {"renamed back", [&] { a->setName("DiceHand"); }},
        {"the first destroyed", [&] { e.destroy(*a); }},
        {"the holder hidden, a third made",
         [&] {
             holder.setActive(false);
             e.createObject("DiceHand");
         }},
        {"the second destroyed", [&] { e.destroy(*b); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Asking before the change makes the lookup hold the current answer, so the check after it
        // shows that a stale one is dropped.
        EXPECT_EQ(e.find(lookup), e.find("DiceHand")) << "before the change";
        s.change();
        EXPECT_EQ(e.find(lookup), e.find("DiceHand"));
        // A destroyed object leaves only at the end of a frame, so the two are compared both while
        // it is marked and after it is gone.
        e.step();
        EXPECT_EQ(e.find(lookup), e.find("DiceHand")) << "after the frame";
    }
    // By now the first two are destroyed and the holder is hidden, but the third was made as a
    // root and is active. Without this check, two null answers would agree just as well.
    EXPECT_NE(e.find(lookup), nullptr) << "the third, once the frame's removals are done";
}

TEST(Lifecycle, FindByNamePathAndTag) {
    Engine e(testing::headlessOptions());
    for (int i = 0; i < 500; ++i)
        e.createObject("obj" + std::to_string(i)).setTag(i % 2 ? "odd" : "even");
    SceneObject& panel = e.createObject("ScoreBoardP3");
    SceneObject& ranks = e.createObject("Panel_allRanks", &panel);
    SceneObject& row = e.createObject("Panel_single2", &ranks);
    SceneObject& name = e.createObject("Text_Name", &row);
    // Hides the row and the name below it from find, while findChild walks the path by names and
    // does not mind the flag.
    ranks.setActive(false);
    EXPECT_EQ(e.find("obj499")->name(), "obj499");
    EXPECT_EQ(e.find("nope"), nullptr);
    EXPECT_EQ(panel.findChild("Panel_allRanks/Panel_single2/Text_Name"), &name)
        << "paths see inactive objects";
    // One wrong part in the middle of a path gives null, not the nearest object that matched.
    EXPECT_EQ(panel.findChild("Panel_allRanks/Panel_single3/Text_Name"), nullptr);
    EXPECT_EQ(e.find("Text_Name"), nullptr) << "but find by name does not";
    // The odd numbers from 1 to 499 are 250.
    EXPECT_EQ(e.findAllWithTag("odd").size(), 250u);
    SceneObject* o7 = e.find("obj7");
    o7->setName("renamed");
    // The old name stops working at once, with no frame between.
    EXPECT_EQ(e.find("obj7"), nullptr);
    EXPECT_EQ(e.find("renamed"), o7);
}

TEST(Lifecycle, ComponentLookupOnDescendantsAndEnabling) {
    Engine e(testing::headlessOptions());
    Events ev;
    SceneObject& root = e.createObject("root");
    SceneObject& a = e.createObject("a", &root);
    SceneObject& b = e.createObject("b", &a);
    auto& r = addRecorder(b, ev, "b");
    // The recorder sits two levels down, so the search goes through the whole tree below and not
    // just the direct children.
    EXPECT_EQ(root.getComponentInChildren<Recorder>(), &r);
    a.setActive(false);
    // Only the object between is inactive; the recorder's own object still has its flag on. That
    // is enough to hide it unless inactive ones are asked for.
    EXPECT_EQ(root.getComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root.getComponentInChildren<Recorder>(true), &r);
    a.setActive(true);
    e.step();
    r.setEnabled(false);
    e.step();
    EXPECT_EQ(indexOf(ev, "b.frame2"), -1) << "a disabled component gets no frames";
    r.setEnabled(true);
    e.step();
    EXPECT_NE(indexOf(ev, "b.frame3"), -1);
}

// Kinds for the lookup by type: a class of its own, one below it without a kind of its own, a
// base without a kind and a class below that.
class Plain : public ComponentOf<Plain> {};
class BelowPlain : public Plain {
  public:
    // The base template knows only Plain, so an inherited clone could not make a BelowPlain.
    std::unique_ptr<Component> cloneComponent() const override {
        return std::make_unique<BelowPlain>(*this);
    }
};
class NoKind : public Component {};
// The second argument puts NoKind above Leaf, which is why a Leaf is found when a NoKind is asked
// for.
class Leaf : public ComponentOf<Leaf, NoKind> {};

TEST(Lifecycle, ComponentLookupByTypeFindsTheFirstOfThatTypeOrBelow) {
    Engine e(testing::headlessOptions());
    // The first two objects hold the same two classes in opposite order. Asking for Plain accepts
    // either class, so the answer is whichever was added first: the BelowPlain here, the Plain on
    // the other object.
    SceneObject& belowFirst = e.createObject("belowFirst");
    auto& below1 = belowFirst.addComponent<BelowPlain>();
    belowFirst.addComponent<Plain>();
    SceneObject& plainFirst = e.createObject("plainFirst");
    auto& plain2 = plainFirst.addComponent<Plain>();
    auto& below2 = plainFirst.addComponent<BelowPlain>();
    SceneObject& leafAndBox = e.createObject("leafAndBox");
    auto& leaf = leafAndBox.addComponent<Leaf>();
    auto& box = leafAndBox.addComponent<BoxCollider>();

    struct Case {
        const char* what;
        // Held as the common base, so that lookups of different types fit one table and are
        // compared by address.
        Component* found;
        Component* expected;
    };
    const Case cases[] = {
        {"a base finds the class below it first", belowFirst.getComponent<Plain>(), &below1},
        {"a class without a kind of its own", belowFirst.getComponent<BelowPlain>(), &below1},
        {"the base before the class below", plainFirst.getComponent<Plain>(), &plain2},
        {"the class below skips its base", plainFirst.getComponent<BelowPlain>(), &below2},
        {"a base without a kind", leafAndBox.getComponent<NoKind>(), &leaf},
        {"a class below a base without a kind", leafAndBox.getComponent<Leaf>(), &leaf},
        {"a collider by its base", leafAndBox.getComponent<Collider>(), &box},
        {"a collider by its class", leafAndBox.getComponent<BoxCollider>(), &box},
        {"another class's kind", leafAndBox.getComponent<Plain>(), nullptr},
        {"a class that none of them is", belowFirst.getComponent<Leaf>(), nullptr},
        {"any component", plainFirst.getComponent<Component>(), &plain2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.found, c.expected);
    }
}

// Frames skip what was inactive the frame before only while nothing's activity changed: a
// change made by a component earlier in the frame, or between frames, counts at once.
TEST(Lifecycle, ActivityChangesCountInTheFrameTheyAreMade) {
    Engine e(testing::headlessOptions());
    Events ev;
    // Made first, so it is called first in a frame and can change the others before their turn
    // comes.
    SceneObject& actorObj = e.createObject("actor");
    auto& actor = addRecorder(actorObj, ev, "a");
    auto& b = addRecorder(e.createObject("b"), ev, "b");
    SceneObject& parent = e.createObject("p");
    addRecorder(e.createObject("c", &parent), ev, "c");
    SceneObject& hidden = e.createObject("d");
    addRecorder(hidden, ev, "d");
    hidden.setActive(false);
    // What the actor (first in order) does in a frame, and what the test does before it.
    struct Case {
        uint64_t frame;
        std::function<void()> inFrame, before;
        Events called, skipped;
    };
    // Frames 11 and 12 show the difference a begin makes. In 11 the actor enables b, which had
    // begun long ago, so b is still called in that frame. In 12 it activates d for the first time;
    // d has yet to begin, so its calls start in 13. Frame 14 adds a second, hidden "c" without a
    // recorder, which must not disturb the first.
    const std::vector<Case> cases = {
        {4, [&] { b.setEnabled(false); }, nullptr, {"c", "a"}, {"b"}},
        {5, nullptr, nullptr, {"c"}, {"b", "d"}},
        {6, nullptr, [&] { b.setEnabled(true); }, {"b", "c"}, {"d"}},
        {7, [&] { parent.setActive(false); }, nullptr, {"b"}, {"c"}},
        {8, nullptr, nullptr, {"b"}, {"c"}},
        {9, nullptr, [&] { parent.setActive(true); }, {"b", "c"}, {}},
        {10, [&] { b.setEnabled(false); }, nullptr, {"c"}, {"b"}},
        {11, [&] { b.setEnabled(true); }, nullptr, {"b", "c"}, {}},
        {12, [&] { hidden.setActive(true); }, nullptr, {"b", "c"}, {"d"}},  // begins next frame
        {13, nullptr, nullptr, {"b", "c", "d"}, {}},
        {14, [&] { e.createObject("c", &parent).setActive(false); }, nullptr, {"b", "c", "d"}, {}},
    };
    size_t next = 0;
    // Picks the action by frame number, so the three settling frames, which have no case, do
    // nothing here.
    actor.frameAction = [&](Recorder& r) {
        for (const Case& c : cases)
            if (c.frame == r.engine().frameCount() && c.inFrame) c.inFrame();
    };
    for (int f = 0; f < 3; ++f) e.step();  // settled: the same components called each frame
    for (const Case& c : cases) {
        // The cases must be numbered without gaps from 4, since each one runs exactly one step. A
        // gap stops the test here instead of checking the wrong frame.
        ASSERT_EQ(e.frameCount() + 1, c.frame);
        // Changes made here fall between frames, those of inFrame in the middle of one; both have
        // to count in the frame that is run next.
        if (c.before) c.before();
        e.step();
        const std::string n = std::to_string(c.frame);
        for (const std::string& id : c.called)
            EXPECT_NE(indexOf(ev, id + ".frame" + n), -1) << id << " in frame " << n;
        for (const std::string& id : c.skipped)
            EXPECT_EQ(indexOf(ev, id + ".frame" + n), -1) << id << " in frame " << n;
        ++next;
    }
    EXPECT_EQ(next, cases.size());
}

}  // namespace
}  // namespace ludo
