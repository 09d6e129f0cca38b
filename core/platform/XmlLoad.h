// Loading model descriptions into the XML document object that the component shares, and
// reading attributes.
#pragma once

#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "armat/ComPtr.h"
#include "armat/XmlDocument.h"
#include "core/platform/MessageSink.h"

namespace quillon {

inline constexpr char kCannotFindXml[] = "Cannot find MSXML!";

// Creates a document object; null, after the message "Cannot find MSXML!", when none can be
// created.
armat::ComPtr<armat::IXmlDocument> CreateXmlDocument(const MessageSink& sink);

// Loads path with whitespace text nodes kept. On a parse or file error shows the parser's reason
// (with the file and the byte offset) as an error and returns null.
armat::ComPtr<armat::IXmlDocument> LoadXmlDocument(const std::filesystem::path& path,
                                                   const MessageSink& sink);

// Loads path into doc without any message; false when the file does not parse.
bool LoadXmlQuietly(const std::filesystem::path& path, pugi::xml_document& doc);

// The attribute's text; empty when the node is absent, has no attributes (text nodes) or lacks
// the attribute.
std::string GetAttributeValue(const pugi::xml_node& node, const char* name);

}  // namespace quillon
