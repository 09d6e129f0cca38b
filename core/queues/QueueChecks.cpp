/*
 * Validates the queue dialog's values and copies them into a queue record. CheckQueueDialog runs a
 * fixed sequence (lengths, address and port by type, IPP URI, output folder, name, duplicates,
 * model) and returns the first failing message, so several problems show one at a time;
 * ApplyQueueDialog stores the values, cutting the version text and taking an IPP queue's address
 * and port from its URI.
 */
#include "core/queues/QueueChecks.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/platform/PathNames.h"
#include "core/queues/IppUri.h"

namespace quillon {

namespace {

bool AddressRefused(std::uint32_t a) {
    const std::uint32_t first = a >> 24;
    const std::uint32_t last = a & 0xFF;
    return first >= 224 || first == 127 || last == 255 || a == 0;
}

std::optional<std::string> TooLong(const std::string& text, std::size_t maxChars) {
    // Measured with Utf8Length rather than the byte size.
    if (Utf8Length(text) <= maxChars) return std::nullopt;
    return "Please enter no more than " + std::to_string(maxChars) + " characters.";
}

bool IsExistingFolder(const std::string& path) {
    std::error_code ec;
    // The error_code form turns a failing lookup into false instead of an exception; a path naming
    // a file also gives false.
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

std::string OutputFolderMissing(const std::string& folder) {
    return "The Output Folder " + folder + " does not exist !";
}

std::string VersionOfEntry(const std::string& entryText) {
    const auto cut = entryText.find(" - ");
    // E.g. "3.0 - 3.9 3.0,3.1" gives "3.0"; a text without " - " is kept whole.
    return cut == std::string::npos ? entryText : entryText.substr(0, cut);
}

std::optional<std::string> CheckQueueDialog(const QueueDialogValues& v,
                                            const std::vector<CPrintQueue>& list,
                                            const CPrintQueue* editing) {
    if (auto e = TooLong(v.name, kMaxQueueNameChars)) return e;
    if (auto e = TooLong(v.description, kMaxQueueDescriptionChars)) return e;
    if (auto e = TooLong(v.queueOrFolder, kMaxQueueOrFolderChars)) return e;

    // IPP and folder queues skip the address and port checks; their destination is in
    // queueOrFolder.
    if ((v.type == kQueueRaw || v.type == kQueueLpr) && AddressRefused(v.ipAddress))
        return "The IP address is invalid !";
    if (v.type == kQueueRaw && (v.port < 1024 || v.port > 49151))
        return "The Port Number value is invalid !";
    if (v.type == kQueueLpr) {
        if (v.port != 515) return "The Port Number value is invalid !";
        if (v.queueOrFolder.empty()) return "The LPR Queue name can not be empty !";
    }
    // Any host, loopback included: a spooler on this computer is an IPP printer too.
    if (v.type == kQueueIpp) {
        const IppUriParse uri = ParseIppUri(v.queueOrFolder);
        if (!uri.uri) return uri.problem;
    }
    // Emptiness is tested first, so an empty path gets its own message instead of the
    // missing-folder one.
    if (v.type == kQueueFolder && v.queueOrFolder.empty())
        return "The Output Folder path can not be empty !";
    if (v.type == kQueueFolder && !IsExistingFolder(v.queueOrFolder))
        return OutputFolderMissing(v.queueOrFolder);
    // Runs after the destination checks, so an empty name is reported only once those pass.
    if (v.name.empty()) return "The Queue name cannot be empty !";
    // Lists show a name on one line, and the command line separates columns with tabs.
    if (std::any_of(v.name.begin(), v.name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return std::string(kQueueNameControlCharacters);
    for (const CPrintQueue& q : list) {
        // Comparing addresses skips the edited record only when editing points into list; names
        // must match exactly, case included.
        if (&q != editing && q.name == v.name)
            return "A queue with this name already exists. Please select a different name !";
    }
    if (v.model.empty()) return "Please select a valid model !";
    return std::nullopt;
}

void ApplyQueueDialog(const QueueDialogValues& v, CPrintQueue& record) {
    record.name = v.name;
    record.description = v.description;
    record.ipAddress = v.ipAddress;
    record.queueOrFolder = v.queueOrFolder;
    record.model = v.model;
    record.port = v.port;
    record.type = v.type;
    record.version = VersionOfEntry(v.versionText);
    // The URI's values replace the dialog's address and port; a URI that does not parse stores 0
    // and port 631.
    if (v.type == kQueueIpp) {
        const IppUriParse uri = ParseIppUri(v.queueOrFolder);
        record.ipAddress = uri.uri ? uri.uri->ipv4 : 0;
        record.port = uri.uri ? uri.uri->port : kIppDefaultPort;
    }
}

}  // namespace quillon
