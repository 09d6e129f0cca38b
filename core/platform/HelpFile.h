// The program's help files are HTML files in the Help folder, shown by the window's help viewer.
#pragma once

#include <filesystem>
#include <string>

namespace quillon {

// Why file cannot be shown as help, naming it; empty when it is a file that can be read.
std::string HelpFileProblem(const std::filesystem::path& file);

}  // namespace quillon
