// Real network peers on loopback for the transport tests: LPRng's lpd and a raw
// listener, each in a fresh folder on a free port, stopped when the object goes.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillon::test {

// QUILLON_PEERS, else shared/peers beside the source tree.
inline std::string PeersFolder() {
    const char* env = std::getenv("QUILLON_PEERS");
    return env && *env ? env : QUILLON_SOURCE_DIR "/../shared/peers";
}

// Runs a shell command; returns its exit status and its output (stdout and stderr).
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p))
        text.append(buffer, n);
    int status = ::pclose(p);
    if (output) *output = text;
    return status;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Compares byte strings without printing megabytes when they differ.
inline ::testing::AssertionResult SameBytes(const std::string& got, const std::string& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i])
        ++i;
    return ::testing::AssertionFailure() << "got " << got.size() << " bytes, expected "
                                         << expected.size() << ", first difference at " << i;
}

// A folder that only holds A-Za-z0-9_./- in its path, removed with everything in it.
class PlainTempDir {
public:
    PlainTempDir() {
        char name[] = "/tmp/quillon-submit-XXXXXX";
        path_ = ::mkdtemp(name) ? name : "";
    }
    ~PlainTempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A port on 127.0.0.1 that nothing listens on right now.
inline std::uint16_t FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// One peer script ("lpd-peer", "raw-peer" or "ipp-peer") running in its own folder; env is
// put before the start command ("IPP_PEER_DELAY=2").
class Peer {
public:
    explicit Peer(std::string script, std::string env = "")
        : script_(PeersFolder() + "/" + std::move(script)), env_(std::move(env)) {}
    ~Peer() { Stop(); }

    // Starts on a free port; a port taken meanwhile by someone else is retried.
    bool Start(std::string* why) {
        if (dir_.Path().empty()) {
            *why = "cannot make a temporary folder";
            return false;
        }
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = FreeLoopbackPort();
            std::string out;
            if (RunCommand(
                    env_ + " " + script_ + " start " + dir_.Path() + " " + std::to_string(port_),
                    &out) == 0) {
                started_ = true;
                return true;
            }
            *why = script_ + " could not start (it needs root and apt-get the first time): " + out;
        }
        return false;
    }
    void Stop() {
        if (started_) RunCommand(script_ + " stop " + dir_.Path());
        started_ = false;
    }
    // "jobs" or "list": waits for transfers in progress and prints what arrived.
    std::string Report(const char* what) {
        std::string out;
        RunCommand(script_ + " " + what + " " + dir_.Path(), &out);
        return out;
    }
    const std::string& Dir() const { return dir_.Path(); }
    std::uint16_t Port() const { return port_; }

private:
    std::string script_;
    std::string env_;
    PlainTempDir dir_;
    std::uint16_t port_ = 0;
    bool started_ = false;
};

// What a raw peer received: every connection's bytes, in the order the peer numbered them.
inline std::vector<std::string> RawConnections(Peer& peer) {
    peer.Report("list");
    std::vector<std::string> conns;
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/conn-%04d.bin", i);
        if (!std::filesystem::exists(peer.Dir() + name)) break;
        conns.push_back(ReadBytes(peer.Dir() + name));
    }
    return conns;
}

// A printer that takes the connection and then never reads nor answers.
class SilentPrinter {
public:
    SilentPrinter() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentPrinter() { ::close(fd_); }
    std::uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace quillon::test
