/*
 * Moves files into a folder without overwriting anything. MoveIntoFolder tries the name and then
 * numbered variants through RenameNoReplace, creating a missing target folder once per name.
 * Across file systems it falls back to CopyAcross, which writes a hidden part file beside the
 * target, syncs it and renames it into place before removing the source. WriteReasonFile records
 * why a file was refused in a text file beside it.
 */
#include "core/hotfolders/FileMoves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/platform/AtomicFileWriter.h"
#include "core/submit/FolderOutput.h"

namespace quillon {

namespace {

std::string NumberedName(const std::string& name, int copy) {
    // Copy 1 is the plain name; copy 2 of report.pdf gives report (2).pdf.
    if (copy == 1) return name;
    const OutputNameParts parts = SplitOutputName(name);
    // A name without a dot keeps its whole name as the "extension": number after it.
    if (parts.base.empty()) return name + " (" + std::to_string(copy) + ")";
    return parts.base + " (" + std::to_string(copy) + ")" + parts.extension;
}

int CopyAll(int in, int out) {
    // Reads 64 KiB at a time. A short write is continued from where it stopped, and calls
    // interrupted by a signal are retried.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
    }
}

// Another file system: a synced hidden copy, given its name without replacing, then the
// original removed.
int CopyAcross(const std::string& from, const std::string& to) {
    const std::string part = (std::filesystem::path(to).parent_path() /
                              ("." + std::filesystem::path(to).filename().string() + ".part"))
                                 .string();
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return errno;
    // O_EXCL turns a leftover part file into an EEXIST failure, which MoveIntoFolder treats like a
    // taken name, moving on to the next number.
    const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int error = CopyAll(in, out);
    // The data reaches the disk before the rename gives it its final name.
    if (error == 0 && ::fsync(out) != 0) error = errno;
    ::close(in);
    if (::close(out) != 0 && error == 0) error = errno;
    if (error == 0) error = RenameNoReplace(part, to);
    // On any failure the part file is removed and the source stays where it was.
    if (error != 0) {
        ::unlink(part.c_str());
        return error;
    }
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

MoveResult MoveIntoFolder(const std::string& from, const std::string& folder,
                          const std::string& name) {
    int error = 0;
    for (int copy = 1; copy <= 9999; ++copy) {
        const std::string to = folder + "/" + NumberedName(name, copy);
        error = RenameNoReplace(from, to);
        if (error == ENOENT && ::access(from.c_str(), F_OK) == 0) {
            // The folder is missing: made once, then the same name again.
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            error = RenameNoReplace(from, to);
        }
        if (error == EXDEV) error = CopyAcross(from, to);
        if (error == 0) return {to, {}};
        // EEXIST means the name is taken, so the next number is tried. Any other error ends the
        // search, and after 9999 taken names the message carries EEXIST's text.
        if (error != EEXIST) break;
    }
    return {{}, "Cannot move " + from + " into " + folder + ": " + std::strerror(error) + "."};
}

std::string WriteReasonFile(const std::string& path, const std::string& queue,
                            const std::string& message) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char when[40];
    // The length strftime returns is used, so a failed format gives an empty time.
    const std::size_t n = std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
    return WriteFileAtomically(path + ".reason.txt", "Time: " + std::string(when, n) + "\nQueue: " +
                                                         queue + "\nMessage: " + message + "\n");
}

}  // namespace quillon
