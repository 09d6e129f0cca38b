// Model versions: the range test and the selection of the Version element that every reader
// of a model description uses.
#pragma once

#include <string_view>

#include <pugixml.hpp>

namespace quillon {

// True when minimum <= version <= maximum, comparing the dotted texts component by component
// as leading integers (3.10 lies above 3.9; 3 lies in [3.0, 3.0]).
bool IsVersionInRange(std::string_view version, std::string_view minimum, std::string_view maximum);

// The first child element of root named exactly "Version" whose MinVersion..MaxVersion holds
// version; an empty node when none does. root is the JTDescription element.
pugi::xml_node SelectVersionElement(const pugi::xml_node& root, std::string_view version);

}  // namespace quillon
