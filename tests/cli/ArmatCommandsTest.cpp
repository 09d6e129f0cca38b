/*
 * End-to-end tests of quillon-cli's fields and defaults commands, which load a model description
 * through the component and print its layout or its default record. The Cli fixture runs the
 * program through a shell with ARMAT_REGISTRY set to a registration file inside a private TempDir,
 * so unless a test writes that file the component is found beside the program. ModelFile writes a
 * Model() description into the same folder. Tests compare stdout, stderr and exit status exactly,
 * covering version and data item selection, broken input, the library fallback and ARMAT_TRACE
 * output.
 */
#include <sys/wait.h>

#include <sstream>

#include "armat/RegistryFile.h"
#include "armat_frame/FrameSupport.h"
#include "cli/CliRun.h"

namespace frame_test {
namespace {

using quillon::test::CliRun;
using quillon::test::ShellQuote;

class Cli : public ::testing::Test {
protected:
    // Runs quillon-cli with its own registration file (empty unless a test writes it), so
    // the component comes from the library beside the program.
    CliRun Run(const std::vector<std::string>& args, const std::string& env = "") {
        // The variable assignment precedes the program, so the shell sets it for this one command
        // only; env follows it unquoted, so a caller can add further NAME=value words.
        std::string cmd = "ARMAT_REGISTRY=" + ShellQuote((dir_.Path() / "registry").string()) +
                          " " + env + " " + quillon::test::CliProgram();
        for (const auto& a : args)
            cmd += " " + ShellQuote(a);
        // Standard error goes to a file in the same folder, written over on every run.
        return quillon::test::RunShell(cmd, dir_.Path() / "stderr");
    }

    std::string ModelFile(const std::string& items, const std::string& name = "model.xml") {
        return dir_.Write(name, Model(items)).string();
    }

    TempDir dir_;
};

TEST_F(Cli, FieldsPrintsTheLayoutInTableOrder) {
    const std::string model = ModelFile(
        "<DataItem name=\"First\">"
        "<Field name=\"A\" xsi:type=\"ShortField\" length=\"2\"/>"
        "<Field name=\"B\" xsi:type=\"StringField\" length=\"32\" count=\"3\"/>"
        "<Field name=\"C\" xsi:type=\"LongField\" length=\"4\"/>"
        "</DataItem>"
        "<DataItem name=\"Second\">"
        "<Field name=\"P\" xsi:type=\"WordField\" length=\"2\"/>"
        "<Structure name=\"S\" count=\"4\">"
        "<Field name=\"X\" xsi:type=\"ByteField\" length=\"1\"/>"
        "<Field name=\"Y\" xsi:type=\"WordField\" length=\"2\"/>"
        "</Structure></DataItem>");
    struct Case {
        std::vector<std::string> extra;
        std::string expected;
    };
    // Each line is the name, a number, then offset, length and count, ending with a size line. In
    // First, A takes 2 bytes at 0, B of 32 bytes times 3 starts at 2, C starts at 2 + 96 = 98, so
    // size is 98 + 4 = 102. In Second, the structure is laid out field by field: S.X takes 4 bytes
    // from 2, S.Y 8 bytes from 6, size 14. Without --dataitem the first item is used; an unknown
    // item lays out nothing.
    const Case cases[] = {
        {{}, "A\t2\t0\t2\t1\nB\t8\t2\t32\t3\nC\t3\t98\t4\t1\nsize\t102\n"},
        {{"--dataitem", "First"}, "A\t2\t0\t2\t1\nB\t8\t2\t32\t3\nC\t3\t98\t4\t1\nsize\t102\n"},
        {{"--dataitem", "Second"},
         "P\t18\t0\t2\t1\nS.X\t16\t2\t1\t4\nS.Y\t18\t6\t2\t4\nsize\t14\n"},
        {{"--dataitem", "Third"}, "size\t0\n"},
    };
    for (const Case& c : cases) {
        // Version 3.0 lies inside the model's 1.0 to 9.9 range.
        std::vector<std::string> args = {"fields", model, "--version", "3.0"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.err, "");
    }
    // A version outside every range lays nothing out.
    EXPECT_EQ(Run({"fields", model, "--version", "10.0"}).out, "size\t0\n");
}

TEST_F(Cli, DefaultsPrintsTheDefaultRecordAsText) {
    const std::string model = ModelFile(
        "<DataItem name=\"JobTicket\">"
        "<Field name=\"Copies\" xsi:type=\"WordField\" length=\"2\" defaultValue=\"1\"/>"
        "<Field name=\"Name\" xsi:type=\"StringField\" length=\"8\" defaultValue=\"Job1\"/>"
        "<Field name=\"T\" xsi:type=\"StringField\" length=\"4\" count=\"3\" defaultValue=\"x\"/>"
        "<Field name=\"Flag\" xsi:type=\"BooleanField\" length=\"1\" defaultValue=\"True\"/>"
        "<Field name=\"Tray\" xsi:type=\"ByteField\" length=\"1\"/>"
        "<Structure name=\"S\" count=\"2\">"
        "<Field name=\"X\" xsi:type=\"ByteField\" length=\"1\" defaultValue=\"7\"/>"
        "</Structure></DataItem>");
    const CliRun r = Run({"defaults", model, "--version", "3.0"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The lines do not follow declaration order, so the test pins the order the command gives;
    // arrays print one line per element, an unset ByteField prints 0 and a BooleanField default of
    // True prints 255.
    EXPECT_EQ(r.out,
              "T[0]=x\nT[1]=x\nT[2]=x\nTray=0\nCopies=1\nS.X[0]=7\nS.X[1]=7\nName=Job1\n"
              "Flag=255\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, ShippedModelsLayOutAndGiveTheirDefaults) {
    // A model shipped in the source tree; only a few known lines are checked, since the rest of
    // the output follows the file.
    const std::string nimbar = QUILLON_SOURCE_DIR "/models/Nimbar 9.xml";
    const CliRun fields = Run({"fields", nimbar, "--version", "3.0"});
    ASSERT_EQ(fields.status, 0) << fields.err;
    EXPECT_NE(fields.out.find("JTCopies\t18\t"), std::string::npos);
    const CliRun defaults = Run({"defaults", nimbar, "--version", "3.0"});
    ASSERT_EQ(defaults.status, 0) << defaults.err;
    EXPECT_NE(defaults.out.find("\nJTCopies=1\n"), std::string::npos);
    EXPECT_NE(defaults.out.find("JTPaperSize=A4\n"), std::string::npos);
}

TEST_F(Cli, BrokenOrMissingFilesFailWithTheParsersReason) {
    const std::string broken = dir_.Write("broken.xml", "<JTDescription><Version></JTDescription>");
    // Each failure exits 1 and names both the reason and the file on stderr; for the broken file
    // stdout must also stay empty.
    for (const char* cmd : {"fields", "defaults"}) {
        SCOPED_TRACE(cmd);
        CliRun r = Run({cmd, broken, "--version", "1.0"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Start-end tags mismatch"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("broken.xml"), std::string::npos) << r.err;
        r = Run({cmd, (dir_.Path() / "none.xml").string(), "--version", "1.0"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("File was not found"), std::string::npos) << r.err;
        // A well-formed file whose root element is not JTDescription is refused too.
        r = Run({cmd, dir_.Write("other.xml", "<Other/>").string(), "--version", "1.0"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("no /JTDescription element"), std::string::npos) << r.err;
    }
}

TEST_F(Cli, FallsBackToTheLibraryBesideTheProgram) {
    // Registered, but the library named is gone: the one beside quillon-cli is used.
    RegistryFile f;
    // Registers the class at a library path that does not exist, so the program has to fall back
    // to the library beside it.
    f.SetValue("CLSID\\" + GuidToString(CLSID_Armature) + "\\InprocServer32", "",
               (dir_.Path() / "moved" / "libarmat.so").string());
    std::string error;
    ASSERT_TRUE(f.Save(dir_.Path() / "registry", &error)) << error;
    // An empty model still runs and lays out nothing, which is enough to show the component
    // loaded.
    const CliRun r = Run({"fields", ModelFile(""), "--version", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "size\t0\n");
}

TEST_F(Cli, TraceTextsGoToStderrOnlyWhenAsked) {
    const std::string model = ModelFile(
        "<DataItem name=\"D\"><Field name=\"A\" xsi:type=\"ShortField\" length=\"2\"/></DataItem>");
    const CliRun quiet = Run({"fields", model, "--version", "3.0"});
    EXPECT_EQ(quiet.err, "");
    // ARMAT_TRACE=1 is a leading shell word, so only this run sees it; stdout must be the same as
    // without tracing.
    const CliRun traced = Run({"fields", model, "--version", "3.0"}, "ARMAT_TRACE=1");
    EXPECT_EQ(traced.out, quiet.out);
    // Counts every occurrence, overlapping ones included, since each search resumes one character
    // after the last match.
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (auto at = traced.err.find(text); at != std::string::npos;
             at = traced.err.find(text, at + 1))
            ++n;
        return n;
    };
    // One object: one construction and one destruction text.
    EXPECT_EQ(count("[Armature] - CArmature -\n "), 1u) << traced.err;
    EXPECT_EQ(count("[Armature] - ~CArmature -\n"), 1u) << traced.err;
    EXPECT_NE(traced.err.find("[Armature] -  AttachItems -\n "), std::string::npos);
    EXPECT_NE(traced.err.find("[Armature] - getSize = 2\n "), std::string::npos);
    // A value of 0 turns tracing off.
    EXPECT_EQ(Run({"fields", model, "--version", "3.0"}, "ARMAT_TRACE=0").err, "");
}

}  // namespace
}  // namespace frame_test
