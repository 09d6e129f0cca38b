// The files that the sniffer refused, each with the reason, as the "Files not processed" window
// and the command line list them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct RefusedFile {
    std::string path;    // full path, as chosen
    std::string reason;  // one line for the person

    bool operator==(const RefusedFile&) const = default;
};

// Why the sniffer refused the file at path: it cannot be opened (with the system's words), it is
// empty, or it is not a file of the emulation named emulationName.
std::string RefusalReason(const std::string& path, const std::string& emulationName);

// One element per file: its path, separator and its reason, each part passed through shown when
// there is one; then an element "\r\n", then "Files not processed : " with one more space and
// the number of files.
std::vector<std::string> MakeNotProcessedList(
    const std::vector<RefusedFile>& refused, std::string_view separator,
    const std::function<std::string(const std::string&)>& shown = {});

// The window's text: every element followed by "\r\n".
std::string NotProcessedText(const std::vector<std::string>& list);

}  // namespace quillon
