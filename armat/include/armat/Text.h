// Conversions between the UTF-8 text of records and files and the UTF-16 text of the
// component interface. Invalid UTF-8 becomes U+FFFD; lone surrogates become U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "armat/Variant.h"

namespace armat {

inline std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    // One reservation is enough: no UTF-8 sequence yields more UTF-16 units than it has bytes,
    // since four bytes give a pair and shorter forms give one unit.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        // Checks the bounds before the byte, so a sequence cut off at the end of the text fails
        // here and becomes U+FFFD.
        auto cont = [&](std::size_t k) {
            return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        };
        // When a sequence is rejected, len stays 1, so only the lead byte is replaced by U+FFFD
        // and decoding resumes at the next byte without swallowing valid text.
        if (b0 < 0x80) {
            cp = b0;
        } else if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) {
            cp = ((b0 & 0x1Fu) << 6) | (s[i + 1] & 0x3F);
            len = 2;
        } else if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
            cp = ((b0 & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
            // Rejects overlong three-byte forms and surrogates: E0 80 80 decodes to 0, fails the
            // 0x800 test and yields U+FFFD for its first byte only.
            if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) len = 3;
            else cp = 0xFFFD;
        } else if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
            cp = ((b0 & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                 (s[i + 3] & 0x3F);
            // Four-byte forms must land in U+10000 to U+10FFFF, so an F4 90 80 80 sequence, above
            // the top, becomes U+FFFD.
            if (cp >= 0x10000 && cp <= 0x10FFFF) len = 4;
            else cp = 0xFFFD;
        }
        i += len;
        // Values above the 16-bit range become a surrogate pair: U+1F600 gives 0xF600 after the
        // subtraction, so the high unit is 0xD83D and the low unit is 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

inline std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A high surrogate joins only with a directly following low one; D83D DE00 rebuilds
        // 0x10000 + 0xF400 + 0x200 = U+1F600, and any unpaired surrogate becomes U+FFFD.
        std::uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// A null BSTR reads as the empty text.
inline std::string BstrToUtf8(BSTR b) { return b ? Utf16ToUtf8(b) : std::string(); }

// Keeps a converted text alive for the duration of a call that takes a BSTR.
class Bstr {
public:
    // The conversion happens once, when the object is built.
    explicit Bstr(std::string_view utf8) : text_(Utf8ToUtf16(utf8)) {}
    // The pointer stays valid only while this object lives; a temporary Bstr passed straight into
    // a call lasts to the end of that call's full expression, but a BSTR saved from a temporary
    // dangles.
    operator BSTR() const { return text_.c_str(); }

private:
    std::u16string text_;
};

}  // namespace armat
