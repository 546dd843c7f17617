// The program as a user starts it: options, errors, and the scene it shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    int status;
    std::string out;
};

Result run(const std::string& args) {
    const std::string cmd = std::string(LUDO_BINARY) + " " + args + " 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    Result r{-1, {}};
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

bool has(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

TEST(Cli, DefaultGameHeadless) {
    Result r = run("--headless --scene LudoGame --frames 2 --dump-scene");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* line : {"Human\nNone\nCPU\nNone\n", "0=Human\n1=None\n2=CPU\n3=None\n",
                             // The tags wait for the opening camera to come to its place.
                             "Canvas/PanelPlayersName/Name1/Text\toff\t\"Player 1\"",
                             "Canvas/PanelPlayersName/Name3/Text\toff\t\"CPU1\"",
                             "Canvas/MessageBack/Text_Message\ton\t\"Player 1's turn!\"",
                             "Canvas/TopBar/Text_Time\ton\t\"00:00\"", "DiceHand\ton"})
        EXPECT_TRUE(has(r.out, line)) << line;
}

TEST(Cli, TheTagsShowOnceTheCameraStandsOverTheBoard) {
    Result r = run("--headless --scene LudoGame --skip-instructions --frames 90 --dump-scene");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "Canvas/PanelPlayersName/Name1/Text\ton\t\"Player 1\"")) << r.out;
    EXPECT_TRUE(has(r.out, "Canvas/PanelPlayersName/Name3/Text\ton\t\"CPU1\""));
}

TEST(Cli, PlayersChooseTheFirstTurn) {
    Result r =
        run("--headless --scene LudoGame --players none,cpu,human,none --frames 2 --dump-scene");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "Name2/Text\toff\t\"CPU1\""));
    EXPECT_TRUE(has(r.out, "Name3/Text\toff\t\"Player 3\""));
    EXPECT_TRUE(has(r.out, "Text_Message\ton\t\"CPU1's turn!\""));
    EXPECT_TRUE(has(r.out, "Player21\ton"));
    EXPECT_FALSE(has(r.out, "Player11\t"));
}

// A line-up named with --players and no --scene is one to play: the game opens with it, in a
// window as headless. Named with --scene Menu_Ludo too, the menu opens and shows it; with
// neither, the menu shows the default line-up.
TEST(Cli, ALineUpAloneOpensTheGame) {
    struct Case {
        const char* args;
        bool windowed;
        bool game;
        std::vector<std::string> shows;
    };
    const std::vector<std::string> menuDefault = {
        "ShowChoosePlayer0/pType0\toff\t\"Human\"", "ShowChoosePlayer1/pType1\toff\t\"None\"",
        "ShowChoosePlayer2/pType2\toff\t\"CPU\"", "ShowChoosePlayer3/pType3\toff\t\"None\""};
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
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const Case& c : cases) {
        const std::string args =
            std::string(c.windowed ? "" : "--headless ") + c.args + " --frames 2 --dump-scene";
        SCOPED_TRACE(args);
        Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(has(r.out, "\nDiceHand\ton\n"), c.game) << r.out;
        EXPECT_EQ(has(r.out, "\nCanvas/Panel_MainMenu\ton\n"), !c.game);
        for (const std::string& line : c.shows) EXPECT_TRUE(has(r.out, line)) << line;
    }
}

// The four computers play their match to the end on a line-up alone, whatever the seed.
TEST(Cli, FourComputersPlayToGameOver) {
    Result r = run("--headless --players cpu,cpu,cpu,cpu --until-game-over");
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    const size_t over = r.out.find("\nGame Over after ");
    ASSERT_NE(over, std::string::npos);
    const std::string order = r.out.substr(over);
    for (const char* rank : {"\n1. ", "\n2. ", "\n3. "}) EXPECT_TRUE(has(order, rank)) << order;
    EXPECT_TRUE(has(order, ", CPU) in round ")) << order;
}

// A run of the program with these arguments as they are (no shell in between, so that any
// byte reaches it), standard output and error together into a file; the variables named in
// unset are left out of its environment.
struct Child {
    pid_t pid = -1;
    std::string out;  // the file its output goes to
};

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("ludo_cli_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

Child spawn(const std::vector<std::string>& args, const std::string& name,
            const std::vector<std::string>& unset = {}) {
    Child c;
    c.out = tempPath(name + ".out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv{const_cast<char*>(LUDO_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        bool keep = true;
        for (const auto& u : unset) keep = keep && var.rfind(u + "=", 0) != 0;
        if (keep) env.push_back(*e);
    }
    env.push_back(nullptr);
    if (posix_spawn(&c.pid, LUDO_BINARY, &actions, nullptr, argv.data(), env.data()) != 0)
        c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return c;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits for the child; its exit status, or -1 when it did not exit by itself.
Result wait(const Child& c) {
    int st = 0;
    Result r{-1, {}};
    if (c.pid > 0 && waitpid(c.pid, &st, 0) == c.pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
    r.out = readAll(c.out);
    std::filesystem::remove(c.out);
    return r;
}

Result runArgs(const std::vector<std::string>& args, const std::vector<std::string>& unset = {}) {
    return wait(spawn(args, "run", unset));
}

// Every refused command line: one line naming the option and what it accepts, exit status 2,
// and nothing started (no window is opened for any of these).
TEST(Cli, BadArgumentsExitWithStatusTwoAndOneLine) {
    struct Case {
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
        for (const auto& a : c.args) shown += (shown.empty() ? "" : " ") + a.substr(0, 40);
        Result r = runArgs(c.args);
        EXPECT_EQ(r.status, 2) << shown << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << shown << ": " << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << shown;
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
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 1024> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int st = pclose(p);
    EXPECT_NE(WEXITSTATUS(st), 0);
    EXPECT_TRUE(has(out, "cannot open a window")) << out;
}

// With no display and no video driver asked for, SDL would fall back to a driver that shows
// nothing, and the game would run unseen until killed.
TEST(Cli, NoDisplaySaysSoAtOnce) {
    Result r = runArgs({"--frames", "1"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    if (r.status == 0)
        GTEST_SKIP() << "this machine has a display without X or Wayland (a console)";
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.out, "ludo: no display found (--headless runs the game without a window)\n"))
        << r.out;
    // Asked for by name, the offscreen driver works (the tests' own pictures use it).
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Result offscreen = runArgs({"--frames", "1"}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(offscreen.status, 0) << offscreen.out;
}

// A file that was asked for and cannot be written ends the run with a line that names it and
// why, and exit status 1: a missing folder, and a device that is full. The screenshot needs a
// window (the offscreen driver here).
TEST(Cli, FailedWritesAreErrors) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string missing = tempPath("no_such_folder") + "/file";
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<std::string> match = {"--headless", "--scene",           "LudoGame",
                                            "--players",  "cpu,cpu,none,none", "--until-game-over"};
    auto with = [&match](std::vector<std::string> more) {
        more.insert(more.begin(), match.begin(), match.end());
        return more;
    };
    const Case cases[] = {
        {with({"--trace", "/dev/full"}),
         "cannot write the trace file '/dev/full': No space left on device"},
        {with({"--trace", missing}),
         "cannot write the trace file '" + missing + "': No such file or directory"},
        {with({"--frame-stats", "/dev/full"}),
         "cannot write the frame statistics file '/dev/full': No space left on device"},
        {with({"--frame-stats", missing}),
         "cannot write the frame statistics file '" + missing + "': No such file"},
        {{"--frames", "2", "--screenshot", "/dev/full"},
         "cannot save the screenshot '/dev/full': No space left"},
        {{"--frames", "2", "--screenshot", missing},
         "cannot save the screenshot '" + missing + "': No such file"},
        {with({"--record", missing}),
         "--record: cannot write the input record '" + missing + "': No such file"},
    };
    for (const Case& c : cases) {
        Result r = runArgs(c.args);
        EXPECT_EQ(r.status, 1) << c.says << "\n" << r.out;
        EXPECT_TRUE(has(r.out, "ludo: " + c.says))
            << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        EXPECT_FALSE(has(r.out, "Game Over")) << c.says;
    }
    struct stat st {};
    EXPECT_TRUE(stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) << "a device is never removed";
}

// SIGINT and SIGTERM end a run as its last frame would: the trace holds whole lines up to the
// last event, the frame statistics a whole line for every frame counted, and the program says
// how it ended with the shell's status for the signal.
TEST(Cli, SignalsEndTheRunCleanly) {
    for (const int sig : {SIGINT, SIGTERM}) {
        const std::string trace = tempPath("signal.jsonl"), stats = tempPath("signal.stats");
        Child c = spawn({"--headless", "--scene", "LudoGame", "--players", "cpu,cpu,cpu,cpu",
                         "--trace", trace, "--frame-stats", stats},
                        "signal");
        ASSERT_GT(c.pid, 0);
        // Until the game is well under way: a few moves closed.
        for (int i = 0; i < 2000; ++i) {
            const std::string t = readAll(trace);
            if (std::count(t.begin(), t.end(), '\n') > 40) break;
            usleep(5000);
        }
        kill(c.pid, sig);
        Result r = wait(c);
        const std::string name = sig == SIGINT ? "SIGINT" : "SIGTERM";
        EXPECT_EQ(r.status, 128 + sig)
            << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        const std::string said = "ludo: stopped by " + name + " after ";
        const size_t at = r.out.find(said);
        ASSERT_NE(at, std::string::npos) << name;
        const long long frames = std::atoll(r.out.c_str() + at + said.size());
        EXPECT_GT(frames, 0);
        const std::string t = readAll(trace);
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t.back(), '\n');
        std::istringstream lines(t);
        int events = 0;
        for (std::string line; std::getline(lines, line); ++events)
            EXPECT_TRUE(nlohmann::json::accept(line)) << line;
        EXPECT_GT(events, 40);
        const std::string st = readAll(stats);
        EXPECT_EQ(std::count(st.begin(), st.end(), '\n'), frames) << name;
        EXPECT_TRUE(st.empty() || st.back() == '\n');
        std::filesystem::remove(trace);
        std::filesystem::remove(stats);
    }
}

// The per-frame figures the window benchmark reads: one line per frame, six numbers each, the
// process CPU never shrinking and the wall clock inside the run.
TEST(Cli, FrameStatsHaveALinePerFrame) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("ludo_frame_stats_" + std::to_string(::getpid())))
                                 .string();
    auto micros = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const long long before = micros();
    Result r = run("--scene LudoGame --frames 4 --skip-instructions --frame-stats " + file);
    const long long after = micros();
    if (r.status == 1 && has(r.out, "cannot open a window")) GTEST_SKIP() << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(file);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream ls(line);
        std::vector<double> row;
        for (double x; ls >> x;) row.push_back(x);
        rows.push_back(row);
    }
    std::filesystem::remove(file);
    ASSERT_EQ(rows.size(), 4u);
    double lastCpu = 0, lastWall = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 10u);
        EXPECT_GT(row[0], 0);                     // main-thread CPU of the frame
        EXPECT_TRUE(row[1] == 0 || row[1] == 1);  // a die rolling
        EXPECT_TRUE(row[2] == 0 || row[2] == 1);  // drawn
        EXPECT_GE(row[3], lastCpu);               // process CPU so far
        EXPECT_GE(row[5], static_cast<double>(before));
        EXPECT_LE(row[5], static_cast<double>(after));
        EXPECT_GE(row[5], lastWall);
        // A drawn frame draws and binds the programs and pictures it draws with (it may stay
        // on one target); one not drawn asks nothing.
        for (size_t k = 6; k < 10; ++k) {
            if (row[2] == 0) {
                EXPECT_EQ(row[k], 0) << "column " << k;
            } else if (k < 9) {
                EXPECT_GT(row[k], 0) << "column " << k;
            }
        }
        lastCpu = row[3];
        lastWall = row[5];
    }
    EXPECT_EQ(rows[0][2], 1) << "the first frame is drawn";
    EXPECT_GT(rows[0][9], 0) << "the first frame draws its shadows into a target of their own";
}

// A headless run with a script of restarts shows the advert pacing in its trace, and repeats it
// exactly: the first restart shows the interstitial that loaded, one inside the interval shows
// none, one after it shows the next.
TEST(Cli, AScriptOfRestartsShowsTheAdvertPacingInTheTrace) {
    const std::string dir = std::filesystem::temp_directory_path().string();
    const std::string script = dir + "/ludo_ad_script_" + std::to_string(::getpid());
    {
        // A tenth of a second a frame; the advert's close button sits in the top right corner
        // (taps count from the top left).
        std::ofstream out(script);
        out << "5 click HideInstructions3D\n20 click SettingsButtonGame\n22 click "
               "ShowConfirmPanel1\n"
               "24 click Confirm_Yes\n50 tap 984 96\n"
               "60 click HideInstructions3D\n70 click SettingsButtonGame\n72 click "
               "ShowConfirmPanel1\n"
               "74 click Confirm_Yes\n"
               "80 click HideInstructions3D\n90 click SettingsButtonGame\n92 click "
               "ShowConfirmPanel1\n"
               "140 click Confirm_Yes\n170 tap 984 96\n";
    }
    auto traceOf = [&](const std::string& name) {
        const std::string trace = dir + "/" + name + std::to_string(::getpid());
        Result r =
            run("--headless --scene LudoGame --seed 3 --step 0.1 --ad-interval 10 --frames 200 "
                "--input " +
                script + " --trace " + trace);
        EXPECT_EQ(r.status, 0) << r.out;
        std::ifstream in(trace);
        std::stringstream all;
        all << in.rdbuf();
        std::filesystem::remove(trace);
        return std::make_pair(all.str(), r.out);
    };
    const auto [first, log] = traceOf("ludo_ad_trace_a_");
    const auto [second, log2] = traceOf("ludo_ad_trace_b_");
    std::filesystem::remove(script);
    EXPECT_EQ(first, second) << "the same seed and script, the same trace";
    std::vector<std::string> shown;
    std::istringstream lines(first);
    for (std::string line; std::getline(lines, line);)
        if (has(line, "\"event\":\"ad_shown\"") && has(line, "\"kind\":\"interstitial\""))
            shown.push_back(line.substr(0, line.find(",\"kind\"")));
    EXPECT_EQ(shown, (std::vector<std::string>{"{\"event\":\"ad_shown\",\"frame\":24",
                                               "{\"event\":\"ad_shown\",\"frame\":140"}));
    size_t displaying = 0;
    for (size_t at = log.find("Displaying ads\n"); at != std::string::npos;
         at = log.find("Displaying ads\n", at + 1))
        ++displaying;
    EXPECT_EQ(displaying, 2u) << "the restart inside the interval does not try";
    EXPECT_TRUE(has(first, "\"event\":\"ad_request\",\"frame\":1,\"kind\":\"banner\""));
}

}  // namespace

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The part of a run's output from the scene dump on: the log before it has the times at which
// the window and the sound came up, which no replay can have.
std::string dumpOf(const std::string& out) {
    const size_t at = out.find("Music\ton");
    return at == std::string::npos ? std::string() : out.substr(at);
}

}  // namespace

// A run in a window on the real clock, set up through the menu and played by the robot finger,
// is recorded; the record played headless with the same seed gives the same game, event for
// event, and the same scene at its end.
TEST(Cli, ARecordedRunPlaysAgainHeadless) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("ludo_record_" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(dir);
    {
        std::ofstream script(dir + "/setup.txt");
        script << "2 click Show_PlayerTypes_panel\n4 click ShowChoosePlayer1\n6 click Button_cpu\n"
                  "8 click ShowChoosePlayer2\n10 click Button_human\n12 click ShowChoosePlayer3\n"
                  "14 click Button_cpu\n16 click nextButton\n18 click inputName0\n19 type Ann\n"
                  "21 click inputName2\n22 type Yves\n24 click Start_Game\n";
    }
    Result live = run("--input " + dir + "/setup.txt --autoplay --seed 11 --frames 330 --record " +
                      dir + "/rec.txt --trace " + dir + "/live.jsonl --dump-scene");
    if (live.status == 1 && has(live.out, "cannot open a window")) GTEST_SKIP() << live.out;
    ASSERT_EQ(live.status, 0) << live.out;
    const std::string record = slurp(dir + "/rec.txt");
    EXPECT_TRUE(has(record, "--seed 11")) << "the record says how to play it again";
    EXPECT_TRUE(has(record, " step ")) << record.substr(0, 400);
    Result again = run("--headless --input " + dir + "/rec.txt --seed 11 --frames 330 --trace " +
                       dir + "/again.jsonl --dump-scene");
    ASSERT_EQ(again.status, 0) << again.out;
    const std::string a = slurp(dir + "/live.jsonl"), b = slurp(dir + "/again.jsonl");
    EXPECT_TRUE(has(a, "\"event\":\"throw\"")) << "the robot threw in the recorded run";
    EXPECT_TRUE(has(a, "\"event\":\"rest\""));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(dumpOf(live.out).empty());
    EXPECT_EQ(dumpOf(live.out), dumpOf(again.out));
    // The tags are hidden while a piece walks under its own camera, which the real clock of the
    // recorded run may have caught at its last frame: their texts are there either way.
    for (const char* tag : {"Name1/Text\t%s\t\"Ann\"", "Name3/Text\t%s\t\"Yves\""}) {
        char on[64], off[64];
        std::snprintf(on, sizeof on, tag, "on");
        std::snprintf(off, sizeof off, tag, "off");
        EXPECT_TRUE(has(again.out, on) || has(again.out, off)) << tag;
    }
    std::filesystem::remove_all(dir);
}
