/*
 * Reads a file whole into a FileRead that tells missing (ENOENT at open), read and unreadable
 * apart. Before opening, it checks a mutex-guarded map of injected faults that ScopedReadFault
 * objects add and remove by normalised path.
 */
#include "core/platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace quillon {

namespace {

std::mutex g_faultsMutex;
std::map<std::filesystem::path, int> g_faults;

int InjectedError(const std::filesystem::path& path) {
    const std::lock_guard lock(g_faultsMutex);
    // Both sides use lexically_normal, so "a/./b" matches a fault on "a/b", but a link to that
    // path does not.
    const auto it = g_faults.find(path.lexically_normal());
    return it == g_faults.end() ? 0 : it->second;
}

FileRead Unreadable(int err) {
    return {FileReadState::Unreadable, {}, std::strerror(err)};
}

}  // namespace

FileRead ReadWholeFile(const std::filesystem::path& path) {
    if (const int err = InjectedError(path)) return Unreadable(err);
    // Non-blocking, so a FIFO put in the file's place cannot hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return Unreadable(errno);
    }
    FileRead result;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result = Unreadable(errno);
    } else if (!S_ISREG(st.st_mode)) {
        result = {FileReadState::Unreadable, {}, "it is a folder or a device, not a file"};
    } else {
        result.state = FileReadState::Read;
        // The file is read in 64 KiB blocks until read returns 0; an interrupted read is retried.
        char block[65536];
        for (;;) {
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n > 0) {
                result.bytes.append(block, static_cast<std::size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                // A read error drops the bytes gathered so far.
                result = Unreadable(errno);
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

std::string CannotReadMessage(const std::string& what, const std::filesystem::path& path,
                              const std::string& reason) {
    return what + " " + path.string() + " cannot be read: " + reason + ".";
}

ScopedReadFault::ScopedReadFault(std::filesystem::path path, int error)
    : path_(path.lexically_normal()) {
    const std::lock_guard lock(g_faultsMutex);
    // A second fault on the same path replaces the first one's error, and destroying either of
    // them removes the entry.
    g_faults[path_] = error;
}

ScopedReadFault::~ScopedReadFault() {
    const std::lock_guard lock(g_faultsMutex);
    g_faults.erase(path_);
}

}  // namespace quillon
