/*
 * Checks the host identity helpers: the own address parses as a dotted IPv4 address, the host and
 * user names are non-empty, and FormatIPv4 writes each byte of a 32-bit value as one decimal
 * octet.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "core/platform/HostIdentity.h"
#include "core/platform/Socket.h"

namespace quillon {
namespace {

TEST(HostIdentity, OwnAddressIsDottedIPv4AndNamesAreKnown) {
    const std::string own = OwnIPv4Address();
    in_addr parsed{};
    EXPECT_EQ(::inet_pton(AF_INET, own.c_str(), &parsed), 1) << own;
    EXPECT_FALSE(LocalHostName().empty());
    EXPECT_FALSE(LoggedOnUserName().empty());
}

// The high byte is printed first; all ones gives 255 in every octet.
TEST(HostIdentity, QueueAddressIsFormattedMostSignificantOctetFirst) {
    EXPECT_EQ(FormatIPv4(0xC0A8010Au), "192.168.1.10");
    EXPECT_EQ(FormatIPv4(0x7F000001u), "127.0.0.1");
    EXPECT_EQ(FormatIPv4(0xFFFFFFFFu), "255.255.255.255");
}

}  // namespace
}  // namespace quillon
