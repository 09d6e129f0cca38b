// Writes a file the program owns so that a crash or a full disk never leaves it half written:
// the bytes go to a temporary file beside the target, which is synced and renamed over the
// target only when everything was written. A target that is a symbolic link is written through:
// the file the link points at is replaced and the link stays. The new file keeps the replaced
// file's mode, and its owner when the program runs as root.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillon {

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target);
    ~AtomicFileWriter();  // removes the temporary file unless it was committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file. False on failure, with Error() set.
    bool Open();
    // Appends bytes to the temporary file. False on failure; later calls then do nothing.
    bool Write(std::string_view bytes);
    // Syncs the temporary file, renames it over the target and syncs the folder.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Abort();

    // The temporary file, for a writer of our own that appends to it before Commit.
    const std::filesystem::path& TempPath() const { return temp_; }
    // The file that is replaced: the given target with its symbolic links followed.
    const std::filesystem::path& Target() const { return target_; }
    // The first failure as one sentence naming the target, or empty.
    const std::string& Error() const { return error_; }
    bool Failed() const { return !error_.empty(); }

private:
    bool Fail(int err);
    void KeepModeAndOwner();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool committed_ = false;
    std::string error_;
};

// Replaces path with bytes through an AtomicFileWriter. Returns the error text, empty on success.
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Test seam: while one is alive, every AtomicFileWriter fails with error once failAfterBytes
// bytes in total went through Write, as a full disk would.
class ScopedWriteFault {
public:
    explicit ScopedWriteFault(std::size_t failAfterBytes, int error = 28 /* ENOSPC */);
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

// Renames without replacing: an existing target fails with EEXIST. File systems without
// RENAME_NOREPLACE get a hard link and unlink, and those without links a check just before
// a plain rename. errno, 0 on success.
int RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace quillon
