#pragma once
// The program run as a user starts it, for the command line's tests: through a shell, or as a
// child with its arguments as they are and its output kept in a file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ludo::testing {

struct Result {
    int status;
    std::string out;
};

inline Result run(const std::string& args) {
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

inline bool has(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

// A run of the program with these arguments as they are (no shell in between, so that any
// byte reaches it), standard output and error together into a file; the variables named in
// unset are left out of its environment.
struct Child {
    pid_t pid = -1;
    std::string out;  // the file its output goes to
};

inline std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("ludo_cli_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

inline Child spawn(const std::vector<std::string>& args, const std::string& name,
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

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits for the child; its exit status, or -1 when it did not exit by itself.
inline Result wait(const Child& c) {
    int st = 0;
    Result r{-1, {}};
    if (c.pid > 0 && waitpid(c.pid, &st, 0) == c.pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
    r.out = readAll(c.out);
    std::filesystem::remove(c.out);
    return r;
}

inline Result runArgs(const std::vector<std::string>& args,
                      const std::vector<std::string>& unset = {}) {
    return wait(spawn(args, "run", unset));
}

}  // namespace ludo::testing
