/*
 * Builds the words for the files the sniffer refused: one reason for each file, then the list and
 * the single text that show them with a closing count.
 */
#include "core/submit/NotProcessed.h"

#include <cerrno>
#include <cstring>

#include "core/submit/BlockTransfer.h"
#include "core/submit/SubmitMessages.h"

namespace quillon {

std::string RefusalReason(const std::string& path, const std::string& emulationName) {
    InputFile in;
    // Reasons are tried in order: cannot be opened, then empty, and only then the emulation.
    if (NetResult opened = in.Open(path); !opened) {
        // A directory or FIFO opens; the system has no words for why it cannot be sent.
        if (opened.code == EISDIR) return opened.message;
        return std::string(submit_text::kCannotBeOpened) + std::strerror(opened.code);
    }
    // Only a file that opens and has at least one byte is said not to be of the emulation.
    if (in.Length() == 0) return submit_text::kFileEmpty;
    std::string reason = submit_text::kNotOfEmulation;
    if (!emulationName.empty()) reason += " (" + emulationName + ")";
    return reason;
}

std::vector<std::string> MakeNotProcessedList(
    const std::vector<RefusedFile>& refused, std::string_view separator,
    const std::function<std::string(const std::string&)>& shown) {
    std::vector<std::string> list;
    // Two more than the files: the separating element and the count.
    list.reserve(refused.size() + 2);
    for (const RefusedFile& f : refused) {
        std::string line = shown ? shown(f.path) : f.path;
        line += separator;
        line += shown ? shown(f.reason) : f.reason;
        list.push_back(std::move(line));
    }
    // NotProcessedText adds another CR LF to this element, which leaves an empty line between the
    // files and the count.
    list.emplace_back("\r\n");
    list.push_back(std::string(submit_text::kFilesNotProcessed) + " " +
                   std::to_string(refused.size()));
    return list;
}

std::string NotProcessedText(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& line : list)
        text += line + "\r\n";
    return text;
}

}  // namespace quillon
