// Ordering the rows of a structure by one of its fields before a command is rendered.
#pragma once

#include <string_view>

#include "armat/Armature.h"

namespace quillon {

// Compare by the type of a: 16-bit, 32-bit and 8-bit values as the type says (bytes taken as
// signed, so 128..255 come first), texts byte by byte ignoring the case of letters; values of
// other types are neither greater nor smaller.
bool IsGreater(const armat::Variant& a, const armat::Variant& b);
bool IsLess(const armat::Variant& a, const armat::Variant& b);

// Exchange sort of the rows of structure by field: for every pair i < j the rows are swapped
// when row i's value is greater (ascending) or smaller (descending) than row j's. Returns the
// first failing result of the component, or S_OK.
armat::HRESULT SortRows(armat::IArmature* component, std::string_view structure,
                        std::string_view field, bool ascending);

// The same sort with every pair read afresh and every exchange made on the record: the
// reference that SortRows matches, at the cost of a pass over the structure per exchange.
armat::HRESULT SortRowsByExchanges(armat::IArmature* component, std::string_view structure,
                                   std::string_view field, bool ascending);

}  // namespace quillon
