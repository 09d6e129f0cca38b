// A blocking-style TCP stream socket for one thread with a user interface: every wait
// (connect, send, receive) polls in short slices and calls a pump between them, so the
// screen stays alive and an Abort can end the wait. Every wait is bounded: a connect by the
// connect timeout, any other wait by the idle timeout, counted from the last byte that moved.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/platform/TransferTimeouts.h"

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

// "60 seconds", "1 second", "0.5 seconds".
std::string DurationText(std::chrono::milliseconds duration);

// Plain words for an errno value, phrased for a print transfer.
std::string SocketErrorText(int code);

// "%hu.%hu.%hu.%hu" of an address whose first octet is the most significant byte.
std::string FormatIPv4(std::uint32_t address);

// While it lives, SIGPIPE is held back on this thread, and one that a send to a closed
// connection raised is taken away when it ends, so a vanished printer cannot end the
// program. sendfile has no flag for this; a transfer of many blocks holds one for all.
class SigPipeBlock {
public:
    SigPipeBlock();
    ~SigPipeBlock();
    SigPipeBlock(const SigPipeBlock&) = delete;
    SigPipeBlock& operator=(const SigPipeBlock&) = delete;

private:
    sigset_t old_{};
    bool wasPending_ = false;
    bool outermost_ = false;
};

class Socket {
public:
    static constexpr int kSliceMs = 50;

    explicit Socket(PumpCallback pump = {});
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    void SetPump(PumpCallback pump) { pump_ = std::move(pump); }
    void SetTimeouts(const TransferTimeouts& timeouts) { timeouts_ = timeouts; }
    // A printer that talks while it receives (status text on a raw port) is read and what it
    // says dropped whenever a send waits, so it never stalls on its own output.
    void SetDiscardIncoming(bool discard) { discardIncoming_ = discard; }

    // Connects to a dotted IPv4 address from an ephemeral local port. An open socket is
    // closed first.
    NetResult Connect(const std::string& dottedAddress, std::uint16_t port);
    // "address:port" of the last Connect.
    const std::string& PeerName() const { return peer_; }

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

    // The orderly end of a transfer: tells the peer that nothing more comes and reads until
    // it closes, so no byte written is lost to a reset. answer keeps the first bytes the peer
    // sent meanwhile (up to answerLimit). Fails when the peer resets the connection, or when
    // it stays idle while bytes it has not taken remain; a peer that took every byte and
    // keeps the connection open past the idle timeout has them all, which is success.
    NetResult FinishSending(std::string* answer = nullptr, std::size_t answerLimit = 1024);

    // Bytes written on this connection that the peer has not acknowledged yet.
    std::size_t Unacknowledged() const;
    // Bytes handed to the connection since it was opened.
    std::uint64_t Written() const { return written_; }

    // Closes at once. Whatever the peer sent and was not read is dropped first, as far as it
    // has arrived, so that the close does not reset bytes still on their way to the peer.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // errno value of the last failure of this socket, 0 when none.
    int LastError() const { return lastError_; }

private:
    // What a wait is for, which decides its bound and the words of its timeout.
    enum class WaitFor { Connection, Sending, Answer };

    // Waits for the events in slices; fails on Abort, a poll error or its timeout.
    NetResult Wait(short events, WaitFor what);
    NetResult TimedOut(WaitFor what);
    // Reads and drops what has arrived; false once the peer has closed its side.
    bool DropIncoming();
    NetResult Fail(NetResult result);

    int fd_ = -1;
    int lastError_ = 0;
    bool discardIncoming_ = false;
    bool peerClosed_ = false;  // the peer ended its sending side
    std::uint64_t written_ = 0;
    std::string peer_;
    TransferTimeouts timeouts_;
    PumpCallback pump_;
};

}  // namespace quillon
