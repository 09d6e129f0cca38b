// One destination: a printer reached by raw TCP or LPR, or an output folder, with the model
// and version that govern its tickets and the ticket attached to it.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

enum QueueType : std::int16_t {
    kQueueRaw = 1,
    kQueueIpp = 2,  // reserved: nothing is sent for it
    kQueueLpr = 3,
    kQueueFolder = 4,
};

struct CPrintQueue {
    std::string name;
    std::int16_t type = kQueueRaw;
    std::uint16_t port = 9100;
    std::string queueOrFolder;    // LPR queue (type 3) or output folder (type 4)
    std::uint32_t ipAddress = 0;  // first octet of the dotted form in the high byte
    std::string model;
    std::string version;
    std::string ticketName;
    std::string description;

    bool operator==(const CPrintQueue&) const = default;
};

// "192.168.0.10" for 0xC0A8000A.
std::string FormatIpAddress(std::uint32_t address);
// Four decimal octets separated by dots, each 0..255; false for anything else.
bool ParseIpAddress(const std::string& text, std::uint32_t* address);

}  // namespace quillon
