// The raw transport and the socket's bounded waits against printers that misbehave.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "core/submit/RawTcpConnection.h"
#include "send/Peers.h"
#include "send/ScriptedPeer.h"
#include "send/ScriptedSubmitUI.h"

namespace quillon {
namespace {

using namespace std::chrono_literals;
using test::PeerConnection;
using test::PlainTempDir;
using test::ScriptedPeer;

// Half a second to connect and one second of idle keep every failing case well under the six
// seconds each send may take. The one-second idle value is also the "1 second" that the expected
// messages quote.
TransferTimeouts ShortTimeouts() {
    TransferTimeouts t;
    // Long enough that a busy machine does not starve a good peer past it.
    t.connect = 500ms;
    t.idle = 1s;
    return t;
}

// The outcome of one raw send, and the wall time from before the socket was made until EndFile or
// the first failure.
struct Sent {
    NetResult result;
    std::chrono::steady_clock::duration took{};
};

// One file on a connection of its own, as the raw transport sends it without a ticket.
Sent SendRaw(std::uint16_t port, const std::string& path) {
    // The clock starts before the connection, so a slow connect counts toward the time limit the
    // cases check.
    const auto start = std::chrono::steady_clock::now();
    Socket socket;
    socket.SetTimeouts(ShortTimeouts());
    // The two flags mean no ticket and one connection per file, as in SendAll's order of arguments
    // in RawTcpTest.
    RawTcpConnection raw(socket, "127.0.0.1", port, false, true);
    Sent sent;
    sent.result = raw.ConnectForFile();
    if (sent.result) {
        InputFile in;
        EXPECT_TRUE(in.Open(path));
        TransferBuffer buffer;
        test::ScriptedSubmitUI ui;
        const BlockResult blocks = raw.SendData(in, buffer, ui);
        // A block failure keeps the error from SendData. EndFile, with an empty trailer, runs only
        // once every block went out, and its result then decides success.
        sent.result = blocks.Done() ? raw.EndFile("") : blocks.error;
    }
    sent.took = std::chrono::steady_clock::now() - start;
    return sent;
}

// Each case pairs a peer script with a file size. It sends the file once and checks both the time
// taken and the result. A success must also have delivered every byte when the file is larger than
// the loopback buffers could swallow.
TEST(RawMisbehavingPrinter, SuccessOnlyWhenThePrinterTookEveryByte) {
    struct Case {
        const char* what;
        ScriptedPeer::Script script;
        int receiveBuffer;
        std::size_t size;
        int code;  // 0: success; every byte must have arrived
        const char* words;
    };
    const Case cases[] = {
        {"talks back while it reads",
         [](PeerConnection& c) {
             for (std::string s = c.ReadSome(); !s.empty(); s = c.ReadSome())
                 c.Write(std::string(s.size(), 'S'));
         },
         0, 4u << 20, 0, ""},
        {"slow but moving",
         [](PeerConnection& c) {
             while (!c.ReadSome(2048).empty())
                 std::this_thread::sleep_for(100ms);
         },
         4096, 64u << 10, 0, ""},
        {"takes a small file into its buffers and never closes",
         [](PeerConnection& c) { c.StaySilent(); }, 0, 1000, 0, ""},
        {"closes at once", [](PeerConnection&) {}, 0, 1000, ECONNRESET, ""},
        {"closes after a part", [](PeerConnection& c) { c.ReadExactly(64 << 10); }, 0, 4u << 20,
         ECONNRESET, ""},
        {"silent", [](PeerConnection& c) { c.StaySilent(); }, 0, 32u << 20, ETIMEDOUT,
         "took no data for 1 second"},
        {"stops reading",
         [](PeerConnection& c) {
             c.ReadExactly(1 << 20);
             c.StaySilent();
         },
         0, 32u << 20, ETIMEDOUT, "took no data for 1 second"},
    };
    PlainTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "data.bin";
        test::WriteBytes(path, std::string(c.size, 'd'));
        ScriptedPeer peer(c.script, c.receiveBuffer);
        const Sent sent = SendRaw(peer.Port(), path);
        EXPECT_LT(sent.took, 6s);
        if (c.code == 0) {
            EXPECT_TRUE(sent.result) << sent.result.message;
            if (c.size > 1000) {
                // Waits up to 100 × 20 ms = 2 s for the peer to finish counting before comparing
                // sizes.
                for (int i = 0; i < 100 && peer.Finished() == 0; ++i)
                    std::this_thread::sleep_for(20ms);
                EXPECT_EQ(peer.Received(), c.size);
            }
            continue;
        }
        EXPECT_FALSE(sent.result);
        EXPECT_FALSE(sent.result.aborted);
        EXPECT_NE(sent.result.message.find(c.words), std::string::npos) << sent.result.message;
        // A peer that closes can show up as a reset or a broken pipe, depending on which write
        // meets the closed connection, so both are accepted. Only timeouts are required to name
        // the address.
        if (c.code == ECONNRESET) {
            EXPECT_TRUE(sent.result.code == ECONNRESET || sent.result.code == EPIPE)
                << sent.result.code << " " << sent.result.message;
        } else {
            EXPECT_EQ(sent.result.code, c.code) << sent.result.message;
            EXPECT_NE(sent.result.message.find("127.0.0.1:" + std::to_string(peer.Port())),
                      std::string::npos)
                << sent.result.message;
        }
    }
}

// The first block sets short timeouts, so the connect must fail with ETIMEDOUT between 450 ms and
// 2 s and leave the socket closed. The second block sets no timeouts, and the pump callback asks
// for abort on its third call; the connect must stop exactly there and report an abort.
TEST(SocketWaits, AConnectionNeverAcceptedEndsAtTheConnectTimeoutOrAtAbort) {
    test::UnacceptingPrinter printer;
    ASSERT_NE(printer.Port(), 0);
    {
        Socket socket;
        socket.SetTimeouts(ShortTimeouts());
        const auto start = std::chrono::steady_clock::now();
        const NetResult r = socket.Connect("127.0.0.1", printer.Port());
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(r);
        EXPECT_EQ(r.code, ETIMEDOUT);
        EXPECT_EQ(r.message, "The printer at 127.0.0.1:" + std::to_string(printer.Port()) +
                                 " did not accept the connection within 0.5 seconds.");
        EXPECT_GE(took, 450ms);
        EXPECT_LT(took, 2s);
        EXPECT_FALSE(socket.IsOpen());
    }
    {
        int pumps = 0;
        Socket socket([&] { return ++pumps >= 3 ? PumpVerdict::Abort : PumpVerdict::Continue; });
        const NetResult r = socket.Connect("127.0.0.1", printer.Port());
        EXPECT_TRUE(r.aborted);
        EXPECT_EQ(pumps, 3);
    }
}

// The peer accepts but never writes, so ReceiveSome waits out the one-second idle limit and names
// the address in its message.
TEST(SocketWaits, AnAnswerThatNeverComesEndsAtTheIdleTimeout) {
    ScriptedPeer peer([](PeerConnection& c) { c.StaySilent(); });
    Socket socket;
    socket.SetTimeouts(ShortTimeouts());
    ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port()));
    char answer[16];
    std::size_t got = 0;
    const NetResult r = socket.ReceiveSome(answer, sizeof answer, got);
    EXPECT_EQ(r.code, ETIMEDOUT);
    EXPECT_EQ(r.message, "The printer at 127.0.0.1:" + std::to_string(peer.Port()) +
                             " did not answer for 1 second.");
}

// FromSeconds keeps 5 and 120. The values 0, -1 and 86401 each fall back to 30 s for connecting
// and 60 s for idle. DurationText writes "second" for exactly one, and writes 1500 ms as a
// decimal.
TEST(SocketWaits, TimeoutsFromTheSettingsFallBackToTheDefaults) {
    EXPECT_EQ(TransferTimeouts::FromSeconds(5, 120).connect, 5s);
    EXPECT_EQ(TransferTimeouts::FromSeconds(5, 120).idle, 120s);
    for (int bad : {0, -1, 86401}) {
        EXPECT_EQ(TransferTimeouts::FromSeconds(bad, bad).connect, 30s) << bad;
        EXPECT_EQ(TransferTimeouts::FromSeconds(bad, bad).idle, 60s) << bad;
    }
    EXPECT_EQ(DurationText(1s), "1 second");
    EXPECT_EQ(DurationText(60s), "60 seconds");
    EXPECT_EQ(DurationText(1500ms), "1.5 seconds");
}

}  // namespace
}  // namespace quillon
