// A field name as it arrives in a call (UTF-16), ready for a table lookup. ASCII names are
// hashed and compared straight from their UTF-16 units; only other names are converted.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "armat/Text.h"
#include "armat/Variant.h"
#include "engine/FieldTable.h"

namespace armat {

// Whether n key bytes equal n ASCII UTF-16 units.
inline bool EqualsUnits(const char* key, const char16_t* units, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, key + i, 8);
        const __m128i wide =
            _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bytes)), zero);
        __m128i given;
        std::memcpy(&given, units + i, 16);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, given)) != 0xFFFF) return false;
    }
#endif
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(key[i]) != units[i]) return false;
    }
    return true;
}

class NameKey {
public:
    explicit NameKey(BSTR name) : name_(name ? name : u"") {
        // Hashes four units at a time while none of them ends the text; a unit is read only
        // when those before it are not the terminator.
        std::uint32_t h = 0;
        std::uint32_t any = 0;
        std::size_t i = 0;
        for (;;) {
            const std::uint32_t c0 = name_[i];
            if (!c0) break;
            const std::uint32_t c1 = name_[i + 1];
            if (!c1) {
                h = h * 33u + c0;
                any |= c0;
                i += 1;
                break;
            }
            const std::uint32_t c2 = name_[i + 2];
            if (!c2) {
                h = (h * 33u + c0) * 33u + c1;
                any |= c0 | c1;
                i += 2;
                break;
            }
            const std::uint32_t c3 = name_[i + 3];
            if (!c3) {
                h = ((h * 33u + c0) * 33u + c1) * 33u + c2;
                any |= c0 | c1 | c2;
                i += 3;
                break;
            }
            h = FieldTable::HashStep4(h, c0, c1, c2, c3);
            any |= c0 | c1 | c2 | c3;
            i += 4;
        }
        length_ = i;
        if (any >= 0x80) {
            ascii_ = false;
            utf8_ = Utf16ToUtf8(std::u16string_view(name_, length_));
            hash_ = FieldTable::Hash(utf8_);
        } else {
            hash_ = h;  // ASCII units hash as their bytes
        }
    }

    bool Empty() const { return length_ == 0; }

    const FieldDescriptor* FindIn(const FieldTable& table) const {
        if (!ascii_) {
            return table.Find(hash_, [this](std::string_view k) { return k == utf8_; });
        }
        return table.Find(hash_, [this](std::string_view k) {
            return k.size() == length_ && EqualsUnits(k.data(), name_, length_);
        });
    }

    // The name in UTF-8.
    std::string Text() const {
        if (!ascii_) return utf8_;
        return std::string(name_, name_ + length_);
    }

private:
    const char16_t* name_;
    std::size_t length_ = 0;
    std::uint32_t hash_ = 0;
    bool ascii_ = true;
    std::string utf8_;
};

}  // namespace armat
