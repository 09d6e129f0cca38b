// Transfer speed of the raw TCP and folder transports.
//
// Without arguments (or with Google Benchmark flags) it runs benchmarks that time our block
// transfer against a baseline in the same iteration (one sendfile or copy_file_range over
// the whole file) and report the ratio. With a command it performs one transfer, for
// bench/transfer.sh to time against other tools:
//
//   bench_transfer raw FILE HOST PORT [kernel|buffer]   our raw TCP sender
//   bench_transfer sendfile FILE HOST PORT              whole-file sendfile
//   bench_transfer floor FILE HOST PORT                 whole-file sendfile plus one empty
//                                                       system call per block: the
//                                                       least any sender that makes a kernel
//                                                       call per block can take here
//   bench_transfer folder FILE OUTDIR                   our output-folder copy
//   bench_transfer lpr FILE HOST PORT QUEUE             one LPR job
//   bench_transfer sink PORT                            reads and drops connections on
//                                                       127.0.0.1:PORT, one at a time
//   bench_transfer lpdsink PORT                         the same as an LPR daemon that
//                                                       acknowledges every step of each job
//
// The Google Benchmark part also measures how long an Abort takes: pressed at a random moment
// of a transfer, to the return of the block loop, after which nothing more reaches the kernel.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "QuietSubmitUI.h"
#include "core/platform/Socket.h"
#include "core/submit/BlockTransfer.h"
#include "core/submit/FolderOutput.h"
#include "core/submit/LprClient.h"

namespace {

using namespace quillon;

using bench::QuietUI;

int Fail(const std::string& what, const NetResult& r) {
    std::fprintf(stderr, "%s: %s (code %d)\n", what.c_str(), r.message.c_str(), r.code);
    return 1;
}

int SendRaw(const std::string& path, const std::string& host, int port, BlockMove move) {
    Socket socket;
    if (NetResult r = socket.Connect(host, static_cast<std::uint16_t>(port)); !r)
        return Fail("connect", r);
    InputFile in;
    if (NetResult r = in.Open(path); !r) return Fail(path, r);
    TransferBuffer buffer;
    QuietUI ui;
    BlockResult sent = SendFileBlocks(in, socket, buffer, ui, move);
    if (!sent.Done()) return Fail("send", sent.error);
    if (NetResult r = socket.FinishSending(); !r) return Fail("finish", r);
    return 0;
}

int ConnectBlocking(const std::string& host, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, host.c_str(), &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The floor: one blocking socket, sendfile over the whole file.
int SendWholeFile(const std::string& path, const std::string& host, int port) {
    int fd = ConnectBlocking(host, port);
    int in = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || in < 0) return 1;
    off_t offset = 0;
    off_t size = ::lseek(in, 0, SEEK_END);
    while (offset < size)
        if (::sendfile(fd, in, &offset, static_cast<std::size_t>(size - offset)) <= 0) return 1;
    ::shutdown(fd, SHUT_WR);
    char scrap[4096];
    while (::read(fd, scrap, sizeof scrap) > 0) {
    }
    ::close(in);
    ::close(fd);
    return 0;
}

int SendWholeFileAndCallPerBlock(const std::string& path, const std::string& host, int port) {
    if (int failed = SendWholeFile(path, host, port)) return failed;
    const std::int64_t blocks = FileLengthOf(path) / static_cast<std::int64_t>(kTransferBlockSize);
    for (std::int64_t i = 0; i < blocks; ++i)
        ::syscall(SYS_getppid);
    return 0;
}

int CopyToFolder(const std::string& path, const std::string& folder) {
    InputFile in;
    if (NetResult r = in.Open(path); !r) return Fail(path, r);
    OutputFile out;
    if (NetResult r = out.Create(folder, FileNameOfPath(path), std::time(nullptr)); !r)
        return Fail(out.Path(), r);
    TransferBuffer buffer;
    QuietUI ui;
    BlockResult copied = CopyFileBlocks(in, out.Fd(), buffer, ui);
    if (!copied.Done()) return Fail("copy", copied.error);
    if (NetResult r = out.Commit(); !r) return Fail(out.Path(), r);
    return 0;
}

int SendLpr(const std::string& path, const std::string& host, int port, const std::string& queue) {
    Socket socket;
    if (NetResult r = socket.Connect(host, static_cast<std::uint16_t>(port)); !r)
        return Fail("connect", r);
    InputFile in;
    if (NetResult r = in.Open(path); !r) return Fail(path, r);
    if (NetResult r = LprStartJob(socket, MakeLprJob(0, in.Length(), queue, FileNameOfPath(path)));
        !r)
        return Fail("job", r);
    TransferBuffer buffer;
    QuietUI ui;
    BlockResult sent = SendFileBlocks(in, socket, buffer, ui);
    if (!sent.Done()) return Fail("send", sent.error);
    if (NetResult r = LprFinishJob(socket); !r) return Fail("finish", r);
    return 0;
}

int ListenLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads every connection to its end and closes it.
void DrainConnections(int listener) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        int c = ::accept(listener, nullptr, nullptr);
        if (c < 0) return;
        while (::read(c, buffer.data(), buffer.size()) > 0) {
        }
        ::close(c);
    }
}

bool ReadLine(int fd, std::string& line) {
    line.clear();
    char c = 0;
    while (::read(fd, &c, 1) == 1) {
        if (c == '\n') return true;
        line.push_back(c);
    }
    return false;
}

bool Drop(int fd, std::uint64_t size, std::vector<char>& buffer) {
    while (size > 0) {
        const ssize_t n = ::read(fd, buffer.data(), std::min<std::uint64_t>(size, buffer.size()));
        if (n <= 0) return false;
        size -= static_cast<std::uint64_t>(n);
    }
    return true;
}

// One job: the receive-job command, then each file's subcommand, its bytes and its zero byte,
// every step acknowledged with a zero byte, until the client ends the connection.
void ServeLprJob(int c, std::vector<char>& buffer) {
    const char ack = 0;
    std::string line;
    if (!ReadLine(c, line) || ::write(c, &ack, 1) != 1) return;
    while (ReadLine(c, line) && line.size() > 1) {
        const std::uint64_t size = std::strtoull(line.c_str() + 1, nullptr, 10);
        if (::write(c, &ack, 1) != 1 || !Drop(c, size + 1, buffer) || ::write(c, &ack, 1) != 1)
            return;
    }
}

void ServeLprJobs(int listener) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        int c = ::accept(listener, nullptr, nullptr);
        if (c < 0) return;
        ServeLprJob(c, buffer);
        ::close(c);
    }
}

// A loopback sink that reads every connection to its end, on a thread of its own.
class Sink {
public:
    Sink() {
        fd_ = ListenLoopback(0);
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { DrainConnections(fd_); });
    }
    ~Sink() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int Port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
    std::thread thread_;
};

std::string BenchFile(std::int64_t size) {
    std::string path = "/tmp/quillon-bench-" + std::to_string(size) + ".bin";
    if (!std::filesystem::exists(path) ||
        std::filesystem::file_size(path) != static_cast<std::uintmax_t>(size)) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::vector<char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 131);
        for (std::int64_t left = size; left > 0; left -= static_cast<std::int64_t>(block.size()))
            std::fwrite(block.data(), 1,
                        static_cast<std::size_t>(std::min<std::int64_t>(left, block.size())), f);
        std::fclose(f);
    }
    return path;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times the baseline and ours back to back; the ratio is ours / baseline.
void ReportPair(benchmark::State& state, double ours, double baseline, std::int64_t size) {
    state.counters["ours_MiBps"] = benchmark::Counter(
        static_cast<double>(size) / (1 << 20) * static_cast<double>(state.iterations()) / ours);
    state.counters["baseline_MiBps"] = benchmark::Counter(
        static_cast<double>(size) / (1 << 20) * static_cast<double>(state.iterations()) / baseline);
    state.counters["ratio_time_vs_baseline"] = ours / baseline;
}

void BM_RawTcp(benchmark::State& state, BlockMove move) {
    const std::int64_t size = state.range(0);
    const std::string path = BenchFile(size);
    Sink sink;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        SendWholeFile(path, "127.0.0.1", sink.Port());
        baseline += Seconds(t0);
        auto t1 = std::chrono::steady_clock::now();
        SendRaw(path, "127.0.0.1", sink.Port(), move);
        double t = Seconds(t1);
        ours += t;
        state.SetIterationTime(t);
    }
    ReportPair(state, ours, baseline, size);
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_FolderCopy(benchmark::State& state) {
    const std::int64_t size = state.range(0);
    const std::string path = BenchFile(size);
    const std::string out = "/tmp/quillon-bench-out";
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        auto t0 = std::chrono::steady_clock::now();
        std::filesystem::copy_file(path, out + "/baseline.bin");
        baseline += Seconds(t0);
        auto t1 = std::chrono::steady_clock::now();
        CopyToFolder(path, out);
        double t = Seconds(t1);
        ours += t;
        state.SetIterationTime(t);
    }
    std::filesystem::remove_all(out);
    ReportPair(state, ours, baseline, size);
    state.SetBytesProcessed(state.iterations() * size);
}

// A person who presses Abort from another thread; the press is seen at the next pump, as a
// queued click is.
class AbortingUI : public QuietUI {
public:
    std::atomic<bool> pressed{false};
    void PumpMessages() override {
        if (pressed.load() && !AbortRequested()) RequestAbort();
    }
};

// The time from an Abort, pressed 20 to 120 ms into a transfer of a large file, to the moment
// the block loop returns: nothing is handed to the kernel after that. Reported as the largest
// and the median over the iterations.
void BM_AbortLatency(benchmark::State& state, bool folder) {
    const std::string path = BenchFile(std::int64_t{1} << 30);
    const std::string out = "/tmp/quillon-bench-abort";
    Sink sink;
    std::mt19937 rng(5);
    std::vector<double> latencies;
    for (auto _ : state) {
        AbortingUI ui;
        Socket socket([&ui] {
            ui.PumpMessages();
            return ui.AbortRequested() ? PumpVerdict::Abort : PumpVerdict::Continue;
        });
        OutputFile file;
        InputFile in;
        in.Open(path);
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        if (folder ? !file.Create(out, "abort.bin", std::time(nullptr))
                   : !socket.Connect("127.0.0.1", static_cast<std::uint16_t>(sink.Port()))) {
            state.SkipWithError("no output");
            return;
        }
        const auto delay = std::chrono::milliseconds(20 + rng() % 100);
        std::chrono::steady_clock::time_point pressedAt;
        std::thread presser([&] {
            std::this_thread::sleep_for(delay);
            pressedAt = std::chrono::steady_clock::now();
            ui.pressed = true;
        });
        TransferBuffer buffer;
        const BlockResult r = folder ? CopyFileBlocks(in, file.Fd(), buffer, ui)
                                     : SendFileBlocks(in, socket, buffer, ui);
        const auto returned = std::chrono::steady_clock::now();
        presser.join();
        if (r.outcome != BlockResult::Outcome::Aborted) {
            state.SkipWithError("the transfer ended before the Abort");
            return;
        }
        latencies.push_back(
            std::chrono::duration<double, std::milli>(returned - pressedAt).count());
        state.SetIterationTime(latencies.back() / 1e3);
    }
    std::filesystem::remove_all(out);
    std::sort(latencies.begin(), latencies.end());
    state.counters["max_ms"] = latencies.back();
    state.counters["median_ms"] = latencies[latencies.size() / 2];
}

BENCHMARK_CAPTURE(BM_AbortLatency, raw, false)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AbortLatency, folder, true)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawTcp, kernel, BlockMove::Kernel)->Arg(64 << 20)->UseManualTime();
BENCHMARK_CAPTURE(BM_RawTcp, buffer, BlockMove::Buffer)->Arg(64 << 20)->UseManualTime();
BENCHMARK(BM_FolderCopy)->Arg(64 << 20)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "raw" && argc >= 5)
        return SendRaw(argv[2], argv[3], std::atoi(argv[4]),
                       argc > 5 && std::strcmp(argv[5], "buffer") == 0 ? BlockMove::Buffer
                                                                       : BlockMove::Kernel);
    if (command == "sendfile" && argc >= 5)
        return SendWholeFile(argv[2], argv[3], std::atoi(argv[4]));
    if (command == "floor" && argc >= 5)
        return SendWholeFileAndCallPerBlock(argv[2], argv[3], std::atoi(argv[4]));
    if (command == "folder" && argc >= 4) return CopyToFolder(argv[2], argv[3]);
    if (command == "lpr" && argc >= 6)
        return SendLpr(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
    if (command == "lpdsink" && argc >= 3) {
        int listener = ListenLoopback(std::atoi(argv[2]));
        if (listener < 0) return 1;
        ServeLprJobs(listener);
        return 0;
    }
    if (command == "sink" && argc >= 3) {
        int listener = ListenLoopback(std::atoi(argv[2]));
        if (listener < 0) return 1;
        DrainConnections(listener);
        return 0;
    }
    if (!command.empty() && command[0] != '-') {
        std::fprintf(stderr, "usage: see the top of bench/transfer.cpp\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
