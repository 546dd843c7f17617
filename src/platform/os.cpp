#include "platform/os.hpp"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace ludo {

std::string defaultDataPath() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/ludo";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/ludo";
    return "./ludo-data";
}

OsServices::OsServices() : dataPath(defaultDataPath()) {
    localTime = [] {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return LocalTime{tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    };
    folderExists = [](const std::string& p) {
        std::error_code ec;
        return std::filesystem::is_directory(p, ec);
    };
    createFolder = [](const std::string& p) {
        std::error_code ec;
        std::filesystem::create_directories(p, ec);
        return !ec && std::filesystem::is_directory(p, ec);
    };
}

}  // namespace ludo
