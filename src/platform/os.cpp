/*
 * Implements the default system services with POSIX calls and std::filesystem; the constructor
 * fills the replaceable functions, and writeWholeFile returns failures as text.
 */
#include "platform/os.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace ludo {

std::string defaultDataPath() {
    // An empty variable counts as unset, so XDG_DATA_HOME="" falls through to HOME.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/ludo";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/ludo";
    return "./ludo-data";
}

std::string writeWholeFile(const std::string& path, const void* data, std::size_t size) {
    // stdio may fail without setting errno; clearing it first makes such a failure EIO instead of
    // a stale reason.
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::strerror(errno != 0 ? errno : EIO);
    // Only a plain file is removed after a failure: a device (/dev/full) is left alone.
    struct stat st {};
    const bool plain = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    int error = 0;
    if (std::fwrite(data, 1, size, f) != size || std::fflush(f) != 0)
        error = errno != 0 ? errno : EIO;
    errno = 0;
    // Closing can report a late write error; an earlier error is kept.
    if (std::fclose(f) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error == 0) return {};
    if (plain) std::remove(path.c_str());
    return std::strerror(error);
}

OsServices::OsServices() : dataPath(defaultDataPath()) {
    localTime = [] {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        // tm_mon counts from 0, so January gives 1.
        return LocalTime{tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    };
    folderExists = [](const std::string& p) {
        std::error_code ec;
        return std::filesystem::is_directory(p, ec);
    };
    createFolder = [](const std::string& p) {
        std::error_code ec;
        std::filesystem::create_directories(p, ec);
        // create_directories returns false for a folder that already exists, so its result is
        // ignored and the folder itself is tested.
        return !ec && std::filesystem::is_directory(p, ec);
    };
}

}  // namespace ludo
