// Comparing a zero-terminated text with a literal, byte by byte with the terminator, without
// measuring the text first; for the names read from every element of a description.
#pragma once

#include <cstddef>

namespace armat {

template <std::size_t N>
constexpr bool IsLiteral(const char* text, const char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (text[i] != literal[i]) return false;
    }
    return true;
}

}  // namespace armat
