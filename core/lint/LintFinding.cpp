/*
 * Collects lint findings for one file and gives each one a line number. A node's byte offset
 * becomes a line through a table of line starts, which is built the first time it is needed.
 * Sorted then hands the findings over in order of severity and line.
 */
#include "core/lint/LintFinding.h"

#include <algorithm>

namespace quillon {

const char* SeverityName(LintSeverity severity) {
    return severity == LintSeverity::Error ? "error" : "warning";
}

int LintLog::LineOf(std::ptrdiff_t offset) const {
    if (offset < 0) return 1;
    if (lineStarts_.empty()) {
        lineStarts_.push_back(0);
        for (std::size_t i = text_.find('\n'); i != std::string_view::npos;
             i = text_.find('\n', i + 1))
            lineStarts_.push_back(i + 1);
    }
    const auto it =
        std::upper_bound(lineStarts_.begin(), lineStarts_.end(), static_cast<std::size_t>(offset));
    return static_cast<int>(it - lineStarts_.begin());
}

void LintLog::Error(pugi::xml_node at, std::string rule, std::string text) {
    Add(at, LintSeverity::Error, std::move(rule), std::move(text));
}

void LintLog::Warning(pugi::xml_node at, std::string rule, std::string text) {
    Add(at, LintSeverity::Warning, std::move(rule), std::move(text));
}

void LintLog::Add(pugi::xml_node at, LintSeverity severity, std::string rule, std::string text) {
    AtLine(at ? LineOf(at.offset_debug()) : 1, severity, std::move(rule), std::move(text));
}

void LintLog::AtLine(int line, LintSeverity severity, std::string rule, std::string text) {
    findings_.push_back({file_, line, severity, std::move(text), std::move(rule)});
}

// Callable only on an rvalue, because it moves the findings out. The stable sort orders by the
// enum's severity order, then by line, and findings with both equal keep the order they were added
// in.
std::vector<LintFinding> LintLog::Sorted() && {
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const LintFinding& a, const LintFinding& b) {
                         if (a.severity != b.severity) return a.severity < b.severity;
                         return a.line < b.line;
                     });
    return std::move(findings_);
}

}  // namespace quillon
