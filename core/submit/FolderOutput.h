// Output-folder files: "<base> <time stamp><extension>" in the queue's folder. A file that
// is already there is never overwritten: the later one gets " (2)", " (3)" ... before its
// extension.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "core/platform/Socket.h"

namespace quillon {

struct OutputNameParts {
    std::string base;       // the name up to its last dot; empty without a dot
    std::string extension;  // from the last dot, dot included; the whole name without a dot
};

OutputNameParts SplitOutputName(std::string_view fileName);

// The local time as "%Y - %m - %d %H.%M.%S".
std::string OutputTimeStamp(std::time_t when);

// base + " " + stamp [+ " (copy)" when copy > 1] + extension.
std::string OutputFileName(const OutputNameParts& parts, const std::string& stamp, int copy = 1);

// One output file, created new and opened for writing.
class COutputFile {
public:
    static constexpr int kMaxCopies = 9999;

    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Creates folder + "/" + the output name of fileName at time when, taking the first
    // free copy number. Fails when the folder cannot take a new file.
    NetResult Create(const std::string& folder, std::string_view fileName, std::time_t when);

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }  // the attempted path when Create failed

    NetResult Write(std::string_view data);
    // Closes the file; a failure to close is a write failure.
    NetResult Close();
    // Closes and removes a file that could not be written completely.
    void Discard();

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace quillon
