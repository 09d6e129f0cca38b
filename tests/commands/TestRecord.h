// A ticket record for the command tests: a component laid out from a small model description,
// with its record filled with the description's defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "armat/Armature.h"
#include "armat/ComPtr.h"
#include "armat/Text.h"
#include "armat/XmlDocument.h"

namespace quillon::test {

// Wraps the fields in a description with one Version 1.0 .. 1.9 and one DataItem; commands
// goes under JobTickets/JTCommandSet.
std::string ModelXml(const std::string& fields, const std::string& commands = "");

armat::ComPtr<armat::IXmlDocument> ParseXml(const std::string& xml);

class TestRecord {
public:
    explicit TestRecord(const std::string& fields, const std::string& commands = "");
    TestRecord(const TestRecord&) = delete;
    TestRecord& operator=(const TestRecord&) = delete;

    armat::IArmature* Component() const { return component_.Get(); }
    const armat::ComPtr<armat::IXmlDocument>& Document() const { return document_; }

    void Set(const std::string& name, std::uint16_t index, const armat::Variant& v);
    void SetText(const std::string& name, std::uint16_t index, const std::string& text);
    armat::Variant Get(const std::string& name, std::uint16_t index = 0) const;
    std::vector<std::uint8_t> Bytes() const { return record_; }

private:
    armat::ComPtr<armat::IXmlDocument> document_;
    armat::ComPtr<armat::IArmature> component_;
    std::vector<std::uint8_t> record_;
};

}  // namespace quillon::test
