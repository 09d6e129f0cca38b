// What the fuzz targets share: an in-process component over a fixed description, and input
// bytes as a file that the readers can open by path.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "armat/Armature.h"
#include "armat/ComPtr.h"
#include "armat/Text.h"
#include "armat/XmlDocument.h"
#include "frame/CArmature.h"

namespace quillon::fuzz {

// A description with the field kinds, a structure with a linemark and nested rows, and the
// fields the driver fills.
inline constexpr char kFields[] = R"(
  <Field name="JTFileName" xsi:type="StringField" length="64" defaultValue="job.pdf"/>
  <Field name="JTDataSize" xsi:type="LongField" length="4" defaultValue="1234"/>
  <Field name="JTIPAddress" xsi:type="StringField" length="16"/>
  <Field name="JTEmulation" xsi:type="ByteField" length="1" defaultValue="1"/>
  <Field name="Copies" xsi:type="ShortField" length="2" defaultValue="2"/>
  <Field name="Duplex" xsi:type="BooleanField" length="1" defaultValue="True"/>
  <Field name="Word" xsi:type="WordField" length="2" count="3" defaultValue="65535"/>
  <Field name="Dword" xsi:type="DWordField" length="4" defaultValue="7"/>
  <Field name="Uni" xsi:type="UnicodeStringField" length="8"/>
  <Field name="Short2" xsi:type="ShortField" length="1"/>
  <Structure name="Media" count="5">
    <Field name="linemark" xsi:type="BooleanField" length="1" defaultValue="1"/>
    <Field name="Tray" xsi:type="ShortField" length="2" defaultValue="3"/>
    <Field name="Type" xsi:type="StringField" length="12" defaultValue="Plain"/>
    <Field name="Weight" xsi:type="UnsignedIntegerField" length="4" defaultValue="80"/>
    <Structure name="Sub" count="2">
      <Field name="X" xsi:type="CharType" length="1" defaultValue="65"/>
    </Structure>
  </Structure>
  <Field name="After" xsi:type="IntegerField" length="4" defaultValue="-9"/>)";

inline std::string ModelXml(const std::string& commandSet) {
    return std::string(R"(<?xml version="1.0"?>
<JTDescription xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
 <Version MinVersion="1.0" MaxVersion="1.9">
  <Data><JTData><DataItem name="Ticket">)") +
           kFields + R"(</DataItem></JTData></Data>
  <JobTickets>)" +
           commandSet +
           R"(</JobTickets>
 </Version>
</JTDescription>)";
}

inline armat::ComPtr<armat::IXmlDocument> Parse(const std::string& xml, bool* ok = nullptr) {
    auto doc = armat::XmlDocumentObject::Create();
    const bool parsed = static_cast<bool>(
        doc->Document().load_buffer(xml.data(), xml.size(), armat::kXmlParseOptions));
    if (ok) *ok = parsed;
    return doc;
}

// A component laid out from doc for version, with a zero-filled record of its size filled
// with defaults. The record is empty when the layout is larger than limit bytes.
struct Component {
    armat::ComPtr<armat::IArmature> armature;
    std::vector<std::uint8_t> record;
};

inline Component MakeComponent(armat::IXmlDocument* doc, const std::string& version,
                               std::int32_t limit = 1 << 22) {
    Component c;
    void* p = nullptr;
    if (armat::frame::CArmature::Create(nullptr, armat::IID_IArmature, &p) != armat::S_OK)
        std::abort();
    c.armature = armat::ComPtr<armat::IArmature>::Attach(static_cast<armat::IArmature*>(p));
    c.armature->put_XMLDOM(doc);
    c.armature->SetVersion(armat::Bstr(version));
    c.armature->AttachItems(armat::Bstr("/JTDescription"), armat::Bstr(""));
    std::int32_t size = 0;
    c.armature->GetSize(&size);
    if (size < 0 || size > limit) return c;
    c.record.assign(static_cast<std::size_t>(size) + 1, 0);  // +1: never a null pointer
    c.armature->GetDefaultData(c.record.data());
    return c;
}

// The bytes as a file that exists only in memory, readable and writable by path.
class MemFile {
public:
    MemFile(const std::uint8_t* data, std::size_t size) : fd_(memfd_create("fuzz", 0)) {
        if (fd_ < 0) std::abort();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = write(fd_, data + done, size - done);
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
    }
    ~MemFile() { close(fd_); }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

}  // namespace quillon::fuzz
