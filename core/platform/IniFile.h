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
    // Reads path; a file that cannot be read gives an empty profile.
    static IniFile Load(const std::filesystem::path& path);
    static IniFile Parse(std::string_view text);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The value, or fallback when absent; at most maxChars characters of it.
    std::string GetString(std::string_view section, std::string_view key, std::string_view fallback,
                          std::size_t maxChars = 255) const;
    // The value read as a decimal integer with leading-digit semantics (GetString with the
    // default text, at most 19 characters, then an optional sign and digits; no digits is 0).
    int GetInt(std::string_view section, std::string_view key, std::string_view fallback) const;

    void SetString(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;
    // Writes the file through a temporary file. Returns the error text, empty on success.
    std::string Save(const std::filesystem::path& path) const;

private:
    std::vector<std::string> lines_;
};

}  // namespace quillon
