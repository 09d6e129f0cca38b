// Model descriptions: the model and version lists that the queue dialog shows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "core/platform/MessageSink.h"
#include "core/tickets/ModelVersion.h"

namespace quillon {

// The JTDescription root element of a loaded description (empty when the root is another).
pugi::xml_node DescriptionRoot(const pugi::xml_document& doc);

// The text of /JTDescription/Miscellaneous/Model, or empty (also for a file that does not parse).
std::string ReadModelName(const std::filesystem::path& path);

// The model names of the *.xml files of the folder, files taken in name order; empty names are
// skipped, duplicates kept.
std::vector<std::string> ListModels(const std::filesystem::path& modelsFolder);

struct ModelVersionEntry {
    std::string minVersion;   // what a queue stores
    std::string displayText;  // MinVersion + " - " + MaxVersion + " " + ReleasedVersions
};

// One entry per Version element in document order; none for a file that does not parse.
std::vector<ModelVersionEntry> ListModelVersions(const std::filesystem::path& path);

// The version list as the queue dialog shows it: sorted by display text.
std::vector<ModelVersionEntry> SortedVersionList(std::vector<ModelVersionEntry> entries);

// The entry the queue dialog preselects for a stored version (cut before its first " - "): the
// one whose MinVersion equals it, else the first; none for an empty list.
std::optional<std::size_t> PreselectedVersion(const std::vector<ModelVersionEntry>& sorted,
                                              const std::string& storedVersion);

}  // namespace quillon
