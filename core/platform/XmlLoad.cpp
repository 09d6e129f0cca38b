/*
 * Creates and fills the shared XML document object, turning pugixml's parse results into error
 * messages for the sink, and reads attributes as empty text when anything is absent. Both loaders
 * refuse a path that exists but is not a regular file before the parser sees it.
 */
#include "core/platform/XmlLoad.h"

#include <new>

#include "core/platform/RegularFile.h"

namespace quillon {

armat::ComPtr<armat::IXmlDocument> CreateXmlDocument(const MessageSink& sink) {
    // Only an allocation failure is caught; it is reported and turned into null.
    try {
        return armat::XmlDocumentObject::Create();
    } catch (const std::bad_alloc&) {
        Report(sink, MessageIcon::Error, kCannotFindXml);
        return nullptr;
    }
}

armat::ComPtr<armat::IXmlDocument> LoadXmlDocument(const std::filesystem::path& path,
                                                   const MessageSink& sink) {
    // The parser measures a file by seeking to its end, which gives nonsense for a folder or
    // a device; what is missing still goes to it, for its own message.
    if (IsPresentButNotAFile(path)) {
        Report(sink, MessageIcon::Error, NotAFileMessage("The file", path));
        return nullptr;
    }
    auto doc = CreateXmlDocument(sink);
    if (!doc) return nullptr;
    const pugi::xml_parse_result r =
        doc->Document().load_file(path.c_str(), armat::kXmlParseOptions);
    if (r) return doc;
    std::string text = r.description();
    // File-level failures name only the path; parse errors add the parser's byte offset, e.g. "...
    // at byte 120 of /models/x.xml".
    if (r.status == pugi::status_file_not_found || r.status == pugi::status_io_error ||
        r.status == pugi::status_out_of_memory)
        text += ": " + path.string();
    else
        text += " at byte " + std::to_string(r.offset) + " of " + path.string();
    Report(sink, MessageIcon::Error, text);
    return nullptr;
}

bool LoadXmlQuietly(const std::filesystem::path& path, pugi::xml_document& doc) {
    // The file check comes first, so a folder or device never reaches the parser and gives false
    // without a message.
    return !IsPresentButNotAFile(path) &&
           static_cast<bool>(doc.load_file(path.c_str(), armat::kXmlParseOptions));
}

std::string GetAttributeValue(const pugi::xml_node& node, const char* name) {
    // Text and other non-element nodes give empty text; pugixml gives an empty value for a missing
    // attribute.
    if (!node || node.type() != pugi::node_element) return {};
    return node.attribute(name).value();
}

}  // namespace quillon
