#include "core/queues/IppUri.h"

#include <algorithm>
#include <cctype>

#include "core/queues/PrintQueue.h"

namespace quillon {

namespace {

constexpr char kMalformed[] =
    "The printer URI is invalid ! It must read ipp://HOST[:PORT]/PATH or "
    "ipps://HOST[:PORT]/PATH.";
constexpr char kUserInfo[] =
    "The printer URI cannot hold a user name or password: it would be stored and shown in the "
    "clear !";

IppUriParse Bad(const char* why) {
    return {std::nullopt, why};
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool IsIpv6Char(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

// Printable ASCII without spaces: what a path may hold as typed.
bool IsPathChar(char c) {
    return c > 0x20 && c < 0x7F;
}

}  // namespace

IppUriParse ParseIppUri(const std::string& text) {
    IppUri uri;
    std::string rest;
    if (text.rfind("ipp://", 0) == 0) {
        rest = text.substr(6);
    } else if (text.rfind("ipps://", 0) == 0) {
        uri.secure = true;
        rest = text.substr(7);
    } else {
        return Bad(kMalformed);
    }
    // The authority ends at the first '/', which must exist; the path keeps that slash.
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return Bad(kMalformed);
    const std::string authority = rest.substr(0, slash);
    uri.resource = rest.substr(slash);
    // Tested before the path, so a URI with user info gets this message whatever else is wrong
    // with it.
    if (authority.find('@') != std::string::npos) return Bad(kUserInfo);
    // A path of just "/" or one holding spaces or non-ASCII bytes is refused.
    if (uri.resource.size() < 2 ||
        !std::all_of(uri.resource.begin(), uri.resource.end(), IsPathChar))
        return Bad(kMalformed);

    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return Bad(kMalformed);
        uri.host = authority.substr(1, close - 1);
        if (uri.host.empty() || !std::all_of(uri.host.begin(), uri.host.end(), IsIpv6Char) ||
            uri.host.find(':') == std::string::npos)
            return Bad(kMalformed);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return Bad(kMalformed);
            portText = after.substr(1);
            if (portText.empty()) return Bad(kMalformed);
        }
    } else {
        // A second colon lands in portText and fails the digit check below.
        const std::size_t colon = authority.find(':');
        uri.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return Bad(kMalformed);
        }
        if (uri.host.empty() || !std::all_of(uri.host.begin(), uri.host.end(), IsNameChar))
            return Bad(kMalformed);
        ParseIpAddress(uri.host, &uri.ipv4);
    }
    if (!portText.empty()) {
        // At most five digits keeps std::stoi in range; the range test then refuses 0 and 65536 to
        // 99999.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(),
                                                [](char c) { return c >= '0' && c <= '9'; }))
            return Bad(kMalformed);
        const int port = std::stoi(portText);
        if (port < 1 || port > 65535) return Bad(kMalformed);
        uri.port = static_cast<std::uint16_t>(port);
    }
    // Without a port the struct's 631 stays.
    return {uri, {}};
}

}  // namespace quillon
