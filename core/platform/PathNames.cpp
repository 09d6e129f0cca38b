/*
 * Checks and shortens names byte by byte. CheckPathName gives the first complaint that applies, an
 * empty name first. The UTF-8 helpers tell lead bytes from continuation bytes (10xxxxxx).
 */
#include "core/platform/PathNames.h"

namespace quillon {

std::optional<std::string> CheckPathName(std::string_view name, std::string_view what) {
    // The quoted name stops at the first NUL, so a message never carries one.
    const std::string quoted = "\"" + std::string(name.substr(0, name.find('\0'))) + "\"";
    if (name.empty()) return "The " + std::string(what) + " name is empty.";
    if (name == "." || name == "..")
        return "The " + std::string(what) + " name " + quoted + " cannot be used as a file name.";
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return "The " + std::string(what) + " name " + quoted +
               " cannot be used as a file name: it contains \"/\" or a NUL character.";
    return std::nullopt;
}

std::string CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // Example: "aé" cut to 2 bytes. Byte 2 continues é, so n backs up to 1 and only "a" remains;
    // maxBytes 0 gives an empty text.
    std::size_t n = maxBytes;
    // Back up over continuation bytes so that the cut falls before a lead byte.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return std::string(text.substr(0, n));
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace quillon
