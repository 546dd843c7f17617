// The program as a user starts it: options, errors, and the scene it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_run.hpp"

namespace ludo::testing {
namespace {

// Without --players the run takes the default line-up, a person in the first seat and a computer
// in the third. Two frames are enough for the scene to build and the first turn to be announced,
// and the dump then gives tab-separated path, on or off, and quoted text.
TEST(Cli, DefaultGameHeadless) {
    Result r = run("--headless --scene LudoGame --frames 2 --dump-scene");
    ASSERT_EQ(r.status, 0) << r.out;
    // Tabs and newlines are part of the expected strings, so a match ties an object's path to its
    // state and text. The first two strings span several lines, which also fixes the order of the
    // seats.
    for (const char* line : {"Human\nNone\nCPU\nNone\n", "0=Human\n1=None\n2=CPU\n3=None\n",
                             // The tags wait for the opening camera to come to its place.
                             "Canvas/PanelPlayersName/Name1/Text\toff\t\"Player 1\"",
                             "Canvas/PanelPlayersName/Name3/Text\toff\t\"CPU1\"",
                             "Canvas/MessageBack/Text_Message\ton\t\"Player 1's turn!\"",
                             "Canvas/TopBar/Text_Time\ton\t\"00:00\"", "DiceHand\ton"})
        EXPECT_TRUE(has(r.out, line)) << line;
}

// The counterpart of the two-frame run above: the same two labels, off there, must be on after 90
// frames. The instructions are skipped so that they don't hold up the opening.
TEST(Cli, TheTagsShowOnceTheCameraStandsOverTheBoard) {
    Result r = run("--headless --scene LudoGame --skip-instructions --frames 90 --dump-scene");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "Canvas/PanelPlayersName/Name1/Text\ton\t\"Player 1\"")) << r.out;
    EXPECT_TRUE(has(r.out, "Canvas/PanelPlayersName/Name3/Text\ton\t\"CPU1\""));
}

// The first seat is empty, so the turn must open with the second. People are numbered by seat and
// computers by their own count: none,cpu,human,none gives "CPU1" in seat 2 and "Player 3" in seat
// 3.
TEST(Cli, PlayersChooseTheFirstTurn) {
    Result r =
        run("--headless --scene LudoGame --players none,cpu,human,none --frames 2 --dump-scene");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "Name2/Text\toff\t\"CPU1\""));
    EXPECT_TRUE(has(r.out, "Name3/Text\toff\t\"Player 3\""));
    EXPECT_TRUE(has(r.out, "Text_Message\ton\t\"CPU1's turn!\""));
    EXPECT_TRUE(has(r.out, "Player21\ton"));
    // Pieces of an empty seat must be missing from the dump altogether, not merely off. The tab
    // ends the name, so a longer name that begins the same way would not match.
    EXPECT_FALSE(has(r.out, "Player11\t"));
}

// A line-up named with --players and no --scene is one to play: the game opens with it, in a
// window as headless. Named with --scene Menu_Ludo too, the menu opens and shows it; with
// neither, the menu shows the default line-up.
TEST(Cli, ALineUpAloneOpensTheGame) {
    struct Case {
        const char* args;
        bool windowed;
        // True when the run should open the game, false for the menu. It decides both scene checks
        // in the loop below.
        bool game;
        std::vector<std::string> shows;
    };
    // These texts are expected as off: the dump lists hidden objects too, so the menu's line-up
    // can be read without opening its panel.
    const std::vector<std::string> menuDefault = {
        "ShowChoosePlayer0/pType0\toff\t\"Human\"", "ShowChoosePlayer1/pType1\toff\t\"None\"",
        "ShowChoosePlayer2/pType2\toff\t\"CPU\"", "ShowChoosePlayer3/pType3\toff\t\"None\""};
    // Both numbering rules show here for cpu,human,none,cpu: the computers in seats 1 and 4 are
    // CPU1 and CPU2, while the person in seat 2 is Player 2. The empty seat keeps its tag, with an
    // empty text.
    const std::vector<std::string> gameLineUp = {
        "Name1/Text\toff\t\"CPU1\"", "Name2/Text\toff\t\"Player 2\"", "Name3/Text\toff\t\"\"",
        "Name4/Text\toff\t\"CPU2\""};
    const Case cases[] = {
        {"", false, false, menuDefault},
        {"", true, false, menuDefault},
        {"--players cpu,human,none,cpu", false, true, gameLineUp},
        {"--players cpu,human,none,cpu", true, true, gameLineUp},
        {"--scene LudoGame --players cpu,human,none,cpu", false, true, gameLineUp},
        {"--players cpu,human,none,cpu --scene Menu_Ludo",
         false,
         false,
         {"ShowChoosePlayer0/pType0\toff\t\"CPU\"", "ShowChoosePlayer1/pType1\toff\t\"Human\"",
          "ShowChoosePlayer2/pType2\toff\t\"None\"", "ShowChoosePlayer3/pType3\toff\t\"CPU\""}},
        {"--scene LudoGame",
         false,
         true,
         {"Name1/Text\toff\t\"Player 1\"", "Name3/Text\toff\t\"CPU1\""}},
    };
    // The windowed cases need a video driver that works without a display, and a sound driver that
    // needs no device. The last argument replaces a value already set, and both settings stay in
    // this process after the test.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const Case& c : cases) {
        // Windowed and headless cases differ by the --headless prefix alone. The frame limit makes
        // both kinds end by themselves.
        const std::string args =
            std::string(c.windowed ? "" : "--headless ") + c.args + " --frames 2 --dump-scene";
        SCOPED_TRACE(args);
        Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.out;
        // Comparing with c.game tests both directions: the line must be there for a game and
        // absent for a menu. The newlines around it demand the whole line, so a longer path ending
        // in the same name does not count.
        EXPECT_EQ(has(r.out, "\nDiceHand\ton\n"), c.game) << r.out;
        EXPECT_EQ(has(r.out, "\nCanvas/Panel_MainMenu\ton\n"), !c.game);
        for (const std::string& line : c.shows) EXPECT_TRUE(has(r.out, line)) << line;
    }
}

// The four computers play their match to the end on a line-up alone, whatever the seed.
TEST(Cli, FourComputersPlayToGameOver) {
    Result r = run("--headless --players cpu,cpu,cpu,cpu --until-game-over");
    // On failure the last 2000 characters of a long log are shown. The size is tested first
    // because the subtraction is unsigned and would wrap for a shorter output: 5000 characters
    // start at 3000, 500 start at 0.
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    const size_t over = r.out.find("\nGame Over after ");
    ASSERT_NE(over, std::string::npos);
    // The ranking is searched from the game-over line on, so numbered lines printed earlier in the
    // match can't satisfy the checks.
    const std::string order = r.out.substr(over);
    for (const char* rank : {"\n1. ", "\n2. ", "\n3. "}) EXPECT_TRUE(has(order, rank)) << order;
    EXPECT_TRUE(has(order, ", CPU) in round ")) << order;
}

// Every refused command line: one line naming the option and what it accepts, exit status 2,
// and nothing started (no window is opened for any of these).
TEST(Cli, BadArgumentsExitWithStatusTwoAndOneLine) {
    struct Case {
        // Kept as separate strings rather than one command line, so that empty values, spaces and
        // control bytes can each be an argument of their own.
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--headless", "extra"}, "unexpected argument 'extra'"},
        {{"--players", "human,cpu"}, "--players takes four types for blue,red,yellow,green"},
        {{"--players", "human,cpu,robot,none"}, "not 'human,cpu,robot,none'"},
        {{"--players", "none,none,none,none"},
         "two to four participants, and 'none,none,none,none' has 0"},
        {{"--players", "cpu,none,none,none"},
         "two to four participants, and 'cpu,none,none,none' has 1"},
        {{"--headless", "--scene", "Nowhere"}, "--scene takes LudoGame"},
        {{"--frames", "-1"}, "--frames takes a whole number from 0 to 1000000000, not '-1'"},
        {{"--frames", "-5"}, "not '-5'"},
        {{"--frames", "many"}, "not 'many'"},
        {{"--frames", "99999999999999999999999"}, "not '99999999999999999999999'"},
        {{"--frames", "1", "--frames", "2"}, "--frames is given more than once"},
        {{"--frames"}, "--frames needs a value"},
        {{"--max-frames", "1e3"}, "--max-frames takes a whole number"},
        {{"--seed", "-1"}, "--seed takes a whole number from 0 to 18446744073709551615, not '-1'"},
        {{"--seed", ""}, "--seed takes a whole number from 0 to 18446744073709551615, not ''"},
        {{"--seed", "18446744073709551616"}, "not '18446744073709551616'"},
        {{"--seed", "100000000000000000000000000"}, "--seed takes a whole number"},
        {{"--seed", std::string(100000, '9')}, "--seed takes a whole number"},
        {{"--seed", "0x10"}, "not '0x10'"},
        {{"--monkey", "-3"},
         "--monkey takes a whole number from 0 to 18446744073709551615, not '-3'"},
        {{"--seed", " 5"}, "not ' 5'"},
        {{"--size", "540x960junk"},
         "--size takes WxH, each side from 100 to 8192 (for example 540x960)"},
        {{"--size", "99x960"}, "not '99x960'"},
        {{"--size", "540x8193"}, "not '540x8193'"},
        {{"--size", "540"}, "not '540'"},
        {{"--step", "0"}, "--step takes a number of seconds above 0 and at most 1, not '0'"},
        {{"--step", "1.5"}, "not '1.5'"},
        {{"--step", "nan"}, "not 'nan'"},
        {{"--step", "0x1p-4"}, "not '0x1p-4'"},
        {{"--seconds", "-1"},
         "--seconds takes a number of seconds above 0 and at most 1000000000, not '-1'"},
        {{"--seconds", "-5"}, "not '-5'"},
        {{"--seconds", "nan"}, "not 'nan'"},
        {{"--seconds", "inf"}, "not 'inf'"},
        {{"--seconds", "1e999"}, "not '1e999'"},
        {{"--seconds", "3s"}, "not '3s'"},
        {{"--trace", ""}, "--trace takes a file name, not an empty one"},
        {{"--frame-stats", ""}, "--frame-stats takes a file name"},
        {{"--screenshot", "", "--frames", "2"}, "--screenshot takes a file name"},
        {{"--input", ""}, "--input takes a file name"},
        {{"--record", ""}, "--record takes a file name"},
        {{"--headless", "--screenshot", "a.png", "--frames", "2"},
         "--screenshot needs a window: it cannot be used with --headless"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames N"},
        {{"--screenshot", "a.png", "--frames", "0"}, "--screenshot needs --frames N"},
        // Headless runs that would wait for ever for a tap.
        {{"--headless", "--until-game-over"},
         "--until-game-over: headless, nothing leaves the menu"},
        {{"--headless", "--until-game-over", "--scene", "LudoGame", "--players",
          "human,cpu,none,none"},
         "nobody throws for the people"},
        {{"--headless", "--until-game-over", "--players", "human,cpu,none,none"},
         "nobody throws for the people"},
        {{"--headless", "--until-game-over", "--scene", "Menu_Ludo", "--players",
          "cpu,cpu,cpu,cpu"},
         "nothing leaves the menu"},
        // What is shown of a bad value stays on one line and reaches the terminal inert.
        {{"--seed", "1\n2"}, "not '1\\n2'"},
        {{"--headless", "--scene", "x\x1b[2Jy"}, "not 'x\\x1B[2Jy'"},
        {{"--bogus\xc2\x9b"}, "unknown option '--bogus\\u009B'"},
        {{"--seed", "\xff\x07"}, "not '\\xFF\\x07'"},
        {{"--seed",
          "\xe2\x80\xae"
          "ab"},
         "not '\\u202Eab'"},
        {{"--ads", "google"}, "--ads takes one of house, none, not 'google'"},
        {{"--ad-fill", "1.5"}, "--ad-fill takes a share from 0 to 1 (for example 0.5), not '1.5'"},
        {{"--ad-fill", "-0.5"}, "not '-0.5'"},
        {{"--ad-delay", "-1"}, "--ad-delay takes a number of seconds from 0 to 600, not '-1'"},
        {{"--ad-interval", "a minute"}, "--ad-interval takes a number of seconds from 0 to 86400"},
        {{"--platform", "windows"}, "--platform takes one of android, amazon, ios, not 'windows'"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Each argument is cut to 40 characters for the failure message, since one case passes a
        // value of 100000 digits.
        for (const auto& a : c.args) shown += (shown.empty() ? "" : " ") + a.substr(0, 40);
        Result r = runArgs(c.args);
        EXPECT_EQ(r.status, 2) << shown << ": " << r.out;
        // Exactly one newline also proves the escaping: a value such as "1\n2" echoed raw would
        // add a second.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << shown << ": " << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << shown;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test.
        EXPECT_EQ(r.out.rfind("ludo: ", 0), 0u) << shown << ": " << r.out;
        EXPECT_TRUE(has(r.out, c.says)) << shown << ": " << r.out;
    }
    // Good values of the same options are taken.
    Result ok = runArgs({"--headless",
                         "--frames",
                         "0",
                         "--seed",
                         "18446744073709551615",
                         "--step",
                         "1",
                         "--seconds",
                         "0.5",
                         "--size",
                         "100X8192",
                         "--max-frames",
                         "1000000000",
                         "--players",
                         "CPU,none,Human,none",
                         "--ads",
                         "none",
                         "--ad-fill",
                         "0",
                         "--ad-delay",
                         "0",
                         "--ad-interval",
                         "0",
                         "--platform",
                         "ios"});
    // Several of these values lie on a limit that is still allowed, such as the largest seed, a
    // step of 1 and a side of 100. The capital X in the size and the mixed case of the player
    // types must be accepted too.
    EXPECT_EQ(ok.status, 0) << ok.out;
}

TEST(Cli, HelpAndVersion) {
    Result h = run("--help");
    EXPECT_EQ(h.status, 0);
    for (const char* o :
         {"--headless", "--frames", "--seed", "--players", "--scene", "--dump-scene"})
        EXPECT_TRUE(has(h.out, o)) << o;
    Result v = run("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_TRUE(has(v.out, "ludo "));
}

TEST(Cli, NoWindowSaysSoAndFails) {
    // With a video driver that cannot exist there is no window to open.
    const std::string cmd =
        std::string("SDL_VIDEODRIVER=nosuchdriver ") + LUDO_BINARY + " --frames 1 2>&1";
    // The shell started by popen applies the variable to this one command, leaving the test's own
    // environment alone, and sends the error output into the same pipe.
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 1024> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    // The pipe is read to its end first, then pclose waits for the program and returns a wait
    // status, from which the exit code must be extracted.
    const int st = pclose(p);
    EXPECT_NE(WEXITSTATUS(st), 0);
    EXPECT_TRUE(has(out, "cannot open a window")) << out;
}

// With no display and no video driver asked for, SDL would fall back to a driver that shows
// nothing, and the game would run unseen until killed.
TEST(Cli, NoDisplaySaysSoAtOnce) {
    // The second list names the environment variables this run must go without.
    Result r = runArgs({"--frames", "1"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    // Success here means that SDL found a real display by other means, so the condition under test
    // can't be set up and the test is skipped.
    if (r.status == 0)
        GTEST_SKIP() << "this machine has a display without X or Wayland (a console)";
    // A missing display gives status 1, distinct from the 2 of a refused command line.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.out, "ludo: no display found (--headless runs the game without a window)\n"))
        << r.out;
    // Asked for by name, the offscreen driver works (the tests' own pictures use it).
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL_VIDEODRIVER is left out of the list this time, so the value set just above reaches the
    // program while the display variables are still withheld.
    Result offscreen = runArgs({"--frames", "1"}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(offscreen.status, 0) << offscreen.out;
}

}  // namespace
}  // namespace ludo::testing
