#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "core/platform/XmlLoad.h"
#include "core/tickets/ModelDescription.h"
#include "core/tickets/SnifferList.h"

namespace quillon::test {
namespace {

TEST(ModelVersion, RangeTable) {
    struct Case {
        const char* v;
        const char* lo;
        const char* hi;
        bool in;
    };
    const Case cases[] = {
        {"3.0", "3.0", "3.9", true},   {"3.9", "3.0", "3.9", true},
        {"3.10", "3.0", "3.9", false}, {"3", "3.0", "3.0", true},
        {"10", "9.5", "10.0", true},   {"2.9", "3.0", "3.9", false},
        {"4.0", "3.0", "3.9", false},  {"3.5", "3.5", "4.0", true},
        {"3.5.1", "3.5", "3.5", true},  // equal on the last component of the bound
        {"0.1", "", "", true},          // missing attributes read as 0
        {"1.0", "", "", false},        {"3.x", "3.0", "3.9", true},
        {"", "0", "0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVersionInRange(c.v, c.lo, c.hi), c.in)
            << c.v << " in [" << c.lo << ", " << c.hi << "]";
}

TEST(ModelVersion, FirstVersionElementThatHoldsTheVersion) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<JTDescription>text<!--c--><Other MinVersion='3.0' MaxVersion='9.9' id='o'/>"
        "<Version MinVersion='2.0' MaxVersion='3.0' id='a'/>"
        "<Version MinVersion='3.0' MaxVersion='3.9' id='b'/>"
        "<Version MinVersion='3.5' MaxVersion='4.0' id='c'/>"
        "<version MinVersion='5.0' MaxVersion='5.9' id='d'/></JTDescription>",
        armat::kXmlParseOptions));
    const pugi::xml_node root = DescriptionRoot(doc);
    EXPECT_STREQ(SelectVersionElement(root, "3.5").attribute("id").value(), "b");
    EXPECT_STREQ(SelectVersionElement(root, "3.0").attribute("id").value(), "a");
    EXPECT_STREQ(SelectVersionElement(root, "4.0").attribute("id").value(), "c");
    EXPECT_FALSE(SelectVersionElement(root, "5.0"));
    EXPECT_FALSE(SelectVersionElement(pugi::xml_node(), "3.0"));
}

std::string Description(const std::string& model, const std::string& versions) {
    return "<?xml version='1.0'?><JTDescription><Miscellaneous><Model>" + model +
           "</Model></Miscellaneous>" + versions + "</JTDescription>";
}

TEST(ModelDescription, ModelListInFileNameOrder) {
    TempDir dir;
    WriteBytes(dir / "b.xml", Description("Beta", ""));
    WriteBytes(dir / "a.xml", Description("Alpha", ""));
    WriteBytes(dir / "c.xml", Description("Alpha", ""));  // duplicates are kept
    WriteBytes(dir / "d.xml", Description("", ""));       // empty names are not
    WriteBytes(dir / "e.xml", "<JTDescription><Miscellaneous><Model>Broken");
    WriteBytes(dir / "f.txt", Description("Text", ""));
    WriteBytes(dir / "g.xml",
               "<Other><Miscellaneous><Model>Wrong root</Model></Miscellaneous></Other>");
    EXPECT_EQ(ListModels(dir.path()), (std::vector<std::string>{"Alpha", "Beta", "Alpha"}));
    EXPECT_EQ(ReadModelName(dir / "a.xml"), "Alpha");
    EXPECT_EQ(ReadModelName(dir / "missing.xml"), "");
    EXPECT_TRUE(ListModels(dir / "missing").empty());
}

TEST(ModelDescription, VersionEntries) {
    TempDir dir;
    WriteBytes(dir / "m.xml",
               Description("M",
                           "<Version MinVersion='3.0' MaxVersion='3.9' ReleasedVersions='3.0,3.1'/>"
                           "<Other/><Version MaxVersion='4.9'/>"));
    const auto entries = ListModelVersions(dir / "m.xml");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].minVersion, "3.0");
    EXPECT_EQ(entries[0].displayText, "3.0 - 3.9 3.0,3.1");
    EXPECT_EQ(entries[1].minVersion, "");
    EXPECT_EQ(entries[1].displayText, " - 4.9 ");
    WriteBytes(dir / "bad.xml", "<JTDescription><Version MinVersion='1'>");
    EXPECT_TRUE(ListModelVersions(dir / "bad.xml").empty());
}

TEST(ModelDescription, VersionListPreselection) {
    const auto sorted = SortedVersionList({{"3.0", "3.0 - 3.9 3.0"}, {"2.0", "2.0 - 2.9 2.0"}});
    ASSERT_EQ(sorted[0].minVersion, "2.0");
    EXPECT_EQ(PreselectedVersion(sorted, "3.0"), 1u);
    EXPECT_EQ(PreselectedVersion(sorted, "3.0 - 3.9 3.0"), 1u);
    EXPECT_EQ(PreselectedVersion(sorted, "9.0"), 0u);
    EXPECT_EQ(PreselectedVersion(sorted, ""), 0u);
    EXPECT_FALSE(PreselectedVersion({}, "3.0"));
}

TEST(ModelDescription, LoadXmlDocumentReportsTheReason) {
    TempDir dir;
    WriteBytes(dir / "bad.xml", "<JTDescription><Version></JTDescription>");
    RecordingSink rec;
    EXPECT_FALSE(LoadXmlDocument(dir / "bad.xml", rec.sink()));
    EXPECT_FALSE(LoadXmlDocument(dir / "none.xml", rec.sink()));
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[0].first, MessageIcon::Error);
    EXPECT_NE(rec.messages[0].second.find("bad.xml"), std::string::npos);
    EXPECT_NE(rec.messages[1].second.find("none.xml"), std::string::npos);
    // Whitespace text nodes are kept.
    WriteBytes(dir / "ok.xml", "<a> <b/> </a>");
    const auto doc = LoadXmlDocument(dir / "ok.xml", rec.sink());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Document().child("a").first_child().type(), pugi::node_pcdata);
}

TEST(ModelDescription, GetAttributeValue) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<a x='1'>text</a>", armat::kXmlParseOptions));
    const pugi::xml_node a = doc.child("a");
    EXPECT_EQ(GetAttributeValue(a, "x"), "1");
    EXPECT_EQ(GetAttributeValue(a, "y"), "");
    EXPECT_EQ(GetAttributeValue(a.first_child(), "x"), "");  // a text node has no attributes
    EXPECT_EQ(GetAttributeValue(pugi::xml_node(), "x"), "");
}

// The shipped descriptions are what queues and tickets are made from: each must parse, be
// named after its model, and the default model must carry the fields the program relies on.
TEST(ShippedModels, AreListedAndNamedAfterTheirFiles) {
    const auto models = ListModels(kShippedModels);
    ASSERT_NE(std::find(models.begin(), models.end(), "Nimbar 9"), models.end());
    ASSERT_GE(models.size(), 2u);
    for (const std::string& m : models) {
        EXPECT_TRUE(fs::exists(kShippedModels / (m + ".xml"))) << m;
        EXPECT_FALSE(ListModelVersions(kShippedModels / (m + ".xml")).empty()) << m;
    }
    const auto versions = ListModelVersions(kShippedModels / "Nimbar 9.xml");
    ASSERT_GE(versions.size(), 2u);
    EXPECT_EQ(versions[0].minVersion, "3.0");
    EXPECT_EQ(versions[0].displayText.substr(0, 9), "3.0 - 3.9");
}

TEST(ShippedModels, NimbarRecordAndSniffers) {
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXmlQuietly(kShippedModels / "Nimbar 9.xml", doc));
    const pugi::xml_node v = SelectVersionElement(DescriptionRoot(doc), "3.0");
    ASSERT_TRUE(v);
    const pugi::xml_node item = v.select_node("Data/JTData/DataItem").node();
    int fields = 0;
    std::set<std::string> names;
    for (const auto& x : item.select_nodes(".//Field")) {
        ++fields;
        names.insert(x.node().attribute("name").value());
    }
    EXPECT_GE(fields, 40);
    for (const char* needed : {"JTEmulation", "JTFileName", "JTDataSize", "JTIPAddress", "JTCopies",
                               "JTDuplex", "JTStaple", "JTJobName", "linemark"})
        EXPECT_TRUE(names.count(needed)) << needed;
    const CSnifferList sniffers = CSnifferList::Build(doc, "3.0");
    ASSERT_EQ(sniffers.Entries().size(), 2u);
    EXPECT_EQ(sniffers.Entries()[0].name, "PDF");
    EXPECT_EQ(sniffers.Entries()[0].dllName, "signature.so");
    EXPECT_EQ(sniffers.Entries()[1].name, "TIFF");
    EXPECT_EQ(sniffers.Entries()[1].signatures.size(), 2u);
    EXPECT_EQ(CSnifferList::Build(doc, "4.2").Entries().size(), 2u);
    EXPECT_TRUE(CSnifferList::Build(doc, "9.0").Entries().empty());
}

}  // namespace
}  // namespace quillon::test
