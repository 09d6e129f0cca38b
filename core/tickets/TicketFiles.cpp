/*
 * Saves, loads and lists job ticket files. Each file is a four-line text header from CJobTicket
 * followed by the values that the Armature component writes and reads itself through a file path.
 * Saving writes the header into the writer's temporary file, lets the component append to it and
 * then commits. Loading reads the header from the bytes and has the component read the same file
 * again. The editor's hooks bracket both, and the helpers at the end make the same round trip
 * through a file in the temporary folder to turn a ticket into text and back.
 */
#include "core/tickets/TicketFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "armat/LegacyText.h"
#include "armat/Text.h"
#include "core/platform/AtomicFileWriter.h"
#include "core/platform/FileRead.h"
#include "core/platform/PathNames.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

constexpr char kForbiddenTicketChars[] = "\\/:*?\"<>|";
constexpr std::size_t kMaxFileNameBytes = 255;

// The text of a ticket file: one written on the old platform holds single-byte text.
std::string TicketText(const std::string& bytes) {
    return armat::Utf8OrWindows1252(bytes);
}

std::string HexCode(armat::HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return code;
}

}  // namespace

bool SaveTicket(CJobTicket& ticket, ModelBinding& binding, const fs::path& file,
                const TicketEditorHooks& hooks, const MessageSink& sink) {
    // With no name or no record there is nothing to save, and no message is given.
    if (ticket.name.empty() || !binding.RecordBuffer()) return false;
    // Runs first so that values still in the editor reach the record before the values are
    // written.
    if (hooks.commitToRecord) hooks.commitToRecord();
    ticket.data = binding.RecordBuffer();

    const fs::path folder = file.parent_path();
    std::error_code ec;
    // The error is kept only to explain a failure. Success is judged by whether the folder is now
    // a directory.
    fs::create_directories(folder, ec);
    if (std::error_code isDir; !fs::is_directory(folder, isDir)) {
        // A file in the way, or a folder that cannot be made: say which folder, not which file.
        Report(sink, MessageIcon::Error,
               "The job ticket was not saved. The folder " + folder.string() +
                   " cannot be created" + (ec ? ": " + ec.message() : std::string()) + ".");
        return false;
    }
    // A ticket file that cannot be read may hold values the record never had.
    if (const FileRead earlier = ReadWholeFile(file); earlier.state == FileReadState::Unreadable) {
        // Only an unreadable file stops the save; a missing or readable one lets it go on.
        Report(sink, MessageIcon::Error,
               "The job ticket was not saved. " +
                   CannotReadMessage("The job ticket", file, earlier.reason) +
                   " It was left as it is.");
        return false;
    }

    AtomicFileWriter writer(file);
    // The header goes into the temporary file first, so the component's lines follow it.
    if (writer.Open() && writer.Write(ticket.HeaderText())) {
        // The component appends its lines to the temporary file, which then replaces the file.
        armat::IArmature* component = binding.Component();
        const armat::HRESULT hr =
            component ? component->SaveToTXTFile(armat::Bstr(writer.TempPath().string()))
                      : armat::E_POINTER;
        // Without a component hr is E_POINTER, so the save fails here.
        if (armat::FAILED(hr)) {
            Report(sink, MessageIcon::Error,
                   "The job ticket " + file.string() +
                       " was not saved: its values could not be written (" + HexCode(hr) + ").");
            return false;
        }
        // Only a committed file clears the modified state.
        if (writer.Commit()) {
            if (hooks.clearModified) hooks.clearModified();
            return true;
        }
    }
    // Reached when Open, Write or Commit fails, and the writer supplies the reason.
    Report(sink, MessageIcon::Error, "The job ticket was not saved. " + writer.Error());
    return false;
}

PathResult NewTicketFile(const Folders& folders, const std::string& model,
                         const std::string& name) {
    PathResult folder = folders.ModelTicketFolder(model);
    // A folder error is passed on unchanged.
    if (!folder) return folder;
    if (auto err = CheckPathName(name, "job ticket")) return {{}, *err};
    return {folder.path / (name + kTicketExtension), {}};
}

bool LoadTicket(const fs::path& file, CJobTicket& ticket, ModelBinding& binding,
                const TicketEditorHooks& hooks, const MessageSink& sink) {
    // Pointed at the record even when the file then turns out to be missing.
    ticket.data = binding.RecordBuffer();
    ticket.dataSize = binding.RecordSize();
    const FileRead read = ReadWholeFile(file);
    // A missing file fails without a message.
    if (read.state == FileReadState::Missing) return false;
    if (read.state == FileReadState::Unreadable) {
        Report(sink, MessageIcon::Error, CannotReadMessage("The job ticket", file, read.reason));
        return false;
    }
    // The header comes from the bytes read here, and the component opens the file by path on its
    // own.
    ticket.ReadHeader(TicketText(read.bytes));
    if (armat::IArmature* component = binding.Component()) {
        const armat::HRESULT hr = component->LoadFromTXTFile(armat::Bstr(file.string()));
        // A component failure is reported, but the load goes on with the header already read.
        if (armat::FAILED(hr))
            Report(sink, MessageIcon::Error,
                   "The values of the job ticket " + file.string() + " could not be read (" +
                       HexCode(hr) + ").");
    }
    // A header without a name fails the load and runs no hooks.
    if (ticket.name.empty()) return false;
    if (hooks.refreshAfterLoad) hooks.refreshAfterLoad();
    if (hooks.clearModified) hooks.clearModified();
    return true;
}

bool ReadTicketHeader(const fs::path& file, CJobTicket& ticket, std::uint8_t* recordBuffer,
                      const MessageSink& sink) {
    const FileRead read = ReadWholeFile(file);
    if (read.state == FileReadState::Missing) return false;
    if (read.state == FileReadState::Unreadable) {
        Report(sink, MessageIcon::Error, CannotReadMessage("The job ticket", file, read.reason));
        return false;
    }
    // recordBuffer is set only after the file was read. It may be null, as the list passes it.
    ticket.data = recordBuffer;
    ticket.ReadHeader(TicketText(read.bytes));
    return true;
}

std::vector<TicketRow> ListTicketRows(const fs::path& ticketFolder, const std::string& model,
                                      const std::string& version, const MessageSink& sink) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(ticketFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only regular files ending in the ticket extension are taken, then sorted by file name
        // below.
        if (name.size() > 4 && name.ends_with(kTicketExtension) && it->is_regular_file(ec))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    std::vector<TicketRow> rows;
    for (const fs::path& f : files) {
        // Uses empty fields rather than the struct's defaults, so a file without a Name line has
        // an empty name and is left out.
        CJobTicket header{"", "", "", "", 0, nullptr};
        if (!ReadTicketHeader(f, header, nullptr, sink)) continue;
        // Rows are chosen by the header's model and version, not by the file's folder or name.
        if (!header.name.empty() && header.model == model && header.version == version)
            rows.push_back({header.name, header.description, f});
    }
    return rows;
}

int FindTicketRow(const std::vector<TicketRow>& rows, const std::string& name) {
    int first = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name != name) continue;
        // A row whose file is named after the ticket is preferred. Otherwise the first row with
        // that name is used, or -1 when there is none.
        if (rows[i].file.filename() == name + kTicketExtension) return static_cast<int>(i);
        if (first < 0) first = static_cast<int>(i);
    }
    return first;
}

// The checks run in order, and the first that fails is returned. The spaces-only check also
// catches an empty name, so front() and back() always have a character.
std::optional<TicketNameProblem> CheckNewTicketName(const std::string& name,
                                                    const std::vector<std::string>& existingNames) {
    // A name of spaces only shows as a blank row.
    if (name.find_first_not_of(' ') == std::string::npos)
        return TicketNameProblem{MessageIcon::Warning, "The Job ticket name cannot be empty !"};
    // Spaces at either end cannot be seen in the list, so two tickets would look alike.
    if (name.front() == ' ' || name.back() == ' ')
        return TicketNameProblem{MessageIcon::Warning,
                                 "The job ticket name cannot begin or end with a space."};
    if (name.find_first_of(kForbiddenTicketChars) != std::string::npos)
        return TicketNameProblem{
            MessageIcon::Warning,
            std::string("The job Ticket name should not contain characters : ") +
                kForbiddenTicketChars + " "};
    // The header keeps a name on one line, so a line break would list the ticket under a name
    // that no longer matches its file.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return TicketNameProblem{
            MessageIcon::Warning,
            "The job ticket name cannot contain line breaks, tabs or other control characters."};
    if (auto err = CheckPathName(name, "job ticket"))
        return TicketNameProblem{MessageIcon::Warning, *err};
    if (name.front() == '.')
        return TicketNameProblem{
            MessageIcon::Warning,
            "The job ticket name cannot begin with a dot: its file would be hidden."};
    // This is an exact, case-sensitive match. Only a duplicate is reported as an error, and every
    // other problem as a warning.
    if (std::find(existingNames.begin(), existingNames.end(), name) != existingNames.end())
        return TicketNameProblem{MessageIcon::Error,
                                 "A job ticket with this name already exists !"};
    return std::nullopt;
}

std::string CutTicketName(const std::string& name) {
    // Cut so that the name and the extension together fit within kMaxFileNameBytes.
    return CutUtf8(name, kMaxFileNameBytes - (sizeof kTicketExtension - 1));
}

namespace {

// A new empty file in the temporary folder, open as fd; none after a message.
std::optional<std::string> TempTicketFile(int& fd, const MessageSink& sink) {
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec);
    // Without a usable temporary folder, /tmp is tried.
    if (ec) dir = "/tmp";
    std::string pattern = (dir / "quillon-ticket-XXXXXX").string();
    // mkstemp creates and opens the file and writes its real name over the XXXXXX in pattern.
    fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        Report(sink, MessageIcon::Error, "Cannot create a temporary file in " + dir.string() + ".");
        return std::nullopt;
    }
    return pattern;
}

bool WriteAll(int fd, const std::string& text) {
    // Uses a single write call, and a short write counts as a failure.
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

std::optional<std::string> TicketFileText(const CJobTicket& ticket, armat::IArmature* component,
                                          const MessageSink& sink) {
    int fd = -1;
    const auto path = TempTicketFile(fd, sink);
    if (!path) return std::nullopt;
    // The descriptor is closed right after writing, before the component opens the file by path.
    const bool written = WriteAll(fd, ticket.HeaderText());
    ::close(fd);
    std::optional<std::string> text;
    // E_FAIL covers a failed header write or a missing component.
    const armat::HRESULT hr =
        written && component ? component->SaveToTXTFile(armat::Bstr(*path)) : armat::E_FAIL;
    if (armat::SUCCEEDED(hr)) {
        std::ifstream in(*path, std::ios::binary);
        text.emplace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } else {
        Report(sink, MessageIcon::Error,
               "The values of the job ticket could not be written (" + HexCode(hr) + ").");
    }
    ::unlink(path->c_str());
    // The temporary file is removed on both outcomes, and text is empty after a failure.
    return text;
}

// Makes the reverse round trip: the text goes to a temporary file that the component reads, and
// the file is removed before the result is judged.
bool LoadTicketValues(const std::string& text, armat::IArmature* component,
                      const MessageSink& sink) {
    int fd = -1;
    const auto path = TempTicketFile(fd, sink);
    if (!path) return false;
    const bool written = WriteAll(fd, text);
    ::close(fd);
    const armat::HRESULT hr =
        written && component ? component->LoadFromTXTFile(armat::Bstr(*path)) : armat::E_FAIL;
    ::unlink(path->c_str());
    if (armat::SUCCEEDED(hr)) return true;
    Report(sink, MessageIcon::Error,
           "The recorded values of the job ticket could not be read (" + HexCode(hr) + ").");
    return false;
}

}  // namespace quillon
