#include "core/platform/ComponentActivation.h"

namespace quillon {

armat::HRESULT CreateInstance(const armat::CLSID&, const armat::IID&, void** out) {
    if (out) *out = nullptr;
    return armat::REGDB_E_CLASSNOTREG;
}

}  // namespace quillon
