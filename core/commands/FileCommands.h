// The printer commands sent before and after one file: every command of the set asked for
// its format and rendered in order, on a copy of the record that is put back afterwards.
#pragma once

#include <string>
#include <string_view>

#include "armat/Armature.h"
#include "core/commands/CommandRenderer.h"

namespace quillon {

class CJTCommandSet;

enum class HeaderLineFeed {
    Always,        // LPR and raw TCP: the header always ends with "\n"
    WhenNotEmpty,  // output folder: only a header that has text gets the "\n"
};

struct FileCommands {
    std::string header;
    std::string trailer;
    RenderStatus status = RenderStatus::Ok;
    armat::HRESULT result = armat::S_OK;
    std::string error;  // a sentence for the person when status is not Ok

    bool Ok() const { return status == RenderStatus::Ok; }
};

// A file name as printer commands may carry it: control characters would end the command
// line that holds it, and a double quote the quoted text (@PJL JOB NAME="..."), so each
// becomes '_'.
std::string FileNameForCommands(std::string_view name);

// The record fields that describe the file being sent: JTFileName (the name without its
// folder, as FileNameForCommands gives it) and JTDataSize (its length in bytes), each only when the
// record has the field. False when the length is wanted and the file cannot be opened; nothing is
// written then.
bool WriteFileFields(armat::IArmature* component, const std::string& fullPath);

// The file fields as the record holds them (empty where it has none), so that a file that is not
// sent after all can leave them describing the last file that was.
struct SavedFileFields {
    armat::Variant name;
    armat::Variant size;
};
SavedFileFields SaveFileFields(armat::IArmature* component);
void RestoreFileFields(armat::IArmature* component, const SavedFileFields& saved);

// JTIPAddress, when the record has it, set to the sending host's address.
void WriteSenderAddress(armat::IArmature* component, const std::string& address);

// Renders header and trailer for the file whose fields (JTFileName, JTDataSize) the caller
// has already set. The record is the same before and after the call, whatever happened.
FileCommands RenderFileCommands(CJTCommandSet& commands, armat::IArmature* component,
                                HeaderLineFeed rule);

}  // namespace quillon
