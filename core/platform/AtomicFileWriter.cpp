#include "core/platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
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

// The file a chain of symbolic links ends at, so that a save replaces the target and keeps the
// link. A loop or an unreadable link stops the walk; the rename then fails or replaces the last
// link, as it would without the walk.
std::filesystem::path FollowLinks(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) break;
        const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target)
    : target_(FollowLinks(std::move(target))) {}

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
        if (fd_ >= 0) {
            KeepModeAndOwner();
            return true;
        }
        if (errno != EEXIST) break;
    }
    const int err = errno;
    temp_.clear();
    return Fail(err);
}

void AtomicFileWriter::KeepModeAndOwner() {
    struct stat st {};
    if (::stat(target_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // Owner first: a change of owner may clear the set-id bits that the mode then restores.
    // Only root may give the file away; anyone else keeps their own ownership.
    // Both best effort: a file that cannot get them is still better saved than not.
    if (::geteuid() == 0 && ::fchown(fd_, st.st_uid, st.st_gid) != 0) {
    }
    if (::fchmod(fd_, st.st_mode & 07777) != 0) {
    }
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

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace quillon
