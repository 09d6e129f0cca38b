// Validation and the text form of the record.
#include "armat/Text.h"
#include "engine/ArmatureEngine.h"
#include "engine/EngineImpl.h"
#include "engine/TextForm.h"

namespace armat {

HRESULT ArmatureEngine::Validate(BSTR bstrFieldName) {
    // A null or empty name skips both the rules and the event.
    if (!bstrFieldName || bstrFieldName[0] == 0) return S_OK;
    // Guarded's result is dropped, so Validate returns S_OK and still raises fieldChanged.
    Guarded([&]() -> HRESULT {
        impl_->rules.Run(impl_->store, impl_->hooks.trace);
        return S_OK;
    });
    if (impl_->hooks.fieldChanged) impl_->hooks.fieldChanged(bstrFieldName);
    return S_OK;
}

HRESULT ArmatureEngine::LoadFromTXTFile(BSTR bstrFileName) {
    // The file name is converted from its BSTR before the record text is read into the store.
    return Guarded([&]() { return LoadRecordText(impl_->store, BstrToUtf8(bstrFileName)); });
}

HRESULT ArmatureEngine::SaveToTXTFile(BSTR bstrFileName) {
    return Guarded([&]() { return SaveRecordText(impl_->store, BstrToUtf8(bstrFileName)); });
}

}  // namespace armat
