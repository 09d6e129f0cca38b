// One finding of the model description linter, and the log that collects them with the line of
// the element at fault.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace quillon {

enum class LintSeverity { Error, Warning };

struct LintFinding {
    std::string file;  // as given
    int line = 1;
    LintSeverity severity = LintSeverity::Error;
    std::string text;
    std::string rule;  // a stable id, such as "field-unknown-type"
};

// "error" or "warning".
const char* SeverityName(LintSeverity severity);

class LintLog {
public:
    // text is the file's bytes as parsed: node offsets are counted in it. It must outlive the
    // log.
    LintLog(std::string file, std::string_view text) : file_(std::move(file)), text_(text) {}

    void Error(pugi::xml_node at, std::string rule, std::string text);
    void Warning(pugi::xml_node at, std::string rule, std::string text);
    void AtLine(int line, LintSeverity severity, std::string rule, std::string text);

    int LineOf(std::ptrdiff_t offset) const;
    // Errors first, then warnings, each in line order.
    std::vector<LintFinding> Sorted() &&;

private:
    void Add(pugi::xml_node at, LintSeverity severity, std::string rule, std::string text);

    std::string file_;
    std::string_view text_;
    // Filled at the first finding: a clean file needs no line numbers.
    mutable std::vector<std::size_t> lineStarts_;
    std::vector<LintFinding> findings_;
};

}  // namespace quillon
