// The referee against real games: it passes what the game plays, and catches each rule broken
// in a copy of such a trace, and a fault injected into a game while it runs.
#include "referee/referee.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "match/game_trace.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

using nlohmann::json;
using Events = std::vector<json>;
constexpr auto C = MenuPlayerType::CPU;
constexpr auto N = MenuPlayerType::None;

// A whole game of computer participants on the real turn engine and physics. inject, when
// given, is called after every frame with the turn engine and the events so far.
Events play(std::array<PlayerTypeValue, 4> types, uint64_t seed,
            const std::function<void(DiceController&, const Events&)>& inject = {}) {
    EngineOptions o = testing::headlessOptions(seed);
    o.step = 1.0f / 20.0f;
    Engine e(o);
    scenes::registerAll(e);
    Events events;
    e.service<MatchConfig>().p_types = types;
    // The sink is set before the scene loads, so events sent while the game starts are in the
    // trace too. It appends them in the order they are sent, which is the order the referee is
    // fed.
    e.service<GameTrace>().sink = [&events](const json& j) { events.push_back(j); };
    e.loadSceneNow("LudoGame");
    e.step();
    e.find("GameController")->getComponent<GameController>()->HideInstructions3D();
    DiceController& dc = *e.find("DiceHand")->getComponent<DiceController>();
    // The frame limit turns a game that never ends into a failed expectation below instead of a
    // hang. That check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    for (int f = 0; f < 200000 && !dc.gameOver; ++f) {
        e.step();
        // This runs between two frames: inject sees what the last step recorded, and whatever it
        // changes in the turn engine takes effect from the next step.
        if (inject) inject(dc, events);
    }
    EXPECT_TRUE(dc.gameOver);
    return events;
}

// Returns the referee's complaint, or an empty string when the trace passes. Events are numbered
// from 1, as lines of a written trace would be.
std::string replay(const Events& events, bool gameOverRequired = true) {
    referee::Referee r;
    int line = 0;
    for (const json& j : events) r.feed(j, ++line);
    r.finish(gameOverRequired);
    return r.problem();
}

// The game is played on first use and then shared, since a whole game takes many frames. It is
// const, so a test that alters events has to work on a copy.
const Events& fourComputers() {
    static const Events events = play({C, C, C, C}, 7);
    return events;
}

// pred receives an index rather than an event so that it can look at neighbouring events. Without
// a match the test is marked failed and the last index is returned, which keeps the caller's
// access in range as long as ev is not empty.
size_t find(const Events& ev, const std::function<bool(size_t)>& pred, size_t from = 0) {
    for (size_t i = from; i < ev.size(); ++i)
        if (pred(i)) return i;
    ADD_FAILURE() << "the game has no such event";
    return ev.size() - 1;
}
// Each event must have an "event" key: on a const json, operator[] cannot insert a missing one and
// the lookup would be undefined.
bool is(const json& j, const char* event) {
    return j["event"] == event;
}

TEST(Referee, PassesRealGames) {
    EXPECT_EQ(replay(fourComputers()), "");
    EXPECT_EQ(replay(play({C, N, C, N}, 3)), "");
    EXPECT_EQ(replay(play({N, C, C, C}, 11)), "");
}

TEST(Referee, CatchesEachRuleBrokenInATrace) {
    // change damages a copy of a good trace, and says is a fragment that the referee's complaint
    // about it must contain.
    struct Doctoring {
        const char* what;
        std::function<void(Events&)> change;
        const char* says;
    };
    const Doctoring cases[] = {
        {"a step onto the wrong cell",
         [](Events& ev) { ev[find(ev, [&](size_t i) { return is(ev[i], "step"); })]["cell"] = 30; },
         "is on cell 1, not 30"},
        {"a walk one step short",
         [](Events& ev) {
             // This finds the second step of a walk; ev[k - 1] is read only once ev[k] is known to
             // be a step. The erase then takes the event before the next non-step: with steps at
             // 10, 11 and 12 and another event at 13, number 12 goes.
             const size_t i =
                 find(ev, [&](size_t k) { return is(ev[k], "step") && is(ev[k - 1], "step"); });
             ev.erase(ev.begin() +
                      static_cast<long>(find(
                                            ev, [&](size_t k) { return !is(ev[k], "step"); }, i) -
                                        1));
         },
         "while waiting for the rest of the walk"},
        {"a capture left out",
         [](Events& ev) {
             ev.erase(ev.begin() +
                      static_cast<long>(find(ev, [&](size_t i) { return is(ev[i], "beaten"); })));
         },
         "should have been beaten"},
        {"a capture the rules do not make",
         [](Events& ev) {
             // A move closed directly after a step captured nothing. Copying its "closed" event
             // gives the false capture the remaining fields of a real event at that moment.
             const size_t i =
                 find(ev, [&](size_t k) { return is(ev[k], "closed") && is(ev[k - 1], "step"); });
             json b = ev[i];
             b["event"] = "beaten";
             b["pieces"] = json::array({"Player21"});
             ev.insert(ev.begin() + static_cast<long>(i), b);
         },
         "by the rules []"},
        {"the turn passed to the wrong colour",
         [](Events& ev) {
             const size_t i =
                 find(ev, [&](size_t k) { return is(ev[k], "turn") && ev[k]["turn"] == 2; });
             ev[i]["turn"] = 3;
         },
         "the turn goes to yellow, by the rules to red"},
        {"a six without its bonus throw",
         [](Events& ev) {
             // The first turn event after the six is moved on by one colour, as if no bonus had
             // been earned; the modulo wraps 4 to 1, while 2 becomes 3.
             const size_t six =
                 find(ev, [&](size_t k) { return is(ev[k], "rest") && ev[k]["value"] == 6; });
             const size_t t = find(
                 ev, [&](size_t k) { return is(ev[k], "turn"); }, six);
             ev[t]["turn"] = ev[t]["turn"].get<int>() % 4 + 1;
         },
         "(a bonus throw)"},
        {"the round counter off by one",
         [](Events& ev) { ev[find(ev, [&](size_t i) { return is(ev[i], "turn"); })]["round"] = 2; },
         "round 2, by the rules 1"},
        {"a piece out of its yard without a six",
         [](Events& ev) {
             const size_t i = find(
                 ev, [&](size_t k) { return is(ev[k], "select") && ev[k]["entering"] == true; });
             // The value, the top face and the value in the selection all become 5. If they
             // disagreed, the referee could object to the mismatch before it reached the rule
             // about leaving the yard.
             ev[i - 1]["value"] = ev[i - 1]["top"] = 5;
             ev[i]["value"] = 5;
         },
         "at 0 cannot move with a 5"},
        {"a computer throwing by itself too soon",
         [](Events& ev) {
             const size_t i =
                 find(ev, [&](size_t k) { return is(ev[k], "throw") && is(ev[k - 2], "closed"); });
             // 0.1 after the close is well inside the half second that a computer has to wait.
             ev[i]["time"] = ev[i - 2]["time"].get<double>() + 0.1;
         },
         "the computer throws sooner than half a second after its move was closed"},
        {"a value that is not the one on top",
         [](Events& ev) { ev[find(ev, [&](size_t i) { return is(ev[i], "rest"); })]["top"] = 7; },
         "the value counted is not the one on top"},
        {"a throw passed although a piece could move",
         [](Events& ev) {
             const size_t i = find(ev, [&](size_t k) { return is(ev[k], "no_move"); });
             // A six lets a piece leave the yard, so a pass after it is wrong whenever one is
             // still there.
             ev[i - 1]["value"] = ev[i - 1]["top"] = 6;
         },
         "could move with the 6, yet the throw passes"},
        {"a finisher in the wrong place",
         [](Events& ev) {
             ev[find(ev, [&](size_t i) { return is(ev[i], "finish"); })]["rank"] = 2;
         },
         "the finisher's place is 1"},
        {"a throw after the end",
         [](Events& ev) {
             json t = ev.back();
             t["event"] = "throw";
             t["turn"] = 1;
             ev.push_back(t);
         },
         "after the game is over"},
        {"a game that does not end", [](Events& ev) { ev.pop_back(); }, "the game is not over"},
    };
    // The untouched trace has to pass first; otherwise a complaint below might not come from the
    // doctoring.
    ASSERT_EQ(replay(fourComputers()), "");
    for (const Doctoring& d : cases) {
        Events ev = fourComputers();
        d.change(ev);
        const std::string problem = replay(ev);
        EXPECT_NE(problem.find(d.says), std::string::npos) << d.what << ": " << problem;
    }
}

TEST(Referee, CatchesATraceCutShort) {
    std::ostringstream whole;
    for (const json& j : fourComputers()) whole << j.dump() << '\n';
    std::istringstream complete(whole.str());
    EXPECT_EQ(referee::check(complete, true), "");
    const std::string text = whole.str();
    // Ten characters are the final line break and the last nine of the final event, so that line
    // is no longer valid JSON. One event per line makes its number the event count. The end of the
    // game is not required here, so the complaint must be about the broken line.
    std::istringstream cut(text.substr(0, text.size() - 10));
    EXPECT_NE(referee::check(cut, false).find("line " + std::to_string(fourComputers().size())),
              std::string::npos);
    // Only the final line break is missing: the last event is complete JSON, yet the trace must
    // still count as cut short.
    std::istringstream noBreak(text.substr(0, text.size() - 1));
    EXPECT_NE(referee::check(noBreak, true).find("cut short"), std::string::npos);
}

// A fault in the turn engine while the game runs: once, a piece is sent one cell further than
// its die says, as a miscounted walk would.
TEST(Referee, CatchesAFaultInjectedIntoAGame) {
    // The seats and seed are those of a game that PassesRealGames accepts. The fault waits for a
    // selected piece already out of the yard and a value other than 6, and the lengthened walk
    // must stay below the goal score of 57: 50 with a 5 gives 56 and is taken, 51 gives 57 and is
    // not.
    bool injected = false;
    const Events ev = play({C, N, C, N}, 3, [&injected](DiceController& dc, const Events& events) {
        if (injected || events.empty() || !is(events.back(), "select") ||
            events.back()["entering"] == true || dc.currentValue == 6 || !dc.PlayerScoreComponent ||
            dc.PlayerScoreComponent->playerScore + dc.currentValue + 1 >= 57)
            return;
        ++dc.currentValue;
        injected = true;
    });
    // Without this, a game that offered no suitable move would look like a fault the referee had
    // missed.
    ASSERT_TRUE(injected);
    EXPECT_NE(replay(ev).find("\"step\" while waiting for the end of the move"), std::string::npos)
        << replay(ev);
}

}  // namespace
}  // namespace ludo
