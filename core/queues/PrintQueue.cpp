/*
 * Formats and parses the dotted IPv4 form kept in a queue record, and builds the destination line
 * and the multi-line tooltip from the queue's type and fields.
 */
#include "core/queues/PrintQueue.h"

namespace quillon {

std::string FormatIpAddress(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}

std::string DescribeDestination(const CPrintQueue& q) {
    switch (q.type) {
        case kQueueRaw:
            return "RAW " + FormatIpAddress(q.ipAddress) + ":" + std::to_string(q.port);
        case kQueueLpr:
            return "LPR " + FormatIpAddress(q.ipAddress) + ", queue " + q.queueOrFolder;
        case kQueueFolder:
            return "FILE " + q.queueOrFolder;
        case kQueueIpp:
            return "IPP " + q.queueOrFolder;
        // An unknown type value still gets a text, e.g. "type 7".
        default:
            return "type " + std::to_string(q.type);
    }
}

std::string DescribeQueue(const CPrintQueue& q) {
    std::string text = q.name + "\n";
    if (!q.description.empty()) text += q.description + "\n";
    return text + DescribeDestination(q);
}

// Each octet takes one to three digits, so "1234.0.0.1" stops after "123" and fails at the missing
// dot; leading zeros pass, "010" reading as 10. *address is written only on success.
bool ParseIpAddress(const std::string& text, std::uint32_t* address) {
    std::uint32_t result = 0;
    std::size_t i = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (i >= text.size() || text[i] != '.') return false;
            ++i;
        }
        const std::size_t start = i;
        unsigned value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
            value = value * 10 + static_cast<unsigned>(text[i++] - '0');
        if (i == start || value > 255) return false;
        result = (result << 8) | value;
    }
    // Trailing text, such as a space after the last octet, fails the whole parse.
    if (i != text.size()) return false;
    *address = result;
    return true;
}

}  // namespace quillon
