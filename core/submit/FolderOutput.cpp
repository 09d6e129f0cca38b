#include "core/submit/FolderOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/submit/BlockTransfer.h"

namespace quillon {

OutputNameParts SplitOutputName(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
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

COutputFile::~COutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

NetResult COutputFile::Create(const std::string& folder, std::string_view fileName,
                              std::time_t when) {
    if (fd_ >= 0) Close();
    const OutputNameParts parts = SplitOutputName(fileName);
    const std::string stamp = OutputTimeStamp(when);
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        path_ = folder + "/" + OutputFileName(parts, stamp, copy);
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) return NetResult::Success();
        if (errno != EEXIST) return NetResult::SystemError(errno);
    }
    path_ = folder + "/" + OutputFileName(parts, stamp);
    return NetResult::Failure(EEXIST, "Too many files of this name were written this second.");
}

NetResult COutputFile::Write(std::string_view data) {
    if (fd_ < 0) return NetResult::SystemError(EBADF);
    if (int error = WriteAllTo(fd_, data)) return NetResult::SystemError(error);
    return NetResult::Success();
}

NetResult COutputFile::Close() {
    if (fd_ < 0) return NetResult::Success();
    int result = ::close(fd_);
    fd_ = -1;
    if (result != 0 && errno != EINTR) return NetResult::SystemError(errno);
    return NetResult::Success();
}

void COutputFile::Discard() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
}

}  // namespace quillon
