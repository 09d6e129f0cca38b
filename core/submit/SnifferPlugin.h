// A sniffer plug-in loaded from the Sniffers folder for one submission.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/platform/DynamicLibrary.h"
#include "sniffers/include/quillon_sniffer.h"

namespace quillon {

class SnifferPlugin {
public:
    enum class LoadResult { Loaded, NotLoadable, NoEntryPoint };

    // True for a name that stays inside the Sniffers folder: not empty, no '/', not "."
    // or "..", no NUL.
    static bool IsPlainFileName(std::string_view dllName);

    // Loads sniffersFolder + "/" + dllName and finds Sniff. A name that is not a plain
    // file name is not loadable. reason gets the loader's words when there are any.
    LoadResult Load(const std::string& sniffersFolder, const std::string& dllName,
                    std::string* reason = nullptr);
    void Unload();
    bool IsLoaded() const { return sniff_ != nullptr; }

    // Calls Sniff with the path and the signatures laid out one after another (each a
    // 16-bit big-endian length and its bytes); 0 refuses the file.
    int Sniff(const std::string& path, const std::vector<unsigned char>& signatures) const;

    // The entry's signatures, each already prefixed by its length, as one buffer.
    template <typename Range>
    static std::vector<unsigned char> Flatten(const Range& signatures) {
        std::vector<unsigned char> all;
        for (const auto& s : signatures)
            for (auto b : s)
                all.push_back(static_cast<unsigned char>(b));
        return all;
    }

    // The message for a library without the entry point: "Sniff" + "Entry point cannot be
    // found in library " + dllName + "!".
    static std::string EntryPointMissingMessage(const std::string& dllName);

private:
    DynamicLibrary library_;
    QuillonSniffFunction sniff_ = nullptr;
};

}  // namespace quillon
