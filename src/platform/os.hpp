#pragma once
// What the game asks of the operating system: the local date and time, the user's data folder,
// and folder tests. Behind functions so that tests can stand in for the clock and the disk.
#include <cstddef>
#include <functional>
#include <string>

namespace ludo {

struct LocalTime {
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct OsServices {
    OsServices();
    std::function<LocalTime()> localTime;
    // The game's own data folder: $XDG_DATA_HOME/ludo, by default ~/.local/share/ludo.
    std::string dataPath;
    std::function<bool(const std::string&)> folderExists;
    // Creates the folder and its missing parents; false when it could not.
    std::function<bool(const std::string&)> createFolder;
};

std::string defaultDataPath();

// Writes the bytes to the file (created or emptied). Returns the reason it failed ("No space
// left on device"), with a plain file's half-written remains removed, or an empty string once
// all of it is on its way to the disk.
std::string writeWholeFile(const std::string& path, const void* data, std::size_t size);

}  // namespace ludo
