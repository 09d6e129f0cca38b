/*
 * Checks saving a record to, and loading it from, a line-based text file of name=value pairs
 * through SaveToTXTFile and LoadFromTXTFile. The TextForm fixture gives each test its own file in
 * the temporary folder, named after the test and removed before and after it. Its helpers write,
 * read, save to and load from that path. Tests cover line order, the form each field kind takes,
 * what loading skips, and the refusal of missing files, special files and a missing buffer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "EngineHarness.h"

namespace armat::test {
namespace {

class TextForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name keeps tests from sharing a file. Removing it first stops a file left by an
        // earlier run from counting as existing.
        path_ = ::testing::TempDir() + "armat_textform_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jt2";
        std::remove(path_.c_str());
    }
    void TearDown() override { std::remove(path_.c_str()); }

    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    HRESULT Save(Harness& h) { return h.engine.SaveToTXTFile(Bstr(path_)); }
    HRESULT Load(Harness& h) { return h.engine.LoadFromTXTFile(Bstr(path_)); }

    std::string path_;
};

// Offsets: X 0, Name 2, T 10, W 22, D 24, B 28, C 29, U 30, Note 34.
const std::string kFields = Model(
    "<Field name='X' xsi:type='ShortField' length='2'/>"
    "<Field name='Name' xsi:type='StringField' length='8'/>"
    "<Field name='T' xsi:type='StringField' length='4' count='3'/>"
    "<Field name='W' xsi:type='WordField' length='2'/>"
    "<Field name='D' xsi:type='DWordField' length='4'/>"
    "<Field name='B' xsi:type='BooleanField' length='1'/>"
    "<Field name='C' xsi:type='CharType' length='1'/>"
    "<Field name='U' xsi:type='UnicodeStringField' length='4'/>"
    "<Field name='Note' xsi:type='StringField' length='16'/>");

TEST_F(TextForm, ExportAppendsLinesInTableOrder) {
    Harness h;
    ASSERT_EQ(h.Load(Model("<Field name='X' xsi:type='ShortField' length='2'/>"
                           "<Field name='Name' xsi:type='StringField' length='8'/>")),
              S_OK);
    h.Put("X", 0, Variant::I2(7));
    h.PutText("Name", 0, "Job1");
    Write("Header=1\n");
    // Saving appends to a file that must already exist rather than replacing it.
    ASSERT_EQ(Save(h), S_OK);
    // Bucket of "X" is 88, of "Name" 2912417 % 7919 = 6144.
    EXPECT_EQ(Read(), "Header=1\nX=7\nName=Job1\n");
    // A second save appends the same lines again.
    ASSERT_EQ(Save(h), S_OK);
    EXPECT_EQ(Read(), "Header=1\nX=7\nName=Job1\nX=7\nName=Job1\n");
}

TEST_F(TextForm, ValuesOfEveryKind) {
    Harness h;
    ASSERT_EQ(h.Load(kFields), S_OK);
    h.PutText("T", 0, "a");
    h.PutText("T", 2, "c");
    h.Put("W", 0, Variant::I2(-1));
    h.Put("D", 0, Variant::I4(-1));
    h.Put("B", 0, Variant::Bool(true));
    h.Put("C", 0, Variant::UI1('A'));
    h.PutText("Note", 0, "two\r\nlines");
    // The UnicodeStringField's two bytes are set directly at its offset, 30.
    std::memcpy(&h.record[30], "uv", 2);  // U
    Write("");
    ASSERT_EQ(Save(h), S_OK);
    const std::string text = Read();
    // A true boolean is stored as 255, the char is saved as its numeric code, W and D are saved as
    // signed values, and array elements each get an indexed line. The CR LF in Note becomes two
    // spaces.
    for (const char* line : {"X=0\n", "Name=\n", "T[0]=a\n", "T[1]=\n", "T[2]=c\n", "W=-1\n",
                             "D=-1\n", "B=255\n", "C=65\n", "U=uv\n", "Note=two  lines\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    EXPECT_NE(text.find("T[0]=a\nT[1]=\nT[2]=c\n"), std::string::npos);
}

TEST_F(TextForm, ImportRoundTripsAndSkipsWhatItCannotUse) {
    Harness h;
    ASSERT_EQ(h.Load(kFields), S_OK);
    h.PutText("T", 1, "keep");
    Write(
        "TicketName=Mine\r\n"
        "T[0]=a\r\nT[1]=\nT[2]=c\n"
        "W=-1\n"
        "D=-1\n"
        "B=255\n"
        "X[0]=5\n"
        "Name=a=b\n"
        "Note=see [1]\n"
        "U=zz\n"
        "C=321\n"
        "=9\n"
        "no equals sign\n"
        "Unknown=3\n");
    // An empty value leaves T[1] as it was, and an index on a single field still reaches X. Name
    // keeps everything after the first '='. The Note and U lines leave those fields empty, and C
    // keeps only the low byte of 321.
    ASSERT_EQ(Load(h), S_OK);
    EXPECT_EQ(h.Text("T", 0), "a");
    EXPECT_EQ(h.Text("T", 1), "keep");
    EXPECT_EQ(h.Text("T", 2), "c");
    EXPECT_EQ(h.Get("W").iVal, -1);
    EXPECT_EQ(h.record[22], 0xFF);
    EXPECT_EQ(h.record[23], 0xFF);
    EXPECT_EQ(h.Get("D").lVal, -1);
    EXPECT_EQ(h.Get("B").bVal, 255);
    EXPECT_EQ(h.Get("X").iVal, 5);
    EXPECT_EQ(h.Text("Name"), "a=b");
    EXPECT_EQ(h.Text("Note"), "");
    EXPECT_EQ(h.Text("U"), "");
    EXPECT_EQ(h.Get("C").bVal, 321 & 0xFF);
}

TEST_F(TextForm, BooleanAndIndexedLines) {
    Harness h;
    ASSERT_EQ(h.Load(kFields), S_OK);
    // Only numbers are read for booleans: 1 and 255 are stored as given, while true stores 0.
    const std::pair<const char*, int> cases[] = {{"B=1\n", 1}, {"B=255\n", 255}, {"B=true\n", 0}};
    for (const auto& [line, stored] : cases) {
        Write(line);
        ASSERT_EQ(Load(h), S_OK);
        EXPECT_EQ(h.Get("B").bVal, stored) << line;
    }
    // An index past the last element is clamped to it, so 9 lands in T[2].
    Write("T[9]=last\nT[1=x\n");
    ASSERT_EQ(Load(h), S_OK);
    EXPECT_EQ(h.Text("T", 2), "last");
    EXPECT_EQ(h.Text("T", 0), "x") << "no closing bracket reads as index 0";
}

TEST_F(TextForm, LaterLinesWin) {
    Harness h;
    ASSERT_EQ(h.Load(kFields), S_OK);
    Write("X=1\nX=2\n");
    ASSERT_EQ(Load(h), S_OK);
    EXPECT_EQ(h.Get("X").iVal, 2);
}

TEST_F(TextForm, MissingFilesFailWithoutCreatingAnything) {
    Harness h;
    ASSERT_EQ(h.Load(kFields), S_OK);
    // Both report STG_E_FILENOTFOUND for a missing file, a missing folder or a null path, and
    // neither creates the file.
    EXPECT_EQ(Save(h), STG_E_FILENOTFOUND);
    EXPECT_EQ(Load(h), STG_E_FILENOTFOUND);
    EXPECT_FALSE(std::ifstream(path_).good());
    EXPECT_EQ(h.engine.SaveToTXTFile(Bstr("/nonexistent-dir/x.jt2")), STG_E_FILENOTFOUND);
    EXPECT_EQ(h.engine.LoadFromTXTFile(nullptr), STG_E_FILENOTFOUND);
}

// A FIFO without a writer would hold the open forever and /dev/zero would fill memory.
TEST_F(TextForm, FoldersFifosAndDevicesAreRefusedWithoutWaiting) {
    Harness h;
    ASSERT_EQ(h.Load(kFields), S_OK);
    const std::string fifo = path_ + ".fifo";
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), ::testing::TempDir()}) {
        SCOPED_TRACE(path);
        // Each special path is refused with E_ACCESSDENIED, for loading and for saving.
        EXPECT_EQ(h.engine.LoadFromTXTFile(Bstr(path)), E_ACCESSDENIED);
        EXPECT_EQ(h.engine.SaveToTXTFile(Bstr(path)), E_ACCESSDENIED);
    }
    std::remove(fifo.c_str());
}

TEST_F(TextForm, WithoutBufferNothingIsReadOrWritten) {
    Harness h;
    ASSERT_EQ(h.Attach(kFields), S_OK);
    Write("X=1\n");
    // Attached without a buffer, both calls fail with E_POINTER and the file keeps its content.
    EXPECT_EQ(Save(h), E_POINTER);
    EXPECT_EQ(Load(h), E_POINTER);
    EXPECT_EQ(Read(), "X=1\n");
}

}  // namespace
}  // namespace armat::test
