// The list of files that the sniffer refused, as the "Files not processed" window shows it.
#pragma once

#include <string>
#include <vector>

namespace quillon {

// The refused paths, then an element "\r\n", then "Files not processed : " with one more
// space and the number of paths.
std::vector<std::string> MakeNotProcessedList(const std::vector<std::string>& refusedPaths);

// The window's text: every element followed by "\r\n".
std::string NotProcessedText(const std::vector<std::string>& list);

}  // namespace quillon
