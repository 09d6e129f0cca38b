#include "armat/Com.h"

extern "C" __attribute__((visibility("default"))) armat::HRESULT DllCanUnloadNow() {
    return armat::S_OK;
}
