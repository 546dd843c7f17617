// The program as a user starts it: options, errors, and the scene it shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
    Result r = run("--headless --frames 2 --dump-scene");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* line : {"Human\nNone\nCPU\nNone\n", "0=Human\n1=None\n2=CPU\n3=None\n",
                             "Canvas/PanelPlayersName/Name1/Text\ton\t\"Player 1\"",
                             "Canvas/PanelPlayersName/Name3/Text\ton\t\"CPU1\"",
                             "Canvas/MessageBack/Text_Message\ton\t\"Player 1's turn!\"",
                             "Canvas/TopBar/Text_Time\ton\t\"00:00\"", "DiceHand\ton"})
        EXPECT_TRUE(has(r.out, line)) << line;
}

TEST(Cli, PlayersChooseTheFirstTurn) {
    Result r = run("--headless --players none,cpu,human,none --frames 2 --dump-scene");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "Name2/Text\ton\t\"CPU1\""));
    EXPECT_TRUE(has(r.out, "Name3/Text\ton\t\"Player 3\""));
    EXPECT_TRUE(has(r.out, "Text_Message\ton\t\"CPU1's turn!\""));
    EXPECT_TRUE(has(r.out, "Player21\ton"));
    EXPECT_FALSE(has(r.out, "Player11\t"));
}

TEST(Cli, BadArgumentsExitWithStatusTwoAndOneLine) {
    for (const char* args : {"--bogus", "--players human,cpu", "--players human,cpu,robot,none",
                             "--frames -1", "--headless --scene Nowhere", "--frames many"}) {
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << args << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << ": " << r.out;
        EXPECT_TRUE(has(r.out, "ludo: ")) << r.out;
    }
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
    Result r = run("--frames 4 --skip-instructions --frame-stats " + file);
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
        ASSERT_EQ(row.size(), 6u);
        EXPECT_GT(row[0], 0);                     // main-thread CPU of the frame
        EXPECT_TRUE(row[1] == 0 || row[1] == 1);  // a die rolling
        EXPECT_TRUE(row[2] == 0 || row[2] == 1);  // drawn
        EXPECT_GE(row[3], lastCpu);               // process CPU so far
        EXPECT_GE(row[5], static_cast<double>(before));
        EXPECT_LE(row[5], static_cast<double>(after));
        EXPECT_GE(row[5], lastWall);
        lastCpu = row[3];
        lastWall = row[5];
    }
    EXPECT_EQ(rows[0][2], 1) << "the first frame is drawn";
}

}  // namespace
