/*
 * Checks Utf8OrWindows1252: input that is valid UTF-8 passes through unchanged. Anything else is
 * read byte by byte as Windows-1252 and re-encoded as UTF-8, even when it only nearly passes as
 * UTF-8.
 */
#include <gtest/gtest.h>

#include "armat/LegacyText.h"

namespace armat {
namespace {

TEST(LegacyText, ValidUtf8StaysAndAnythingElseIsWindows1252) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain ascii", "plain ascii"},
        {"", ""},
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"\x80\x9F\xFF", "\xE2\x82\xAC\xC5\xB8\xC3\xBF"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        // Not UTF-8 though close: overlong, surrogate, above U+10FFFF, cut short.
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        {"a\xC3", "a\xC3\x83"},
    };
    // One invalid sequence converts the whole input. In the last case the ASCII 'a' stays, but the
    // cut-short lead byte becomes a two-byte character.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Utf8OrWindows1252(in), out) << in;
}

}  // namespace
}  // namespace armat
