/*
 * Asks the system for this host's name, the running user's name and one of the host's own IPv4
 * addresses. Each function returns an empty string when the system has no answer, rather than
 * failing.
 */
#include "core/platform/HostIdentity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace quillon {

std::string LocalHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the zeroed buffer is passed, so the name keeps a terminating NUL even
    // when it fills the buffer; gethostname need not add one then.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string LoggedOnUserName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may give -1 when there is no fixed limit; a 16384-byte buffer is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return found->pw_name;
    // When the password database has no usable entry, the login environment variables are tried,
    // LOGNAME first.
    for (const char* var : {"LOGNAME", "USER"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return {};
}

std::string OwnIPv4Address() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::string own, loopback;
    // The loop stops at the first address that is not loopback; the first loopback address seen is
    // kept in case none follows.
    for (ifaddrs* i = list; i && own.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (!::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        bool isLoopback =
            (i->ifa_flags & IFF_LOOPBACK) || (ntohl(in->sin_addr.s_addr) >> 24) == 127;
        if (!isLoopback)
            own = text;
        else if (loopback.empty())
            loopback = text;
    }
    ::freeifaddrs(list);
    return own.empty() ? loopback : own;
}

}  // namespace quillon
