/*
 * Writes and reads a record's line text form. SaveRecordText builds every line in memory from the
 * store's fields in table order, then appends them to the end of an existing regular file.
 * LoadRecordText reads a whole file, turns Windows-1252 bytes into UTF-8 when the text is not
 * valid UTF-8, splits it on line feeds and hands each line to ApplyLine, which writes numeric
 * fields from decimals and other fields as text. Both open through OpenRegularFile and turn errno
 * into an HRESULT with OpenFailure.
 */
#include "engine/TextForm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

#include "armat/LegacyText.h"
#include "armat/VariantConvert.h"
#include "engine/FieldKinds.h"

namespace armat {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file only, without waiting: a FIFO would hold the open and a device such as
// /dev/zero would never end. Anything else fails as a folder does, with EISDIR.
File OpenRegularFile(const std::string& path, int flags, const char* mode) {
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return nullptr;
    }
    // On success the FILE owns the descriptor; when fdopen fails the descriptor is still open and
    // is closed here.
    File file(::fdopen(fd, mode));
    if (!file) ::close(fd);
    return file;
}

// Reads the errno left by the failed open, so it must be called before anything else can change
// errno.
HRESULT OpenFailure() {
    switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return STG_E_FILENOTFOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return E_ACCESSDENIED;
        default:
            return E_FAIL;
    }
}

void AppendOneLine(std::string& out, std::string_view text) {
    for (char c : text)
        out.push_back(c == '\r' || c == '\n' ? ' ' : c);
}

void AppendValue(std::string& out, std::uint16_t kind, ElementRef e) {
    if (IsNumericKind(kind)) {
        // Two-byte kinds are sign-extended even for VT_UI2, so bits 0xFFFF print as -1; one-byte
        // kinds print unsigned, 0 to 255, and the rest as signed 32-bit values.
        const std::uint32_t bits = ElementBits(kind, e);
        std::int64_t value;
        if (kind == VT_I2 || kind == VT_UI2)
            value = static_cast<std::int16_t>(bits);
        else if (AccessWidth(kind) == 1)
            value = static_cast<std::uint8_t>(bits);
        else
            value = static_cast<std::int32_t>(bits);
        out.append(std::to_string(value));
        return;
    }
    AppendOneLine(out, ElementText(e));
}

}  // namespace

// All lines are built before the file is opened, so an element without data returns before the
// file is touched.
HRESULT SaveRecordText(const FieldStore& store, const std::string& path) {
    std::string text;
    for (const FieldTable::Entry* entry : store.Table().Ordered()) {
        const FieldDescriptor& f = entry->field;
        for (std::uint32_t i = 0; i < f.elementCount; ++i) {
            const ElementRef e = store.Element(f, static_cast<std::uint16_t>(i));
            // A missing element with a record buffer present is unexpected; without a buffer the
            // record was never attached.
            if (!e.data) return store.Buffer() ? E_UNEXPECTED : kNoRecordBuffer;
            AppendOneLine(text, entry->key);
            // Only fields with more than one element get an index: a field of three elements
            // writes name[0]=, name[1]= and name[2]=.
            if (f.elementCount != 1) text.append("[").append(std::to_string(i)).append("]");
            text.push_back('=');
            AppendValue(text, f.kind, e);
            text.push_back('\n');
        }
    }
    // Opened for update, so a missing file is not created and the header stays.
    File file = OpenRegularFile(path, O_RDWR, "r+b");
    if (!file) return OpenFailure();
    // Writing starts at the end, so lines already in the file are kept.
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return STG_E_WRITEFAULT;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) {
        return STG_E_WRITEFAULT;
    }
    // The FILE is released from its owner before fclose so it is not closed twice, and a failure
    // while flushing at close is reported as a write fault.
    if (std::fclose(file.release()) != 0) return STG_E_WRITEFAULT;
    return S_OK;
}

namespace {

// The key ends at the first '[' when one follows at least one character, otherwise at the first
// '='; "Rows[2]=7" sets element 2 of Rows to 7, and "Name=x" sets element 0.
void ApplyLine(FieldStore& store, std::string_view line) {
    const std::size_t bracket = line.find('[');
    const std::size_t equals = line.find('=');
    std::string_view key;
    if (bracket != std::string_view::npos && bracket > 0)
        key = line.substr(0, bracket);
    else if (equals != std::string_view::npos && equals > 0)
        key = line.substr(0, equals);
    else
        return;
    std::uint16_t index = 0;
    if (bracket != std::string_view::npos && bracket > 0) {
        const std::size_t close = line.find(']');
        if (close != std::string_view::npos && close > bracket) {
            index = static_cast<std::uint16_t>(
                ReadDecimal(line.substr(bracket + 1, close - bracket - 1)));
        }
    }
    const std::string_view value =
        equals == std::string_view::npos ? line : line.substr(equals + 1);
    // An empty value leaves the field as it was.
    if (value.empty()) return;
    const FieldDescriptor* f = store.Table().Find(key);
    if (!f) return;
    if (IsNumericKind(f->kind)) {
        store.PutNumber(*f, index, ReadDecimal(value));
    } else {
        store.PutText(*f, index, value);
    }
}

}  // namespace

HRESULT LoadRecordText(FieldStore& store, const std::string& path) {
    File file = OpenRegularFile(path, O_RDONLY, "rb");
    if (!file) return OpenFailure();
    std::string text;
    // The file is read in 64 KiB blocks until fread returns nothing; a read error found afterwards
    // gives E_FAIL.
    char block[65536];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, file.get())) > 0)
        text.append(block, n);
    if (std::ferror(file.get())) return E_FAIL;
    // A ticket written on the old platform holds single-byte text.
    if (!IsValidUtf8(text)) text = Windows1252ToUtf8(text);
    // With an empty table there is nothing to write, so the lines are read without a buffer.
    if (store.Table().Size() > 0 && !store.Buffer()) return kNoRecordBuffer;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // A CR before the line feed is dropped, so CR LF files give the same lines.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ApplyLine(store, line);
    }
    return S_OK;
}

}  // namespace armat
