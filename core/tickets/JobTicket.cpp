#include "core/tickets/JobTicket.h"

namespace quillon {

namespace {

constexpr std::string_view kKeys[4] = {"Name=", "Description=", "Model=", "Version="};

}  // namespace

std::string CJobTicket::HeaderText() const {
    const std::string* fields[4] = {&name, &description, &model, &version};
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += kKeys[i];
        // A line break inside a value would move the following keys off their lines.
        for (char c : *fields[i])
            text += (c == '\n' || c == '\r') ? ' ' : c;
        text += '\n';
    }
    return text;
}

void CJobTicket::ApplyHeaderLine(int index, std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.starts_with(kKeys[index])) return;
    std::string* fields[4] = {&name, &description, &model, &version};
    // The key ends with the line's first "=", so the value is everything after it.
    *fields[index] = std::string(line.substr(kKeys[index].size()));
}

void CJobTicket::ReadHeader(std::string_view text) {
    for (int i = 0; i < 4 && !text.empty(); ++i) {
        const auto lf = text.find('\n');
        ApplyHeaderLine(i, text.substr(0, lf));
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    }
}

}  // namespace quillon
