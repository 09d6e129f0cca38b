/*
 * A non-blocking IPv4 TCP client for printers, whose results are NetResult values with a code and
 * a readable sentence. Connect opens the socket; SendAll, SendFromFile and ReceiveSome move data,
 * and FinishSending closes the sending side and collects the answer. When the kernel cannot go on
 * at once, each of them calls Wait, which polls in short slices and runs the pump callback between
 * slices so the caller can abort. Wait times out only after its limit passes with no progress.
 * Fail keeps each failure's code in lastError_.
 */
#include "core/platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillon {

NetResult NetResult::SystemError(int code) {
    return Failure(code, SocketErrorText(code));
}

NetResult NetResult::Failure(int code, std::string message) {
    NetResult r;
    r.ok = false;
    r.code = code;
    r.message = std::move(message);
    return r;
}

NetResult NetResult::Aborted() {
    // The aborted flag tells an abort from the pump apart from other failures that carry the same
    // ECANCELED code.
    NetResult r = Failure(ECANCELED, SocketErrorText(ECANCELED));
    r.aborted = true;
    return r;
}

std::string DurationText(std::chrono::milliseconds duration) {
    const long long ms = duration.count();
    // Whole seconds print as integers and other values through %g: 1000 gives "1 second", 30000
    // "30 seconds", 1500 "1.5 seconds".
    if (ms == 1000) return "1 second";
    char text[48];
    if (ms % 1000 == 0)
        std::snprintf(text, sizeof text, "%lld seconds", ms / 1000);
    else
        std::snprintf(text, sizeof text, "%g seconds", static_cast<double>(ms) / 1000.0);
    return text;
}

std::string SocketErrorText(int code) {
    switch (code) {
        case ECONNREFUSED:
            return "The printer refused the connection: nothing listens on that port.";
        case ETIMEDOUT:
            return "The printer did not answer in time.";
        case EHOSTUNREACH:
        case ENETUNREACH:
            return "The printer cannot be reached from this computer.";
        case ENETDOWN:
            return "The network is down.";
        case ECONNRESET:
            return "The printer closed the connection.";
        case EPIPE:
            return "The printer stopped receiving: the connection is closed.";
        case ECONNABORTED:
            return "The connection was broken off.";
        case EADDRNOTAVAIL:
            return "The printer's address is not usable.";
        case EINVAL:
            return "The printer's address or port is not valid.";
        case ECANCELED:
            return "The transfer was aborted.";
        case EMFILE:
        case ENFILE:
            return "Too many files are open.";
        case ENOBUFS:
        case ENOMEM:
            return "The system is out of memory.";
        case EIO:
            return "The file could not be read.";
        default:
            break;
    }
    // A code without its own sentence falls back to its number and the C library's text for it.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "System error %d: %s.", code, std::strerror(code));
    return buffer;
}

std::string FormatIPv4(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%hu.%hu.%hu.%hu",
                  static_cast<unsigned short>((address >> 24) & 0xFF),
                  static_cast<unsigned short>((address >> 16) & 0xFF),
                  static_cast<unsigned short>((address >> 8) & 0xFF),
                  static_cast<unsigned short>(address & 0xFF));
    return text;
}

Socket::Socket(PumpCallback pump) : pump_(std::move(pump)) {}

Socket::~Socket() {
    Close();
}

void Socket::Close() {
    if (fd_ < 0) return;
    // Up to 64 non-blocking reads of 4 KiB take in what has arrived before the close; on Linux,
    // closing with unread incoming data sends a reset instead of an orderly close.
    char scrap[4096];
    for (int i = 0; i < 64 && ::recv(fd_, scrap, sizeof scrap, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(fd_);
    fd_ = -1;
}

NetResult Socket::Fail(NetResult result) {
    // Every failure that passes through here leaves its code in lastError_; Connect sets it back
    // to 0.
    lastError_ = result.code;
    return result;
}

std::size_t Socket::Unacknowledged() const {
    int queued = 0;
    // SIOCOUTQ gives the bytes still in the send queue, not yet acknowledged by the peer; a closed
    // socket or a failing call counts as 0.
    if (fd_ < 0 || ::ioctl(fd_, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<std::size_t>(queued);
}

bool Socket::DropIncoming() {
    char scrap[4096];
    for (;;) {
        // Reads until the socket would block. A read of 0 marks the peer as closed, and the result
        // is false once the peer is known to have closed.
        ssize_t n = ::recv(fd_, scrap, sizeof scrap, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n == 0) peerClosed_ = true;
        return !peerClosed_;
    }
}

NetResult Socket::TimedOut(WaitFor what) {
    // For Sending, the bytes the peer took are those written minus those still queued: 10000
    // written with 4000 queued gives "it had taken 6000 of the 10000 bytes".
    std::string text = "The printer at " + peer_;
    switch (what) {
        case WaitFor::Connection:
            text +=
                " did not accept the connection within " + DurationText(timeouts_.connect) + ".";
            break;
        case WaitFor::Answer:
            text += " did not answer for " + DurationText(timeouts_.idle) + ".";
            break;
        case WaitFor::Sending:
            text += " took no data for " + DurationText(timeouts_.idle) + "; it had taken " +
                    std::to_string(written_ - Unacknowledged()) + " of the " +
                    std::to_string(written_) + " bytes sent on this connection.";
            break;
    }
    return Fail(NetResult::Failure(ETIMEDOUT, text));
}

NetResult Socket::Wait(short events, WaitFor what) {
    using Clock = std::chrono::steady_clock;
    // Connection waits use the connect limit, counted from the start, since nothing counts as
    // progress while connecting. The other waits use the idle limit, restarted at each sign of
    // progress.
    const auto limit = what == WaitFor::Connection ? timeouts_.connect : timeouts_.idle;
    auto lastMove = Clock::now();
    // Measured from the first slice on, so a wait that ends at once costs no extra call.
    constexpr std::size_t kUnmeasured = static_cast<std::size_t>(-1);
    std::size_t queued = kUnmeasured;
    for (;;) {
        // When incoming data is to be thrown away and the caller is not reading, POLLIN is watched
        // as well, so that data is drained during the wait.
        const bool drop = discardIncoming_ && !peerClosed_ && !(events & POLLIN);
        pollfd p{fd_, static_cast<short>(events | (drop ? POLLIN : 0)), 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(lastMove + limit - Clock::now());
        // Each poll lasts at most kSliceMs and never goes past the deadline, so the pump runs
        // regularly; a deadline already passed gives a poll of 0.
        const int slice = static_cast<int>(std::clamp<long long>(left.count(), 0, kSliceMs));
        // Without events only the peer's progress is watched: a socket closed both ways
        // would report a hang-up at once, over and over.
        int n = p.events != 0 ? ::poll(&p, 1, slice) : ::poll(nullptr, 0, slice);
        // EINTR is not a failure: the loop goes on to the pump and the deadline check.
        if (n < 0 && errno != EINTR) return Fail(NetResult::SystemError(errno));
        // An error or hang-up also ends the wait with success; the caller's next send or receive
        // then reports what happened.
        if (n > 0 && (p.revents & (events | POLLERR | POLLHUP))) return NetResult::Success();
        // Incoming data that is discarded counts as progress.
        if (n > 0 && drop && (p.revents & POLLIN)) {
            DropIncoming();
            lastMove = Clock::now();
        }
        // The pump runs once per slice, whether or not an event came, and Abort ends the wait with
        // an aborted result.
        if (pump_ && pump_() == PumpVerdict::Abort) return Fail(NetResult::Aborted());
        if (what != WaitFor::Connection) {
            // The peer taking bytes from the send queue is progress, even while there is not
            // yet room for more.
            const std::size_t now = Unacknowledged();
            // Progress means the queue shrank between two slices; the first slice only takes the
            // measure. Example: 8000 bytes queued and then 5000, so lastMove restarts.
            if (queued != kUnmeasured && now < queued) lastMove = Clock::now();
            queued = now;
            // A wait for no events is FinishSending waiting for the peer to take every byte; an
            // empty queue ends it.
            if (events == 0 && now == 0) return NetResult::Success();
        }
        // The limit counts from the last progress, not from the call, so a slow transfer that
        // keeps moving does not time out.
        if (Clock::now() - lastMove >= limit) return TimedOut(what);
    }
}

NetResult Socket::Connect(const std::string& dottedAddress, std::uint16_t port) {
    // Each connect starts over: the old socket is closed, and the counters and the peer text used
    // in messages are reset.
    Close();
    lastError_ = 0;
    written_ = 0;
    peerClosed_ = false;
    peer_ = dottedAddress + ":" + std::to_string(port);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // Port 0, or any text that is not a dotted IPv4 address, fails with EINVAL before a socket is
    // made.
    if (port == 0 || ::inet_pton(AF_INET, dottedAddress.c_str(), &to.sin_addr) != 1)
        return Fail(NetResult::SystemError(EINVAL));

    // SOCK_NONBLOCK makes connect, send and recv return at once, so all waiting goes through Wait;
    // SOCK_CLOEXEC keeps the descriptor out of programs this one starts.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return Fail(NetResult::SystemError(errno));

    // A non-blocking connect can finish at once, but it usually reports EINPROGRESS and completes
    // in the background.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
        return NetResult::Success();
    if (errno != EINPROGRESS) {
        NetResult r = NetResult::SystemError(errno);
        Close();
        return Fail(r);
    }
    NetResult waited = Wait(POLLOUT, WaitFor::Connection);
    int error = 0;
    socklen_t len = sizeof error;
    // Once the socket is writable, SO_ERROR tells whether the connect worked; if getsockopt itself
    // fails, its errno is used.
    if (waited && ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    if (!waited || error != 0) {
        Close();
        // A failed wait (timeout, abort or poll error) is returned as it is; otherwise the
        // connect's own error is returned.
        return Fail(waited ? NetResult::SystemError(error) : waited);
    }
    return NetResult::Success();
}

NetResult Socket::SendAll(const void* data, std::size_t size) {
    if (fd_ < 0) return Fail(NetResult::SystemError(ENOTCONN));
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a send on a closed connection fail with EPIPE instead of raising
        // SIGPIPE.
        ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            // written_ counts what the kernel took, not what the peer received; Unacknowledged
            // tells the two apart.
            written_ += static_cast<std::uint64_t>(n);
            p += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(NetResult::SystemError(errno));
        // A full send queue (EAGAIN) and a send of 0 both wait for room under the idle limit, then
        // try again.
        if (NetResult w = Wait(POLLOUT, WaitFor::Sending); !w) return w;
    }
    return NetResult::Success();
}

namespace {

// Nesting depth per thread, so that only the outermost SigPipeBlock on a thread changes the signal
// mask, which is also per thread.
thread_local int tSigPipeBlockDepth = 0;

}  // namespace

SigPipeBlock::SigPipeBlock() {
    if (tSigPipeBlockDepth++ > 0) return;
    outermost_ = true;
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE already pending before the block is left alone; only one that arises inside the
    // block is taken away.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &old_);
}

SigPipeBlock::~SigPipeBlock() {
    --tSigPipeBlockDepth;
    if (!outermost_) return;
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that became pending while blocked is consumed by a zero-timeout sigtimedwait, so
    // restoring the mask does not deliver it; EINTR retries.
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
        timespec zero{0, 0};
        while (sigtimedwait(&pipe, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

NetResult Socket::SendFromFile(int fd, off_t offset, std::size_t size) {
    if (fd_ < 0) return Fail(NetResult::SystemError(ENOTCONN));
    while (size > 0) {
        ssize_t n;
        int error;
        {
            // sendfile takes no MSG_NOSIGNAL, so SIGPIPE is blocked around it; errno is saved
            // inside the block because the destructor's calls may change it.
            SigPipeBlock noSignal;
            // sendfile advances offset itself, so each pass of the loop starts where the last call
            // stopped.
            n = ::sendfile(fd_, fd, &offset, size);
            error = errno;
        }
        if (n > 0) {
            written_ += static_cast<std::uint64_t>(n);
            size -= static_cast<std::size_t>(n);
            continue;
        }
        // sendfile returns 0 when the file has no bytes at offset; with bytes still due, the file
        // ended early.
        if (n == 0)
            return Fail(NetResult::Failure(ENODATA, "The file became shorter while it was sent."));
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) return Fail(NetResult::SystemError(error));
        if (NetResult w = Wait(POLLOUT, WaitFor::Sending); !w) return w;
    }
    return NetResult::Success();
}

NetResult Socket::ReceiveSome(void* buffer, std::size_t capacity, std::size_t& got) {
    got = 0;
    if (fd_ < 0) return Fail(NetResult::SystemError(ENOTCONN));
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, capacity, 0);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return NetResult::Success();
        }
        // A read of 0 means the peer closed before answering, which is reported as ECONNRESET.
        if (n == 0) return Fail(NetResult::SystemError(ECONNRESET));
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail(NetResult::SystemError(errno));
        // Waits for incoming data under the idle limit.
        if (NetResult w = Wait(POLLIN, WaitFor::Answer); !w) return w;
    }
}

std::size_t Socket::ReceiveAvailable(void* buffer, std::size_t capacity) {
    if (fd_ < 0) return 0;
    // Never waits: nothing arrived, a closed peer and an error all give 0.
    ssize_t n = ::recv(fd_, buffer, capacity, MSG_DONTWAIT);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

NetResult Socket::FinishSending(std::string* answer, std::size_t answerLimit) {
    if (fd_ < 0) return Fail(NetResult::SystemError(ENOTCONN));
    // SHUT_WR signals the end of the data to the peer, while the socket can still read its answer.
    if (::shutdown(fd_, SHUT_WR) != 0) {
        // A reset that has arrived already leaves the socket unconnected.
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len);
        return Fail(NetResult::SystemError(error != 0 ? error : ECONNRESET));
    }
    char buffer[4096];
    for (;;) {
        // Once the peer has closed, no more reads are made and n counts as 0.
        ssize_t n = peerClosed_ ? 0 : ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            // Bytes past answerLimit are still read but dropped, so the receive side keeps
            // emptying; answer may be null.
            if (answer && answer->size() < answerLimit)
                answer->append(buffer,
                               std::min(static_cast<std::size_t>(n), answerLimit - answer->size()));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(NetResult::SystemError(errno));
        if (n == 0) {
            // The peer has closed its side; done once it has taken every byte. One that closed
            // without reading everything resets the connection: the queue is read before the
            // error, so a reset in between is still seen.
            peerClosed_ = true;
            const std::size_t left = Unacknowledged();
            int error = 0;
            socklen_t len = sizeof error;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len);
            if (error != 0) return Fail(NetResult::SystemError(error));
            if (left == 0) return NetResult::Success();
        }
        // After the peer has closed, Wait watches no events, only the send queue; before that, it
        // waits for more of the answer.
        NetResult w = Wait(peerClosed_ ? 0 : POLLIN, WaitFor::Sending);
        // A timeout with nothing left unacknowledged means the peer took every byte, which counts
        // as success.
        if (!w && w.code == ETIMEDOUT && Unacknowledged() == 0) return NetResult::Success();
        if (!w) return w;
    }
}

}  // namespace quillon
