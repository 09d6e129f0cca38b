// Names that the program turns into file or folder names (models, tickets) must stay inside
// their folder: no separator, no NUL, not "." or "..", not empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// Returns the message to show when name cannot be used; what is "model", "job ticket", ...
std::optional<std::string> CheckPathName(std::string_view name, std::string_view what);

// The longest prefix of text of at most maxBytes bytes that does not split a UTF-8 character.
std::string CutUtf8(std::string_view text, std::size_t maxBytes);

// Number of characters (code points) of a UTF-8 text: the bytes that are not continuation bytes.
std::size_t Utf8Length(std::string_view text);

}  // namespace quillon
