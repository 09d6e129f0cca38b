// Printers that misbehave, played by a thread of the test on 127.0.0.1: each accepted
// connection runs a script (silent, stops reading, refuses, closes early, talks back, slow).
// Every wait of a script ends when the peer is destroyed, so no test can hang on one.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillon::test {

// One accepted connection as a script sees it.
class PeerConnection {
public:
    PeerConnection(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}

    // Up to capacity bytes, once some arrived; empty at the end of the stream or on stop.
    std::string ReadSome(std::size_t capacity = 65536) {
        std::string data(capacity, '\0');
        if (!WaitFor(POLLIN)) return {};
        const ssize_t n = ::recv(fd_, data.data(), capacity, 0);
        data.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        received_ += data.size();
        return data;
    }
    std::string ReadLine() {
        std::string line;
        while (line.empty() || line.back() != '\n') {
            const std::string c = ReadSome(1);
            if (c.empty()) break;
            line += c;
        }
        return line;
    }
    std::string ReadExactly(std::size_t size) {
        std::string data;
        while (data.size() < size) {
            const std::string more = ReadSome(size - data.size());
            if (more.empty()) break;
            data += more;
        }
        return data;
    }
    // Everything until the client ends its sending side; the number of bytes.
    std::size_t ReadToEnd() {
        std::size_t total = 0;
        for (std::string s = ReadSome(); !s.empty(); s = ReadSome())
            total += s.size();
        return total;
    }
    void Write(std::string_view data) {
        while (!data.empty() && WaitFor(POLLOUT)) {
            const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // Neither reads nor writes until the test ends.
    void StaySilent() {
        while (!stop_)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::size_t Received() const { return received_; }

private:
    bool WaitFor(short events) {
        while (!stop_) {
            pollfd p{fd_, events, 0};
            if (::poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }

    int fd_;
    const std::atomic<bool>& stop_;
    std::size_t received_ = 0;
};

class ScriptedPeer {
public:
    using Script = std::function<void(PeerConnection&)>;

    // receiveBuffer > 0 makes the peer's receive buffer small, so the sender feels a slow
    // reader at once instead of after megabytes.
    explicit ScriptedPeer(Script script, int receiveBuffer = 0) : script_(std::move(script)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(listen_, 8) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedPeer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::uint16_t Port() const { return port_; }
    // Connections whose script has ended, and the bytes they read.
    int Finished() const { return finished_; }
    std::size_t Received() const { return received_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            // Each connection on a thread of its own, so one that stays silent does not hold
            // the next.
            connections_.emplace_back([this, fd] {
                PeerConnection connection(fd, stop_);
                script_(connection);
                received_ += connection.Received();
                ::close(fd);
                ++finished_;
            });
        }
        for (std::thread& t : connections_)
            t.join();
    }

    Script script_;
    int listen_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> finished_{0};
    std::atomic<std::size_t> received_{0};
    std::vector<std::thread> connections_;
    std::thread thread_;
};

// A printer whose listening socket never accepts: its backlog is full, so a connect waits
// for the kernel's retries.
class UnacceptingPrinter {
public:
    UnacceptingPrinter() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 0) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        // The one connection a backlog of 0 holds.
        filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~UnacceptingPrinter() {
        ::close(filler_);
        ::close(listen_);
    }
    std::uint16_t Port() const { return port_; }

private:
    int listen_ = -1;
    int filler_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace quillon::test
