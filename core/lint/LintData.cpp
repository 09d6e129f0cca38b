// The ticket record's layout: field kinds, sizes, names and defaults.
#include <cctype>
#include <cstring>
#include <limits>

#include "core/lint/LintContext.h"

namespace quillon::lint {

namespace {

// One row per accepted xsi:type: its FieldKind, the byte width a declared length must equal, and
// the range CanHold checks values against.
struct KindRule {
    const char* type;
    FieldKind kind;
    int width;  // bytes the kind needs; 0 for texts
    std::int64_t min, max;
};

// BooleanField's range -128..255 accepts both signed and unsigned byte values. The text kinds have
// width 0, so any length is accepted for them.
constexpr KindRule kKinds[] = {
    {"CharType", FieldKind::Integer, 1, -128, 127},
    {"ByteField", FieldKind::Integer, 1, -128, 127},
    {"ShortField", FieldKind::Integer, 2, -32768, 32767},
    {"WCharType", FieldKind::Integer, 2, -32768, 32767},
    {"WordField", FieldKind::Integer, 2, 0, 65535},
    {"LongField", FieldKind::Integer, 4, std::numeric_limits<std::int32_t>::min(),
     std::numeric_limits<std::int32_t>::max()},
    {"IntegerField", FieldKind::Integer, 4, std::numeric_limits<std::int32_t>::min(),
     std::numeric_limits<std::int32_t>::max()},
    {"DWordField", FieldKind::Integer, 4, 0, std::numeric_limits<std::uint32_t>::max()},
    {"UnsignedLongField", FieldKind::Integer, 4, 0, std::numeric_limits<std::uint32_t>::max()},
    {"UnsignedIntegerField", FieldKind::Integer, 4, 0, std::numeric_limits<std::uint32_t>::max()},
    {"BooleanField", FieldKind::Boolean, 1, -128, 255},
    {"StringField", FieldKind::Text, 0, 0, 0},
    {"UnicodeStringField", FieldKind::ReadOnlyText, 0, 0, 0},
};

const KindRule* FindKind(const char* type) {
    for (const KindRule& k : kKinds)
        if (std::strcmp(k.type, type) == 0) return &k;
    return nullptr;
}

// The cap applies to each DataItem's total, which DataWalk::Item checks once all children are
// summed.
constexpr std::int64_t kMaxRecordBytes = 64 * 1024 * 1024;

// A positive whole number, or nullopt after an error naming the attribute.
std::optional<std::int64_t> PositiveAttribute(pugi::xml_node node, const char* name,
                                              std::int64_t absent, LintLog& log,
                                              const std::string& what) {
    // An absent value above 0 is the default of an optional attribute; an absent value of 0 makes
    // the attribute required.
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) {
        if (absent > 0) return absent;
        log.Error(node, "field-size", what + " has no " + name);
        return std::nullopt;
    }
    const auto n = WholeInteger(a.value());
    // "0", "-3" or any text that is not digits all fail here.
    if (n && *n > 0) return n;
    log.Error(
        node, "field-size",
        what + " has " + name + " \"" + a.value() + "\": a whole number of at least 1 is needed");
    return std::nullopt;
}

class DataWalk {
public:
    // One DataWalk is made per DataItem, so names_ and bytes_ start empty for each one; record is
    // true only for the first.
    DataWalk(VersionContext& ctx, bool record) : ctx_(ctx), record_(record) {}

    void Item(pugi::xml_node item) {
        bool afterStructure = false;
        for (pugi::xml_node n : item.children()) {
            if (IsElement(n, "Field")) {
                if (afterStructure)
                    ctx_.log.Warning(n, "field-after-structure",
                                     "plain field \"" + std::string(n.attribute("name").value()) +
                                         "\" after a structure gets its default in element 0 "
                                         "only; put structures after the plain fields");
                bytes_ += Field(n, "");
            } else if (IsElement(n, "Structure")) {
                afterStructure = true;
                Structure(n);
            }
        }
        if (bytes_ > kMaxRecordBytes)
            ctx_.log.Error(item, "record-too-large",
                           "the record takes " + std::to_string(bytes_) +
                               " bytes; more than 64 MiB is refused");
    }

private:
    void Structure(pugi::xml_node s) {
        const std::string name = s.attribute("name").value();
        const std::string what = "structure \"" + name + "\"";
        // A missing count means one row; a bad count is reported and also treated as one row.
        const std::int64_t rows = PositiveAttribute(s, "count", 1, ctx_.log, what).value_or(1);
        if (name.empty())
            ctx_.log.Error(s, "field-name", "a structure without a name");
        else
            Claim(s, name);
        if (record_ && !name.empty()) ctx_.structures.emplace(name, s);
        std::int64_t rowBytes = 0;
        for (pugi::xml_node f : s.children())
            if (IsElement(f, "Field")) rowBytes += Field(f, name + ".");
        // Example: count 4 with a ShortField of length 2 and count 3 plus a ByteField of length 1
        // gives rowBytes 7, so the structure adds 28 bytes.
        bytes_ += rowBytes * rows;
    }

    // The field's bytes (per structure row).
    std::int64_t Field(pugi::xml_node f, const std::string& prefix) {
        const std::string short_ = f.attribute("name").value();
        const std::string name = prefix + short_;
        const std::string what = "field \"" + name + "\"";
        if (short_.empty()) ctx_.log.Error(f, "field-name", "a field without a name");
        const pugi::xml_attribute typeAttr = f.attribute("xsi:type");
        // A type that matches no row is reported and then treated as Text, with range 0..0.
        const KindRule* kind = FindKind(typeAttr.value());
        if (!kind)
            ctx_.log.Error(
                f, "field-unknown-type",
                what + " has unknown type \"" + typeAttr.value() + "\"; it is laid out as a text");
        // length is required (absent 0), while count defaults to 1.
        const auto length = PositiveAttribute(f, "length", 0, ctx_.log, what);
        const auto count = PositiveAttribute(f, "count", 1, ctx_.log, what);
        // Only fixed-width kinds are compared, because the text kinds have width 0.
        if (kind && kind->width && length && *length != kind->width)
            ctx_.log.Error(f, "field-size",
                           what + " of type " + kind->type + " has length " +
                               std::to_string(*length) + "; the type takes " +
                               std::to_string(kind->width));
        FieldInfo info{f, kind ? kind->kind : FieldKind::Text, kind ? kind->min : 0,
                       kind ? kind->max : 0, length.value_or(0)};
        const pugi::xml_attribute def = f.attribute("defaultValue");
        // The default is checked only when the length is valid, since a text's room is its length.
        if (def && length && !CanHold(info, def.value()))
            ctx_.log.Error(f, "field-default",
                           what + " cannot hold its default \"" + std::string(def.value()) + "\"");
        if (!short_.empty()) {
            Claim(f, name);
            // emplace keeps the first FieldInfo recorded under a name; a repeat was already
            // reported by Claim.
            if (record_) ctx_.fields.emplace(name, info);
        }
        // A field without a valid length adds 0 bytes; an invalid count is counted as 1.
        return length.value_or(0) * count.value_or(1);
    }

    void Claim(pugi::xml_node n, const std::string& name) {
        // A name used in two different DataItems is not reported, because each walk has its own
        // names_.
        if (!names_.insert(name).second)
            ctx_.log.Error(n, "field-repeated", "the name \"" + name + "\" is used twice");
    }

    VersionContext& ctx_;
    bool record_;  // the first DataItem, the record that everything else refers to
    std::set<std::string> names_;
    std::int64_t bytes_ = 0;
};

}  // namespace

bool IsElement(pugi::xml_node node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

std::optional<std::int64_t> WholeInteger(std::string_view text) {
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Empty text or a lone sign gives nullopt. At most 18 digits keeps v under 10^18, so the loop
    // stays within int64.
    if (i == text.size() || text.size() - i > 18) return std::nullopt;
    std::int64_t v = 0;
    for (std::size_t j = i; j < text.size(); ++j) {
        if (text[j] < '0' || text[j] > '9') return std::nullopt;
        v = v * 10 + (text[j] - '0');
    }
    // text[0] exists here because the check above rejected empty text.
    return text[0] == '-' ? -v : v;
}

namespace {
// Compares without regard to case, so "TRUE" and "False" both count.
bool IsBooleanWord(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "true" || lower == "false";
}
}  // namespace

bool CanHold(const FieldInfo& field, std::string_view text) {
    switch (field.kind) {
        case FieldKind::Text:
        case FieldKind::ReadOnlyText:
            // Compares the byte count with the field's length: "abc" fits a length of 3 but not 2.
            return static_cast<std::int64_t>(text.size()) <= field.length;
        case FieldKind::Boolean:
            // Any other text falls through and must be a number in the boolean range -128..255.
            if (IsBooleanWord(text)) return true;
            [[fallthrough]];
        case FieldKind::Integer: {
            if (text.empty()) return true;  // reads as 0
            const auto v = WholeInteger(text);
            return v && *v >= field.min && *v <= field.max;
        }
    }
    return false;
}

const FieldInfo* VersionContext::Field(std::string_view name) const {
    const auto it = fields.find(std::string(name));
    return it == fields.end() ? nullptr : &it->second;
}

bool VersionContext::IsStructure(std::string_view name) const {
    return structures.count(std::string(name)) != 0;
}

const FieldInfo* VersionContext::FieldByShortName(std::string_view key) const {
    // Scans in the map's name order and returns the first match. Only the part after the first dot
    // is compared, so key "Copies" matches "Job.Copies", and "A.B.C" matches "B.C" but not "C".
    for (const auto& [name, info] : fields) {
        const std::size_t dot = name.find('.');
        if (name == key ||
            (dot != std::string::npos && std::string_view(name).substr(dot + 1) == key))
            return &info;
    }
    return nullptr;
}

void LintData(pugi::xml_node version, VersionContext& ctx) {
    // Only the first DataItem element fills ctx.fields and ctx.structures; the others are checked
    // for layout only.
    bool first = true;
    for (pugi::xml_node item : version.child("Data").child("JTData").children()) {
        if (!IsElement(item, "DataItem")) continue;
        DataWalk(ctx, first).Item(item);
        first = false;
    }
}

}  // namespace quillon::lint

namespace quillon::lint {

namespace {
// Written by the program itself while it sends, whether or not anything shows them.
constexpr const char* kWrittenWhileSending[] = {"JTFileName", "JTDataSize", "JTIPAddress",
                                                "JTEmulation"};
}  // namespace

void LintUnusedFields(VersionContext& ctx) {
    for (const auto& [name, info] : ctx.fields) {
        bool exempt = ctx.used.count(name) != 0;
        // The list is compared with full names, so a structure field such as "S.JTFileName" is not
        // exempt.
        for (const char* w : kWrittenWhileSending)
            exempt = exempt || name == w;
        if (!exempt)
            ctx.log.Warning(info.node, "field-unused",
                            "field \"" + name +
                                "\" is neither shown by the form nor used by a "
                                "command");
    }
}

}  // namespace quillon::lint
