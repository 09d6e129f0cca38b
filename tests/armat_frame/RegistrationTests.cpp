/*
 * Tests that drive the built library's DllRegisterServer and DllUnregisterServer against a
 * registry file private to each test, then load the file back through RegistryFile and compare
 * flat rows of key, value name and value. Entries turns a loaded file into those rows, LoadOrFail
 * turns a parse failure into a test failure, and ExpectedEntries lists, in order, the exact rows
 * registration must produce. The tests check that registering twice changes nothing, that other
 * keys survive both directions, that removal ignores case, that a malformed file is refused
 * untouched, that missing folders are created, and that escaping round-trips.
 */
#include <climits>

#include "FrameSupport.h"
#include "armat/RegistryFile.h"

namespace frame_test {
namespace {

using Entry = std::tuple<std::string, std::string, std::string>;  // key, value name, value

// Rows follow the order Keys() returns; a key with no values still gives one row with value name
// "(key)" and an empty value, so bare keys such as Programmable are compared too.
std::vector<Entry> Entries(const RegistryFile& f) {
    std::vector<Entry> out;
    for (const auto& k : f.Keys()) {
        if (k.values.empty()) out.emplace_back(k.path, "(key)", "");
        for (const auto& [n, v] : k.values)
            out.emplace_back(k.path, n, v);
    }
    return out;
}

RegistryFile LoadOrFail(const fs::path& p) {
    std::string error;
    auto f = RegistryFile::Load(p, &error);
    EXPECT_TRUE(f) << error;
    // On a failed load an empty RegistryFile is returned, so the caller's comparison fails instead
    // of dereferencing an empty result.
    return f ? *f : RegistryFile();
}

std::vector<Entry> ExpectedEntries() {
    char real[PATH_MAX];
    // InprocServer32 and the type library entry are expected to hold the resolved absolute path of
    // the library, so the expected text is the realpath of kLibraryPath, not the path as written.
    EXPECT_TRUE(realpath(kLibraryPath, real));
    const std::string clsid = "{5B1E0F3A-2C47-4D8E-9A61-3F0C72B41E02}";
    const std::string libid = "{5B1E0F3A-2C47-4D8E-9A61-3F0C72B41E01}";
    const std::string c = "CLSID\\" + clsid;
    // Order matters: the rows are compared as a vector, so registration must write these keys in
    // exactly this sequence.
    return {
        {"Armat.Armature.1", "", "Armature Class"},
        {"Armat.Armature.1\\CLSID", "", clsid},
        {"Armat.Armature", "", "Armature Class"},
        {"Armat.Armature\\CLSID", "", clsid},
        {"Armat.Armature\\CurVer", "", "Armat.Armature.1"},
        {c, "", "Armature Class"},
        {c + "\\ProgID", "", "Armat.Armature.1"},
        {c + "\\VersionIndependentProgID", "", "Armat.Armature"},
        {c + "\\Programmable", "(key)", ""},
        {c + "\\InprocServer32", "", real},
        {c + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {c + "\\TypeLib", "", libid},
        {"TypeLib\\" + libid + "\\1.0", "", "Armat 1.0 Type Library"},
        {"TypeLib\\" + libid + "\\1.0\\0\\linux", "", real},
        {"TypeLib\\" + libid + "\\1.0\\FLAGS", "", "0"},
    };
}

using Registration = RegistryFixture;

TEST_F(Registration, WritesExactlyTheClassEntries) {
    ASSERT_EQ(Library::Get().registerServer(), S_OK);
    EXPECT_EQ(Entries(LoadOrFail(registry_)), ExpectedEntries());
    // Registering again changes nothing.
    const std::string once = ReadRegistry();
    ASSERT_EQ(Library::Get().registerServer(), S_OK);
    // Compared as raw bytes, so a second registration may not even reorder or re-escape the file.
    EXPECT_EQ(ReadRegistry(), once);
}

TEST_F(Registration, LeavesOtherEntriesAloneBothWays) {
    // Three other keys: an unrelated class, a value holding an escaped backslash, and a key whose
    // name is the component's class key plus one more character, which removal must not take for
    // one of its own.
    const std::string others =
        "[CLSID\\{00000000-1111-2222-3333-444444444444}\\InprocServer32]\n"
        "@=/opt/other/libother.so\nThreadingModel=Both\n"
        "[Other.Thing]\n@=Other \\\\ thing\n"
        "[CLSID\\{5B1E0F3A-2C47-4D8E-9A61-3F0C72B41E02}X]\n@=a neighbour with a longer name\n";
    std::ofstream(registry_) << others;
    const auto before = Entries(LoadOrFail(registry_));

    ASSERT_EQ(Library::Get().registerServer(), S_OK);
    auto expected = before;
    for (const Entry& e : ExpectedEntries())
        expected.push_back(e);
    // The component's rows come after the keys already present, not merged in among them.
    EXPECT_EQ(Entries(LoadOrFail(registry_)), expected);

    ASSERT_EQ(Library::Get().unregisterServer(), S_OK);
    EXPECT_EQ(Entries(LoadOrFail(registry_)), before);
    // The two backslashes stored in the file read back as one, so rewriting the file kept the
    // escaping intact.
    EXPECT_EQ(LoadOrFail(registry_).GetValue("Other.Thing"), "Other \\ thing");
}

TEST_F(Registration, UnregisterRemovesEntriesWrittenInAnyCase) {
    // Keys written in lower case and in upper case are both removed, so unregistration matches key
    // names without regard to case.
    std::ofstream(registry_) << "[clsid\\{5b1e0f3a-2c47-4d8e-9a61-3f0c72b41e02}\\InprocServer32]\n"
                                "@=/old/libarmat.so\n[ARMAT.ARMATURE]\n@=Armature Class\n";
    ASSERT_EQ(Library::Get().unregisterServer(), S_OK);
    EXPECT_TRUE(LoadOrFail(registry_).Keys().empty());
}

TEST_F(Registration, MalformedFileIsRefusedAndKeptAsItWas) {
    // The third line is neither a [key] header nor a name=value line, so the file cannot be
    // parsed.
    const std::string broken = "[Some.Key]\n@=x\nthis line is neither\n";
    std::ofstream(registry_) << broken;
    EXPECT_EQ(Library::Get().registerServer(), SELFREG_E_CLASS);
    EXPECT_EQ(Library::Get().unregisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(ReadRegistry(), broken);
}

TEST_F(Registration, CreatesTheFoldersOfTheFile) {
    // Overrides the fixture's setting with a path whose parent folders do not exist yet; TearDown
    // still unsets the variable.
    registry_ = dir_.Path() / "a" / "b" / "registry";
    setenv("ARMAT_REGISTRY", registry_.c_str(), 1);
    ASSERT_EQ(Library::Get().registerServer(), S_OK);
    EXPECT_EQ(Entries(LoadOrFail(registry_)), ExpectedEntries());
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(registry_.parent_path()), {}), 1);
}

TEST(RegistryFileFormat, ValuesSurviveEscapingAndDefaultPathFollowsXdg) {
    RegistryFile f;
    // The value holds a newline, a backslash, an equals sign and brackets, each of which the file
    // format itself uses.
    f.SetValue("K\\Sub", "", "line one\nback\\slash = [x]");
    std::string error;
    auto back = RegistryFile::Parse(f.Serialize(), &error);
    ASSERT_TRUE(back) << error;
    // Read back under a lower-case path, so this also shows that lookups ignore case.
    EXPECT_EQ(back->GetValue("k\\sub"), "line one\nback\\slash = [x]");

    // With ARMAT_REGISTRY unset, DefaultPath is expected to be XDG_CONFIG_HOME followed by
    // Armat/registry.
    unsetenv("ARMAT_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(RegistryFile::DefaultPath(), fs::path("/tmp/xdg-test/Armat/registry"));
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace frame_test
