// One destination: a printer reached by raw TCP, LPR or IPP, or an output folder, with the model
// and version that govern its tickets and the ticket attached to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

enum QueueType : std::int16_t {
    kQueueRaw = 1,
    kQueueIpp = 2,
    kQueueLpr = 3,
    kQueueFolder = 4,
};

struct CPrintQueue {
    std::string name;
    std::int16_t type = kQueueRaw;
    std::uint16_t port = 9100;
    // LPR queue (type 3), output folder (type 4) or printer URI (type 2)
    std::string queueOrFolder;
    // First octet of the dotted form in the high byte. An IPP queue keeps its URI's host here
    // when that is an IPv4 address, else 0, and its URI's port in port.
    std::uint32_t ipAddress = 0;
    std::string model;
    std::string version;
    std::string ticketName;
    std::string description;

    // A string field whose bytes in the queue list it was read from are not the UTF-8 form of
    // its text (Windows-1252 or UTF-16 written by another program): while the field still holds
    // that text, the list writes those bytes back, so the other program reads what it wrote.
    struct StoredText {
        std::string CPrintQueue::*field;
        std::string text;   // the text the bytes were read as
        std::string bytes;  // the whole archive string: length prefix, marker and characters
        bool operator==(const StoredText&) const = default;
    };
    std::vector<StoredText> storedTexts;

    bool operator==(const CPrintQueue&) const = default;
};

// "192.168.0.10" for 0xC0A8000A.
std::string FormatIpAddress(std::uint32_t address);
// Where the queue sends, in the words of the queue dialog's types: "RAW 192.168.0.10:9100",
// "LPR 192.168.0.10, queue PROOF", "FILE /out/proofs" ("IPP" and "type N" for the others).
std::string DescribeDestination(const CPrintQueue& queue);
// The queue list's tooltip of a queue: its name, its description when it has one, and where it
// sends, one per line.
std::string DescribeQueue(const CPrintQueue& queue);

// Four decimal octets separated by dots, each 0..255; false for anything else.
bool ParseIpAddress(const std::string& text, std::uint32_t* address);

}  // namespace quillon
