/*
 * Drives a laid-out component through everything a host does with a record, and checks that
 * nothing reaches outside it. CreateLaidOut creates the component by class id, loads the
 * description text into a document, sets the version and attaches the items. LaidOutFields reads
 * the layout back through the tools' interface, with Collect as the callback. ExerciseRecord first
 * checks each field's extent against the record size. It then runs RunOn twice, on a buffer of
 * exactly the record's bytes and on one followed by guard bytes. RunOn reads and writes every
 * field, moves and compares rows of structures, tries names that are not there, validates, and
 * writes the text form out and back.
 */
#include "HostileSupport.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include <gtest/gtest.h>

#include "armat/Text.h"
#include "armat/XmlDocument.h"
#include "core/platform/ComponentActivation.h"

namespace quillon::test {

using namespace armat;

namespace {

// In the second run, these 64 bytes of one pattern sit right behind the record. Any of them
// changed afterwards means a write went past the record, even without a sanitizer.
constexpr std::size_t kGuardBytes = 64;
constexpr std::uint8_t kGuard = 0xA5;
// Structures whose rows are moved and compared; deep nestings give many, a few tell enough.
constexpr std::size_t kMaxStructures = 40;

// context is the vector that LaidOutFields passes to EnumFields. Each call appends one field as it
// is reported and returns true.
bool Collect(void* context, const FieldLayout& f) {
    static_cast<std::vector<LaidOutField>*>(context)->push_back(
        {f.name, f.offset, f.kind, f.elementSize, f.elementCount});
    return true;
}

// A short form of a name for failure texts: some names here are megabytes long.
std::string Shown(const std::string& name) {
    // For example, a name of 1048576 characters is shown as its first 60 characters followed by
    // "...(1048576)".
    return name.size() <= 60 ? name
                             : name.substr(0, 60) + "...(" + std::to_string(name.size()) + ")";
}

// Only these two codes count as failures of put_FieldValue. Any other failure, such as a value
// that does not convert, is accepted.
bool Unreachable(HRESULT hr) {
    // E_UNEXPECTED: an element of a laid-out field lies outside the record; E_POINTER: the
    // record was forgotten.
    return hr == E_UNEXPECTED || hr == E_POINTER;
}

// Every prefix before a dot counts as a structure, so "S.T.x" gives "S" and "S.T". A name that
// starts with a dot ends its loop at once, because find returns 0. The set sorts the names and
// drops duplicates. Once 40 are held, the break stops each later inner loop, so no more are added.
std::vector<std::string> StructureNames(const std::vector<LaidOutField>& fields) {
    std::set<std::string> names;
    for (const LaidOutField& f : fields) {
        for (std::size_t dot = f.name.find('.'); dot != std::string::npos && dot > 0;
             dot = f.name.find('.', dot + 1)) {
            if (names.size() >= kMaxStructures) break;
            names.insert(f.name.substr(0, dot));
        }
    }
    return {names.begin(), names.end()};
}

// The values cover an integer, a 300-character string, an empty string, a byte and a boolean.
void AccessEveryField(IArmature* c, const std::vector<LaidOutField>& fields) {
    const Variant values[] = {Variant::I4(-1), Variant::Str(std::u16string(300, u'W')),
                              Variant::Str(u""), Variant::UI1(255), Variant::Bool(true)};
    for (const LaidOutField& f : fields) {
        SCOPED_TRACE("field " + Shown(f.name));
        const Bstr name(f.name);
        // vt starts at 0xFFFF, so a call that writes nothing cannot match the field's kind by
        // chance.
        std::uint16_t vt = 0xFFFF;
        EXPECT_EQ(c->GetFieldType(name, &vt), S_OK);
        EXPECT_EQ(vt, f.kind);
        std::int32_t count = -1;
        EXPECT_EQ(c->GetFieldCount(name, &count), S_OK);
        EXPECT_EQ(count, f.elementCount);
        // With an elementCount of 0, the int -1 becomes 65535. The set then drops duplicates: a
        // count of 1 gives {0, 1, 65535}. Reads must succeed at every index, even beyond the
        // count.
        const std::uint16_t last = static_cast<std::uint16_t>(f.elementCount - 1);
        std::set<std::uint16_t> indexes = {0, 1, last, f.elementCount, 65535};
        for (std::uint16_t index : indexes) {
            Variant v;
            EXPECT_EQ(c->get_FieldValue(name, index, &v), S_OK) << "index " << index;
            for (const Variant& value : values) {
                const HRESULT hr = c->put_FieldValue(name, index, value);
                EXPECT_FALSE(Unreachable(hr)) << "index " << index << " hr " << hr;
            }
            EXPECT_EQ(c->get_FieldValue(name, index, &v), S_OK) << "index " << index;
        }
    }
}

// The row pairs are in range, negative, beyond 65535, and the same row twice. equal starts at 7,
// so only a written VARIANT_TRUE or VARIANT_FALSE passes.
void MoveEveryStructure(IArmature* c, const std::vector<LaidOutField>& fields) {
    for (const std::string& s : StructureNames(fields)) {
        SCOPED_TRACE("structure " + Shown(s));
        const Bstr name(s);
        std::int32_t n = -1;
        EXPECT_EQ(c->GetItemsCount(name, &n), S_OK);
        EXPECT_GE(n, 1);
        EXPECT_EQ(c->GetFieldCount(name, &n), S_OK);
        for (auto [r1, r2] : {std::pair{0, 1}, {-1, 65535}, {70000, 2}, {1, 1}}) {
            EXPECT_EQ(c->SwapRows(name, r1, r2), S_OK) << r1 << "," << r2;
            VARIANT_BOOL equal = 7;
            EXPECT_EQ(c->CompareRows(name, r1, r2, Bstr(""), &equal), S_OK) << r1 << "," << r2;
            EXPECT_TRUE(equal == VARIANT_TRUE || equal == VARIANT_FALSE);
            // This compares by a field that the structure does not have ("s.x"), with the
            // structure's own name as the key.
            EXPECT_EQ(c->CompareRows(Bstr(s + ".x"), r1, r2, name, &equal), S_OK);
        }
    }
}

// The names are a wildcard, a path expression, a quoted text and a 10000-character name. Every
// call must still answer S_OK.
void NamesThatAreNotThere(IArmature* c) {
    for (const std::string& n : {std::string("*"), std::string("//*"), std::string("x' or '1'='1"),
                                 std::string(10000, 'Q')}) {
        Variant v;
        EXPECT_EQ(c->get_FieldValue(Bstr(n), 3, &v), S_OK);
        EXPECT_EQ(c->put_FieldValue(Bstr(n), 3, Variant::I4(1)), S_OK);
        std::int32_t count = -1;
        EXPECT_EQ(c->GetItemsCount(Bstr(n), &count), S_OK);
        EXPECT_EQ(c->SwapRows(Bstr(n), 0, 1), S_OK);
    }
}

void TextFormOutAndBack(IArmature* c) {
    TempDir dir;
    const fs::path file = dir / "ticket.jt2";
    // A ticket header is written first. SaveToTXTFile then writes over it, and LoadFromTXTFile
    // reads the result back.
    WriteBytes(file, "Name=hostile\nDescription=\nModel=M\nVersion=1.0\n");
    EXPECT_EQ(c->SaveToTXTFile(Bstr(file.string())), S_OK);
    EXPECT_EQ(c->LoadFromTXTFile(Bstr(file.string())), S_OK);
}

void RunOn(IArmature* c, const std::vector<LaidOutField>& fields, std::uint8_t* record) {
    // GetDefaultData has to attach the buffer, which the next check confirms, before any field
    // access. Every later call works on this buffer.
    EXPECT_EQ(c->GetDefaultData(record), S_OK);
    std::uint8_t* attached = nullptr;
    c->GetAttachedPtr(&attached);
    EXPECT_EQ(attached, record);
    AccessEveryField(c, fields);
    MoveEveryStructure(c, fields);
    NamesThatAreNotThere(c);
    // Validate needs a field name, so it runs only when the layout has at least one field.
    if (!fields.empty()) {
        EXPECT_EQ(c->Validate(Bstr(fields.front().name)), S_OK);
    }
    TextFormOutAndBack(c);
}

}  // namespace

std::vector<LaidOutField> LaidOutFields(IArmature* component) {
    std::vector<LaidOutField> fields;
    ComPtr<IArmatureLayout> layout;
    // If the component does not offer the layout interface, the result is an empty list.
    if (SUCCEEDED(component->QueryInterface(IID_IArmatureLayout, layout.PutVoid())))
        layout->EnumFields(&Collect, &fields);
    return fields;
}

ComPtr<IArmature> CreateLaidOut(const std::string& xml, const std::string& version,
                                const std::string& dataItem, const std::string& rootXPath) {
    RegisterBuiltComponent();
    void* raw = nullptr;
    // On any failure in creation, parsing, put_XMLDOM, SetVersion or AttachItems, an empty ComPtr
    // comes back, and callers test it with ASSERT_TRUE.
    if (FAILED(quillon::CreateInstance(CLSID_Armature, IID_IArmature, &raw)) || !raw) return {};
    // Attach takes over the reference that CreateInstance returned, without adding another.
    auto component = ComPtr<IArmature>::Attach(static_cast<IArmature*>(raw));
    ComPtr<IXmlDocument> doc = XmlDocumentObject::Create();
    if (!doc->Document().load_string(xml.c_str(), kXmlParseOptions)) return {};
    if (FAILED(component->put_XMLDOM(doc.Get())) || FAILED(component->SetVersion(Bstr(version))) ||
        FAILED(component->AttachItems(Bstr(rootXPath), Bstr(dataItem))))
        return {};
    return component;
}

void ExerciseRecord(IArmature* c, std::int32_t size, const std::string& label) {
    SCOPED_TRACE(label);
    ASSERT_GE(size, 0);
    const std::vector<LaidOutField> fields = LaidOutFields(c);
    for (const LaidOutField& f : fields) {
        EXPECT_GE(f.elementSize, 0) << Shown(f.name);
        // The sum is computed in 64 bits, so a large offset plus size times count cannot wrap and
        // pass. elementSize is checked to be non-negative first, because a negative value would
        // turn into a huge unsigned number.
        EXPECT_LE(std::uint64_t{f.offset} + std::uint64_t(f.elementSize) * f.elementCount,
                  static_cast<std::uint64_t>(size))
            << Shown(f.name);
    }
    // With no bytes there is nothing to attach. Only the absent names are tried.
    if (size == 0) {
        NamesThatAreNotThere(c);
        return;
    }
    // Exactly the record's bytes, so the address sanitizer sees any access beyond them.
    std::vector<std::uint8_t> exact(static_cast<std::size_t>(size), 0);
    RunOn(c, fields, exact.data());

    // The record part starts zeroed as in the first run, and bytes [size, size + 64) hold the
    // guard pattern.
    std::vector<std::uint8_t> guarded(static_cast<std::size_t>(size) + kGuardBytes, 0);
    std::fill(guarded.begin() + size, guarded.end(), kGuard);
    RunOn(c, fields, guarded.data());
    // All 64 guard bytes must still hold the pattern after the whole run.
    EXPECT_TRUE(std::all_of(guarded.begin() + size, guarded.end(), [](std::uint8_t b) {
        return b == kGuard;
    })) << "a write went past the record";
}

}  // namespace quillon::test
