// What the frame tests share: the built libarmat.so loaded through its exports, a
// registration file of the test's own, model descriptions written to a temporary folder,
// and an event sink that records what reaches it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "armat/Armature.h"
#include "armat/ComPtr.h"
#include "armat/Text.h"

namespace frame_test {

using namespace armat;
namespace fs = std::filesystem;

inline const char* kLibraryPath = QUILLON_BIN_DIR "/libarmat.so";

// The exports of the built library; the handle stays open for the whole test program.
struct Library {
    DllGetClassObjectFn getClassObject;
    DllCanUnloadNowFn canUnloadNow;
    DllRegisterServerFn registerServer;
    DllUnregisterServerFn unregisterServer;

    static const Library& Get() {
        static const Library lib = [] {
            void* h = dlopen(kLibraryPath, RTLD_NOW | RTLD_LOCAL);
            if (!h) ADD_FAILURE() << dlerror();
            Library l{};
            if (!h) return l;
            l.getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(h, "DllGetClassObject"));
            l.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
            l.registerServer = reinterpret_cast<DllRegisterServerFn>(dlsym(h, "DllRegisterServer"));
            l.unregisterServer =
                reinterpret_cast<DllUnregisterServerFn>(dlsym(h, "DllUnregisterServer"));
            return l;
        }();
        return lib;
    }

    ComPtr<IClassFactory> Factory() const {
        ComPtr<IClassFactory> f;
        EXPECT_EQ(getClassObject(CLSID_Armature, IID_IClassFactory, f.PutVoid()), S_OK);
        return f;
    }

    ComPtr<IArmature> Create() const {
        ComPtr<IArmature> a;
        EXPECT_EQ(Factory()->CreateInstance(nullptr, IID_IArmature, a.PutVoid()), S_OK);
        return a;
    }
};

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "armat-frame-XXXXXX").string();
        path_ = mkdtemp(t.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }
    fs::path Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
        return path_ / name;
    }

private:
    fs::path path_;
};

// Points ARMAT_REGISTRY at a file of the test's own for the fixture's lifetime.
class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        registry_ = dir_.Path() / "registry";
        setenv("ARMAT_REGISTRY", registry_.c_str(), 1);
    }
    void TearDown() override { unsetenv("ARMAT_REGISTRY"); }

    std::string ReadRegistry() const {
        std::ifstream in(registry_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir dir_;
    fs::path registry_;
};

// A model description with one Version (1.0 to 9.9) holding the given DataItem contents.
inline std::string Model(const std::string& dataItems, const std::string& extra = "") {
    return "<?xml version=\"1.0\"?>\n"
           "<JTDescription xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
           "<Version MinVersion=\"1.0\" MaxVersion=\"9.9\"><Data><JTData>\n" +
           dataItems + "\n</JTData></Data></Version>" + extra + "</JTDescription>\n";
}

// A sink of _IArmatureEvents that records the names it receives.
class RecordingSink final : public IDispatch {
public:
    static ComPtr<RecordingSink> Create() {
        return ComPtr<RecordingSink>::Attach(new RecordingSink);
    }

    std::vector<std::string> names;
    bool offersEvents = true;
    HRESULT answer = S_OK;
    std::function<void()> onEvent;  // runs inside the event
    ULONG refs = 1;

    HRESULT QueryInterface(const IID& iid, void** out) override {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch ||
            (offersEvents && iid == DIID__IArmatureEvents)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        const ULONG n = --refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(std::uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, const char16_t**, std::uint32_t, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, std::uint16_t flags, DispParams* p,
                   Variant*, void*, std::uint32_t*) override {
        EXPECT_EQ(id, DISPID_FieldChanged);
        EXPECT_TRUE(iid == IID_NULL);
        EXPECT_EQ(lcid, LOCALE_USER_DEFAULT);
        EXPECT_EQ(flags, DISPATCH_METHOD);
        EXPECT_EQ(p->cArgs, 1u);
        EXPECT_EQ(p->rgvarg[0].vt, VT_BSTR);
        names.push_back(Utf16ToUtf8(p->rgvarg[0].bstrVal));
        // Spoil our copy: another sink must not see it.
        p->rgvarg[0].bstrVal = u"spoilt";
        if (onEvent) onEvent();
        return answer;
    }

private:
    RecordingSink() = default;
    ~RecordingSink() = default;
};

}  // namespace frame_test
