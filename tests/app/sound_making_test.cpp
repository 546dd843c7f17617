// The windowed program keeps its clips' samples only for a sound device that plays them: with
// SDL's disk driver (the mix written to a file), not with its dummy driver, with no driver at
// all, nor with a device that failed to open or only keeps time (made ahead, then dropped).
// Each run is a child process of its own, since the clips are made once per process; the
// parent only forks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program.hpp"
#include "content/sounds.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"

namespace ludo {
namespace {

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("ludo_sound_making_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In the child: the menu in a window for some frames on the fixed-step clock, a button clicked
// on the way, then a line per clip ("clip NAME FRAMES SAMPLES") and per play ("play CLIP OBJECT
// TIME") into `report`. Its log and errors go to `log`.
[[noreturn]] void playTheMenu(const std::string& script, const std::string& report,
                              const std::string& log) {
    if (!std::freopen(log.c_str(), "w", stdout)) _exit(10);
    dup2(fileno(stdout), STDERR_FILENO);
    app::Options o;
    o.frames = 90;
    o.step = 1.0f / 60;
    o.stepGiven = true;
    o.seed = 5;
    o.seedGiven = true;
    o.ads = "none";
    o.input = script;
    app::Program program(o);
    if (program.start() >= 0) _exit(11);
    while (program.frame()) program.pace();
    if (program.finish() != 0) _exit(12);
    std::FILE* out = std::fopen(report.c_str(), "w");
    if (!out) _exit(13);
    for (ClipRef (*make)() :
         {content::click, content::dieHit, content::six, content::step, content::beaten,
          content::goal, content::allHome, content::pop, content::musicLoop}) {
        const ClipRef c = make();
        std::fprintf(out, "clip %s %zu %zu\n", c->name.c_str(), c->frames, c->pcm.size());
    }
    for (const PlayRecord& p : program.engine().audio().plays())
        std::fprintf(out, "play %s %s %.4f\n", p.clip.c_str(), p.object.c_str(), p.time);
    std::fclose(out);
    std::fflush(stdout);
    // The sound device is left to the end of the process, as the program leaves it.
    _exit(0);
}

struct DriverRun {
    std::string name;
    std::string driver;
    bool heard;           // the clips have their samples
    const char* saysOff;  // the log line's reason when sound is off
    pid_t pid = -1;
    std::string report, log, raw;
};

TEST(SoundMaking, ClipsHaveSamplesOnlyForADeviceThatPlaysThem) {
    const std::string script = tempPath("script.txt");
    {
        std::ofstream out(script);
        out << "20 click Show_PlayerTypes_panel\n";
    }
    // The disk driver fails to open its device when its file cannot be made. Of a list, SDL
    // takes the first driver that opens: the clips are made for the disk driver named, and
    // dropped once the dummy one runs.
    std::vector<DriverRun> runs = {{"disk", "disk", true, nullptr},
                                   {"dummy", "dummy", false, nullptr},
                                   {"missing", "nosuchdriver", false, "no audio driver"},
                                   {"failed open", "disk", false, "no audio device"},
                                   {"dummy first", "dummy,disk", false, nullptr}};
    for (DriverRun& r : runs) {
        r.report = tempPath(r.name + ".report");
        r.log = tempPath(r.name + ".log");
        r.raw = r.heard || r.driver != "disk" ? tempPath(r.name + ".raw")
                                              : tempPath("no_such_folder") + "/sound.raw";
        r.pid = fork();
        ASSERT_GE(r.pid, 0);
        if (r.pid == 0) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", r.driver.c_str(), 1);
            setenv("SDL_DISKAUDIOFILE", r.raw.c_str(), 1);
            playTheMenu(script, r.report, r.log);
        }
    }
    for (DriverRun& r : runs) {
        int status = 0;
        ASSERT_EQ(waitpid(r.pid, &status, 0), r.pid);
        ASSERT_TRUE(WIFEXITED(status)) << r.name;
        if (WEXITSTATUS(status) == 11 &&
            readAll(r.log).find("cannot open a window") != std::string::npos)
            GTEST_SKIP() << r.name << ": " << readAll(r.log);
        ASSERT_EQ(WEXITSTATUS(status), 0) << r.name << ": " << readAll(r.log);
    }
    std::vector<std::string> plays;
    std::vector<std::string> lengths;
    for (const DriverRun& r : runs) {
        SCOPED_TRACE(r.name);
        std::ifstream in(r.report);
        std::vector<std::string> runPlays, runLengths;
        int clips = 0;
        for (std::string word; in >> word;) {
            if (word == "clip") {
                std::string name;
                size_t frames = 0, samples = 0;
                in >> name >> frames >> samples;
                ++clips;
                EXPECT_GT(frames, 0u) << name;
                EXPECT_EQ(samples, r.heard ? frames : 0) << name;
                runLengths.push_back(name + " " + std::to_string(frames));
            } else {
                std::string line;
                std::getline(in, line);
                runPlays.push_back(line);
            }
        }
        EXPECT_EQ(clips, 9);
        // The menu's music and the button's click play at the same moments, whatever was made.
        ASSERT_GE(runPlays.size(), 2u);
        EXPECT_EQ(runPlays.front().rfind(" music Music ", 0), 0u) << runPlays.front();
        EXPECT_NE(std::find_if(runPlays.begin(), runPlays.end(),
                               [](const std::string& p) { return p.rfind(" click ", 0) == 0; }),
                  runPlays.end());
        if (&r == &runs.front()) {
            plays = runPlays;
            lengths = runLengths;
        } else {
            EXPECT_EQ(runPlays, plays);
            EXPECT_EQ(runLengths, lengths);
        }
        const std::string log = readAll(r.log);
        EXPECT_EQ(log.find("Sound is off (") != std::string::npos, r.saysOff != nullptr) << log;
        if (r.saysOff) {
            EXPECT_NE(log.find(std::string("Sound is off (") + r.saysOff), std::string::npos)
                << log;
        }
        if (r.heard) {
            // The device was given the real mix: the music is in the file.
            const std::string raw = readAll(r.raw);
            EXPECT_GT(raw.size(), 4096u);
            EXPECT_NE(raw.find_first_not_of('\0'), std::string::npos) << "only silence";
        }
        for (const std::string& f : {r.report, r.log, r.raw}) std::filesystem::remove(f);
    }
    std::filesystem::remove(script);
}

}  // namespace
}  // namespace ludo
