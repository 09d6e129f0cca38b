/*
 * Prepares and renders the printer commands around one file. The caller saves the file fields with
 * SaveFileFields, writes them with WriteFileFields and WriteSenderAddress, then calls
 * RenderFileCommands. That call asks each command of the set for its format and renders it into
 * the header or trailer, while a RecordCopy keeps the record's bytes to put back afterwards.
 * RestoreFileFields undoes the field writes when the file is not sent.
 */
#include "core/commands/FileCommands.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "armat/Text.h"

#include "core/commands/JTCommandSet.h"

namespace quillon {

using namespace armat;

namespace {

// Keeps a copy of the record and puts it back when the rendering is over. Without a record,
// or when the copy cannot be made, nothing is restored.
class RecordCopy {
public:
    // Copies GetSize bytes from the attached record; a failed allocation leaves saved_ empty
    // instead of throwing, and then nothing is put back.
    explicit RecordCopy(IArmature* component) {
        std::int32_t size = 0;
        if (FAILED(component->GetSize(&size)) || size <= 0) return;
        if (FAILED(component->GetAttachedPtr(&record_)) || !record_) return;
        try {
            saved_.assign(record_, record_ + size);
        } catch (const std::bad_alloc&) {
            saved_.clear();
        }
    }
    ~RecordCopy() {
        // Writing the bytes back undoes what rendering changed in the record, such as the line
        // marks that grouping clears.
        if (!saved_.empty()) std::memcpy(record_, saved_.data(), saved_.size());
    }
    RecordCopy(const RecordCopy&) = delete;
    RecordCopy& operator=(const RecordCopy&) = delete;

private:
    std::uint8_t* record_ = nullptr;
    std::vector<std::uint8_t> saved_;
};

bool HasField(IArmature* component, const char* name) {
    Variant v;
    // A field counts as present when row 0 reads without failure and is not empty.
    return SUCCEEDED(component->get_FieldValue(Bstr(name), 0, &v)) && v.vt != VT_EMPTY;
}

}  // namespace

std::string FileNameForCommands(std::string_view name) {
    std::string clean(name);
    for (char& c : clean) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so UTF-8 names pass unchanged; for example a, TAB, b, ",
        // c.pdf becomes a_b_c.pdf.
        if (u < 0x20 || u == 0x7F || c == '"') c = '_';
    }
    return clean;
}

bool WriteFileFields(IArmature* component, const std::string& fullPath) {
    // The size is measured before anything is written, so a file that cannot be measured returns
    // false with the record untouched.
    const bool wantsSize = HasField(component, "JTDataSize");
    std::int32_t size = 0;
    if (wantsSize) {
        // Measured without opening: opening a FIFO would wait for a writer.
        std::error_code ec;
        const std::uintmax_t length = std::filesystem::file_size(fullPath, ec);
        if (ec) return false;
        // The field holds 32 bits; longer files wrap as they do on the printer's side.
        size = static_cast<std::int32_t>(static_cast<std::uint32_t>(length));
    }
    if (HasField(component, "JTFileName")) {
        // Only '/' separates folders, so dir/sub/a.pdf gives a.pdf.
        const std::size_t slash = fullPath.find_last_of('/');
        const std::string name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
        component->put_FieldValue(Bstr("JTFileName"), 0,
                                  Variant::Str(Utf8ToUtf16(FileNameForCommands(name))));
    }
    if (wantsSize) component->put_FieldValue(Bstr("JTDataSize"), 0, Variant::I4(size));
    return true;
}

SavedFileFields SaveFileFields(IArmature* component) {
    SavedFileFields saved;
    // A read that fails leaves its variant empty, and RestoreFileFields then leaves that field
    // alone.
    component->get_FieldValue(Bstr("JTFileName"), 0, &saved.name);
    component->get_FieldValue(Bstr("JTDataSize"), 0, &saved.size);
    return saved;
}

void RestoreFileFields(IArmature* component, const SavedFileFields& saved) {
    if (saved.name.vt != VT_EMPTY) component->put_FieldValue(Bstr("JTFileName"), 0, saved.name);
    if (saved.size.vt != VT_EMPTY) component->put_FieldValue(Bstr("JTDataSize"), 0, saved.size);
}

void WriteSenderAddress(IArmature* component, const std::string& address) {
    if (HasField(component, "JTIPAddress"))
        component->put_FieldValue(Bstr("JTIPAddress"), 0, Variant::Str(Utf8ToUtf16(address)));
}

FileCommands RenderFileCommands(CJTCommandSet& commands, IArmature* component,
                                HeaderLineFeed rule) {
    FileCommands out;
    {
        // The copy lives until the end of this block, so the record is put back even when a
        // failure breaks the loop.
        const RecordCopy copy(component);
        CommandRenderer renderer(component);
        // first turns false only after a format was rendered, so commands without a format do not
        // use up the first one's missing line break.
        bool first = true;
        for (std::size_t i = 0; i < commands.Count(); ++i) {
            HRESULT hr = S_OK;
            const CJTFormat* format = commands.SelectFormat(i, component, &hr);
            if (FAILED(hr)) {
                // header and trailer keep what earlier commands gave, and the status tells the
                // caller they are incomplete.
                out.status = RenderStatus::ComponentFailed;
                out.result = hr;
                out.error = RenderStatusText(out.status);
                break;
            }
            if (!format) continue;
            std::string text = renderer.RenderCommand(*format, first);
            first = false;
            if (renderer.Status() != RenderStatus::Ok) {
                out.status = renderer.Status();
                out.result = renderer.Result();
                out.error = renderer.ErrorText();
                break;
            }
            (format->positionStart ? out.header : out.trailer) += text;
        }
    }
    // Example: an empty header becomes a single line feed with Always and stays empty with
    // WhenNotEmpty; a header that has text gets the line feed either way.
    if (rule == HeaderLineFeed::Always || !out.header.empty()) out.header += "\n";
    return out;
}

}  // namespace quillon
