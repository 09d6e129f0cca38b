// The printer commands of one model version, built from the JobTickets/JTCommandSet element
// of the model description. It lives for one submission run and keeps its document loaded.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "armat/Armature.h"
#include "armat/ComPtr.h"
#include "armat/XmlDocument.h"
#include "core/commands/JTCommand.h"
#include "core/platform/MessageSink.h"

namespace quillon {

class CJTCommandSet {
public:
    // Builds from a loaded description; no Version for the version, or no JTCommandSet under
    // it, gives an empty set.
    CJTCommandSet(armat::ComPtr<armat::IXmlDocument> document, std::string modelPath,
                  std::string version);

    // Loads the description first; null after the loader has told the person why it failed.
    static std::unique_ptr<CJTCommandSet> Load(const std::string& modelPath,
                                               const std::string& version,
                                               const MessageSink& messages);

    std::size_t Count() const { return commands_.size(); }
    const CJTCommand& Command(std::size_t i) const { return *commands_.at(i); }

    // The format that command i renders for the current record, or null (also for an index
    // out of range). A failing read of the record is noted in *hr.
    const CJTFormat* SelectFormat(std::size_t i, armat::IArmature* component,
                                  armat::HRESULT* hr = nullptr);

    const std::string& ModelPath() const { return modelPath_; }
    const std::string& Version() const { return version_; }

private:
    std::string modelPath_;
    armat::ComPtr<armat::IXmlDocument> document_;
    std::string version_;
    std::vector<std::unique_ptr<CJTCommand>> commands_;
};

// The commands under a JTCommandSet element, in document order; children that have neither a
// Format nor a Condition are left out.
std::vector<std::unique_ptr<CJTCommand>> BuildCommands(pugi::xml_node commandSet);

}  // namespace quillon
