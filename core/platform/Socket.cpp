#include "core/platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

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
    NetResult r = Failure(ECANCELED, SocketErrorText(ECANCELED));
    r.aborted = true;
    return r;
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

CSocket::CSocket(PumpCallback pump) : pump_(std::move(pump)) {}

CSocket::~CSocket() {
    Close();
}

void CSocket::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void CSocket::ShutdownSend() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

NetResult CSocket::Fail(NetResult result) {
    lastError_ = result.code;
    return result;
}

NetResult CSocket::Wait(short events) {
    for (;;) {
        pollfd p{fd_, events, 0};
        int n = ::poll(&p, 1, kSliceMs);
        if (n > 0) return NetResult::Success();
        if (n < 0 && errno != EINTR) return Fail(NetResult::SystemError(errno));
        if (pump_ && pump_() == PumpVerdict::Abort) return Fail(NetResult::Aborted());
    }
}

NetResult CSocket::Connect(const std::string& dottedAddress, std::uint16_t port) {
    Close();
    lastError_ = 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (port == 0 || ::inet_pton(AF_INET, dottedAddress.c_str(), &to.sin_addr) != 1)
        return Fail(NetResult::SystemError(EINVAL));

    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return Fail(NetResult::SystemError(errno));

    if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
        return NetResult::Success();
    if (errno != EINPROGRESS) {
        NetResult r = NetResult::SystemError(errno);
        Close();
        return Fail(r);
    }
    NetResult waited = Wait(POLLOUT);
    int error = 0;
    socklen_t len = sizeof error;
    if (waited && ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    if (!waited || error != 0) {
        Close();
        return Fail(waited ? NetResult::SystemError(error) : waited);
    }
    return NetResult::Success();
}

NetResult CSocket::SendAll(const void* data, std::size_t size) {
    if (fd_ < 0) return Fail(NetResult::SystemError(ENOTCONN));
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(NetResult::SystemError(errno));
        if (NetResult w = Wait(POLLOUT); !w) return w;
    }
    return NetResult::Success();
}

namespace {

thread_local int tSigPipeBlockDepth = 0;

}  // namespace

CSigPipeBlock::CSigPipeBlock() {
    if (tSigPipeBlockDepth++ > 0) return;
    outermost_ = true;
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &old_);
}

CSigPipeBlock::~CSigPipeBlock() {
    --tSigPipeBlockDepth;
    if (!outermost_) return;
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
        timespec zero{0, 0};
        while (sigtimedwait(&pipe, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

NetResult CSocket::SendFromFile(int fd, off_t offset, std::size_t size) {
    if (fd_ < 0) return Fail(NetResult::SystemError(ENOTCONN));
    while (size > 0) {
        ssize_t n;
        int error;
        {
            CSigPipeBlock noSignal;
            n = ::sendfile(fd_, fd, &offset, size);
            error = errno;
        }
        if (n > 0) {
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0)
            return Fail(NetResult::Failure(ENODATA, "The file became shorter while it was sent."));
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) return Fail(NetResult::SystemError(error));
        if (NetResult w = Wait(POLLOUT); !w) return w;
    }
    return NetResult::Success();
}

NetResult CSocket::ReceiveSome(void* buffer, std::size_t capacity, std::size_t& got) {
    got = 0;
    if (fd_ < 0) return Fail(NetResult::SystemError(ENOTCONN));
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, capacity, 0);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return NetResult::Success();
        }
        if (n == 0) return Fail(NetResult::SystemError(ECONNRESET));
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail(NetResult::SystemError(errno));
        if (NetResult w = Wait(POLLIN); !w) return w;
    }
}

std::size_t CSocket::ReceiveAvailable(void* buffer, std::size_t capacity) {
    if (fd_ < 0) return 0;
    ssize_t n = ::recv(fd_, buffer, capacity, MSG_DONTWAIT);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace quillon
