#pragma once
// A file the program was asked to write (the trace, the frame statistics): every write, the
// flushes and the close are checked, so that a file that could not be written is an error that
// names the file and says why, never a run that looks as if it worked.
#include <cstdio>
#include <string>
#include <string_view>

namespace ludo::app {

class OutputFile {
  public:
    // what names the file in messages: "the trace file".
    explicit OutputFile(std::string what) : what_(std::move(what)) {}
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or empties the file; false when it cannot (see error()).
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // Writes text and a line break, and hands the line on at once when flush is set. After a
    // failure nothing more is written.
    void line(std::string_view text, bool flush);
    // Whether a write has failed so far (a buffered write may fail only at a later flush).
    bool failed() const { return errno_ != 0; }
    // Flushes and closes; false when this or any write before failed.
    bool close();
    // "cannot write the trace file 't.jsonl': No space left on device".
    std::string error() const;

  private:
    void check(bool ok);
    std::string what_;
    std::string path_;
    std::FILE* file_ = nullptr;
    int errno_ = 0;
};

}  // namespace ludo::app
