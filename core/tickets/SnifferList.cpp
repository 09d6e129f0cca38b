/*
 * Builds the sniffer entries of one model version from its SnifferList element and decodes their
 * hexadecimal signatures into length-prefixed byte blocks. Each sniffer node's first child gives
 * the emulation's name and number, and every later sibling is a signature. Find matches an
 * emulation against these numbers.
 */
#include "core/tickets/SnifferList.h"

#include "core/platform/LeadingInt.h"
#include "core/platform/XmlLoad.h"
#include "core/tickets/ModelDescription.h"

namespace quillon {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DecodeHexData(std::string_view text) {
    const std::size_t n = text.size() / 2;
    // Checked before any allocation, and the limit keeps n within the 16-bit length.
    if (n > kMaxSignatureBytes) return std::nullopt;
    for (char c : text) {
        if (HexDigit(c) < 0) return std::nullopt;
    }
    // For "0aff", n is 2, giving the bytes 00 02 0A FF.
    std::vector<std::uint8_t> out(2 + n);
    out[0] = static_cast<std::uint8_t>(n >> 8);
    out[1] = static_cast<std::uint8_t>(n & 0xFF);
    for (std::size_t i = 0; i < n; ++i)
        out[2 + i] =
            static_cast<std::uint8_t>(16 * HexDigit(text[2 * i]) + HexDigit(text[2 * i + 1]));
    return out;
}

CSnifferList CSnifferList::Build(const pugi::xml_document& doc, std::string_view version) {
    CSnifferList list;
    list.version_ = std::string(version);
    const pugi::xml_node selected = SelectVersionElement(DescriptionRoot(doc), version);
    // With no matching version the nodes are empty, and the list holds no entries.
    const pugi::xml_node sniffers = selected.child("SnifferList");
    for (pugi::xml_node s = sniffers.first_child(); s; s = s.next_sibling()) {
        const pugi::xml_node first = s.first_child();
        // A sniffer node without children has no name or value and is skipped.
        if (!first) continue;
        CSnifferEntry entry;
        entry.dllName = GetAttributeValue(s, "DLLName");
        entry.name = GetAttributeValue(first, "Name");
        entry.value = LeadingInt(GetAttributeValue(first, "Value"));
        for (pugi::xml_node sig = first.next_sibling(); sig; sig = sig.next_sibling()) {
            // A signature that is not hexadecimal is left out rather than guessed at.
            if (auto bytes = DecodeHexData(GetAttributeValue(sig, "hexData")))
                entry.signatures.push_back(std::move(*bytes));
        }
        list.entries_.push_back(std::move(entry));
    }
    return list;
}

const CSnifferEntry* CSnifferList::Find(std::int32_t emulation) const {
    for (const CSnifferEntry& e : entries_) {
        // Emulation 0x105 has low byte 5 and matches an entry of value 5.
        if (e.value == (emulation & 0xFF)) return &e;
    }
    return nullptr;
}

}  // namespace quillon
