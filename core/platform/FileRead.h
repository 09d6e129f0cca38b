// Whole-file reads of the program's own files (queue list, settings, tickets) that tell a
// missing file from one that is there but cannot be read: the first may be created, the second
// must never be replaced by what the program holds in its place.
#pragma once

#include <filesystem>
#include <string>

namespace quillon {

enum class FileReadState { Missing, Read, Unreadable };

struct FileRead {
    FileReadState state = FileReadState::Missing;
    std::string bytes;   // the whole file when Read
    std::string reason;  // Unreadable: why, e.g. "Permission denied"
};

// Reads a regular file whole (links followed). Something that is not a regular file (folder,
// FIFO, device) is Unreadable, as is any open or read error other than "no such file".
FileRead ReadWholeFile(const std::filesystem::path& path);

// "<what> <path> cannot be read: <reason>."
std::string CannotReadMessage(const std::string& what, const std::filesystem::path& path,
                              const std::string& reason);

// Test seam: while one is alive, ReadWholeFile of path (as given, not resolved) fails with
// error, as an unreadable file or a failing disk would. Tests run as root, where mode 000
// still reads.
class ScopedReadFault {
public:
    ScopedReadFault(std::filesystem::path path, int error);
    ~ScopedReadFault();
    ScopedReadFault(const ScopedReadFault&) = delete;
    ScopedReadFault& operator=(const ScopedReadFault&) = delete;

private:
    std::filesystem::path path_;
};

}  // namespace quillon
