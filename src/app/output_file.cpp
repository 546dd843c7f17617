/*
 * Writes lines through stdio and keeps the errno of the first failure, which stops further lines,
 * makes close() return false and gives error() its reason.
 */
#include "app/output_file.hpp"

#include <cerrno>
#include <cstring>

#include "app/options.hpp"

namespace ludo::app {

OutputFile::~OutputFile() {
    if (file_) std::fclose(file_);
}

void OutputFile::check(bool ok) {
    if (ok || errno_ != 0) return;
    // A failure that leaves errno at 0, as ferror can, is stored as EIO, since 0 means success to
    // failed().
    errno_ = errno != 0 ? errno : EIO;
}

bool OutputFile::open(const std::string& path) {
    path_ = path;
    errno = 0;
    file_ = std::fopen(path.c_str(), "w");
    check(file_ != nullptr);
    return file_ != nullptr;
}

void OutputFile::line(std::string_view text, bool flush) {
    if (!file_ || failed()) return;
    errno = 0;
    check(std::fwrite(text.data(), 1, text.size(), file_) == text.size() &&
          std::fputc('\n', file_) != EOF);
    if (flush && !failed()) check(std::fflush(file_) == 0);
}

bool OutputFile::close() {
    // After a failed open this returns false; a repeated close gives the first one's result.
    if (!file_) return !failed();
    errno = 0;
    check(std::fflush(file_) == 0);
    check(std::ferror(file_) == 0);
    errno = 0;
    check(std::fclose(file_) == 0);
    file_ = nullptr;
    return !failed();
}

std::string OutputFile::error() const {
    return "cannot write " + what_ + " '" + printable(path_) + "': " + std::strerror(errno_);
}

}  // namespace ludo::app
