#include <functional>

#include <gtest/gtest.h>

#include "core/queues/IppUri.h"
#include "core/queues/QueueChecks.h"

namespace quillon::test {
namespace {

std::uint32_t Ip(const char* dotted) {
    std::uint32_t a = 0;
    EXPECT_TRUE(ParseIpAddress(dotted, &a)) << dotted;
    return a;
}

std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

QueueDialogValues Raw() {
    QueueDialogValues v;
    v.name = "Press";
    v.model = "Nimbar 9";
    v.versionText = "3.0 - 3.9 3.0,3.1";
    v.type = kQueueRaw;
    v.ipAddress = Ip("10.0.0.1");
    v.port = 9100;
    return v;
}

TEST(QueueChecks, OkButtonTable) {
    const std::string ip = "The IP address is invalid !";
    const std::string port = "The Port Number value is invalid !";
    const std::string lprQueue = "The LPR Queue name can not be empty !";
    const std::string folder = "The Output Folder path can not be empty !";
    const std::string noName = "The Queue name cannot be empty !";
    const std::string taken =
        "A queue with this name already exists. Please select a different name !";
    const std::string noModel = "Please select a valid model !";

    struct Case {
        const char* what;
        std::function<void(QueueDialogValues&)> change;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {"valid raw", [](auto&) {}, ""},
        {"127.0.0.1", [](auto& v) { v.ipAddress = Ip("127.0.0.1"); }, ip},
        {"224.0.0.1", [](auto& v) { v.ipAddress = Ip("224.0.0.1"); }, ip},
        {"10.0.0.255", [](auto& v) { v.ipAddress = Ip("10.0.0.255"); }, ip},
        {"0.0.0.0", [](auto& v) { v.ipAddress = 0; }, ip},
        {"10.0.0.0", [](auto& v) { v.ipAddress = Ip("10.0.0.0"); }, ""},
        {"223.255.255.254", [](auto& v) { v.ipAddress = Ip("223.255.255.254"); }, ""},
        {"port 1023", [](auto& v) { v.port = 1023; }, port},
        {"port 49152", [](auto& v) { v.port = 49152; }, port},
        {"port 1024", [](auto& v) { v.port = 1024; }, ""},
        {"port 49151", [](auto& v) { v.port = 49151; }, ""},
        {"address before port",
         [](auto& v) {
             v.ipAddress = 0;
             v.port = 1;
         },
         ip},
        {"lpr valid",
         [](auto& v) {
             v.type = kQueueLpr;
             v.port = 515;
             v.queueOrFolder = "lp";
         },
         ""},
        {"lpr port",
         [](auto& v) {
             v.type = kQueueLpr;
             v.port = 516;
             v.queueOrFolder = "lp";
         },
         port},
        {"lpr queue",
         [](auto& v) {
             v.type = kQueueLpr;
             v.port = 515;
         },
         lprQueue},
        {"lpr address",
         [](auto& v) {
             v.type = kQueueLpr;
             v.ipAddress = Ip("127.0.0.1");
         },
         ip},
        {"folder any address",
         [](auto& v) {
             v.type = kQueueFolder;
             v.ipAddress = 0;
             v.port = 1;
             v.queueOrFolder = "/tmp";
         },
         ""},
        {"folder missing",
         [](auto& v) {
             v.type = kQueueFolder;
             v.queueOrFolder = "/no/such/folder";
         },
         OutputFolderMissing("/no/such/folder")},
        {"folder empty", [](auto& v) { v.type = kQueueFolder; }, folder},
        {"folder before name",
         [](auto& v) {
             v.type = kQueueFolder;
             v.name.clear();
         },
         folder},
        {"empty name", [](auto& v) { v.name.clear(); }, noName},
        {"tab in name", [](auto& v) { v.name = "A\tB"; }, kQueueNameControlCharacters},
        {"line break in name", [](auto& v) { v.name = "A\nB"; }, kQueueNameControlCharacters},
        {"DEL in name", [](auto& v) { v.name = "A\x7f"; }, kQueueNameControlCharacters},
        {"carriage return in name", [](auto& v) { v.name = "Queue\r"; },
         kQueueNameControlCharacters},
        {"taken name", [](auto& v) { v.name = "Queue1"; }, taken},
        {"other case is another name", [](auto& v) { v.name = "queue1"; }, ""},
        {"no model", [](auto& v) { v.model.clear(); }, noModel},
        {"name before model",
         [](auto& v) {
             v.model.clear();
             v.name.clear();
         },
         noName},
        {"name of 40", [](auto& v) { v.name = std::string(40, 'n'); }, ""},
        {"name of 41", [](auto& v) { v.name = std::string(41, 'n'); },
         "Please enter no more than 40 characters."},
        {"40 characters, more bytes",
         [](auto& v) { v.name = std::string(20, 'a') + Repeat("ü", 20); }, ""},
        {"description of 256", [](auto& v) { v.description = std::string(256, 'd'); },
         "Please enter no more than 255 characters."},
    };
    std::vector<CPrintQueue> list(2);
    list[0].name = "Queue1";
    list[1].name = "Other";
    for (const Case& c : cases) {
        QueueDialogValues v = Raw();
        c.change(v);
        const auto problem = CheckQueueDialog(v, list, nullptr);
        EXPECT_EQ(problem.value_or(""), c.message) << c.what;
    }
}

TEST(QueueChecks, EditedRecordIsSkippedByTheNameCheck) {
    std::vector<CPrintQueue> list(2);
    list[0].name = "Press";
    list[1].name = "Proof";
    EXPECT_FALSE(CheckQueueDialog(Raw(), list, &list[0]));
    EXPECT_TRUE(CheckQueueDialog(Raw(), list, &list[1]));
}

TEST(QueueChecks, ApplyStoresTheMinVersion) {
    CPrintQueue q;
    q.ticketName = "kept";
    QueueDialogValues v = Raw();
    v.description = "d";
    ApplyQueueDialog(v, q);
    EXPECT_EQ(q.version, "3.0");
    EXPECT_EQ(q.name, "Press");
    EXPECT_EQ(q.ticketName, "kept");
    EXPECT_EQ(q.ipAddress, Ip("10.0.0.1"));
    EXPECT_EQ(VersionOfEntry("3.0"), "3.0");
    EXPECT_EQ(VersionOfEntry(""), "");
    EXPECT_EQ(VersionOfEntry(" - 4.9 "), "");
}

TEST(QueueChecks, TheTooltipNamesTheQueueAndWhereItSends) {
    CPrintQueue raw;
    raw.name = "Press";
    raw.ipAddress = 0xC0A8000A;
    raw.port = 9100;
    CPrintQueue lpr = raw;
    lpr.type = kQueueLpr;
    lpr.queueOrFolder = "PROOF";
    lpr.description = "Second floor";
    CPrintQueue folder;
    folder.name = "Out";
    folder.type = kQueueFolder;
    folder.queueOrFolder = "/out/proofs";
    EXPECT_EQ(DescribeQueue(raw), "Press\nRAW 192.168.0.10:9100");
    EXPECT_EQ(DescribeQueue(lpr), "Press\nSecond floor\nLPR 192.168.0.10, queue PROOF");
    EXPECT_EQ(DescribeQueue(folder), "Out\nFILE /out/proofs");
    CPrintQueue ipp;
    ipp.name = "Press";
    ipp.type = kQueueIpp;
    ipp.queueOrFolder = "ipp://press/ipp/print";
    EXPECT_EQ(DescribeQueue(ipp), "Press\nIPP ipp://press/ipp/print");
}

TEST(QueueChecks, IppUrisAreCheckedAndStoredWithTheirAddressAndPort) {
    const std::string malformed =
        "The printer URI is invalid ! It must read ipp://HOST[:PORT]/PATH or "
        "ipps://HOST[:PORT]/PATH.";
    const std::string userInfo =
        "The printer URI cannot hold a user name or password: it would be stored and shown in "
        "the clear !";
    struct Case {
        const char* uri;
        std::string message;  // empty: accepted
        std::uint32_t address = 0;
        std::uint16_t port = 631;
    };
    const Case cases[] = {
        {"ipp://192.168.0.10/ipp/print", "", 0xC0A8000A, 631},
        {"ipp://127.0.0.1:8631/ipp/print", "", 0x7F000001, 8631},  // loopback is allowed
        {"ipp://localhost:631/printers/X", "", 0, 631},
        {"ipps://press.example.com/ipp/print", "", 0, 631},
        {"ipp://[::1]:8631/ipp/print", "", 0, 8631},
        {"ipps://[fe80::1]/ipp", "", 0, 631},
        {"ipp://300.1.1.1/ipp", "", 0, 631},  // a name, as far as the URI goes
        {"ipp://anna@host/ipp/print", userInfo},
        {"ipps://anna:secret@host:631/ipp/print", userInfo},
        {"", malformed},
        {"http://host/ipp/print", malformed},
        {"IPP://host/ipp", malformed},
        {"ipp://host", malformed},
        {"ipp://host/", malformed},
        {"ipp:///ipp/print", malformed},
        {"ipp://host:/ipp", malformed},
        {"ipp://host:0/ipp", malformed},
        {"ipp://host:65536/ipp", malformed},
        {"ipp://host:6x1/ipp", malformed},
        {"ipp://ho st/ipp", malformed},
        {"ipp://host/ipp print", malformed},
        {"ipp://[::1/ipp", malformed},
        {"ipp://[host]/ipp", malformed},
        {"ipp://[::1]x/ipp", malformed},
    };
    for (const Case& c : cases) {
        QueueDialogValues v = Raw();
        v.type = kQueueIpp;
        v.ipAddress = 0;  // the address field is not shown for IPP
        v.port = 631;
        v.queueOrFolder = c.uri;
        EXPECT_EQ(CheckQueueDialog(v, {}, nullptr).value_or(""), c.message) << c.uri;
        if (!c.message.empty()) continue;
        CPrintQueue q;
        q.ipAddress = 0x0A000001;
        q.port = 1;
        ApplyQueueDialog(v, q);
        EXPECT_EQ(q.queueOrFolder, c.uri);
        EXPECT_EQ(q.ipAddress, c.address) << c.uri;
        EXPECT_EQ(q.port, c.port) << c.uri;
    }
    const auto v6 = ParseIppUri("ipps://[::1]:8631/ipp/print").uri;
    ASSERT_TRUE(v6);
    EXPECT_TRUE(v6->secure);
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->resource, "/ipp/print");
}

TEST(QueueChecks, DottedAddresses) {
    std::uint32_t a = 0;
    EXPECT_TRUE(ParseIpAddress("192.168.0.10", &a));
    EXPECT_EQ(a, 0xC0A8000Au);
    EXPECT_EQ(FormatIpAddress(a), "192.168.0.10");
    for (const char* bad :
         {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.x", "1..2.3", "1.2.3.4 ", "0001.2.3.4"})
        EXPECT_FALSE(ParseIpAddress(bad, &a)) << bad;
}

}  // namespace
}  // namespace quillon::test
