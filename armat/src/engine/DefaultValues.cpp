#include "engine/DefaultValues.h"

#include <algorithm>
#include <cstring>

#include "armat/VariantConvert.h"
#include "engine/ElementCodec.h"

namespace armat {

namespace {

// An optional minus and up to nine digits, within the range of the integer kind.
bool PlainDecimal(std::string_view text, std::uint16_t kind, Variant* out) {
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (text.size() == i || text.size() - i > 9) return false;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (text[0] == '-') value = -value;
    if (!detail::FitsKind(value, kind)) return false;
    detail::SetInteger(*out, kind, value);
    return true;
}

}  // namespace

FieldDefault DefaultOf(const FieldDescriptor& f, const DefaultSource& s) {
    FieldDefault d;
    std::int64_t elements = s.rows;
    if (!s.insideStructure) {
        if (!s.hasDefault) return d;
        if (s.text.empty() && f.kind != VT_BSTR) return d;
        elements = s.count;
    }
    // Indexes past the element count land on the last element, which gets the same value.
    const std::int64_t n = std::min<std::int64_t>(elements, f.elementCount);
    const std::uint16_t kind = f.kind & ~VT_BYREF;
    if (kind == VT_BSTR) {
        // The text unchanged (a missing attribute is the empty text); the write rules of the
        // field's own kind then apply, so a UnicodeStringField stays zero-filled.
        d.isText = true;
        d.text = s.text;
        d.elements = n;
        return d;
    }
    // A missing attribute is the empty value, which converts to 0 or false. Plain decimal
    // numbers, the usual defaults, are read directly; they convert the same either way.
    if (s.hasDefault && kind != VT_BOOL && PlainDecimal(s.text, kind, &d.value)) {
        d.elements = n;
        return d;
    }
    const HRESULT hr = s.hasDefault ? ChangeTypeFromText(d.value, s.text, kind)
                                    : ChangeType(d.value, Variant(), kind);
    if (SUCCEEDED(hr)) d.elements = n;
    return d;
}

void WriteDefault(FieldStore& store, const FieldDescriptor& f, const FieldDefault& d) {
    for (std::int64_t i = 0; i < d.elements; ++i) {
        const auto index = static_cast<std::uint16_t>(i);
        if (d.isText) {
            store.PutText(f, index, d.text);
        } else {
            store.Put(f, index, d.value);
        }
    }
}

void DefaultsPlan::Reset() {
    ready_ = false;
    spoiled_ = false;
    key_ = Key();
    items_.clear();
    images_.clear();
}

void DefaultsPlan::Begin(Key key) {
    Reset();
    key_ = std::move(key);
}

void DefaultsPlan::Add(std::uint32_t entry, const FieldDescriptor& f, const DefaultSource& source) {
    if (spoiled_) return;
    const FieldDefault d = DefaultOf(f, source);
    if (d.elements <= 0) return;
    // The image is what a write leaves in a zero-filled element of this field.
    const std::size_t size = static_cast<std::size_t>(f.elementSize);
    if (size == 0) return;  // a field without bytes takes no default
    const std::size_t at = images_.size();
    // Images of huge fields would cost as much memory as the record itself before the host
    // has even decided to allocate it: such layouts fill their defaults by walking instead.
    if (at + size > kMaxImageBytes) {
        spoiled_ = true;
        return;
    }
    images_.resize(at + size);
    const ElementRef image{images_.data() + at, size};
    if (d.isText) {
        WriteElementText(f.kind, image, d.text);
    } else {
        WriteElement(f.kind, image, d.value);
    }
    items_.push_back({entry, static_cast<std::uint32_t>(d.elements), static_cast<std::uint32_t>(at),
                      static_cast<std::uint32_t>(size)});
}

void DefaultsPlan::Apply(FieldStore& store) const {
    for (const Item& item : items_) {
        const FieldDescriptor& f = store.Table().At(item.entry).field;
        for (std::int64_t i = 0; i < item.elements; ++i) {
            const ElementRef e = store.Element(f, static_cast<std::uint16_t>(i));
            if (!e.data || e.size != item.size) break;
            std::memcpy(e.data, images_.data() + item.image, item.size);
        }
    }
}

}  // namespace armat
