// The file names inside a binary Qt resource file (.rcc), read without Qt so that core can
// check the icons and bitmaps a form names.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace quillon::lint {

// Every file's path inside the module ("icons/3"); nullopt when the file cannot be read or is
// not a resource module.
std::optional<std::set<std::string>> ResourceModuleNames(const std::filesystem::path& path);

}  // namespace quillon::lint
