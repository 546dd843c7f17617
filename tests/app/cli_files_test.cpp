// The program as a user starts it: the files it writes, the signals that end it, and a recorded
// run played again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_run.hpp"

namespace ludo::testing {
namespace {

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

}  // namespace
}  // namespace ludo::testing
