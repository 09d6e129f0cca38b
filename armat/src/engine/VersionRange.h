// Model versions are dotted decimal texts compared component by component as leading
// integers, for as many components as both texts have.
#pragma once

#include <string_view>

namespace armat {

// Negative, zero or positive as version is below, equal to or above bound.
int CompareVersion(std::string_view version, std::string_view bound);

inline bool IsVersionInRange(std::string_view version, std::string_view min, std::string_view max) {
    return CompareVersion(version, min) >= 0 && CompareVersion(version, max) <= 0;
}

}  // namespace armat
