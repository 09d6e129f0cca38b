// Ticket files: <ticket root>/<model>/<name>.jt2, a four-line header followed by the record's
// lines that the component appends.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "armat/Armature.h"
#include "core/platform/Folders.h"
#include "core/platform/MessageSink.h"
#include "core/tickets/JobTicket.h"
#include "core/tickets/ModelBinding.h"

namespace quillon {

inline constexpr char kTicketExtension[] = ".jt2";

// What the ticket editor does around saving and loading; empty hooks do nothing.
struct TicketEditorHooks {
    std::function<void()> commitToRecord;    // write every control's value into the record
    std::function<void()> refreshAfterLoad;  // refresh, evaluate constraints, refresh again
    std::function<void()> clearModified;
};

// Writes ticket to file (its folder is created when missing), through a temporary file that
// receives the header and the component's lines before it replaces the earlier file. False,
// after one message, on failure; the earlier file then stays as it was.
bool SaveTicket(CJobTicket& ticket, ModelBinding& binding, const std::filesystem::path& file,
                const TicketEditorHooks& hooks, const MessageSink& sink);

// The file of a new ticket, <ticket root>/<model>/<name>.jt2, or why the model or the name
// cannot be a file name. A ticket read from a file is saved back to that file, whatever name
// its header gives.
PathResult NewTicketFile(const Folders& folders, const std::string& model, const std::string& name);

// Reads file into ticket and the record. False when the file cannot be opened (nothing
// changed) or the ticket has no name after reading.
bool LoadTicket(const std::filesystem::path& file, CJobTicket& ticket, ModelBinding& binding,
                const TicketEditorHooks& hooks, const MessageSink& sink);

// Reads only the header of file into ticket; false, with ticket unchanged, when the file cannot
// be opened.
bool ReadTicketHeader(const std::filesystem::path& file, CJobTicket& ticket,
                      std::uint8_t* recordBuffer, const MessageSink& sink);

struct TicketRow {
    std::string name;
    std::string description;
    std::filesystem::path file;
};

// The rows of the ticket list: the *.jt2 files of ticketFolder in file name order whose header
// has a name and the given model and version. Each header is read on its own, so a file without
// a Name line is not listed under the previous file's name.
std::vector<TicketRow> ListTicketRows(const std::filesystem::path& ticketFolder,
                                      const std::string& model, const std::string& version,
                                      const MessageSink& sink);

// The listed ticket of that name (a queue names its ticket by the name in its header): the row
// of <name>.jt2 when it is listed, else the first row of that name; -1 when none is listed.
int FindTicketRow(const std::vector<TicketRow>& rows, const std::string& name);

// The checks of the ticket description dialog on a new name: the message of the first that
// fails (with its icon), or none. Also refuses names that cannot be file names.
struct TicketNameProblem {
    MessageIcon icon;
    std::string text;
};
std::optional<TicketNameProblem> CheckNewTicketName(const std::string& name,
                                                    const std::vector<std::string>& existingNames);

// The name cut so that <name>.jt2 fits in a file name (255 bytes), never inside a character.
std::string CutTicketName(const std::string& name);

// The ticket file's text as SaveTicket would write it: header, then the component's lines.
std::optional<std::string> TicketFileText(const CJobTicket& ticket, armat::IArmature* component,
                                          const MessageSink& sink);

// Reads the values of a ticket file's text (as TicketFileText gives it) into the record.
bool LoadTicketValues(const std::string& text, armat::IArmature* component,
                      const MessageSink& sink);

}  // namespace quillon
