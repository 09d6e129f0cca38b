// Model descriptions as a vendor might send them, broken or malicious, each through the path the
// program takes: AttachModel on the file, then every operation a host performs on the record.
// Each loads with the stated layout, or is refused with one message; none reads or writes
// outside the record.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "HostileSupport.h"
#include "armat/Text.h"
#include "core/tickets/ModelBinding.h"
#include "core/tickets/TicketFiles.h"

namespace quillon::test {
namespace {

using armat::Bstr;

// Picks which branch of the test a row takes. Refused rows stop after checking the single error
// message and that no buffer is held. NoRecord rows check for silence and a zero size. Loads rows
// go on to check the layout, exercise the record and round-trip its text form.
enum class Outcome {
    Loads,     // a record of `size` bytes, no message
    NoRecord,  // AttachModel is false without a message (nothing to lay out)
    Refused,   // AttachModel is false with one message holding `message`
};

// A row size of -1 skips only the record-size check. The ticket's dataSize must still equal the
// binding's RecordSize.
constexpr std::int32_t kAnySize = -1;

// One parameterised case. id becomes the gtest case name, size is checked only for Loads rows, and
// message is a substring looked for only in Refused rows.
struct ModelRow {
    std::string id;
    std::string xml;
    Outcome outcome;
    std::int32_t size = 0;
    std::string message;
    // Laid-out fields with their element counts.
    std::vector<std::pair<std::string, int>> fields = {};
    // Names that must get no type. GetFieldType is expected to leave the 0xFFFF sentinel untouched
    // for each of them.
    std::vector<std::string> absent = {};
};

// The name goes in double quotes, so names holding single quotes stay one attribute; a double
// quote inside a name must already be written as &quot;. An empty count leaves the count attribute
// out entirely.
std::string Field(const std::string& name, const std::string& type, const std::string& length,
                  const std::string& count = "") {
    std::string f = "<Field name=\"" + name + "\" xsi:type='" + type + "' length='" + length + "'";
    if (!count.empty()) f += " count='" + count + "'";
    return f + "/>";
}

// Quotes the name the same way as Field, for the same reason. Count is always written.
std::string Structure(const std::string& name, const std::string& count, const std::string& inner) {
    return "<Structure name=\"" + name + "\" count='" + count + "'>" + inner + "</Structure>";
}

// Opens depth Structures named S0, S1, … with no count attribute, puts leaf in the middle and
// closes them all. For example, depth 2 gives <Structure name='S0'><Structure
// name='S1'>leaf</Structure></Structure>.
std::string Nested(int depth, const std::string& leaf) {
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<Structure name='S" + std::to_string(i) + "'>";
    xml += leaf;
    for (int i = 0; i < depth; ++i)
        xml += "</Structure>";
    return xml;
}

// Builds the dotted key that matches Nested; depth 2 with leaf Leaf gives S0.S1.Leaf.
std::string NestedKey(int depth, const std::string& leaf) {
    std::string key;
    for (int i = 0; i < depth; ++i)
        key += "S" + std::to_string(i) + ".";
    return key + leaf;
}

// Each pass wraps the previous level in a Structure named S and adds an empty sibling also named
// S. The text grows by a fixed amount per level, while the paths by name double each time.
std::string Doubling(int depth) {
    std::string level = "<Field name='L' xsi:type='ByteField' length='1'/>";
    for (int i = 0; i < depth; ++i)
        level = "<Structure name='S'>" + level + "</Structure><Structure name='S'/>";
    return level;
}

// Appended after a bad field. A record size of 4 with Tail present shows the layout dropped the
// bad field and carried on past it.
const std::string kTail = Field("Tail", "LongField", "4");

// Expected sizes count every element's bytes, while a field's reported count stops at 65535.
// Count65536 is 65536 one-byte elements plus Tail, 65540 bytes. Rows65536 is 65536 rows of two
// 2-byte elements, 262144 bytes. A count of "-1" gives 1 element, and " 12abc" gives 12, so
// CountNotANumber is 1 + 12 = 13.
std::vector<ModelRow> Rows() {
    const std::string longName(10000, 'N');
    const std::string longStructure(10000, 'S');
    // 100000 levels of an element the description doesn't use. The Field after them must still be
    // the only one laid out, making a 1-byte record.
    std::string deepOther;
    for (int i = 0; i < 100000; ++i)
        deepOther += "<x>";
    for (int i = 0; i < 100000; ++i)
        deepOther += "</x>";
    // Opens 100000 Structures and never closes any, so the document is not well formed. The row
    // expects a refusal whose message names the file.
    std::string unclosed;
    for (int i = 0; i < 100000; ++i)
        unclosed += "<Structure name='S'>";
    // Every default is out of range for its field: 100000 characters for 4 bytes, a short far past
    // 16 bits, and a long below 64 bits. The size sums T 4, N 2, B 1, C's 65536 bytes and R's
    // 70000 rows of 4 bytes.
    const std::string defaults =
        "<Field name='T' xsi:type='StringField' length='4' defaultValue='" +
        std::string(100000, 'd') +
        "'/><Field name='N' xsi:type='ShortField' length='2' defaultValue='99999999999'/>"
        "<Field name='B' xsi:type='BooleanField' length='1' defaultValue='True'/>"
        "<Field name='C' xsi:type='ByteField' length='1' count='65536' defaultValue='7'/>" +
        Structure("R", "70000",
                  "<Field name='V' xsi:type='LongField' length='4' "
                  "defaultValue='-99999999999999999999999'/>");
    // Both version bounds lie past 64 bits. The row expects F to be laid out when version 1.0 is
    // asked for.
    const std::string hugeVersions =
        "<JTDescription><Version MinVersion='-99999999999999999999' "
        "MaxVersion='99999999999999999999.99999999999999999999'><Data><JTData><DataItem>" +
        Field("F", "ByteField", "1") + "</DataItem></JTData></Data></Version></JTDescription>";
    // Declares an entity that would expand to 100 characters and an external one naming a local
    // file. The description is used without its leading XML declaration so that the DOCTYPE can
    // come first. The row expects the names to stay the literal text &b; and &ext;.
    const std::string entities =
        "<?xml version='1.0'?><!DOCTYPE JTDescription [<!ENTITY a 'aaaaaaaaaa'>"
        "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
        "<!ENTITY ext SYSTEM 'file:///etc/passwd'>]>" +
        Description(Field("&b;", "ByteField", "1") + Field("&ext;", "ByteField", "1"))
            .substr(std::string("<?xml version='1.0'?>\n").size());
    // Decoy comes first so that any name read as a predicate or wildcard would land on it. The
    // parser turns &quot; back into a double quote, which is why the expected key begins with a
    // double quote.
    const std::string xpathNames = Structure("Decoy", "1", Field("D", "ByteField", "1")) +
                                   Structure("x' or '1'='1", "1", Field("G", "ByteField", "1")) +
                                   Structure("//*", "1", Field("H", "ByteField", "1")) +
                                   Structure("&quot;]|//*|a[", "1", Field("I", "ByteField", "1")) +
                                   Field("*", "ByteField", "1") + Field("..", "ByteField", "1");
    // One-letter aliases keep each row on one line.
    const Outcome L = Outcome::Loads;
    const Outcome R = Outcome::Refused;
    const Outcome N = Outcome::NoRecord;
    // clang-format off
    return {
        // count of a Field
        {"CountNegative", Description(Field("F", "ByteField", "1", "-1")), L, 1, "", {{"F", 1}}},
        {"Count2Pow32", Description(Field("F", "ByteField", "1", "4294967296") + kTail), L, 4, "",
         {{"Tail", 1}}, {"F"}},
        {"Count99999999999", Description(Field("F", "ByteField", "1", "99999999999") + kTail), L, 4, "",
         {{"Tail", 1}}, {"F"}},
        {"Count65536", Description(Field("F", "ByteField", "1", "65536") + kTail), L, 65540, "",
         {{"F", 65535}, {"Tail", 1}}},
        {"CountIntMax", Description(Field("F", "ByteField", "1", "2147483647") + kTail), R, 0,
         "lays out a ticket record of 2147483647 bytes"},
        {"CountNotANumber",
         Description(Field("F", "ByteField", "1", "many") + Field("G", "ByteField", "1", " 12abc")), L, 13, "",
         {{"F", 1}, {"G", 12}}},
        // length of a Field
        {"LengthNegative", Description(Field("F", "LongField", "-4") + kTail), L, 4, "",
         {{"F", 1}, {"Tail", 1}}},
        {"Length2Pow32", Description(Field("F", "StringField", "4294967296") + kTail), L, 4, "",
         {{"Tail", 1}}, {"F"}},
        {"Length99999999999", Description(Field("F", "StringField", "99999999999") + kTail), L, 4, "",
         {{"Tail", 1}}, {"F"}},
        {"Length65536", Description(Field("F", "StringField", "65536")), L, 65536, "", {{"F", 1}}},
        {"LengthIntMax", Description(Field("F", "StringField", "2147483647")), R, 0,
         "lays out a ticket record of 2147483647 bytes"},
        {"LengthNotANumber", Description(Field("F", "LongField", "abc") + kTail), L, 4, "",
         {{"F", 1}, {"Tail", 1}}},
        {"NumbersNarrowerThanTheirKindAtTheEnd",
         Description(Field("L", "LongField", "1") + Field("U", "UnicodeStringField", "1") +
                     Field("S", "ShortField", "1", "3") + Field("D", "DWordField", "3")), L, 8, "",
         {{"L", 1}, {"U", 1}, {"S", 3}, {"D", 1}}},
        // rows of a Structure
        {"RowsNegative", Description(Structure("S", "-3", Field("X", "ByteField", "1"))), L, 1, "",
         {{"S.X", 1}}},
        {"Rows2Pow32", Description(Structure("S", "4294967296", Field("X", "ByteField", "1")) + kTail), L, 4, "",
         {{"Tail", 1}}, {"S.X"}},
        {"RowsTimesCountBeyond32Bits",
         Description(Structure("S", "2147483647", Field("X", "ByteField", "1", "2147483647")) + kTail), L, 4, "",
         {{"Tail", 1}}, {"S.X"}},
        {"RowsTimesCountBeyond64Bits",
         Description(Structure("S", "99999999999", Field("X", "ByteField", "1", "99999999999")) + kTail), L, 4, "",
         {{"Tail", 1}}, {"S.X"}},
        {"Rows65536", Description(Structure("S", "65536", Field("X", "ShortField", "2", "2"))), L, 262144, "",
         {{"S.X", 65535}}},
        // nesting
        {"Nested1000", Description(Nested(1000, Field("Leaf", "ByteField", "1"))), L, 1, "",
         {{NestedKey(1000, "Leaf"), 1}}},
        {"Nested100000", Description(Nested(100000, Field("Leaf", "ByteField", "1"))), L, 1, "",
         {{NestedKey(100000, "Leaf"), 1}}},
        {"OtherElementsNested100000", Description(deepOther + Field("F", "ByteField", "1")), L, 1, "",
         {{"F", 1}}},
        {"UnclosedStructures", Description(unclosed), R, 0, "Model.xml"},
        // Every level names its structure twice, so the walk would visit 2^30 fields; it stops
        // at a fixed bound with a record of some size.
        {"StructuresNamedTwiceOnEveryLevel", Description(Doubling(30)), L, kAnySize, ""},
        // names
        {"FieldName10000", Description(Field(longName, "ShortField", "2", "2")), L, 4, "",
         {{longName, 2}}},
        {"StructureName10000", Description(Structure(longStructure, "3", Field("F", "ByteField", "1"))), L, 3, "",
         {{longStructure + ".F", 3}}},
        {"DuplicateFieldNames", Description(Field("A", "ShortField", "2") + Field("A", "LongField", "4", "2")), L, 10, "",
         {{"A", 2}}},
        // The second S is found again by name, so it lays out the first one's fields.
        {"DuplicateStructureNames",
         Description(Structure("S", "1", Field("F", "ByteField", "1")) +
                     Structure("S", "2", Field("G", "ShortField", "2"))), L, 3, "",
         {{"S.F", 2}}, {"S.G"}},
        {"RepeatedAttributes",
         Description("<Field name='A' name='B' xsi:type='ByteField' length='1' length='4'/>"), L, 1, "",
         {{"A", 1}}, {"B"}},
        // Names are compared as text: one that reads as an XPath expression finds only the
        // structure of exactly that name, not the first one at its depth.
        {"NamesThatLookLikeXPath", Description(xpathNames), L, 6, "",
         {{"Decoy.D", 1}, {"x' or '1'='1.G", 1}, {"//*.H", 1}, {"\"]|//*|a[.I", 1}, {"*", 1}, {"..", 1}},
         {"x' or '1'='1.D", "//*.D", "\"]|//*|a[.D"}},
        {"NamesThatBreakTheTextForm",
         Description(Field("a=b", "ShortField", "2") + Field("c[1]", "ShortField", "2", "2") +
                     Field("line&#10;break", "StringField", "8") + Field("", "ByteField", "1")), L, 15, "",
         {{"a=b", 1}, {"c[1]", 2}, {"line\nbreak", 1}, {"", 1}}},
        {"NonAsciiNames",
         Description(Field("Größe", "ShortField", "2") + Structure("名前", "2", Field("Ä", "StringField", "3"))), L, 8, "",
         {{"Größe", 1}, {"名前.Ä", 2}}},
        // Entities are not expanded beyond the predefined ones and nothing is fetched.
        {"DoctypeEntities", entities, L, 2, "", {{"&b;", 1}, {"&ext;", 1}}},
        // defaults and versions
        {"HostileDefaults", Description(defaults), L, 4 + 2 + 1 + 65536 + 280000, "",
         {{"T", 1}, {"N", 1}, {"B", 1}, {"C", 65535}, {"R.V", 65535}}},
        {"VersionNumbersBeyond64Bits", hugeVersions, L, 1, "", {{"F", 1}}},
        // not a description
        {"NotXml", std::string("\x01\xff\xfe garbage <<", 14), R, 0, "Model.xml"},
        {"EmptyFile", "", R, 0, "Model.xml"},
        {"OtherRoot", "<Validation><Rule/></Validation>", N, 0, ""},
        {"NoFields", Description(""), N, 0, ""},
    };
    // clang-format on
}

class HostileModel : public ::testing::TestWithParam<ModelRow> {
protected:
    // Registers the component before each row, since AttachModel lays out through it.
    void SetUp() override { RegisterBuiltComponent(); }
};

TEST_P(HostileModel, LoadsOrIsRefusedWithAMessage) {
    const ModelRow& row = GetParam();
    TempDir dir;
    const fs::path file = dir / "Model.xml";
    WriteBytes(file, row.xml);
    ModelBinding binding;
    CJobTicket ticket;
    RecordingSink rec;
    // Every row attaches the same file name for version 1.0. Messages go to rec, so their number
    // and text can be checked.
    const bool attached = binding.AttachModel(file, "1.0", &ticket, rec.sink());

    if (row.outcome == Outcome::Refused) {
        EXPECT_FALSE(attached);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].first, MessageIcon::Error);
        EXPECT_NE(rec.messages[0].second.find(row.message), std::string::npos)
            << rec.messages[0].second;
        // A refused description leaves no buffer in the binding and no data in the ticket.
        EXPECT_EQ(binding.RecordBuffer(), nullptr);
        EXPECT_EQ(ticket.data, nullptr);
        return;
    }
    // gtest evaluates the streamed text only when the check fails, so messages[0] is read only
    // when a message exists.
    EXPECT_TRUE(rec.messages.empty()) << rec.messages[0].second;
    if (row.outcome == Outcome::NoRecord) {
        EXPECT_FALSE(attached);
        EXPECT_EQ(binding.RecordSize(), 0);
        EXPECT_EQ(binding.RecordBuffer(), nullptr);
        return;
    }
    ASSERT_TRUE(attached);
    armat::IArmature* c = binding.Component();
    // Size is checked only for rows that state one.
    if (row.size != kAnySize) {
        EXPECT_EQ(binding.RecordSize(), row.size);
    }
    EXPECT_EQ(ticket.dataSize, binding.RecordSize());
    for (const auto& [name, count] : row.fields) {
        // -1 and 0xFFFF are sentinels, so a call that writes nothing fails the check.
        // GetFieldType's result is not checked; the sentinel alone tells whether a type came back.
        // Names are cut to 60 characters for the 10000-character rows.
        std::int32_t n = -1;
        EXPECT_EQ(c->GetFieldCount(Bstr(name), &n), armat::S_OK);
        EXPECT_EQ(n, count) << name.substr(0, 60);
        std::uint16_t vt = 0xFFFF;
        c->GetFieldType(Bstr(name), &vt);
        EXPECT_NE(vt, 0xFFFF) << name.substr(0, 60) << " is not laid out";
    }
    for (const std::string& name : row.absent) {
        std::uint16_t vt = 0xFFFF;
        c->GetFieldType(Bstr(name), &vt);
        EXPECT_EQ(vt, 0xFFFF) << name << " is laid out";
    }
    // Runs on the laid-out record with the row id for the trace, before the component is attached
    // back to the binding's buffer.
    ExerciseRecord(c, binding.RecordSize(), row.id);

    // Back on the program's own record: the ticket's text form is written and read again.
    ASSERT_EQ(c->AttachPTR(binding.RecordBuffer()), armat::S_OK);
    // Writes the ticket's text form and reads it back through the component. The sink must still
    // be empty afterwards, so names holding "=", brackets, a line break or nothing at all must
    // survive the round trip without a message.
    const auto text = TicketFileText(ticket, c, rec.sink());
    ASSERT_TRUE(text);
    const fs::path saved = dir / "saved.jt2";
    WriteBytes(saved, *text);
    EXPECT_EQ(c->LoadFromTXTFile(Bstr(saved.string())), armat::S_OK);
    EXPECT_TRUE(rec.messages.empty());
}

// The row id is the case name, so each id must be a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Rows, HostileModel, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return info.param.id; });

// A host may ask for a DataItem by name. The first DataItem, "Main", is a decoy that any
// expression-like reading of the name would select.
TEST(HostileDataItemName, SelectsOnlyTheDataItemOfExactlyThatName) {
    // The same hostile names as the structure rows, plus one of 10000 characters.
    const std::vector<std::string> names = {"x' or '1'='1", "//*", "\"]|//*|a[", "*",
                                            std::string(10000, 'D')};
    std::string items;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string attr;
        // The attribute is double-quoted, so only the double quote needs escaping; single quotes,
        // slashes and brackets go in as they are.
        for (char ch : names[i])
            attr += ch == '"' ? std::string("&quot;") : std::string(1, ch);
        // DataItem i holds one 1-byte field Right<i>, so the laid-out field names which item was
        // chosen.
        items += "<DataItem name=\"" + attr + "\">" +
                 Field("Right" + std::to_string(i), "ByteField", "1") + "</DataItem>";
    }
    // The description's own DataItem holds the 4-byte Wrong field. The named items are inserted
    // after it, just before </JTData>, so it comes first.
    std::string xml = Description(Field("Wrong", "LongField", "4"));
    xml.insert(xml.find("</JTData>"), items);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].substr(0, 40));
        // Exactly one field, Right<i>, and a size of 1 show that neither Wrong nor any other
        // item's field was taken.
        armat::ComPtr<armat::IArmature> c = CreateLaidOut(xml, "1.0", names[i]);
        ASSERT_TRUE(c);
        const std::vector<LaidOutField> fields = LaidOutFields(c.Get());
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_EQ(fields[0].name, "Right" + std::to_string(i));
        std::int32_t size = 0;
        c->GetSize(&size);
        EXPECT_EQ(size, 1);
        ExerciseRecord(c.Get(), size, names[i].substr(0, 40));
    }
    // A name that no DataItem has lays out nothing.
    armat::ComPtr<armat::IArmature> none = CreateLaidOut(xml, "1.0", "Main' or '1'='1");
    ASSERT_TRUE(none);
    EXPECT_TRUE(LaidOutFields(none.Get()).empty());
}

}  // namespace
}  // namespace quillon::test
