// A field name as it arrives in a call (UTF-16), ready for a table lookup. ASCII names are
// hashed and compared straight from their UTF-16 units; only other names are converted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "armat/Text.h"
#include "armat/Variant.h"
#include "engine/FieldTable.h"

namespace armat {

class NameKey {
public:
    explicit NameKey(BSTR name) : name_(name ? name : u"") {
        std::uint32_t h = 0;
        std::size_t i = 0;
        for (; name_[i] != 0; ++i) {
            if (name_[i] >= 0x80) {
                ascii_ = false;
                utf8_ = Utf16ToUtf8(name_);
                hash_ = FieldTable::Hash(utf8_);
                return;
            }
            h = FieldTable::HashStep(h, static_cast<char>(name_[i]));
        }
        length_ = i;
        hash_ = h;
    }

    bool Empty() const { return name_[0] == 0; }

    const FieldDescriptor* FindIn(const FieldTable& table) const {
        if (!ascii_) {
            return table.Find(hash_, [this](std::string_view k) { return k == utf8_; });
        }
        return table.Find(hash_, [this](std::string_view k) {
            if (k.size() != length_) return false;
            for (std::size_t i = 0; i < length_; ++i) {
                if (static_cast<char16_t>(static_cast<unsigned char>(k[i])) != name_[i]) {
                    return false;
                }
            }
            return true;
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
