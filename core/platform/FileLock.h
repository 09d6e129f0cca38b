// An advisory lock (flock) on a lock file, so that programs which read, change and write the
// same file one after another never interleave. Programs that do not take it are not held off.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace quillon {

class FileLock {
public:
    // Waits up to wait for the lock on lockFile, creating it when needed. what names the guarded
    // file in messages ("The queue list /x/Ferrule.que").
    FileLock(const std::filesystem::path& lockFile, const std::string& what,
             std::chrono::milliseconds wait);
    ~FileLock();  // releases the lock
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The lock file that guards file: file + ".lock", beside it.
    static std::filesystem::path LockFileOf(const std::filesystem::path& file);

    bool Held() const { return fd_ >= 0; }
    // Why the lock is not held, as one sentence; empty when held.
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace quillon
