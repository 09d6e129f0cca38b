/*
 * Checks how GetDefaultData writes each field's defaultValue into the record: across element
 * counts, inside and after structures, for empty, unconvertible and duplicate defaults, without a
 * document, after a version change and after the document is replaced. Each test builds its
 * description through Harness. Load attaches the description and fills a zero record, while Attach
 * stops before the fill so the test can pass its own buffer or none.
 */
#include <gtest/gtest.h>

#include "EngineHarness.h"

namespace armat::test {
namespace {

// A count of 3 gets the default in all three elements. Both 'True' and '2' store 0xFF in a
// BooleanField. 65535 and 4294967295 read back as -1 through the signed iVal and lVal. A field
// with no defaultValue stays at the zero Load filled in.
TEST(Defaults, TopLevelFieldsGetTheirDefaultInEveryElement) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='L' xsi:type='LongField' length='4' count='3' "
                           "defaultValue='-7'/>"
                           "<Field name='T' xsi:type='StringField' length='4' count='2' "
                           "defaultValue='ab'/>"
                           "<Field name='B' xsi:type='BooleanField' length='1' "
                           "defaultValue='True'/>"
                           "<Field name='B2' xsi:type='BooleanField' length='1' "
                           "defaultValue='2'/>"
                           "<Field name='W' xsi:type='WordField' length='2' "
                           "defaultValue='65535'/>"
                           "<Field name='U' xsi:type='UnsignedLongField' length='4' "
                           "defaultValue='4294967295'/>"
                           "<Field name='None' xsi:type='LongField' length='4'/>")),
              S_OK);
    for (std::uint16_t i = 0; i < 3; ++i)
        EXPECT_EQ(h.Get("L", i).lVal, -7);
    EXPECT_EQ(h.Text("T", 0), "ab");
    EXPECT_EQ(h.Text("T", 1), "ab");
    EXPECT_EQ(h.Get("B").bVal, 0xFF);
    EXPECT_EQ(h.Get("B2").bVal, 0xFF);
    EXPECT_EQ(h.Get("W").iVal, -1);
    EXPECT_EQ(h.Get("U").lVal, -1);
    EXPECT_EQ(h.Get("None").lVal, 0);
}

// T takes 3 bytes times 2 elements at 0..5 and L 4 bytes at 6..9, so the 10-byte buffer is exactly
// the record.
TEST(Defaults, EmptyDefaultsClearTextFieldsAndLeaveOthers) {
    Harness h;
    const std::string xml = Model(
        "<Field name='T' xsi:type='StringField' length='3' count='2' defaultValue=''/>"
        "<Field name='L' xsi:type='LongField' length='4' defaultValue=''/>");
    ASSERT_EQ(h.Attach(xml), S_OK);
    // 0xAA marks bytes the fill leaves alone, so they can be told apart from written zeros.
    std::vector<std::uint8_t> record(10, 0xAA);
    EXPECT_EQ(h.engine.GetDefaultData(record.data()), S_OK);
    // The empty text default zeroes all six bytes of T, while L's empty default writes nothing.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(record[i], 0) << i;
    for (int i = 6; i < 10; ++i)
        EXPECT_EQ(record[i], 0xAA) << i;
}

// Expects A's default only in elements 0..2, one per row of S, with 3..5 left as filled. Missing
// has no default yet reads 0 in rows 0..2. After, which follows the structure, gets 9 only in
// element 0.
TEST(Defaults, FieldsInAndAfterStructuresGetOneValuePerRow) {
    Harness h;
    const std::string xml = Model(
        "<Structure name='S' count='3'>"
        "<Field name='A' xsi:type='ShortField' length='2' count='2' defaultValue='5'/>"
        "<Field name='Missing' xsi:type='ShortField' length='2'/>"
        "<Field name='Text' xsi:type='StringField' length='2'/>"
        "</Structure>"
        "<Field name='After' xsi:type='ByteField' length='1' count='3' defaultValue='9'/>");
    ASSERT_EQ(h.Attach(xml), S_OK);
    std::int32_t size = 0;
    h.engine.GetSize(&size);
    // 0x11 fill makes every untouched 16-bit element read 0x1111.
    std::vector<std::uint8_t> record(static_cast<std::size_t>(size), 0x11);
    ASSERT_EQ(h.engine.GetDefaultData(record.data()), S_OK);
    for (std::uint16_t r = 0; r < 3; ++r)
        EXPECT_EQ(h.Get("S.A", r).iVal, 5) << r;
    for (std::uint16_t r = 3; r < 6; ++r)
        EXPECT_EQ(h.Get("S.A", r).iVal, 0x1111) << r;
    for (std::uint16_t r = 0; r < 3; ++r)
        EXPECT_EQ(h.Get("S.Missing", r).iVal, 0) << r;
    EXPECT_EQ(h.Text("S.Text", 2), "");
    EXPECT_EQ(h.Get("After", 0).bVal, 9);
    EXPECT_EQ(h.Get("After", 1).bVal, 0x11);
}

// Out-of-range, non-numeric and negative-into-unsigned defaults are skipped, and so is the
// UnicodeStringField default; the others are still written. Because Load zeroed the record, a
// skipped field reads 0 or empty.
TEST(Defaults, UnconvertibleDefaultsAreSkippedAndTheRestWritten) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='C' xsi:type='CharType' length='1' defaultValue='200'/>"
                           "<Field name='S' xsi:type='ShortField' length='2' defaultValue='x'/>"
                           "<Field name='W' xsi:type='WordField' length='2' defaultValue='-1'/>"
                           "<Field name='R' xsi:type='ShortField' length='2' "
                           "defaultValue=' 2.5 '/>"
                           "<Field name='Ok' xsi:type='LongField' length='4' defaultValue='3'/>"
                           "<Field name='U' xsi:type='UnicodeStringField' length='2' "
                           "defaultValue='zz'/>")),
              S_OK);
    EXPECT_EQ(h.Get("C").bVal, 0);
    EXPECT_EQ(h.Get("S").iVal, 0);
    EXPECT_EQ(h.Get("W").iVal, 0);
    EXPECT_EQ(h.Get("R").iVal, 2);  // rounded half to even
    EXPECT_EQ(h.Get("Ok").lVal, 3);
    EXPECT_EQ(h.Text("U"), "");
}

// With no document, GetDefaultData still returns S_OK but writes nothing, attaches no buffer and
// traces a message. After an Attach whose XPath matches nothing (S_FALSE), it returns E_POINTER.
TEST(Defaults, WithoutDocumentOrRootNothingIsWritten) {
    Harness h;
    std::uint8_t buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(h.engine.GetDefaultData(buffer), S_OK);
    std::uint8_t* attached = nullptr;
    h.engine.GetAttachedPtr(&attached);
    EXPECT_EQ(attached, nullptr);
    // The trace text is compared exactly, trailing space included.
    EXPECT_EQ(h.traces.back(), "[Armature] -  GetDefaultData - DOM Document not initialized\n ");

    ASSERT_EQ(h.Attach(Model("<Field name='A' xsi:type='ByteField' length='1' defaultValue='7'/>"),
                       "1.0", "", "/Nothing"),
              S_FALSE);
    EXPECT_EQ(h.engine.GetDefaultData(buffer), E_POINTER);
}

// Version "1" with DataItem "B" picks the default 2, not A's 1. A nullptr buffer refills the
// record already attached, which is why Get sees each new value.
TEST(Defaults, UseTheStoredVersionAndDataItem) {
    Harness h;
    const std::string xml =
        "<JTDescription>"
        "<Version MinVersion='1' MaxVersion='1'><Data><JTData>"
        "<DataItem name='A'><Field name='F' xsi:type='ByteField' length='1' defaultValue='1'/>"
        "</DataItem>"
        "<DataItem name='B'><Field name='F' xsi:type='ByteField' length='1' defaultValue='2'/>"
        "</DataItem>"
        "</JTData></Data></Version>"
        "<Version MinVersion='2' MaxVersion='2'><Data><JTData>"
        "<DataItem name='B'><Field name='F' xsi:type='ByteField' length='1' defaultValue='3'/>"
        "</DataItem></JTData></Data></Version></JTDescription>";
    ASSERT_EQ(h.Load(xml, "1", "B"), S_OK);
    EXPECT_EQ(h.Get("F").bVal, 2);
    h.engine.SetVersion(Bstr("2"));
    ASSERT_EQ(h.engine.GetDefaultData(nullptr), S_OK);
    EXPECT_EQ(h.Get("F").bVal, 3);
    h.engine.SetVersion(Bstr("5"));
    // Zeroed first, so any default written for version "5", which matches no Version, would show.
    h.record[0] = 0;
    ASSERT_EQ(h.engine.GetDefaultData(nullptr), S_OK);
    EXPECT_EQ(h.Get("F").bVal, 0);
}

TEST(Defaults, RepeatedFillWithoutNewLayoutGivesTheSameRecord) {
    // The second fill uses a version text that selects the same Version but differs from the
    // one the layout was made with, so the description is walked again.
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='A' xsi:type='ShortField' length='2' count='2' "
                           "defaultValue='5'/>"
                           "<Field name='T' xsi:type='StringField' length='3' defaultValue='abcd'/>"
                           "<Field name='U' xsi:type='UnicodeStringField' length='2' "
                           "defaultValue='u'/>"
                           "<Field name='Bad' xsi:type='ByteField' length='1' defaultValue='x'/>"
                           "<Structure name='S' count='3'>"
                           "<Field name='B' xsi:type='BooleanField' length='1' defaultValue='1'/>"
                           "<Field name='N' xsi:type='LongField' length='4'/>"
                           "<Field name='W' xsi:type='WordField' length='2' count='2' "
                           "defaultValue='65535'/>"
                           "</Structure>"
                           "<Field name='After' xsi:type='StringField' length='2' count='2'/>")),
              S_OK);
    // Snapshot of the first fill to compare later fills against byte for byte.
    const std::vector<std::uint8_t> first = h.record;
    std::vector<std::uint8_t> again(first.size(), 0);
    h.engine.SetVersion(Bstr("1.0.0"));
    ASSERT_EQ(h.engine.GetDefaultData(again.data()), S_OK);
    EXPECT_EQ(again, first);
    EXPECT_EQ(h.Get("A", 1).iVal, 5);
    // S.W has two elements per row, but only elements 0..2 get 65535 (read as -1); element 3 keeps
    // the buffer's zero.
    EXPECT_EQ(h.Get("S.W", 2).iVal, -1);
    EXPECT_EQ(h.Get("S.W", 3).iVal, 0);
    // The default 'abcd' is cut to the field's 3 bytes.
    EXPECT_EQ(h.Text("T"), "abc");
    std::vector<std::uint8_t> third(first.size(), 0);
    // "1.0" is the version the layout was made with, so this third fill must match too.
    h.engine.SetVersion(Bstr("1.0"));
    ASSERT_EQ(h.engine.GetDefaultData(third.data()), S_OK);
    EXPECT_EQ(third, first);
}

// A 2-byte A, B and a 1-byte A make 4 bytes. The two fields of length 2147483647 add nothing to
// the size. Get("A") reads the later, 1-byte layout, and B takes the default 4 from the refused
// field of the same name.
TEST(Defaults, RepeatedNamesWriteIntoTheLastLayout) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='A' xsi:type='ShortField' length='2' defaultValue='5'/>"
                           "<Field name='B' xsi:type='ByteField' length='1' defaultValue='1'/>"
                           "<Field name='A' xsi:type='ByteField' length='1' defaultValue='9'/>"
                           "<Field name='Big' length='2147483647' defaultValue='x'/>"
                           "<Field name='B' length='2147483647' defaultValue='4'/>")),
              S_OK);
    EXPECT_EQ(h.Size(), 4);
    EXPECT_EQ(h.Get("A").bVal, 9);
    EXPECT_EQ(h.record[0], 0) << "the first A keeps its bytes but no longer has a name";
    EXPECT_EQ(h.Get("B").bVal, 4) << "a refused field's default goes to the field of its name";
}

// put_XMLDOM swaps the document without a new AttachItems, and the next fill already reads the
// default from the new one.
TEST(Defaults, ChangedDocumentIsWalkedAgain) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='A' xsi:type='ByteField' length='1' defaultValue='1'/>")),
              S_OK);
    ComPtr<IXmlDocument> other = XmlDocumentObject::Create();
    other->Document().load_string(
        Model("<Field name='A' xsi:type='ByteField' length='1' defaultValue='2'/>").c_str(),
        kXmlParseOptions);
    h.engine.put_XMLDOM(other.Get());
    ASSERT_EQ(h.engine.GetDefaultData(nullptr), S_OK);
    EXPECT_EQ(h.Get("A").bVal, 2);
}

}  // namespace
}  // namespace armat::test
