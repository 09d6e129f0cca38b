/*
 * Reads model descriptions with pugixml for the queue dialog. It gives the model name of each
 * description in a folder, and for one description its Version ranges as a stored value and a
 * display text, sorted and with a preselected entry. A file that fails to load gives an empty name
 * or an empty list.
 */
#include "core/tickets/ModelDescription.h"

#include <algorithm>
#include <system_error>

#include "core/platform/XmlLoad.h"

namespace quillon {

pugi::xml_node DescriptionRoot(const pugi::xml_document& doc) {
    return doc.child("JTDescription");
}

std::string ReadModelName(const std::filesystem::path& path) {
    pugi::xml_document doc;
    if (!LoadXmlQuietly(path, doc)) return {};
    return DescriptionRoot(doc).child("Miscellaneous").child("Model").text().get();
}

std::vector<std::string> ListModels(const std::filesystem::path& modelsFolder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // An iteration error ends the scan, and the files found so far are still used.
    for (std::filesystem::directory_iterator it(modelsFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto& p = it->path();
        const std::string name = p.filename().string();
        // size() > 4 skips a file named just ".xml", and is_regular_file skips folders.
        if (name.size() > 4 && name.ends_with(".xml") && it->is_regular_file(ec))
            files.push_back(p);
    }
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    std::vector<std::string> models;
    for (const auto& f : files) {
        std::string name = ReadModelName(f);
        if (!name.empty()) models.push_back(std::move(name));
    }
    return models;
}

std::vector<ModelVersionEntry> ListModelVersions(const std::filesystem::path& path) {
    pugi::xml_document doc;
    if (!LoadXmlQuietly(path, doc)) return {};
    std::vector<ModelVersionEntry> entries;
    for (pugi::xml_node n : DescriptionRoot(doc).children("Version")) {
        const std::string minV = n.attribute("MinVersion").value();
        // Missing attributes give empty texts. MinVersion 3.0, MaxVersion 3.9 and ReleasedVersions
        // 3.1 give "3.0 - 3.9 3.1".
        entries.push_back({minV, minV + " - " + n.attribute("MaxVersion").value() + " " +
                                     n.attribute("ReleasedVersions").value()});
    }
    return entries;
}

std::vector<ModelVersionEntry> SortedVersionList(std::vector<ModelVersionEntry> entries) {
    // This is plain text order, so "3.10 - ..." sorts before "3.9 - ...". stable_sort keeps
    // document order among equal texts.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.displayText < b.displayText; });
    return entries;
}

std::optional<std::size_t> PreselectedVersion(const std::vector<ModelVersionEntry>& sorted,
                                              const std::string& storedVersion) {
    if (sorted.empty()) return std::nullopt;
    // "3.0 - 3.9 3.1" is cut to "3.0", and a text without " - " is kept whole.
    const std::string current = storedVersion.substr(0, storedVersion.find(" - "));
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i].minVersion == current) return i;
    }
    return 0;
}

}  // namespace quillon
