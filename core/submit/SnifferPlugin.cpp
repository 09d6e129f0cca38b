#include "core/submit/SnifferPlugin.h"

#include <mutex>

#include "core/submit/SubmitMessages.h"

namespace quillon {

namespace {

// Plug-ins are called one at a time: a plug-in may keep state of its own between calls (the
// shipped signature sniffer has a static buffer), and the window's hot folders send on a
// thread beside the window's own sends.
std::mutex g_sniffMutex;

}  // namespace

bool SnifferPlugin::IsPlainFileName(std::string_view dllName) {
    return !dllName.empty() && dllName != "." && dllName != ".." &&
           dllName.find('/') == std::string_view::npos &&
           dllName.find('\0') == std::string_view::npos;
}

SnifferPlugin::LoadResult SnifferPlugin::Load(const std::string& sniffersFolder,
                                              const std::string& dllName, std::string* reason) {
    Unload();
    if (!IsPlainFileName(dllName)) {
        if (reason) *reason = "the library name is not a plain file name";
        return LoadResult::NotLoadable;
    }
    if (!library_.Open(sniffersFolder + "/" + dllName, reason)) return LoadResult::NotLoadable;
    // The C contract gives an object address; the cast to a function is what dlsym is for.
    sniff_ = reinterpret_cast<QuillonSniffFunction>(library_.Symbol(QUILLON_SNIFF_SYMBOL));
    if (!sniff_) {
        library_.Close();
        if (reason) *reason = "the library has no entry point Sniff";
        return LoadResult::NoEntryPoint;
    }
    return LoadResult::Loaded;
}

void SnifferPlugin::Unload() {
    sniff_ = nullptr;
    library_.Close();
}

int SnifferPlugin::Sniff(const std::string& path,
                         const std::vector<unsigned char>& signatures) const {
    if (!sniff_) return 1;
    const std::lock_guard lock(g_sniffMutex);
    return sniff_(path.c_str(), signatures.empty() ? nullptr : signatures.data(),
                  signatures.size());
}

std::string SnifferPlugin::EntryPointMissingMessage(const std::string& dllName) {
    return std::string(submit_text::kSniffSymbol) + submit_text::kEntryPointMissing + dllName + "!";
}

}  // namespace quillon
