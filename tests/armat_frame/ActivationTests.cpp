/*
 * Exercises quillon::CreateInstance and FreeUnusedLibraries against the registration file the
 * fixture points at. Each test writes an InprocServer32 entry naming a library path under a class
 * id. It then asks for an object and checks the result code, the reason text and whether the
 * library is loaded. The failure cases run from no registration, through a missing or unloadable
 * file and a library lacking the entry point, to a library that does not serve the class.
 */
#include <pugixml.hpp>

#include "FrameSupport.h"
#include "armat/RegistryFile.h"
#include "core/platform/ComponentActivation.h"

namespace frame_test {
namespace {

// A class id the library under test does not serve; registering it against kLibraryPath yields
// CLASS_E_CLASSNOTAVAILABLE.
const CLSID kOtherClass = {0x0BADF00D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

class Activation : public RegistryFixture {
protected:
    void RegisterAt(const CLSID& clsid, const std::string& library) {
        RegistryFile f;
        // Sets the empty-named value of the class's InprocServer32 key to the library path, then
        // Save writes it to registry_, where activation reads it.
        f.SetValue("CLSID\\" + GuidToString(clsid) + "\\InprocServer32", "", library);
        std::string error;
        ASSERT_TRUE(f.Save(registry_, &error)) << error;
    }

    HRESULT Create(const CLSID& clsid, ComPtr<IArmature>* out, std::string* why = nullptr) {
        // Passes the reason string through so failure cases can check that a non-empty explanation
        // came back.
        return quillon::CreateInstance(clsid, IID_IArmature, out->PutVoid(), why);
    }
};

TEST_F(Activation, CreatesTheRegisteredClass) {
    // Registers the library already loaded in this process, so the object created below counts
    // against this module's canUnloadNow.
    ASSERT_EQ(Library::Get().registerServer(), S_OK);
    ComPtr<IArmature> arm;
    ASSERT_EQ(Create(CLSID_Armature, &arm), S_OK);
    std::int32_t size = -1;
    EXPECT_EQ(arm->GetSize(&size), S_OK);
    EXPECT_EQ(size, 0);
    // The object came from the library the registration names (the one loaded here).
    EXPECT_EQ(Library::Get().canUnloadNow(), S_FALSE);
    arm.Reset();
    EXPECT_EQ(Library::Get().canUnloadNow(), S_OK);
    ComPtr<IUnknown> unk;
    // CreateInstance hands out instances only; asking it for the class factory interface is
    // refused with E_NOINTERFACE.
    EXPECT_EQ(quillon::CreateInstance(CLSID_Armature, IID_IClassFactory, unk.PutVoid()),
              E_NOINTERFACE);
}

// This test program has no libarmat.so beside it, so nothing falls back here.
TEST_F(Activation, ReportsWhyNothingCouldBeCreated) {
    // A plain text file with a library's name, so loading it fails.
    const fs::path notALibrary = dir_.Write("libfake.so", "not a library");
    std::string pugixmlPath;
    {
        Dl_info info{};
        // Finds the file pugixml was loaded from: a real shared library that lacks the activation
        // entry point.
        ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&pugi::get_memory_allocation_function), &info));
        pugixmlPath = info.dli_fname;
    }
    struct Case {
        const char* what;
        const CLSID* registered;  // null: an empty registration file
        std::string library;
        const CLSID* asked;
        HRESULT hr;
    };
    const Case cases[] = {
        {"not registered", nullptr, "", &CLSID_Armature, REGDB_E_CLASSNOTREG},
        {"registered library missing", &CLSID_Armature, (dir_.Path() / "gone.so").string(),
         &CLSID_Armature, CO_E_DLLNOTFOUND},
        {"not a library", &CLSID_Armature, notALibrary.string(), &CLSID_Armature, CO_E_ERRORINDLL},
        {"library without the entry point", &CLSID_Armature, pugixmlPath, &CLSID_Armature,
         CO_E_ERRORINDLL},
        {"library without the class", &kOtherClass, kLibraryPath, &kOtherClass,
         CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.registered)
            RegisterAt(*c.registered, c.library);
        else
            std::ofstream(registry_, std::ios::trunc);
        ComPtr<IArmature> arm;
        std::string why;
        EXPECT_EQ(Create(*c.asked, &arm, &why), c.hr);
        EXPECT_FALSE(arm);
        EXPECT_FALSE(why.empty());
    }
    // A registration file that cannot be read counts as no registration.
    std::ofstream(registry_, std::ios::trunc) << "garbage\n";
    ComPtr<IArmature> arm;
    EXPECT_EQ(Create(CLSID_Armature, &arm), REGDB_E_CLASSNOTREG);
    void** nowhere = nullptr;
    // A null output pointer is refused with E_POINTER.
    EXPECT_EQ(quillon::CreateInstance(CLSID_Armature, IID_IArmature, nowhere), E_POINTER);
}

TEST_F(Activation, UnloadsOnlyLibrariesWithNothingAlive) {
    // A copy of its own, so that no other handle keeps it loaded.
    const fs::path copy = dir_.Path() / "libarmat-copy.so";
    // A copy under a different path, so RTLD_NOLOAD sees only the handle activation itself opened.
    fs::copy_file(kLibraryPath, copy);
    RegisterAt(CLSID_Armature, copy.string());
    auto loaded = [&] {
        // RTLD_NOLOAD returns a handle only if the file is already loaded and never loads it; the
        // reference it takes is dropped at once.
        void* h = dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (h) dlclose(h);
        return h != nullptr;
    };
    ComPtr<IArmature> arm;
    ASSERT_EQ(Create(CLSID_Armature, &arm), S_OK);
    ASSERT_TRUE(loaded());
    // While arm is alive the copy stays loaded; only after the last reference is released does
    // FreeUnusedLibraries drop it.
    quillon::FreeUnusedLibraries();
    ASSERT_TRUE(loaded());
    std::int32_t size = -1;
    EXPECT_EQ(arm->GetSize(&size), S_OK);  // still callable
    arm.Reset();
    quillon::FreeUnusedLibraries();
    EXPECT_FALSE(loaded());
    // It comes back on the next request.
    ASSERT_EQ(Create(CLSID_Armature, &arm), S_OK);
    EXPECT_TRUE(loaded());
}

}  // namespace
}  // namespace frame_test
