// Output-folder files: "<base> <time stamp><extension>" in the queue's folder. Each is
// written under the hidden name ".<name>.part", which hot folders skip, and renamed to its
// name only when it is whole. A file that is already there is never overwritten: the later
// one gets " (2)", " (3)" ... before its extension.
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

// One output file, written under its hidden name and renamed when whole.
class OutputFile {
public:
    static constexpr int kMaxCopies = 9999;

    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates folder + "/." + the output name of fileName at time when + ".part", with the
    // first copy number whose name and hidden name are both free. Fails when the folder
    // cannot take a new file.
    NetResult Create(const std::string& folder, std::string_view fileName, std::time_t when);

    int Fd() const { return fd_; }
    // The output name: the attempted one when Create failed, the final one after Commit
    // (which may carry a later copy number than the one planned).
    const std::string& Path() const { return path_; }
    const std::string& PartPath() const { return partPath_; }

    NetResult Write(std::string_view data);
    // Closes the file and gives it its name, never over a file that appeared meanwhile: the
    // next free copy number is taken then. On failure the hidden file is removed.
    NetResult Commit();
    // Closes and removes a file that was not written completely.
    void Discard();

private:
    int fd_ = -1;
    std::string folder_;
    OutputNameParts parts_;
    std::string stamp_;
    int copy_ = 1;
    std::string path_;
    std::string partPath_;
};

}  // namespace quillon
