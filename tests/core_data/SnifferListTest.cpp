/*
 * Tests hex decoding of sniffer signatures and the building of a sniffer list from an XML job
 * ticket description. DecodeHexData turns a hex string into its bytes behind a two-byte big-endian
 * count, or fails on any character that is not a hex digit. Build wraps a SnifferList fragment in
 * a Version element covering 1.0 to 1.9 and passes it, with a requested version, to
 * CSnifferList::Build. Entry fields are taken from a sniffer's children by position, so whitespace
 * text nodes shift them.
 */
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "armat/XmlDocument.h"
#include "core/tickets/SnifferList.h"

namespace quillon::test {
namespace {

using ByteVec = std::vector<std::uint8_t>;

TEST(DecodeHexData, Table) {
    struct Case {
        std::string text;
        std::optional<ByteVec> bytes;
    };
    // Upper and lower case digits decode alike. Spaces, a 0x prefix or any non-hex character give
    // nullopt. An empty string still yields the two zero count bytes.
    const Case cases[] = {
        {"1B45", ByteVec{0x00, 0x02, 0x1B, 0x45}},
        {"1b45", ByteVec{0x00, 0x02, 0x1B, 0x45}},
        {"", ByteVec{0x00, 0x00}},
        {"1B4", ByteVec{0x00, 0x01, 0x1B}},  // an odd final digit is ignored
        {"F", ByteVec{0x00, 0x00}},
        {"zz", std::nullopt},
        {"1G", std::nullopt},
        {"25 50", std::nullopt},
        {"0x25", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeHexData(c.text), c.bytes) << c.text;
}

TEST(DecodeHexData, LengthIsBigEndianAndBounded) {
    // 300 decoded bytes: the count 300 is 0x012C, stored high byte first, and the two count bytes
    // make the size 302.
    const auto big = DecodeHexData(std::string(2 * 300, 'a'));
    ASSERT_TRUE(big);
    EXPECT_EQ((*big)[0], 0x01);
    EXPECT_EQ((*big)[1], 0x2C);
    EXPECT_EQ(big->size(), 302u);
    // 65533 bytes, plus an ignored odd digit, is still accepted, keeping the output within 65535
    // bytes; 65534 bytes fail.
    EXPECT_TRUE(DecodeHexData(std::string(2 * 65533 + 1, '0')));
    EXPECT_FALSE(DecodeHexData(std::string(2 * 65534, '0')));
}

// The load is checked with EXPECT because a fatal ASSERT cannot be used in a function that returns
// a value.
CSnifferList Build(const std::string& snifferList, const char* version = "1.0") {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(("<JTDescription><Version MinVersion='1.0' MaxVersion='1.9'>" +
                                 snifferList + "</Version></JTDescription>")
                                    .c_str(),
                                armat::kXmlParseOptions));
    return CSnifferList::Build(doc, version);
}

TEST(SnifferList, EntriesFromTheSelectedVersion) {
    const CSnifferList list = Build(
        "<SnifferList><S DLLName='sig.so'><E Name='PDF' Value='1'/><G hexData='2550'/>"
        "<G hexData='2551'/></S><S DLLName='b.so'><E Name='Only' Value='7x'/></S>"
        "<S DLLName='none.so'/></SnifferList>");
    EXPECT_EQ(list.Version(), "1.0");
    ASSERT_EQ(list.Entries().size(), 2u);  // a sniffer without child nodes gives no entry
    const CSnifferEntry& pdf = list.Entries()[0];
    EXPECT_EQ(pdf.dllName, "sig.so");
    EXPECT_EQ(pdf.name, "PDF");
    EXPECT_EQ(pdf.value, 1);
    EXPECT_EQ(pdf.signatures, (std::vector<ByteVec>{{0, 2, 0x25, 0x50}, {0, 2, 0x25, 0x51}}));
    // Value "7x" gives 7: the leading digits are read and the rest is dropped.
    EXPECT_EQ(list.Entries()[1].value, 7);
    EXPECT_TRUE(list.Entries()[1].signatures.empty());
    EXPECT_EQ(list.Find(0x101), &list.Entries()[0]);  // low 8 bits of the emulation
    // No entry has value 2 (they are 1 and 7), so Find gives null.
    EXPECT_EQ(list.Find(2), nullptr);
    // Version 2.0 lies outside MinVersion 1.0 to MaxVersion 1.9, so nothing is read.
    EXPECT_TRUE(Build("<SnifferList><S DLLName='a'><E Value='1'/></S></SnifferList>", "2.0")
                    .Entries()
                    .empty());
    EXPECT_TRUE(Build("").Entries().empty());
}

TEST(SnifferList, WhitespaceNodesCountAsChildren) {
    // Whitespace between sniffers is a text node without children: no entry of its own.
    // Whitespace inside a sniffer becomes its first child or an empty signature.
    const CSnifferList list = Build(
        "<SnifferList>\n  <S DLLName='a.so'><E Name='A' Value='1'/> <G hexData='41'/></S>\n"
        "  <S DLLName='b.so'> <E Name='B' Value='2'/></S>\n</SnifferList>");
    ASSERT_EQ(list.Entries().size(), 2u);
    const CSnifferEntry& a = list.Entries()[0];
    EXPECT_EQ(a.name, "A");
    // The space between <E> and <G> is a child without hexData, which decodes to the empty
    // signature of two zero count bytes.
    EXPECT_EQ(a.signatures, (std::vector<ByteVec>{{0, 0}, {0, 1, 0x41}}));
    const CSnifferEntry& b = list.Entries()[1];
    EXPECT_EQ(b.name, "");  // the first child is the whitespace
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(b.signatures, (std::vector<ByteVec>{{0, 0}}));  // <E> has no hexData
}

TEST(SnifferList, SignatureThatIsNotHexIsLeftOut) {
    const CSnifferList list = Build(
        "<SnifferList><S DLLName='a.so'><E Name='A' Value='1'/><G hexData='zz'/>"
        "<G hexData='41'/></S></SnifferList>");
    ASSERT_EQ(list.Entries().size(), 1u);
    // The undecodable 'zz' is dropped rather than stored as an empty signature.
    EXPECT_EQ(list.Entries()[0].signatures, (std::vector<ByteVec>{{0, 1, 0x41}}));
}

}  // namespace
}  // namespace quillon::test
