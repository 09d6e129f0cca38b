/*
 * Writes one file into an output folder without ever replacing a file already there. Create picks
 * the first copy number whose final name is absent and whose hidden part file it can create
 * exclusively. Write appends to that descriptor, and Commit closes it and renames it into place
 * without replacement, moving to later copy numbers when a name was taken in between. Discard,
 * which Create and the destructor also call, closes and unlinks an unfinished part file.
 */
#include "core/submit/FolderOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <cerrno>

#include "core/platform/AtomicFileWriter.h"
#include "core/submit/BlockTransfer.h"

namespace quillon {

OutputNameParts SplitOutputName(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    // "archive.tar.gz" splits into "archive.tar" and ".gz".
    if (dot == std::string_view::npos) return {"", std::string(fileName)};
    return {std::string(fileName.substr(0, dot)), std::string(fileName.substr(dot))};
}

std::string OutputTimeStamp(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, "%Y - %m - %d %H.%M.%S", &local);
    return std::string(text, n);
}

std::string OutputFileName(const OutputNameParts& parts, const std::string& stamp, int copy) {
    std::string name = parts.base + " " + stamp;
    if (copy > 1) name += " (" + std::to_string(copy) + ")";
    return name + parts.extension;
}

OutputFile::~OutputFile() {
    Discard();
}

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

NetResult OutputFile::Create(const std::string& folder, std::string_view fileName,
                             std::time_t when) {
    Discard();
    folder_ = folder;
    parts_ = SplitOutputName(fileName);
    stamp_ = OutputTimeStamp(when);
    for (copy_ = 1; copy_ <= kMaxCopies; ++copy_) {
        const std::string name = OutputFileName(parts_, stamp_, copy_);
        path_ = folder + "/" + name;
        if (Exists(path_)) continue;
        partPath_ = folder + "/." + name + ".part";
        // O_EXCL makes an already taken hidden name fail with EEXIST, which moves on to the next
        // copy number just as a taken final name does.
        fd_ = ::open(partPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // copy_ stays at this number, and Commit starts its renames from it.
        if (fd_ >= 0) return NetResult::Success();
        if (errno != EEXIST) return NetResult::SystemError(errno);
    }
    // Path then gives the copy-1 name for the failure's message.
    path_ = folder + "/" + OutputFileName(parts_, stamp_);
    return NetResult::Failure(EEXIST, "Too many files of this name were written this second.");
}

NetResult OutputFile::Write(std::string_view data) {
    if (fd_ < 0) return NetResult::SystemError(EBADF);
    if (int error = WriteAllTo(fd_, data)) return NetResult::SystemError(error);
    return NetResult::Success();
}

NetResult OutputFile::Commit() {
    if (fd_ < 0) return NetResult::SystemError(EBADF);
    const int closed = ::close(fd_);
    fd_ = -1;
    // A close interrupted by a signal counts as done; any other close error skips the renames and
    // removes the part file.
    int error = closed != 0 && errno != EINTR ? errno : 0;
    for (; error == 0 && copy_ <= kMaxCopies; ++copy_) {
        path_ = folder_ + "/" + OutputFileName(parts_, stamp_, copy_);
        error = RenameNoReplace(partPath_, path_);
        if (error == 0) {
            partPath_.clear();
            return NetResult::Success();
        }
        // A name taken since Create is not an error: the loop goes on to the next copy number, and
        // after kMaxCopies the result is EEXIST.
        if (error == EEXIST) error = 0;
    }
    ::unlink(partPath_.c_str());
    partPath_.clear();
    return NetResult::SystemError(error != 0 ? error : EEXIST);
}

void OutputFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!partPath_.empty()) ::unlink(partPath_.c_str());
    partPath_.clear();
}

}  // namespace quillon
