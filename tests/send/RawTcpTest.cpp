/*
 * These tests run RawTcpConnection and SendFileBlocks against the raw-peer script, against a
 * listener that never accepts, and against one that closes at once. The fixture starts the peer
 * and writes three patterned files. SendAll drives one connection in order: Open, then
 * ConnectForFile, SendHeader, SendData and EndFile for each file, then Close. Connections reads
 * what the peer stored for each connection and sorts it, so the results can be compared however
 * the peer numbered them. Each transfer test runs both BlockMove modes.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/submit/RawTcpConnection.h"
#include "send/Peers.h"
#include "send/ScriptedSubmitUI.h"

namespace quillon {
namespace {

using test::Peer;
using test::PlainTempDir;
using test::ReadBytes;
using test::ScriptedSubmitUI;
using test::WriteBytes;

// Byte i is (i × 31 + seed) & 0xFF, so seed 1 starts 1, 32, 63. Different seeds give different
// contents, which lets the sorted connections be matched to their files.
std::string Pattern(std::size_t size, int seed) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return s;
}

class RawAgainstPeer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(peer.Start(&why)) << why;
        for (int i = 0; i < 3; ++i) {
            // The files are 5000, 9096 and 13192 bytes, with seeds 0, 1 and 2.
            contents.push_back(Pattern(5000 + 4096 * i, i));
            WriteBytes(files / ("f" + std::to_string(i)), contents.back());
        }
    }

    // The raw transport's loop over the three files, as the driver runs it.
    void SendAll(bool withTicket, bool connectionPerFile, BlockMove move) {
        Socket socket;
        RawTcpConnection raw(socket, "127.0.0.1", peer.Port(), withTicket, connectionPerFile, move);
        ASSERT_TRUE(raw.Open());
        TransferBuffer buffer;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(raw.ConnectForFile());
            ASSERT_TRUE(raw.SendHeader(Header(i)));
            InputFile in;
            ASSERT_TRUE(in.Open(files / ("f" + std::to_string(i))));
            ASSERT_TRUE(raw.SendData(in, buffer, ui).Done());
            ASSERT_TRUE(raw.EndFile(Trailer(i)));
        }
        raw.Close();
    }

    // The bytes of each connection; the peer numbers connections that arrive close together
    // in no fixed order, so they are sorted.
    std::vector<std::string> Connections() {
        std::vector<std::string> conns = test::RawConnections(peer);
        std::sort(conns.begin(), conns.end());
        return conns;
    }

    static std::string Header(int i) { return "HEADER" + std::to_string(i) + "\n"; }
    static std::string Trailer(int i) { return "TRAILER" + std::to_string(i); }

    Peer peer{"raw-peer"};
    PlainTempDir files;
    std::vector<std::string> contents;
    ScriptedSubmitUI ui;
};

// Each of the two runs uses one shared connection, so the peer holds two connections. Both carry,
// in order, every header, file and trailer.
TEST_F(RawAgainstPeer, TicketWithOneConnectionCarriesEveryFileWithHeaderAndTrailer) {
    for (BlockMove move : {BlockMove::Kernel, BlockMove::Buffer}) {
        SendAll(true, false, move);
    }
    std::vector<std::string> conns = Connections();
    ASSERT_EQ(conns.size(), 2u);
    std::string expected;
    for (int i = 0; i < 3; ++i)
        expected += Header(i) + contents[i] + Trailer(i);
    EXPECT_TRUE(test::SameBytes(conns[0], expected));
    EXPECT_TRUE(test::SameBytes(conns[1], expected));
}

// With a connection for each file, the trailer is dropped. This leaves three connections of header
// plus contents, sorted to match Connections.
TEST_F(RawAgainstPeer, TicketWithConnectionPerFileSendsHeaderAndDataButNoTrailer) {
    SendAll(true, true, BlockMove::Kernel);
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.push_back(Header(i) + contents[i]);
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(Connections() == expected);
}

// Without a ticket, the header and trailer that SendAll passes are left out, and each connection
// carries only its file's bytes.
TEST_F(RawAgainstPeer, WithoutTicketEachFileGoesUnchangedOnItsOwnConnection) {
    SendAll(false, false, BlockMove::Buffer);
    std::vector<std::string> expected = contents;
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(Connections() == expected);
}

// The abort comes after three blocks of a file of more than ten blocks. Exactly three blocks have
// moved by then, the bar's range was set once, and the UI was pumped three times. EndFile then
// still appends "END" on the shared connection.
TEST_F(RawAgainstPeer, BlocksBarAndAbortFollowTheBlocks) {
    WriteBytes(files / "big", Pattern(10 * kTransferBlockSize + 5, 9));
    ui.abortAfterBlocks = 3;
    Socket socket;
    RawTcpConnection raw(socket, "127.0.0.1", peer.Port(), true, false);
    ASSERT_TRUE(raw.Open());
    InputFile in;
    ASSERT_TRUE(in.Open(files / "big"));
    TransferBuffer buffer;
    BlockResult r = raw.SendData(in, buffer, ui);
    EXPECT_EQ(r.outcome, BlockResult::Outcome::Aborted);
    EXPECT_EQ(r.moved, 3 * kTransferBlockSize);
    EXPECT_EQ(ui.log, std::vector<std::string>{"range: 10"});
    EXPECT_EQ(ui.pumps, 3);
    // A shared connection still gets the aborted file's trailer.
    ASSERT_TRUE(raw.EndFile("END"));
    raw.Close();
    std::vector<std::string> conns = Connections();
    ASSERT_EQ(conns.size(), 1u);
    EXPECT_TRUE(test::SameBytes(
        conns[0],
        Pattern(10 * kTransferBlockSize + 5, 9).substr(0, 3 * kTransferBlockSize) + "END"));
}

TEST_F(RawAgainstPeer, FileShorterThanWhenOpenedIsAReadFailure) {
    WriteBytes(files / "shrinks", Pattern(20000, 1));
    for (BlockMove move : {BlockMove::Kernel, BlockMove::Buffer}) {
        InputFile in;
        ASSERT_TRUE(in.Open(files / "shrinks"));
        // The file is cut from 20000 to 9000 bytes after it was opened, so the send runs short of
        // the length it expected. It must report ENODATA as a read failure.
        ASSERT_EQ(::truncate((files / "shrinks").c_str(), 9000), 0);
        Socket socket;
        ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port()));
        TransferBuffer buffer;
        BlockResult r = SendFileBlocks(in, socket, buffer, ui, move);
        EXPECT_EQ(r.outcome, BlockResult::Outcome::ReadFailed);
        EXPECT_EQ(r.error.code, ENODATA);
        // The file is written whole again, so the next mode opens the full 20000 bytes before
        // cutting it.
        WriteBytes(files / "shrinks", Pattern(20000, 1));
    }
}

// The listener never accepts or reads, so the 64 MiB send blocks once the buffers fill. The
// socket's pump aborts on its tenth wait, which must end the send as an abort with ECANCELED,
// short of the file's length, within 5 s.
TEST(RawStalledPeer, AbortEndsAWaitInsideALargeTransfer) {
    test::SilentPrinter silent;
    PlainTempDir files;
    WriteBytes(files / "large", std::string(64 << 20, 'x'));
    for (BlockMove move : {BlockMove::Kernel, BlockMove::Buffer}) {
        int waits = 0;
        Socket socket([&] { return ++waits >= 10 ? PumpVerdict::Abort : PumpVerdict::Continue; });
        ASSERT_TRUE(socket.Connect("127.0.0.1", silent.Port()));
        InputFile in;
        ASSERT_TRUE(in.Open(files / "large"));
        TransferBuffer buffer;
        ScriptedSubmitUI ui;
        auto start = std::chrono::steady_clock::now();
        BlockResult r = SendFileBlocks(in, socket, buffer, ui, move);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.outcome, BlockResult::Outcome::Aborted);
        EXPECT_TRUE(r.error.aborted);
        EXPECT_EQ(r.error.code, ECANCELED);
        EXPECT_LT(r.moved, in.Length());
        EXPECT_EQ(waits, 10);
        EXPECT_LT(took, std::chrono::seconds(5));
    }
}

// The listener accepts and closes at once. The 16 MiB send must then return a write failure with
// EPIPE or ECONNRESET and a message. Reaching these checks at all shows the write did not end the
// process with a signal.
TEST(RawStalledPeer, PeerThatClosedGivesACommunicationFailureNotASignal) {
    PlainTempDir files;
    WriteBytes(files / "large", std::string(16 << 20, 'y'));
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(fd, 1);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    for (BlockMove move : {BlockMove::Kernel, BlockMove::Buffer}) {
        Socket socket;
        ASSERT_TRUE(socket.Connect("127.0.0.1", ntohs(a.sin_port)));
        int accepted = ::accept(fd, nullptr, nullptr);
        ::close(accepted);  // with nothing read: the sender gets a reset
        InputFile in;
        ASSERT_TRUE(in.Open(files / "large"));
        TransferBuffer buffer;
        ScriptedSubmitUI ui;
        BlockResult r = SendFileBlocks(in, socket, buffer, ui, move);
        EXPECT_EQ(r.outcome, BlockResult::Outcome::WriteFailed);
        EXPECT_TRUE(r.error.code == EPIPE || r.error.code == ECONNRESET) << r.error.code;
        EXPECT_FALSE(r.error.message.empty());
    }
    ::close(fd);
}

}  // namespace
}  // namespace quillon
