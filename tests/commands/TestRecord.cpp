/*
 * Builds a component for the command tests from a generated model description. The fields and
 * commands are wrapped into one XML document, which is parsed and handed to a newly created
 * component. The component is then set to version 1.0 and its items are attached, and a record
 * buffer is filled with the defaults. Each step's HRESULT goes through Check, so a failure throws
 * with the step's name and code rather than leaving a half-built record.
 */
#include "TestRecord.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include "BuiltComponent.h"
#include "armat/RegistryFile.h"
#include "core/platform/ComponentActivation.h"

namespace quillon::test {

using namespace armat;

namespace {

// Turns a failed HRESULT into a runtime_error carrying the step name and the numeric code, so the
// test using the record stops at the first failing step.
void Check(HRESULT hr, const char* what) {
    if (FAILED(hr)) throw std::runtime_error(std::string(what) + " failed: " + std::to_string(hr));
}

}  // namespace

std::string ModelXml(const std::string& fields, const std::string& commands) {
    return "<?xml version=\"1.0\"?>\n"
           "<JTDescription xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
           "<Miscellaneous><Model>Test</Model></Miscellaneous>\n"
           "<Version MinVersion=\"1.0\" MaxVersion=\"1.9\">\n"
           "<Data><JTData><DataItem name=\"T\">" +
           fields +
           "</DataItem></JTData></Data>\n"
           "<JobTickets><JTCommandSet>" +
           commands +
           "</JTCommandSet></JobTickets>\n"
           "</Version>\n</JTDescription>\n";
}

// A parse failure throws with the parser's own description instead of returning an empty document.
ComPtr<IXmlDocument> ParseXml(const std::string& xml) {
    auto doc = XmlDocumentObject::Create();
    const auto result = doc->Document().load_string(xml.c_str(), kXmlParseOptions);
    if (!result)
        throw std::runtime_error(std::string("test XML does not parse: ") + result.description());
    return doc;
}

TestRecord::TestRecord(const std::string& fields, const std::string& commands)
    : document_(ParseXml(ModelXml(fields, commands))) {
    RegisterBuiltComponent();
    std::string why;
    // why receives the reason creation failed, and that reason is folded into the error text.
    Check(quillon::CreateInstance(CLSID_Armature, IID_IArmature, component_.PutVoid(), &why),
          ("creating the component (" + why + ")").c_str());
    Check(component_->put_XMLDOM(document_.Get()), "XMLDOM");
    // 1.0 lies inside the only version range, 1.0 to 1.9, that ModelXml writes.
    Check(component_->SetVersion(Bstr("1.0")), "SetVersion");
    // Attaches the items found under the description's root element.
    Check(component_->AttachItems(Bstr("/JTDescription"), Bstr("")), "AttachItems");
    std::int32_t size = 0;
    Check(component_->GetSize(&size), "GetSize");
    // The buffer is zeroed and made one byte longer than the reported size before the defaults are
    // written into it; Bytes hands out a copy of it.
    record_.assign(static_cast<std::size_t>(size) + 1, 0);
    Check(component_->GetDefaultData(record_.data()), "GetDefaultData");
}

void TestRecord::Set(const std::string& name, std::uint16_t index, const Variant& v) {
    Check(component_->put_FieldValue(Bstr(name), index, v), "FieldValue put");
}

void TestRecord::SetText(const std::string& name, std::uint16_t index, const std::string& text) {
    Set(name, index, Variant::Str(Utf8ToUtf16(text)));
}

Variant TestRecord::Get(const std::string& name, std::uint16_t index) const {
    Variant v;
    Check(component_->get_FieldValue(Bstr(name), index, &v), "FieldValue get");
    return v;
}

}  // namespace quillon::test
