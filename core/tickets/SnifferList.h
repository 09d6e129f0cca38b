// The sniffers of one model version: for each emulation the plug-in to load and the byte
// signatures handed to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace quillon {

struct CSnifferEntry {
    std::string dllName;     // plain file name in the sniffers folder
    std::int32_t value = 0;  // emulation number, compared with JTEmulation
    std::string name;        // label of the emulation
    // Each: 16-bit big-endian length, then that many bytes.
    std::vector<std::vector<std::uint8_t>> signatures;
};

class CSnifferList {
public:
    // Builds the list from the SnifferList of the Version element that holds version. Every
    // child node counts, whitespace text included: descriptions write the sniffer elements
    // without whitespace between them.
    static CSnifferList Build(const pugi::xml_document& doc, std::string_view version);

    const std::vector<CSnifferEntry>& Entries() const { return entries_; }
    const std::string& Version() const { return version_; }
    // The first entry whose value equals the low 8 bits of emulation, or null.
    const CSnifferEntry* Find(std::int32_t emulation) const;

private:
    std::vector<CSnifferEntry> entries_;
    std::string version_;
};

inline constexpr std::size_t kMaxSignatureBytes = 65533;

// Decodes a hexData text into 2 + n bytes: n = length / 2 as 16 bits big-endian, then the n
// bytes; an odd final digit is ignored. None for a text with a character other than a hex digit
// or one that would give more than kMaxSignatureBytes bytes.
std::optional<std::vector<std::uint8_t>> DecodeHexData(std::string_view text);

}  // namespace quillon
