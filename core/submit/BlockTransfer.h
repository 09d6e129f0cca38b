// Moving one file's data in blocks of kTransferBlockSize bytes, with the progress window's
// blocks bar advanced and its events served after every block, and Abort seen after every
// block. A block is large enough that the calls per block cost little beside the data, and
// small enough that it reaches the kernel in well under the time a person waits for Abort.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/platform/Socket.h"

namespace quillon {

class ISubmitUI;

constexpr std::size_t kTransferBlockSize = std::size_t{1} << 20;

// The one buffer that carries every block of every file of a submission.
using TransferBuffer = std::array<char, kTransferBlockSize>;

// The part of a path after its last '/'.
std::string FileNameOfPath(std::string_view path);

// A file opened for reading, with its length taken when it was opened.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Fails for a missing or unreadable file and for anything but a regular file.
    NetResult Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    std::uint64_t Length() const { return length_; }
    // What the file was when it was opened.
    const struct stat& Status() const { return status_; }
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::uint64_t length_ = 0;
    struct stat status_ {};
    std::string path_;
};

// The length of a file in bytes, or -1 when it cannot be opened.
std::int64_t FileLengthOf(const std::string& path);

struct BlockResult {
    enum class Outcome { Done, Aborted, ReadFailed, WriteFailed };
    Outcome outcome = Outcome::Done;
    NetResult error;          // the failure, for ReadFailed and WriteFailed
    std::uint64_t moved = 0;  // bytes written

    bool Done() const { return outcome == Outcome::Done; }
};

// How a block reaches a socket: moved inside the kernel, or read into the buffer and sent.
enum class BlockMove { Kernel, Buffer };

// Sends the file's Length() bytes. The blocks bar gets the range 0 .. length / block size. A file
// that ends early is a read failure, so a receiver never gets fewer bytes than announced
// without the transfer failing.
BlockResult SendFileBlocks(InputFile& in, Socket& out, TransferBuffer& buffer, ISubmitUI& ui,
                           BlockMove move = BlockMove::Kernel);

// Sends the file's Length() bytes through write, one block at a time (a library's own
// connection), with the bar, events and Abort as SendFileBlocks has them.
BlockResult WriteFileBlocks(InputFile& in, TransferBuffer& buffer, ISubmitUI& ui,
                            const std::function<NetResult(std::string_view)>& write);

// Copies the file's Length() bytes to an open file at its current offset, block by block
// inside the kernel where the file systems allow it (copy_file_range, else sendfile),
// through the buffer otherwise.
BlockResult CopyFileBlocks(InputFile& in, int outFd, TransferBuffer& buffer, ISubmitUI& ui);

// Writes all of data to a file descriptor; the failure's errno, or 0.
int WriteAllTo(int fd, std::string_view data);

}  // namespace quillon
