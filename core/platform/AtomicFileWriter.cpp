#include "core/platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/platform/PathNames.h"

namespace quillon {

namespace {

struct WriteFault {
    std::size_t remaining;
    int error;
};
std::optional<WriteFault> g_fault;

std::atomic<unsigned> g_tempCounter{0};

void SyncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: some file systems refuse to sync folders
    ::close(fd);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) Abort();
}

bool AtomicFileWriter::Fail(int err) {
    if (error_.empty())
        error_ = "Cannot write the file " + target_.string() + ": " + std::strerror(err) + ".";
    return false;
}

bool AtomicFileWriter::Open() {
    if (fd_ >= 0 || Failed()) return !Failed();
    // Hidden, with a suffix no folder listing of ours matches (*.jt2, *.xml).
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Cut so that a target name near the file name limit still gives a usable name.
        const std::string name = "." + CutUtf8(target_.filename().string(), 200) + ".tmp-" +
                                 std::to_string(::getpid()) + "-" +
                                 std::to_string(g_tempCounter.fetch_add(1));
        temp_ = target_.parent_path() / name;
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) return true;
        if (errno != EEXIST) break;
    }
    const int err = errno;
    temp_.clear();
    return Fail(err);
}

bool AtomicFileWriter::Write(std::string_view bytes) {
    if (Failed()) return false;
    if (fd_ < 0 && !Open()) return false;
    std::size_t allowed = bytes.size();
    std::optional<int> faultError;
    if (g_fault) {
        if (g_fault->remaining < allowed) {
            allowed = g_fault->remaining;
            faultError = g_fault->error;
        }
        g_fault->remaining -= allowed;
    }
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(fd_, bytes.data() + done, allowed - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (faultError) return Fail(*faultError);
    return true;
}

bool AtomicFileWriter::Commit() {
    if (Failed()) return false;
    if (fd_ < 0 && !Open()) return false;
    if (::fsync(fd_) != 0) return Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
    committed_ = true;
    SyncFolder(target_.parent_path());
    return true;
}

void AtomicFileWriter::Abort() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty() && !committed_) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    if (writer.Open() && writer.Write(bytes) && writer.Commit()) return {};
    return writer.Error();
}

ScopedWriteFault::ScopedWriteFault(std::size_t failAfterBytes, int error) {
    g_fault = WriteFault{failAfterBytes, error};
}

ScopedWriteFault::~ScopedWriteFault() {
    g_fault.reset();
}

}  // namespace quillon
