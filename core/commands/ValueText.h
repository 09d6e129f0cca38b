// The texts and numbers that printer commands make of field values.
#pragma once

#include <cstdint>
#include <string>

#include "armat/Variant.h"

namespace quillon {

// Decimal form of a number, the string itself for a text, empty for an empty value.
std::string ValueText(const armat::Variant& v);

// The number that selects an item: 16-bit values signed, bytes 0..255, 32-bit values as
// they are; anything else, texts included, is 0.
std::int32_t ValueInteger(const armat::Variant& v);

}  // namespace quillon
