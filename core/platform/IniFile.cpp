/*
 * Keeps a profile as its list of lines, so writing a key changes or adds one line and leaves
 * comments, blank lines and unknown keys as they were. Find scans the lines in order and tracks
 * which section it is in through the section lines. SetString makes the same scan to pick the line
 * to replace or the place to insert. Load and Parse build the list; Text and Save join it again.
 */
#include "core/platform/IniFile.h"

#include "core/platform/AtomicFileWriter.h"
#include "core/platform/FileRead.h"

namespace quillon {

namespace {

std::string_view Trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold; bytes of any other character must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    // A line such as "[ Print ] ; note" gives "Print": text after the first ']' is ignored, and
    // "[]" gives an empty name.
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> KeyOf(std::string_view line) {
    const std::string_view t = Trim(line);
    // Comments are not keys, and neither are lines that start with '[' but have no ']', even when
    // they hold '='.
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    // The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

std::string CutChars(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) are skipped, so a cut falls only before a lead byte:
        // "héllo" with maxChars 2 gives "hé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == maxChars) return std::string(text.substr(0, i));
        ++chars;
    }
    return std::string(text);
}

}  // namespace

IniFile IniFile::Load(const std::filesystem::path& path) {
    const FileRead read = ReadWholeFile(path);
    // The bytes are parsed in every state, but a load error is recorded only for Unreadable, so
    // Save refuses only that case.
    IniFile ini = Parse(read.bytes);
    if (read.state == FileReadState::Unreadable)
        ini.loadError_ =
            CannotReadMessage("The settings file", path, read.reason) + " It was left as it is.";
    return ini;
}

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // A last line without '\n' is still kept, and a final '\n' adds no empty line, because the
        // loop ends when start reaches the end.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // A '\r' before '\n' is dropped, so CRLF files read as LF; Text writes every line back
        // with '\n' alone.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ini.lines_.emplace_back(line);
        start = end + 1;
    }
    return ini;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    bool inSection = false;
    // Every section with the matching name is searched, in file order, and the first matching key
    // wins. Keys that come before any section line are never found.
    for (const std::string& line : lines_) {
        if (auto s = SectionOf(line)) {
            inSection = EqualsNoCase(*s, section);
            continue;
        }
        if (!inSection) continue;
        auto kv = KeyOf(line);
        if (!kv || !EqualsNoCase(kv->key, key)) continue;
        std::string_view v = kv->value;
        // One pair of the same quote is removed: "\"x\"" gives x, while "\"x'" stays as it is.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return std::string(v);
    }
    return std::nullopt;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view fallback, std::size_t maxChars) const {
    auto v = Find(section, key);
    // The fallback is cut to maxChars too, not only a stored value.
    return CutChars(v ? std::string_view(*v) : fallback, maxChars);
}

int IniFile::GetInt(std::string_view section, std::string_view key,
                    std::string_view fallback) const {
    // The 19-character cap comes before LeadingInt, which saturates whatever is left past the int
    // range.
    return LeadingInt(GetString(section, key, fallback, 19));
}

void IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string line = std::string(key) + "=" + std::string(value);
    bool inSection = false;
    // Ends up after the last key line of the last matching section, or right after its header when
    // it has no keys. A new key therefore follows the existing keys, not trailing comments or
    // blank lines.
    std::optional<std::size_t> insertAt;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (auto s = SectionOf(lines_[i])) {
            inSection = EqualsNoCase(*s, section);
            if (inSection) insertAt = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (auto kv = KeyOf(lines_[i])) {
            if (EqualsNoCase(kv->key, key)) {
                // Only the first matching key is replaced, and the whole line becomes key=value
                // with the caller's spelling and no spaces.
                lines_[i] = line;
                return;
            }
            insertAt = i + 1;
        }
    }
    if (insertAt) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*insertAt), line);
        return;
    }
    // With no such section, one trailing empty line is dropped, then the new section and key are
    // appended at the end.
    if (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(line);
}

std::string IniFile::Text() const {
    std::string text;
    for (const std::string& line : lines_)
        text += line + "\n";
    return text;
}

std::string IniFile::Save(const std::filesystem::path& path) const {
    // A profile from an unreadable file holds none of that file's lines, so writing it would lose
    // them; the load error is returned instead.
    if (!loadError_.empty()) return loadError_;
    return WriteFileAtomically(path, Text());
}

}  // namespace quillon
