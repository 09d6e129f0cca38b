// A blocking-style TCP stream socket for one thread with a user interface: every wait
// (connect, send, receive) polls in short slices and calls a pump between them, so the
// screen stays alive and an Abort can end the wait. Without an Abort no wait times out.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillon {

enum class PumpVerdict { Continue, Abort };

// Called between the slices of every wait; Abort ends the wait with a failure.
using PumpCallback = std::function<PumpVerdict()>;

// The outcome of one socket or file operation.
struct NetResult {
    bool ok = true;
    bool aborted = false;  // the pump asked to stop while the call waited
    int code = 0;          // errno value of the failure; 0 when the failure is not a system error
    std::string message;   // plain text for the user

    explicit operator bool() const { return ok; }

    static NetResult Success() { return {}; }
    static NetResult SystemError(int code);
    static NetResult Failure(int code, std::string message);
    static NetResult Aborted();
};

// Plain words for an errno value, phrased for a print transfer.
std::string SocketErrorText(int code);

// "%hu.%hu.%hu.%hu" of an address whose first octet is the most significant byte.
std::string FormatIPv4(std::uint32_t address);

// While it lives, SIGPIPE is held back on this thread, and one that a send to a closed
// connection raised is taken away when it ends, so a vanished printer cannot end the
// program. sendfile has no flag for this; a transfer of many blocks holds one for all.
class CSigPipeBlock {
public:
    CSigPipeBlock();
    ~CSigPipeBlock();
    CSigPipeBlock(const CSigPipeBlock&) = delete;
    CSigPipeBlock& operator=(const CSigPipeBlock&) = delete;

private:
    sigset_t old_{};
    bool wasPending_ = false;
    bool outermost_ = false;
};

class CSocket {
public:
    static constexpr int kSliceMs = 50;

    explicit CSocket(PumpCallback pump = {});
    ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    void SetPump(PumpCallback pump) { pump_ = std::move(pump); }

    // Connects to a dotted IPv4 address from an ephemeral local port. An open socket is
    // closed first.
    NetResult Connect(const std::string& dottedAddress, std::uint16_t port);

    // Writes every byte before returning.
    NetResult SendAll(const void* data, std::size_t size);
    NetResult SendAll(std::string_view text) { return SendAll(text.data(), text.size()); }

    // Moves size bytes of the file from offset inside the kernel (sendfile); every byte is
    // written before returning. A file shorter than asked for is a failure.
    NetResult SendFromFile(int fd, off_t offset, std::size_t size);

    // Waits until at least one byte has arrived; got is how many were stored. A connection
    // closed by the peer before any byte is a failure.
    NetResult ReceiveSome(void* buffer, std::size_t capacity, std::size_t& got);

    // Takes what has already arrived without waiting (got may be 0).
    std::size_t ReceiveAvailable(void* buffer, std::size_t capacity);

    // Tells the peer that nothing more will be sent.
    void ShutdownSend();
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // errno value of the last failure of this socket, 0 when none.
    int LastError() const { return lastError_; }

private:
    // Waits for the events in slices; fails on Abort or a poll error.
    NetResult Wait(short events);
    NetResult Fail(NetResult result);

    int fd_ = -1;
    int lastError_ = 0;
    PumpCallback pump_;
};

}  // namespace quillon
