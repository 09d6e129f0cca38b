// Arbitrary command sets over a laid-out record: built, each command's format chosen, and the
// header and trailer of one file rendered. The record must come back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/commands/FileCommands.h"
#include "core/commands/JTCommandSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillon;
    bool parsed = false;
    const auto doc = fuzz::Parse(
        fuzz::ModelXml(std::string(reinterpret_cast<const char*>(data), size)), &parsed);
    if (!parsed) return 0;
    fuzz::Component c = fuzz::MakeComponent(doc.Get(), "1.0");
    if (c.record.empty()) std::abort();  // the fixed record always lays out

    CJTCommandSet commands(doc, "fuzz.xml", "1.0");
    const std::vector<std::uint8_t> before = c.record;
    RenderFileCommands(commands, c.armature.Get(), HeaderLineFeed::Always);
    if (c.record != before) std::abort();
    return 0;
}
