/*
 * Drives the engine through the test Harness to check how a model description becomes a record
 * layout. It covers field offsets and sizes, structure rows, counts and kind codes, Version and
 * DataItem selection, repeated attaching, detaching and the configuration file fallback. Each test
 * loads or attaches XML, then reads the layout back through Size, FieldCount and Kind, or writes
 * values with Put and inspects the record bytes. Later tests feed hostile dimensions, deep nesting
 * and special files, and expect bounded work with errors and traces reported through the harness.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>

#include "EngineHarness.h"

namespace armat::test {
namespace {

TEST(Layout, FieldsFollowEachOtherWithoutGaps) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='A' xsi:type='ShortField' length='2'/>"
                           "<Field name='B' xsi:type='StringField' length='32' count='3'/>"
                           "<Field name='C' xsi:type='LongField' length='4'/>")),
              S_OK);
    // 2 + 32 * 3 + 4 = 102. The three B strings sit back to back at offsets 2, 34 and 66, and C
    // starts at 98.
    EXPECT_EQ(h.Size(), 102);
    EXPECT_EQ(h.FieldCount("A"), 1);
    EXPECT_EQ(h.FieldCount("B"), 3);
    EXPECT_EQ(h.FieldCount("C"), 1);
    h.Put("A", 0, Variant::I2(0x0102));
    h.PutText("B", 2, "z");
    h.Put("C", 0, Variant::I4(0x0A0B0C0D));
    // Values are stored least significant byte first, so 0x0102 lands as 0x02 then 0x01.
    EXPECT_EQ(h.record[0], 0x02);
    EXPECT_EQ(h.record[1], 0x01);
    // Element 2 of B starts at 2 + 2 * 32 = 66.
    EXPECT_EQ(h.record[2 + 64], 'z');
    EXPECT_EQ(h.record[98], 0x0D);
    EXPECT_EQ(h.record[101], 0x0A);
}

TEST(Layout, StructureRowsRunFieldByField) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='P' xsi:type='WordField' length='2'/>"
                           "<Structure name='S' count='4'>"
                           "<Field name='X' xsi:type='ByteField' length='1'/>"
                           "<Field name='Y' xsi:type='WordField' length='2'/></Structure>")),
              S_OK);
    // P takes 2 bytes. Then come all four rows of X, one byte each, followed by all four rows of
    // Y, two bytes each: 2 + 4 + 8 = 14.
    EXPECT_EQ(h.Size(), 14);
    EXPECT_EQ(h.FieldCount("S.X"), 4);
    EXPECT_EQ(h.FieldCount("S.Y"), 4);
    // The structure's own name reports its row count.
    EXPECT_EQ(h.FieldCount("S"), 4);
    h.Put("S.X", 3, Variant::UI1(7));
    h.Put("S.Y", 0, Variant::I2(0x0201));
    // Row 3 of S.X is at 2 + 3. Row 0 of S.Y follows the four X bytes, at offset 6.
    EXPECT_EQ(h.record[2 + 3], 7);
    EXPECT_EQ(h.record[6], 0x01);
    EXPECT_EQ(h.record[7], 0x02);
}

TEST(Layout, NestedStructuresUseTheirOwnRowsAndPlainNamesAfterAStructure) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Structure name='S' count='2'>"
                           "<Field name='A' xsi:type='ByteField' length='1' count='3'/>"
                           "<Structure name='T' count='5'>"
                           "<Field name='B' xsi:type='ByteField' length='1'/></Structure>"
                           "</Structure>"
                           "<Field name='After' xsi:type='ByteField' length='1' count='2'/>")),
              S_OK);
    // A's three copies repeat for each of S's two rows, giving 6. T's five rows are not multiplied
    // by S's count, which is why the size is 6 + 5 + 2.
    EXPECT_EQ(h.FieldCount("S.A"), 6);
    EXPECT_EQ(h.FieldCount("S.T.B"), 5);
    // A field after the structure gets its plain name, not S.After.
    EXPECT_EQ(h.FieldCount("After"), 2);
    EXPECT_EQ(h.Size(), 6 + 5 + 2);
}

TEST(Layout, StructureIsFoundByNameAmongAllElementsAtItsDepth) {
    // The structure element laid out is the first one named S at that depth in any DataItem
    // of the Version, not the one where the reference stands.
    Harness h;
    const std::string xml =
        "<JTDescription><Version MinVersion='1' MaxVersion='1'><Data><JTData>"
        "<DataItem name='Other'><Structure name='S'><Field name='First' length='1'/></Structure>"
        "</DataItem>"
        "<DataItem name='Main'><Structure name='S' count='2'><Field name='Own' length='1'/>"
        "</Structure></DataItem>"
        "</JTData></Data></Version></JTDescription>";
    ASSERT_EQ(h.Load(xml, "1", "Main"), S_OK);
    // First, from Other's S, is laid out with a count of 2, which only Main's S declares.
    EXPECT_EQ(h.FieldCount("S.First"), 2);
    // Own gets the kind code returned for names the layout lacks.
    EXPECT_EQ(h.Kind("S.Own"), 0xFFFF);
}

TEST(Layout, CountsLengthsAndKinds) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='NoCount' xsi:type='ByteField' length='1'/>"
                           "<Field name='ZeroCount' xsi:type='ByteField' length='1' count='0'/>"
                           "<Field name='Junk' xsi:type='ByteField' length='1' count='x'/>"
                           "<Field name='NoLength' xsi:type='LongField' count='3'/>"
                           "<Field name='Float' xsi:type='FloatField' length='4'/>"
                           "<Field name='None' length='4'/>")),
              S_OK);
    // Missing, zero and unparsable counts all fall back to 1, and a missing length gives no bytes.
    // The size is 1 + 1 + 1 for the byte fields, 0 for NoLength, and 4 each for Float and None.
    EXPECT_EQ(h.FieldCount("NoCount"), 1);
    EXPECT_EQ(h.FieldCount("ZeroCount"), 1);
    EXPECT_EQ(h.FieldCount("Junk"), 1);
    EXPECT_EQ(h.FieldCount("NoLength"), 3);
    EXPECT_EQ(h.Size(), 3 + 0 + 8);
    // Both FloatField and an untyped field get the string kind.
    EXPECT_EQ(h.Kind("Float"), VT_BSTR);
    EXPECT_EQ(h.Kind("None"), VT_BSTR);
}

TEST(Layout, KindCodesOfEveryType) {
    // Type names match case-sensitively, so lowercase shortfield gets kind 8, the same string kind
    // an unknown type gets.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"CharType", 16},
        {"ByteField", 16},
        {"WCharType", 2},
        {"ShortField", 2},
        {"WordField", 18},
        {"DWordField", 19},
        {"UnsignedLongField", 19},
        {"LongField", 3},
        {"IntegerField", 22},
        {"UnsignedIntegerField", 23},
        {"BooleanField", 11},
        {"StringField", 8},
        {"UnicodeStringField", 0x4008},
        {"shortfield", 8},
    };
    for (const auto& [type, kind] : cases) {
        Harness h;
        ASSERT_EQ(
            h.Load(Model(std::string("<Field name='F' length='4' xsi:type='") + type + "'/>")),
            S_OK);
        EXPECT_EQ(h.Kind("F"), kind) << type;
    }
}

TEST(Layout, SecondAttachItemsAppends) {
    Harness h;
    const std::string xml = Model("<Field name='A' xsi:type='LongField' length='4'/>");
    ASSERT_EQ(h.Attach(xml), S_OK);
    // A second AttachItems lays the same field out again after the first copy, so the record
    // doubles to 8 bytes.
    ASSERT_EQ(h.engine.AttachItems(Bstr("/JTDescription"), Bstr("")), S_OK);
    EXPECT_EQ(h.Size(), 8);
    std::vector<std::uint8_t> record(8);
    h.engine.AttachPTR(record.data());
    h.Put("A", 0, Variant::I4(5));
    // A now resolves to the second copy at offset 4, while the first copy's bytes stay zero.
    EXPECT_EQ(record[4], 5);  // the key now names the second layout
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(h.ItemsCount(""), 1);
}

TEST(Layout, VersionSelection) {
    struct Case {
        const char* versions;
        const char* version;
        const char* expected;  // name of the field laid out, or "" for none
    };
    // Versions compare part by part, so 3.10 lies above 3.9. Both bounds are inclusive, "3" falls
    // inside 3.0 to 3.0, the first matching Version wins, and a lowercase version element is not
    // recognised.
    const Case cases[] = {
        {"<Version MinVersion='2.0' MaxVersion='3.0'>A</Version>"
         "<Version MinVersion='3.0' MaxVersion='3.9'>B</Version>",
         "3.5", "B"},
        {"<Version MinVersion='3.0' MaxVersion='3.9'>A</Version>"
         "<Version MinVersion='3.0' MaxVersion='3.9'>B</Version>",
         "3.5", "A"},
        {"<Version MinVersion='3.0' MaxVersion='3.9'>A</Version>", "3.10", ""},
        {"<Version MinVersion='3.0' MaxVersion='3.0'>A</Version>", "3", "A"},
        {"<Version MinVersion='3.0' MaxVersion='3.9'>A</Version>", "3.0", "A"},
        {"<Version MinVersion='0'>A</Version>", "0.7", "A"},
        {"<Version MinVersion='1.0'>A</Version>", "1.0", ""},
        {"<version MinVersion='1.0' MaxVersion='9'>A</version>", "1.0", ""},
    };
    for (const Case& c : cases) {
        std::string xml = std::string("<JTDescription>") + c.versions + "</JTDescription>";
        for (const char* name : {"A", "B"}) {
            // Each placeholder letter between tags becomes a DataItem holding a one-byte field of
            // that name.
            const std::string marker = std::string(">") + name + "<";
            const std::size_t at = xml.find(marker);
            if (at == std::string::npos) continue;
            xml.replace(at, marker.size(),
                        std::string("><Data><JTData><DataItem><Field name='") + name +
                            "' length='1'/></DataItem></JTData></Data><");
        }
        Harness h;
        ASSERT_EQ(h.Attach(xml, c.version), S_OK) << xml;
        EXPECT_EQ(h.ItemsCount(""), c.expected[0] ? 1 : 0) << xml;
        if (c.expected[0]) {
            EXPECT_EQ(h.Kind(c.expected), VT_BSTR) << xml;
        }
    }
}

TEST(Layout, XPathThatSelectsNothing) {
    Harness h;
    // An XPath that selects nothing gives S_FALSE and an empty layout.
    ASSERT_EQ(h.Attach(Model("<Field name='A' length='4'/>"), "1.0", "", "/Nothing"), S_FALSE);
    EXPECT_EQ(h.Size(), 0);
    ASSERT_EQ(h.engine.AttachItems(Bstr("/JTDescription"), Bstr("")), S_OK);
    EXPECT_EQ(h.engine.AttachItems(Bstr("/Nothing"), Bstr("")), S_FALSE);
    EXPECT_EQ(h.Size(), 4);
    // A later valid XPath still attaches. A second empty selection leaves the 4 bytes already laid
    // out, and an unparsable XPath gives E_INVALIDARG.
    EXPECT_EQ(h.engine.AttachItems(Bstr("/JTDescription["), Bstr("")), E_INVALIDARG);
}

TEST(Layout, MissingDataItemLaysOutNothing) {
    Harness h;
    // A DataItem name that matches none still succeeds, with an empty layout.
    ASSERT_EQ(h.Attach(Model("<Field name='A' length='4'/>"), "1.0", "Missing"), S_OK);
    EXPECT_EQ(h.Size(), 0);
}

TEST(Layout, AttachPtrNullKeepsTheBuffer) {
    Harness h;
    std::uint8_t buffer[4] = {};
    EXPECT_EQ(h.engine.AttachPTR(buffer), S_OK);
    // A null buffer is refused, and the earlier buffer stays attached.
    EXPECT_EQ(h.engine.AttachPTR(nullptr), E_INVALIDARG);
    std::uint8_t* attached = nullptr;
    h.engine.GetAttachedPtr(&attached);
    EXPECT_EQ(attached, buffer);
}

TEST(Layout, DetachForgetsLayoutBufferAndDocument) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='A' length='4'/>")), S_OK);
    EXPECT_EQ(h.engine.Detach(), S_OK);
    EXPECT_EQ(h.Size(), 0);
    EXPECT_EQ(h.ItemsCount(""), 0);
    // The pointer is preset to non-null so the test sees GetAttachedPtr write the null itself.
    std::uint8_t* attached = &h.record[0];
    h.engine.GetAttachedPtr(&attached);
    EXPECT_EQ(attached, nullptr);
    // Without a document the configuration file is tried next.
    h.engine.AttachCF(Bstr("/nonexistent/model.xml"));
    // The missing file gives STG_E_FILENOTFOUND and exactly one message through the error
    // callback.
    EXPECT_EQ(h.engine.AttachItems(Bstr("/JTDescription"), Bstr("")), STG_E_FILENOTFOUND);
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0], "File was not found");
}

TEST(Layout, NonDocumentForXmlDomFailsAttachItemsWithoutLoadingTheFile) {
    // An IDispatch whose QueryInterface refuses every interface, standing for an object that is
    // not an XML document.
    struct NotADocument : IDispatch {
        HRESULT QueryInterface(const IID&, void** out) override {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        HRESULT GetTypeInfoCount(std::uint32_t*) override { return E_NOTIMPL; }
        HRESULT GetTypeInfo(std::uint32_t, LCID, void**) override { return E_NOTIMPL; }
        HRESULT GetIDsOfNames(const IID&, const char16_t**, std::uint32_t, LCID, DISPID*) override {
            return E_NOTIMPL;
        }
        HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, DispParams*, Variant*, void*,
                       std::uint32_t*) override {
            return E_NOTIMPL;
        }
    } notADocument;
    Harness h;
    EXPECT_EQ(h.engine.put_XMLDOM(&notADocument), S_OK);
    // AttachItems fails with E_POINTER and reports no error message.
    EXPECT_EQ(h.engine.AttachItems(Bstr("/JTDescription"), Bstr("")), E_POINTER);
    EXPECT_TRUE(h.errors.empty());
    // A null document is refused outright.
    EXPECT_EQ(h.engine.put_XMLDOM(nullptr), E_POINTER);
}

TEST(Layout, ConfigurationFileThatDoesNotParseShowsTheReasonAndIsTriedAgain) {
    const std::string path = ::testing::TempDir() + "armat_bad_model.xml";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("<JTDescription><Version>", f);
        std::fclose(f);
    }
    Harness h;
    h.engine.AttachCF(Bstr(path));
    // The truncated XML fails to parse and reports one message.
    EXPECT_TRUE(FAILED(h.engine.AttachItems(Bstr("/JTDescription"), Bstr(""))));
    ASSERT_EQ(h.errors.size(), 1u);
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs(Model("<Field name='A' length='3'/>").c_str(), f);
        std::fclose(f);
    }
    // After the file is rewritten, the next AttachItems reads it again instead of keeping the
    // earlier failure, and lays out A's 3 bytes.
    h.engine.SetVersion(Bstr("1.5"));
    EXPECT_EQ(h.engine.AttachItems(Bstr("/JTDescription"), Bstr("")), S_OK);
    EXPECT_EQ(h.Size(), 3);
    std::remove(path.c_str());
}

TEST(Layout, ConfigurationFileThatIsAFolderIsRefusedWithAMessage) {
    Harness h;
    h.engine.AttachCF(Bstr(::testing::TempDir()));
    // A folder path is rejected with E_FAIL and a message saying it is not a file.
    EXPECT_EQ(h.engine.AttachItems(Bstr("/JTDescription"), Bstr("")), E_FAIL);
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_NE(h.errors[0].find("not a file"), std::string::npos);
}

// Found by fuzzing: laying out a description whose record is gigabytes large allocated the
// defaults' images at that size before the host could refuse the record.
TEST(Layout, HugeRecordCostsNoMemoryUntilTheHostAllocatesIt) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    Harness h;
    ASSERT_EQ(h.Attach(Model("<Field name='Big' xsi:type='StringField' length='2000000000' "
                             "defaultValue='x'/>")),
              S_OK);
    EXPECT_EQ(h.Size(), 2000000000);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Peak resident size may grow by less than 200 * 1024 KB, about 200 MB, far below the 2 GB
    // record. The default must therefore not be imaged at full size during layout.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024);  // kilobytes
}

// Found by fuzzing: a default for a field without bytes passed a null address to memset.
TEST(Layout, DefaultOfAFieldWithoutBytesWritesNothing) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='A' xsi:type='LongField' length='0' defaultValue='5'/>"
                           "<Field name='T' xsi:type='StringField' defaultValue='abc'/>")),
              S_OK);
    // Both fields have zero bytes, one from length 0 and the other from having no length, so the
    // record is empty and neither default writes anything.
    EXPECT_EQ(h.Size(), 0);
}

TEST(Layout, OversizedAndNegativeDimensionsStayInsideTheRecord) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='Neg' xsi:type='LongField' length='-8'/>"
                           "<Field name='NegCount' xsi:type='ByteField' length='1' count='-3'/>"
                           "<Field name='Huge' length='2147483647' count='2'/>"
                           "<Field name='Big' length='99999999999999999999999'/>"
                           "<Field name='Many' xsi:type='ByteField' length='1' count='70000'/>"
                           "<Field name='Tail' xsi:type='ByteField' length='1'/>")),
              S_OK);
    // Neg's negative length gives it no bytes, and Huge and Big are refused. What remains is
    // NegCount's byte, Many's 70000 bytes and Tail's byte, so Tail lands at 1 + 70000.
    EXPECT_EQ(h.Size(), 1 + 70000 + 1);
    EXPECT_EQ(h.FieldCount("NegCount"), 1);
    EXPECT_EQ(h.Kind("Huge"), 0xFFFF);  // refused: it does not fit a record
    EXPECT_EQ(h.Kind("Big"), 0xFFFF);
    // The reported count stops at 65535 even though all 70000 bytes are laid out.
    EXPECT_EQ(h.FieldCount("Many"), 65535);
    EXPECT_EQ(h.Put("Neg", 0, Variant::I4(-1)), S_OK);  // no bytes to touch
    // Reading a field with no bytes yields 0.
    EXPECT_EQ(h.Get("Neg").lVal, 0);
    h.Put("Tail", 0, Variant::UI1(9));
    EXPECT_EQ(h.record[70001], 9);
}

// A thousand nested structures around one byte still load as one item of one byte.
TEST(Layout, DeeplyNestedStructures) {
    std::string items;
    const int depth = 1000;
    for (int i = 0; i < depth; ++i)
        items += "<Structure name='S" + std::to_string(i) + "'>";
    items += "<Field name='Leaf' xsi:type='ByteField' length='1'/>";
    for (int i = 0; i < depth; ++i)
        items += "</Structure>";
    Harness h;
    ASSERT_EQ(h.Load(Model(items)), S_OK);
    EXPECT_EQ(h.Size(), 1);
    EXPECT_EQ(h.ItemsCount(""), 1);
    EXPECT_EQ(h.FieldCount("S998"), 1);
}

TEST(Layout, StructuresThatReferToEachOtherManyTimesOverStillEnd) {
    // Ten references to S1 at the top, ten to S2 in the first S1, and so on: walking every
    // reference would visit 10^7 leaves, so the walk stops at its bound.
    const int depth = 7;
    // Each level wraps the items so far in a structure Sn and adds nine empty references to Sn
    // after it, so each level holds ten Sn in all.
    std::string items = "<Field name='Leaf' xsi:type='ByteField' length='1'/>";
    for (int level = depth; level >= 1; --level) {
        const std::string name = "'S" + std::to_string(level) + "'";
        std::string wrapped = "<Structure name=" + name + ">" + items + "</Structure>";
        for (int i = 0; i < 9; ++i)
            wrapped += "<Structure name=" + name + "/>";
        items = wrapped;
    }
    Harness h;
    ASSERT_EQ(h.Load(Model(items)), S_OK);
    EXPECT_GT(h.Size(), 0);
    // The full path through one copy of each level still resolves, with the ByteField's kind.
    EXPECT_EQ(h.Kind("S1.S2.S3.S4.S5.S6.S7.Leaf"), VT_I1);
}

TEST(Layout, TraceTexts) {
    Harness h;
    // Return values are ignored. Only the trace lines from construction, AttachItems, getSize and
    // Detach are checked, in that order.
    h.Attach(Model(""));
    h.Size();
    h.engine.Detach();
    const std::vector<std::string> expected = {
        "[Armature] - CArmature -\n ", "[Armature] -  AttachItems -\n ",
        "[Armature] - getSize = 0\n ", "[Armature] - Detach -\n "};
    EXPECT_EQ(h.traces, expected);
}

}  // namespace
}  // namespace armat::test
