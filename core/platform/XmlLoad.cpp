#include "core/platform/XmlLoad.h"

#include <new>
#include <system_error>

namespace quillon {

armat::ComPtr<armat::IXmlDocument> CreateXmlDocument(const MessageSink& sink) {
    try {
        return armat::XmlDocumentObject::Create();
    } catch (const std::bad_alloc&) {
        Report(sink, MessageIcon::Error, kCannotFindXml);
        return nullptr;
    }
}

namespace {

// The parser measures a file by seeking to its end, which gives nonsense for a folder or a
// device; only regular files (or what is missing, for the parser's own message) go to it.
bool NotAFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

}  // namespace

armat::ComPtr<armat::IXmlDocument> LoadXmlDocument(const std::filesystem::path& path,
                                                   const MessageSink& sink) {
    if (NotAFile(path)) {
        Report(sink, MessageIcon::Error,
               "Cannot load " + path.string() + ": it is a folder or a device, not a file.");
        return nullptr;
    }
    auto doc = CreateXmlDocument(sink);
    if (!doc) return nullptr;
    const pugi::xml_parse_result r =
        doc->Document().load_file(path.c_str(), armat::kXmlParseOptions);
    if (r) return doc;
    std::string text = r.description();
    if (r.status == pugi::status_file_not_found || r.status == pugi::status_io_error ||
        r.status == pugi::status_out_of_memory)
        text += ": " + path.string();
    else
        text += " at byte " + std::to_string(r.offset) + " of " + path.string();
    Report(sink, MessageIcon::Error, text);
    return nullptr;
}

bool LoadXmlQuietly(const std::filesystem::path& path, pugi::xml_document& doc) {
    return !NotAFile(path) &&
           static_cast<bool>(doc.load_file(path.c_str(), armat::kXmlParseOptions));
}

std::string GetAttributeValue(const pugi::xml_node& node, const char* name) {
    if (!node || node.type() != pugi::node_element) return {};
    return node.attribute(name).value();
}

}  // namespace quillon
