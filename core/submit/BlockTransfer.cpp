/*
 * Opens regular files for sending and moves their Length() bytes in blocks to a socket, a write
 * callback or a file descriptor. RunBlocks owns the loop: it sizes each block, hands its offset
 * and size to a lambda for the destination, advances the progress bar, serves events and checks
 * Abort between blocks. The socket and file paths start with copies inside the kernel and, through
 * state the lambda captures, switch for good to pread into the shared buffer and a write from it
 * when the kernel refuses. A file that shrinks after Open shows up as a read failure with ENODATA.
 */
#include "core/submit/BlockTransfer.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/submit/SubmitUI.h"

namespace quillon {

std::string FileNameOfPath(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

InputFile::~InputFile() {
    Close();
}

void InputFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// Any earlier descriptor is closed and the fields reset first, so a failed Open leaves the object
// closed with length 0.
NetResult InputFile::Open(const std::string& path) {
    Close();
    path_ = path;
    length_ = 0;
    // Non-blocking, so that a FIFO cannot hold the open; it is refused just below. Reads of a
    // regular file do not heed the flag.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return NetResult::Failure(errno, "The file cannot be opened.");
    struct stat st {};
    // A failing fstat and anything that is not a regular file, FIFOs included, are reported the
    // same way, with EISDIR.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return NetResult::Failure(EISDIR, "This is not a file that can be sent.");
    }
    status_ = st;
    // The length is fixed here: bytes appended later are not sent, and a file cut shorter fails
    // later with ENODATA.
    length_ = static_cast<std::uint64_t>(st.st_size);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return NetResult::Success();
}

std::int64_t FileLengthOf(const std::string& path) {
    InputFile f;
    // A NetResult tests false on failure; the descriptor is closed when f leaves scope.
    if (!f.Open(path)) return -1;
    return static_cast<std::int64_t>(f.Length());
}

int WriteAllTo(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 makes no progress, so it is reported as ENOSPC rather than
        // retried forever; a short write just goes on with the rest.
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

namespace {

BlockResult Failed(BlockResult::Outcome outcome, NetResult error, std::uint64_t moved) {
    BlockResult r;
    r.outcome = outcome;
    r.error = std::move(error);
    r.moved = moved;
    return r;
}

NetResult ReadFailure(int code) {
    return NetResult::Failure(code, code == ENODATA ? "The file became shorter while it was sent."
                                                    : "The file cannot be read.");
}

// Reads exactly size bytes at offset into the buffer.
int ReadBlock(int fd, char* buffer, std::size_t size, off_t offset) {
    std::size_t have = 0;
    while (have < size) {
        // pread takes an explicit offset and leaves the descriptor's own offset alone, so blocks
        // are placed by offset alone.
        ssize_t n = ::pread(fd, buffer + have, size - have, offset + static_cast<off_t>(have));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // End of file before size bytes means the file shrank since Open; ENODATA lets ReadFailure
        // say so.
        if (n == 0) return ENODATA;
        have += static_cast<std::size_t>(n);
    }
    return 0;
}

// The block loop both transfers share: move one block, advance the bar, serve events,
// stop on Abort.
template <typename MoveBlock>
BlockResult RunBlocks(InputFile& in, ISubmitUI& ui, MoveBlock move) {
    const std::uint64_t length = in.Length();
    // The bar's range counts whole blocks: a 2.5 MiB file gets 2 here and moves as blocks of 1
    // MiB, 1 MiB and 0.5 MiB.
    ui.SetFileRange(static_cast<std::int64_t>(length / kTransferBlockSize), length);
    BlockResult result;
    while (result.moved < length) {
        std::size_t size = static_cast<std::size_t>(
            std::min<std::uint64_t>(kTransferBlockSize, length - result.moved));
        BlockResult step = move(static_cast<off_t>(result.moved), size);
        if (!step.Done()) {
            // A failed step reports the bytes of the whole blocks before it, never part of the
            // failing block.
            step.moved = result.moved;
            return step;
        }
        result.moved += size;
        ui.NextBlock();
        ui.PumpMessages();
        // Abort is checked only while bytes remain, so an Abort during the last block still ends
        // as Done with every byte moved.
        if (ui.AbortRequested() && result.moved < length) {
            result.outcome = BlockResult::Outcome::Aborted;
            return result;
        }
    }
    return result;
}

}  // namespace

BlockResult SendFileBlocks(InputFile& in, Socket& out, TransferBuffer& buffer, ISubmitUI& ui,
                           BlockMove move) {
    SigPipeBlock noSignal;  // once for the file, not once per block
    return RunBlocks(in, ui, [&](off_t offset, std::size_t size) {
        // move is captured by reference, so once it is set to Buffer below, every later block
        // skips the kernel path.
        if (move == BlockMove::Kernel) {
            const std::uint64_t before = out.Written();
            NetResult sent = out.SendFromFile(in.Fd(), offset, size);
            if (sent) return BlockResult{};
            // ENODATA from the kernel copy means the file ended early, which is a read failure,
            // not a write failure.
            if (sent.code == ENODATA)
                return Failed(BlockResult::Outcome::ReadFailed, ReadFailure(ENODATA), 0);
            // Only these codes, when not aborted, count as the kernel refusing this file; any
            // other failure ends the transfer.
            const bool refused = !sent.aborted && (sent.code == EINVAL || sent.code == ENOSYS ||
                                                   sent.code == EOPNOTSUPP);
            if (!refused)
                return Failed(sent.aborted ? BlockResult::Outcome::Aborted
                                           : BlockResult::Outcome::WriteFailed,
                              sent, 0);
            // A file the kernel cannot send from goes through the buffer from here on.
            move = BlockMove::Buffer;
            // Bytes the refused call already sent are skipped: if 4096 bytes of a 1 MiB block
            // went, the buffer reads from offset + 4096 for the remaining 1 MiB − 4096 bytes.
            const auto went = static_cast<std::size_t>(out.Written() - before);
            offset += static_cast<off_t>(went);
            size -= went;
        }
        if (int error = ReadBlock(in.Fd(), buffer.data(), size, offset))
            return Failed(BlockResult::Outcome::ReadFailed, ReadFailure(error), 0);
        NetResult sent = out.SendAll(buffer.data(), size);
        if (sent) return BlockResult{};
        return Failed(
            sent.aborted ? BlockResult::Outcome::Aborted : BlockResult::Outcome::WriteFailed, sent,
            0);
    });
}

BlockResult WriteFileBlocks(InputFile& in, TransferBuffer& buffer, ISubmitUI& ui,
                            const std::function<NetResult(std::string_view)>& write) {
    // Always through the buffer, because write takes bytes in memory.
    return RunBlocks(in, ui, [&](off_t offset, std::size_t size) {
        if (int error = ReadBlock(in.Fd(), buffer.data(), size, offset))
            return Failed(BlockResult::Outcome::ReadFailed, ReadFailure(error), 0);
        NetResult sent = write(std::string_view(buffer.data(), size));
        if (sent) return BlockResult{};
        return Failed(
            sent.aborted ? BlockResult::Outcome::Aborted : BlockResult::Outcome::WriteFailed, sent,
            0);
    });
}

BlockResult CopyFileBlocks(InputFile& in, int outFd, TransferBuffer& buffer, ISubmitUI& ui) {
    // The first of these that the kernel accepts copies inside it; a refusal moves on to the
    // next for the rest of the file, and the buffer settles whatever is left.
    enum class Way { CopyRange, SendFile, Buffer } way = Way::CopyRange;
    // way is captured by reference, so a switch to SendFile or Buffer holds for every later block.
    return RunBlocks(in, ui, [&](off_t offset, std::size_t size) {
        while (way != Way::Buffer && size > 0) {
            // Both write at the output's own offset, after the header.
            off_t from = offset;
            // Passing &from means the input descriptor's own offset is neither used nor moved;
            // from advances instead, and offset follows it by n.
            const ssize_t n = way == Way::CopyRange
                                  ? ::copy_file_range(in.Fd(), &from, outFd, nullptr, size, 0)
                                  : ::sendfile(outFd, in.Fd(), &from, size);
            // A partial copy loops for the rest of the block in the same way.
            if (n > 0) {
                offset += n;
                size -= static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && way == Way::CopyRange &&
                       (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                        errno == EOPNOTSUPP)) {
                // Only these copy_file_range errors move on to sendfile; any sendfile failure, or
                // a 0 from either call, goes to the buffer.
                way = Way::SendFile;
            } else {
                // An end before the length, or a failure: the buffer tells a read failure
                // from a write failure.
                way = Way::Buffer;
            }
        }
        // Every byte of the block went through the kernel.
        if (size == 0) return BlockResult{};
        // On a file that shrank, this pread reaches the end and reports ENODATA, so an early end
        // during a kernel copy ends as a read failure.
        if (int error = ReadBlock(in.Fd(), buffer.data(), size, offset))
            return Failed(BlockResult::Outcome::ReadFailed, ReadFailure(error), 0);
        if (int error = WriteAllTo(outFd, std::string_view(buffer.data(), size)))
            return Failed(BlockResult::Outcome::WriteFailed, NetResult::SystemError(error), 0);
        return BlockResult{};
    });
}

}  // namespace quillon
