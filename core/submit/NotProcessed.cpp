#include "core/submit/NotProcessed.h"

#include "core/submit/SubmitMessages.h"

namespace quillon {

std::vector<std::string> MakeNotProcessedList(const std::vector<std::string>& refusedPaths) {
    std::vector<std::string> list = refusedPaths;
    list.emplace_back("\r\n");
    list.push_back(std::string(submit_text::kFilesNotProcessed) + " " +
                   std::to_string(refusedPaths.size()));
    return list;
}

std::string NotProcessedText(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& line : list)
        text += line + "\r\n";
    return text;
}

}  // namespace quillon
