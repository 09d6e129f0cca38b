#include "core/platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace quillon {

std::filesystem::path FileLock::LockFileOf(const std::filesystem::path& file) {
    std::filesystem::path lock = file;
    lock += ".lock";
    return lock;
}

FileLock::FileLock(const std::filesystem::path& lockFile, const std::string& what,
                   std::chrono::milliseconds wait) {
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // flock needs no write access: a lock file that another user made still serves.
    if (fd < 0 && errno == EACCES) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error_ =
            what + " cannot be locked: " + lockFile.string() + ": " + std::strerror(errno) + ".";
        return;
    }
    // Polled rather than blocking, so a holder that never lets go costs a message, not a hang.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = what + " cannot be locked: " + std::strerror(errno) + ".";
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = what + " is being changed by another program; try again when it is done.";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_), error_(std::move(other.error_)) {
    other.fd_ = -1;
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock; the lock file stays for the next holder, since
    // removing it would let two holders lock two different files.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace quillon
