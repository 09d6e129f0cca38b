// A model description from elsewhere: parsed, laid out, filled with defaults, every field
// read, a rule run, and its sniffer list built.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "armat/ArmatureLayout.h"
#include "core/tickets/SnifferList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillon;
    bool parsed = false;
    const auto doc = fuzz::Parse(std::string(reinterpret_cast<const char*>(data), size), &parsed);
    if (!parsed) return 0;
    // The version of the first Version element, so that any description lays something out.
    const pugi::xml_node first = doc->Document().select_node("/JTDescription/Version").node();
    const std::string version = first.attribute("MinVersion").value();

    fuzz::Component c = fuzz::MakeComponent(doc.Get(), version);
    if (!c.record.empty()) {
        armat::ComPtr<armat::IArmatureLayout> layout;
        if (c.armature.As(armat::IID_IArmatureLayout, &layout) == armat::S_OK) {
            std::vector<std::string> names;
            layout->EnumFields(
                [](void* context, const armat::FieldLayout& f) {
                    static_cast<std::vector<std::string>*>(context)->push_back(f.name);
                    return true;
                },
                &names);
            for (const std::string& n : names) {
                armat::Variant v;
                const armat::Bstr name(n);
                c.armature->get_FieldValue(name, 0, &v);
                c.armature->get_FieldValue(name, 0xFFFF, &v);
                c.armature->put_FieldValue(name, 1, v);
                c.armature->Validate(name);
            }
        }
        armat::VARIANT_BOOL equal = 0;
        c.armature->CompareRows(armat::Bstr("Media"), 0, 1, armat::Bstr(""), &equal);
        c.armature->SwapRows(armat::Bstr("Media"), 0, 1);
    }
    CSnifferList::Build(doc->Document(), version);
    return 0;
}
