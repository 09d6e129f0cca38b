/*
 * Checks the model linter against a clean description, kCleanModel, into which each table case
 * plants one mistake by text replacement. Each case must give exactly one finding with the
 * expected rule, severity, file and line. The fixture puts an empty sig.so and a copy of
 * tessel2.rcc in a temporary folder, and the same folder gets the Lint.xml file that is linted, so
 * the clean model's sniffer and the resource cases find their files. Further tests cover how
 * findings are ordered, a missing file, linting limited to one version range, the shipped models
 * and the README example.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "armat_frame/FrameSupport.h"
#include "core/lint/ModelLint.h"
#include "lint/LintModels.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;
using frame_test::TempDir;

// lineOf is searched in the planted text, not the clean one, so it can name text that only the
// replacement adds.
struct Planted {
    const char* what;
    std::vector<Replacement> replacements;
    const char* rule;
    LintSeverity severity;
    const char* lineOf;  // the finding is on the first line holding this text
};

// GoogleTest prints a failing parameter through this, so a failure names its case by the what
// text.
std::ostream& operator<<(std::ostream& os, const Planted& p) {
    return os << p.what;
}

// Renders one line per finding, such as "12: error [rule] text". It serves as the failure message
// and, compared with "", as the check that nothing was found.
std::string Describe(const std::vector<LintFinding>& findings) {
    std::string s;
    for (const LintFinding& f : findings)
        s += std::to_string(f.line) + ": " + SeverityName(f.severity) + " [" + f.rule + "] " +
             f.text + "\n";
    return s;
}

class ModelLint : public ::testing::Test {
protected:
    // The empty sig.so answers the clean model's Sniffer DLLName. Copying tessel2.rcc lets the
    // icon and bitmap cases reach image-missing rather than resource-missing.
    ModelLint() {
        dir_.Write("sig.so", "");
        options_.sniffersFolder = dir_.Path();
        fs::copy_file(QUILLON_BIN_DIR "/Models/tessel2.rcc", dir_.Path() / "tessel2.rcc");
    }

    // Every call rewrites the same Lint.xml, whose name matches the clean model's Model element,
    // so model-name-file fires only when the case changes that element.
    std::vector<LintFinding> Lint(const std::string& text) {
        return LintModelFile(dir_.Write("Lint.xml", text).string(), options_);
    }

    TempDir dir_;
    LintOptions options_;
};

class PlantedMistake : public ModelLint, public ::testing::WithParamInterface<Planted> {};

// Short names keep each table row compact.
constexpr auto E = LintSeverity::Error;
constexpr auto W = LintSeverity::Warning;

// Some cases plant two pieces so that only one rule fires. The late field JTLate is also used in
// the COPIES template so it is not reported as unused as well. The icon and bitmap cases first
// point ResourceDLL at tessel2.rcc, so what is missing is the image and not the module.
const Planted kPlanted[] = {
    // The file and its version ranges
    {"an element closed by another name", {{"</Tab>", "</Tabs>"}}, "xml-parse", E, "</Tabs>"},
    {"a malformed version",
     {{"MinVersion=\"1.0\"", "MinVersion=\"1.x\""}},
     "version-malformed",
     E,
     "<Version"},
    {"a range upside down",
     {{"MaxVersion=\"1.9\"", "MaxVersion=\"0.9\""}},
     "version-malformed",
     E,
     "<Version"},
    {"overlapping ranges",
     {{"</JTDescription>", "<Version MinVersion=\"1.5\" MaxVersion=\"2.0\"/>\n</JTDescription>"}},
     "version-overlap",
     E,
     "MinVersion=\"1.5\""},
    {"a released version outside its range",
     {{"\"1.0,1.2\"", "\"1.0, 2.1\""}},
     "version-released-outside",
     E,
     "<Version"},
    {"a model name that is not the file's",
     {{"<Model>Lint<", "<Model>Lint 2<"}},
     "model-name-file",
     W,
     "<Model>"},
    // The record
    {"an unknown field type",
     {{"\"WordField\"", "\"WordFeld\""}},
     "field-unknown-type",
     E,
     "JTCopies"},
    {"a repeated field name",
     {{"<Structure", "<Field name=\"JTDuplex\" xsi:type=\"ByteField\" length=\"1\"/>\n<Structure"}},
     "field-repeated",
     E,
     "JTDuplex\" xsi:type=\"ByteField\" length=\"1\"/>\n<Structure"},
    {"a length the type cannot have",
     {{"length=\"2\" defaultValue=\"1\"", "length=\"4\""}},
     "field-size",
     E,
     "JTCopies"},
    {"a count of none",
     {{"length=\"1\" defaultValue=\"0\"", "length=\"1\" count=\"0\""}},
     "field-size",
     E,
     "JTDuplex"},
    {"a structure without rows", {{"count=\"2\"", "count=\"x\""}}, "field-size", E, "<Structure"},
    {"a number out of the type's range",
     {{"defaultValue=\"1\"/>", "defaultValue=\"70000\"/>"}},
     "field-default",
     E,
     "JTCopies"},
    {"a text longer than its field",
     {{"\"A4\"", "\"A4 extra long\""}},
     "field-default",
     E,
     "\"Size\""},
    {"a plain field after a structure",
     {{"</Structure>",
       "</Structure>\n<Field name=\"JTLate\" xsi:type=\"ByteField\" length=\"1\"/>"},
      {"COPIES=%JTCopies%", "COPIES=%JTCopies% LATE=%JTLate%"}},
     "field-after-structure",
     W,
     "JTLate"},
    {"a field nothing shows or uses",
     {{"<Structure", "<Field name=\"JTSpare\" xsi:type=\"ByteField\" length=\"1\"/>\n<Structure"}},
     "field-unused",
     W,
     "JTSpare"},
    // Command templates
    {"a reference naming no field",
     {{"%JTCopies%", "%JTCopes%"}},
     "template-unknown-field",
     E,
     "COPIES="},
    {"a loop naming no structure",
     {{"%loop Tray%", "%loop Trays%"}},
     "template-unknown-structure",
     E,
     "TRAYS="},
    {"a percent sign that never closes",
     {{"%JTCopies%\"", "%JTCopies% 100%\""}},
     "template-unclosed",
     E,
     "COPIES="},
    {"a reference with nothing before it",
     {{"COPIES=%JTCopies%", "%JTCopies%"}},
     "template-bare-reference",
     W,
     "\"%JTCopies%\""},
    {"a reference just before the loop's end",
     {{"(%Tray.Size%)", "(%Tray.Size%"}},
     "template-before-endloop",
     W,
     "TRAYS="},
    {"a loop over rows without marks",
     {{"name=\"linemark\"", "name=\"mark\""}},
     "loop-without-linemark",
     W,
     "TRAYS="},
    {"a condition naming no field",
     {{"<Copies>", "<Copies><Condition Key=\"JTNone\" rel=\"==\" Value=\"1\"/>"}},
     "command-unknown-field",
     E,
     "JTNone"},
    {"a sort naming no field",
     {{"<Format Description=\"TRAYS",
       "<Format SortBy=\"Tray.Sise\" SortType=\"ascending\" "
       "Description=\"TRAYS"}},
     "command-unknown-field",
     E,
     "Tray.Sise"},
    {"an item set naming no field",
     {{"%JTCopies%\"/>", "%JTCopies%\"><ItemSet Key=\"JTNone\"/></Format>"}},
     "itemset-unknown-field",
     E,
     "JTNone"},
    {"an item value the field cannot hold",
     {{"%JTCopies%\"/>",
       "%JTCopies%\">\n<ItemSet Key=\"JTCopies\">\n<Item Command=\"MANY\" Value=\"70000\"/>\n"
       "</ItemSet></Format>"}},
     "itemset-value",
     E,
     "MANY"},
    {"an item set key with a structure prefix",
     {{"(%Tray.Size%)%endloop%\"/>",
       "(%Tray.Size%)%endloop%\"><ItemSet Key=\"Tray.Size\"/></Format>"}},
     "itemset-structure-key",
     W,
     "ItemSet"},
    // The form
    {"a link naming no field",
     {{"<Link Key=\"JTCopies\"/>", "<Link Key=\"JTCopy\"/>"}},
     "link-unknown-field",
     E,
     "JTCopy"},
    {"a grid linking no structure",
     {{"<Link Key=\"Tray\"/>", "<Link Key=\"Trays\"/>"}},
     "link-unknown-field",
     E,
     "Trays\"/>"},
    {"a control kind the editor does not know",
     {{"</Tab>",
       "<Control xsi:type=\"UIKnob\" name=\"Knob\" X=\"100\" Y=\"8\" W=\"9\" H=\"9\"/>\n"
       "</Tab>"}},
     "control-unknown-kind",
     E,
     "UIKnob"},
    {"an item the field cannot hold",
     {{"<Control xsi:type=\"UICheckBox\" name=\"Duplex\" X=\"8\" Y=\"24\" W=\"80\" H=\"10\">"
       "<Link Key=\"JTDuplex\"/></Control>",
       "<Control xsi:type=\"UIDropDownList\" name=\"Duplex\" X=\"8\" Y=\"24\" W=\"80\" H=\"40\">"
       "<Link Key=\"JTDuplex\"/>\n<Item name=\"1\" Value=\"1\"/>\n<Item name=\"2\" "
       "Value=\"300\"/>\n"
       "</Control>"}},
     "item-value",
     E,
     "Value=\"300\""},
    {"a condition naming no control",
     {{"name=\"Duplex\" rel", "name=\"Duplx\" rel"}},
     "constraint-unknown-control",
     E,
     "Duplx"},
    {"an action naming no control",
     {{"UIAction name=\"Copies\"", "UIAction name=\"Copie\""}},
     "action-unknown-control",
     E,
     "Copie\""},
    {"a condition that can never hold",
     {{"rel=\"==\" Value=\"1\"", "rel=\"==\" Value=\"2\""}},
     "constraint-never-holds",
     W,
     "<Condition"},
    {"a control off its page",
     {{"X=\"8\" Y=\"8\"", "X=\"-8\" Y=\"8\""}},
     "control-off-page",
     W,
     "UISpin"},
    {"a control without a size",
     {{"W=\"80\" H=\"10\"", "W=\"80\" H=\"0\""}},
     "control-off-page",
     W,
     "UICheckBox"},
    {"controls on top of each other",
     {{"Y=\"24\"", "Y=\"12\""}},
     "control-overlap",
     W,
     "UICheckBox"},
    {"two pages of one name",
     {{"</Tab>", "</Tab>\n<Tab stringRef=\"Job\"/>"}},
     "page-repeated",
     W,
     "<Tab stringRef=\"Job\"/>"},
    {"a resource module that is not there",
     {{"<UserInterface>", "<UserInterface ResourceDLL=\"none.rcc\">"}},
     "resource-missing",
     W,
     "<UserInterface"},
    {"an icon the resource module lacks",
     {{"<UserInterface>", "<UserInterface ResourceDLL=\"tessel2.rcc\">"},
      {"<Tab stringRef=\"Job\">", "<Tab stringRef=\"Job\" Image=\"9\">"}},
     "image-missing",
     W,
     "<Tab"},
    {"a bitmap the resource module lacks",
     {{"<UserInterface>", "<UserInterface ResourceDLL=\"tessel2.rcc\">"},
      {"</Tab>",
       "<Control xsi:type=\"UIImageSet\" name=\"Pic\" X=\"100\" Y=\"8\" W=\"9\" H=\"9\">\n"
       "<Image name=\"a\" id=\"101\"/>\n<Image name=\"b\" id=\"4\"/>\n</Control>\n</Tab>"}},
     "image-missing",
     W,
     "id=\"4\""},
    // Sniffers
    {"a sniffer library that is not installed",
     {{"sig.so", "nosuch.so"}},
     "sniffer-missing",
     E,
     "<Sniffer "},
    {"a line break in a sniffer list",
     {{"<SnifferList><Sniffer", "<SnifferList>\n  <Sniffer"}},
     "sniffer-whitespace",
     W,
     "<SnifferList>"},
    {"a signature that is not hexadecimal",
     {{"2550", "25PD"}},
     "sniffer-signature",
     W,
     "<Signature"},
    // IPP attributes
    {"an IPP attribute with a field and a constant",
     {{"</JTCommandSet>",
       "</JTCommandSet>\n<IppAttributes><Attribute name=\"copies\" field=\"JTCopies\" "
       "value=\"2\"/></IppAttributes>"}},
     "ipp-attribute",
     E,
     "<IppAttributes>"},
    {"an IPP attribute of an unknown syntax",
     {{"</JTCommandSet>",
       "</JTCommandSet>\n<IppAttributes><Attribute name=\"copies\" field=\"JTCopies\" "
       "syntax=\"number\"/></IppAttributes>"}},
     "ipp-attribute",
     E,
     "<IppAttributes>"},
    {"an IPP attribute of a field that is not there",
     {{"</JTCommandSet>",
       "</JTCommandSet>\n<IppAttributes><Attribute name=\"sides\" "
       "field=\"JTSides\"/></IppAttributes>"}},
     "ipp-field",
     E,
     "<IppAttributes>"},
    {"an IPP map of a value the field cannot hold",
     {{"</JTCommandSet>",
       "</JTCommandSet>\n<IppAttributes><Attribute name=\"sides\" field=\"JTDuplex\"><Map "
       "value=\"long\" to=\"two-sided-long-edge\"/></Attribute></IppAttributes>"}},
     "ipp-map",
     W,
     "<IppAttributes>"},
};

TEST_P(PlantedMistake, IsTheOneFindingOnItsLine) {
    const Planted& p = GetParam();
    const std::string text = PlantMistake(p.replacements);
    const std::vector<LintFinding> findings = Lint(text);
    // Exactly one finding is required, so a mistake that also trips a second rule fails here, and
    // Describe lists every finding.
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    EXPECT_EQ(findings[0].rule, p.rule) << Describe(findings);
    EXPECT_EQ(findings[0].severity, p.severity);
    // LineHolding counts newlines before the first occurrence. For the closing-tag case, "</Tabs>"
    // sits on the line that "</Tab>" held, which is the expected line.
    EXPECT_EQ(findings[0].line, LineHolding(text, p.lineOf)) << Describe(findings);
    // The reported file is the full path of the linted file inside the fixture's folder.
    EXPECT_EQ(findings[0].file, (dir_.Path() / "Lint.xml").string());
}

// ValuesIn makes one test per table entry, under the prefix Each.
INSTANTIATE_TEST_SUITE_P(Each, PlantedMistake, ::testing::ValuesIn(kPlanted));

TEST_F(ModelLint, TheCleanDescriptionHasNoFinding) {
    EXPECT_EQ(Describe(Lint(kCleanModel)), "");
}

// The order asserted is all errors by line, then all warnings by line. The WordFeld error on the
// JTCopies field precedes the JTCopes error in the COPIES template. The off-page warning comes
// last although its control lies earlier in the text than the template.
TEST_F(ModelLint, ErrorsComeBeforeWarningsEachInLineOrder) {
    const std::vector<LintFinding> findings = Lint(PlantMistake({
        {"X=\"8\" Y=\"8\"", "X=\"-8\" Y=\"8\""},  // warning, early
        {"%JTCopies%\"", "%JTCopes%\""},          // error, late
        {"\"WordField\"", "\"WordFeld\""},        // error, early
    }));
    ASSERT_EQ(findings.size(), 3u) << Describe(findings);
    EXPECT_EQ(findings[0].rule, "field-unknown-type");
    EXPECT_EQ(findings[1].rule, "template-unknown-field");
    EXPECT_EQ(findings[2].rule, "control-off-page");
}

TEST_F(ModelLint, AMissingFileIsAnErrorOnLineOne) {
    const std::vector<LintFinding> findings =
        LintModelFile((dir_.Path() / "absent.xml").string(), options_);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].line, 1);
    EXPECT_EQ(findings[0].severity, LintSeverity::Error);
}

// A second range, 2.0 to 2.9, is appended that holds a field of the unknown type Nothing. Version
// 1.2 falls in the first range, 1.0 to 1.9, and is clean. Version 2.0 selects the second range and
// its one error. Version 7.0 falls in neither range and gives only version-not-found.
TEST_F(ModelLint, AVersionLimitsTheCheckToItsRange) {
    // The mistake lies in the second range only.
    const std::string text = PlantMistake(
        {{"</JTDescription>",
          "<Version MinVersion=\"2.0\" MaxVersion=\"2.9\"><Data><JTData><DataItem name=\"J\">"
          "<Field name=\"A\" xsi:type=\"Nothing\" length=\"1\"/></DataItem></JTData></Data>"
          "</Version>\n</JTDescription>"}});
    options_.version = "1.2";
    EXPECT_EQ(Describe(Lint(text)), "");
    options_.version = "2.0";
    // Only errors are counted here, so any warnings from the bare second range do not affect the
    // result.
    EXPECT_EQ(CountErrors(Lint(text)), 1);
    options_.version = "7.0";
    const std::vector<LintFinding> none = Lint(text);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].rule, "version-not-found");
}

// Nimbar 9 keeps PageException.Media, which nothing shows or prints: removing it would change
// the record of every ticket saved with it. That warning is the shipped models' only finding.
TEST(ShippedModels, HaveNoErrors) {
    LintOptions options;
    options.sniffersFolder = QUILLON_BIN_DIR "/Sniffers";
    for (const char* model : {"Nimbar 9.xml", "Tessel 2.xml"}) {
        const std::vector<LintFinding> findings =
            LintModelFile(std::string(QUILLON_BIN_DIR "/Models/") + model, options);
        EXPECT_EQ(CountErrors(findings), 0) << model << "\n" << Describe(findings);
        // With no errors allowed, requiring every finding to mention Media limits the shipped
        // models to that one kind of warning.
        for (const LintFinding& f : findings)
            EXPECT_NE(f.text.find("Media"), std::string::npos) << model << "\n"
                                                               << Describe(findings);
    }
}

TEST(ReadmeExample, HasNoFindings) {
    std::ifstream in(QUILLON_SOURCE_DIR "/README.md");
    const std::string readme{std::istreambuf_iterator<char>(in), {}};
    std::smatch m;
    // The capture runs from <JTDescription up to the next backtick, which is the closing fence, so
    // the example must itself hold no backtick.
    ASSERT_TRUE(std::regex_search(readme, m, std::regex("```xml\n(<JTDescription[^`]*)```")));
    TempDir dir;
    LintOptions options;
    options.sniffersFolder = QUILLON_BIN_DIR "/Sniffers";
    const std::vector<LintFinding> findings =
        LintModelFile(dir.Write("Nimbar 9.xml", m[1].str()).string(), options);
    EXPECT_EQ(Describe(findings), "");
}

}  // namespace
}  // namespace quillon::test
