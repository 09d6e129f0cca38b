// The printer URI of an IPP queue: ipp://HOST[:PORT]/PATH or ipps://..., HOST a name, an IPv4
// address or an IPv6 address in brackets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillon {

struct IppUri {
    bool secure = false;  // ipps
    std::string host;     // an IPv6 address without its brackets
    std::uint16_t port = 631;
    std::string resource;    // the path, from its '/'
    std::uint32_t ipv4 = 0;  // the host when it is an IPv4 literal, else 0
};

inline constexpr std::uint16_t kIppDefaultPort = 631;

// The URI's parts, or the message that tells what is wrong with it.
struct IppUriParse {
    std::optional<IppUri> uri;
    std::string problem;
};

IppUriParse ParseIppUri(const std::string& text);

}  // namespace quillon
