// The model description linter: every mistake an author can make in a description, found
// before an operator meets it. Loading a model never depends on it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/lint/LintFinding.h"

namespace quillon {

struct LintOptions {
    std::optional<std::string> version;    // only the range that holds it; all when unset
    std::filesystem::path sniffersFolder;  // where SnifferList's libraries must be
};

// Lints the file at path; findings name the file as given. Errors come first, then warnings.
std::vector<LintFinding> LintModelFile(const std::string& path, const LintOptions& options);

// The number of errors among the findings.
int CountErrors(const std::vector<LintFinding>& findings);

}  // namespace quillon
