// A small INI profile file ([section] and key=value lines) with the usual profile semantics:
// section and key names match without regard to ASCII case, values are trimmed and lose one
// pair of enclosing quotes, a missing file or key gives the default, and writing a key keeps
// every other line of the file as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/LeadingInt.h"

namespace quillon {

class IniFile {
public:
    IniFile() = default;
    // Reads path; a missing file gives an empty profile. So does a file that is there but cannot
    // be read, and that profile keeps the reason: Save refuses to write it, since it would
    // replace the file's other lines.
    static IniFile Load(const std::filesystem::path& path);
    // A UTF-8 byte order mark at the start is not part of the first line.
    static IniFile Parse(std::string_view text);

    // Loaded from a file that could not be read: the sentence that says which and why.
    const std::string& LoadError() const { return loadError_; }

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The value, or fallback when absent; at most maxChars characters of it.
    std::string GetString(std::string_view section, std::string_view key, std::string_view fallback,
                          std::size_t maxChars = 255) const;
    // The value read as a decimal integer with leading-digit semantics (GetString with the
    // default text, at most 19 characters, then an optional sign and digits; no digits is 0).
    int GetInt(std::string_view section, std::string_view key, std::string_view fallback) const;

    void SetString(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;
    // Writes the file through a temporary file. Returns the error text, empty on success; the
    // load error, unchanged, when the profile came from a file that could not be read.
    std::string Save(const std::filesystem::path& path) const;

private:
    std::vector<std::string> lines_;
    std::string loadError_;
};

}  // namespace quillon
