/*
 * Writes and removes the registration entries of Armature in the per-user registration file. Each
 * change goes through Update, which loads the whole file, applies an edit in memory and saves it.
 * A failed read or write is reported through ShowError and returned as SELFREG_E_CLASS.
 * Registering first deletes the same four trees that unregistering deletes, so running it twice
 * leaves a single set of entries.
 */
#include "frame/Registration.h"

#include "armat/Armature.h"
#include "armat/RegistryFile.h"
#include "frame/Module.h"

namespace armat::frame {

namespace {

// Built once at static initialization and shared by registration and removal, so both touch the
// same keys.
const std::string kClassKey = "CLSID\\" + GuidToString(CLSID_Armature);
const std::string kTypeLibKey = "TypeLib\\" + GuidToString(LIBID_ARMATLib);

// Loads the file, lets edit change it, and writes it back; nothing is written on failure.
template <class Edit>
HRESULT Update(Edit&& edit) {
    const auto path = RegistryFile::DefaultPath();
    std::string error;
    auto file = RegistryFile::Load(path, &error);
    if (!file) {
        ShowError("cannot read the registration file: " + error);
        return SELFREG_E_CLASS;
    }
    edit(*file);
    if (!file->Save(path, &error)) {
        ShowError("cannot write the registration file: " + error);
        return SELFREG_E_CLASS;
    }
    return S_OK;
}

void RemoveEntries(RegistryFile& f) {
    f.DeleteTree(kClassKey);
    f.DeleteTree(kArmatureProgId);
    f.DeleteTree(kArmatureVersionIndependentProgId);
    f.DeleteTree(kTypeLibKey);
}

}  // namespace

HRESULT RegisterArmature(const std::string& libraryPath) {
    try {
        return Update([&](RegistryFile& f) {
            // Clearing first drops subkeys of an earlier registration that the writes below would
            // not overwrite, such as a library path from another build.
            RemoveEntries(f);
            const std::string clsid = GuidToString(CLSID_Armature);
            const std::string progId = kArmatureProgId;
            const std::string indep = kArmatureVersionIndependentProgId;
            f.SetValue(progId, "", kArmatureClassName);
            f.SetValue(progId + "\\CLSID", "", clsid);
            f.SetValue(indep, "", kArmatureClassName);
            f.SetValue(indep + "\\CLSID", "", clsid);
            f.SetValue(indep + "\\CurVer", "", progId);
            f.SetValue(kClassKey, "", kArmatureClassName);
            f.SetValue(kClassKey + "\\ProgID", "", progId);
            f.SetValue(kClassKey + "\\VersionIndependentProgID", "", indep);
            f.CreateKey(kClassKey + "\\Programmable");
            f.SetValue(kClassKey + "\\InprocServer32", "", libraryPath);
            f.SetValue(kClassKey + "\\InprocServer32", "ThreadingModel", "Apartment");
            f.SetValue(kClassKey + "\\TypeLib", "", GuidToString(LIBID_ARMATLib));
            // The type library: its description lives in the library itself.
            f.SetValue(kTypeLibKey + "\\1.0", "", "Armat 1.0 Type Library");
            // The type library is located through the same shared library path as the class
            // server.
            f.SetValue(kTypeLibKey + "\\1.0\\0\\linux", "", libraryPath);
            f.SetValue(kTypeLibKey + "\\1.0\\FLAGS", "", "0");
        });
    } catch (const std::exception&) {
        // Any std::exception from building strings or from the file code ends here and is reported
        // as E_OUTOFMEMORY, whatever its kind.
        return E_OUTOFMEMORY;
    }
}

HRESULT UnregisterArmature() {
    try {
        return Update(RemoveEntries);
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace armat::frame
