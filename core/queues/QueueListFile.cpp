/*
 * Reads and writes the queue list as a count followed by records of length-prefixed strings and
 * little-endian integers, and wraps both in loading and saving the file. ArchiveReader walks a
 * byte span, keeps the first error with its byte offset and turns every failed read into an empty
 * optional, so ReadRecord stops at the first short or malformed field. ReadText keeps the raw
 * bytes of any string whose UTF-8 re-encoding differs, and PutText writes those bytes back while
 * the field is unchanged, so untouched text keeps its original encoding on save. Loading and
 * saving stamp the exact bytes so that QueueListChangedSince can compare the file later.
 */
#include "core/queues/QueueListFile.h"

#include <optional>

#include "armat/LegacyText.h"
#include "armat/Text.h"
#include "core/platform/AtomicFileWriter.h"
#include "core/platform/FileRead.h"

namespace quillon {

namespace {

// A cursor over a byte span that it never changes; every read checks the remaining length through
// Need first, and pos_ advances only after that check passes.
class ArchiveReader {
public:
    explicit ArchiveReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Offset() const { return pos_; }
    // The raw bytes consumed since start, which must be an offset that Offset returned earlier.
    std::string BytesFrom(std::size_t start) const {
        return std::string(reinterpret_cast<const char*>(bytes_.data() + start), pos_ - start);
    }
    // True only when every byte was consumed; ReadQueueList uses it to report bytes left after the
    // last record.
    bool AtEnd() const { return pos_ == bytes_.size(); }
    const std::string& Error() const { return error_; }

    std::optional<std::uint8_t> U8() {
        if (!Need(1, "a byte")) return std::nullopt;
        return bytes_[pos_++];
    }
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    std::optional<std::uint16_t> U16() {
        if (!Need(2, "a 16-bit value")) return std::nullopt;
        const auto v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    // Builds the value from the highest byte down, so the bytes 01 02 03 04 give 0x04030201.
    std::optional<std::uint32_t> U32() {
        if (!Need(4, "a 32-bit value")) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
        pos_ += 4;
        return v;
    }

    // An archive string; the wide form is converted to UTF-8.
    std::optional<std::string> String() {
        // start is kept so that a repeated wide marker is reported at the offset where the string
        // began.
        const std::size_t start = pos_;
        bool wide = false;
        auto length = Length(&wide);
        if (!length) return std::nullopt;
        if (wide) {
            // The wide marker is followed by an ordinary length prefix, never a second marker.
            bool again = false;
            length = Length(&again);
            if (!length) return std::nullopt;
            if (again) return Fail(start, "a wide-string marker twice");
            // Widened to 64 bits so that the byte count for a length near 2^32 cannot wrap before
            // Need compares it.
            const std::uint64_t bytes = *length * 2ull;
            if (!Need(bytes, "the characters of a string")) return std::nullopt;
            std::u16string text;
            text.reserve(*length);
            // Each UTF-16 unit is two bytes, low byte first; a wide string of length 3 is FF FE FF
            // 03 followed by six bytes.
            for (std::uint32_t i = 0; i < *length; ++i, pos_ += 2)
                text.push_back(static_cast<char16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8)));
            return armat::Utf16ToUtf8(text);
        }
        if (!Need(*length, "the characters of a string")) return std::nullopt;
        const std::string_view text(reinterpret_cast<const char*>(bytes_.data() + pos_), *length);
        pos_ += *length;
        // Lists written on the old platform hold single-byte text.
        return armat::Utf8OrWindows1252(text);
    }

private:
    // A length prefix; *wide is set when it is the wide-string marker instead.
    std::optional<std::uint32_t> Length(bool* wide) {
        *wide = false;
        // The prefix forms: one byte below 0xFF; otherwise 0xFF and then a 16-bit value, where
        // 0xFFFE marks a wide string, anything below 0xFFFF is the length, and 0xFFFF means a
        // 32-bit length follows. A length of 300 is stored as FF 2C 01.
        const auto b = U8();
        if (!b) return std::nullopt;
        if (*b < 0xFF) return *b;
        const auto w = U16();
        if (!w) return std::nullopt;
        if (*w == 0xFFFE) {
            *wide = true;
            // This 0 is a placeholder; String reads the real length next.
            return 0;
        }
        if (*w < 0xFFFF) return *w;
        return U32();
    }

    bool Need(std::uint64_t n, const char* what) {
        // pos_ never exceeds the span's size, so this subtraction cannot wrap.
        if (bytes_.size() - pos_ >= n) return true;
        Fail(pos_, std::string("the file ends inside ") + what);
        return false;
    }

    std::nullopt_t Fail(std::size_t at, const std::string& what) {
        // Only the first failure is kept, so the message names the place where reading first went
        // wrong.
        if (error_.empty()) error_ = what + " at byte " + std::to_string(at);
        return std::nullopt;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::string error_;
};

// The string fields after the address, in the file's order: description before ticketName.
constexpr std::string CPrintQueue::*kTailTexts[] = {&CPrintQueue::model, &CPrintQueue::version,
                                                    &CPrintQueue::description,
                                                    &CPrintQueue::ticketName};

void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Mirrors Length. Lengths up to 0xFE take one byte, 0xFF to 0xFFFD take 0xFF plus 16 bits, and
// from 0xFFFE on it is 0xFF, 0xFFFF plus 32 bits, because 0xFFFE as a 16-bit length would read
// back as the wide marker. Only the narrow form is written, with the string's own bytes.
void PutString(std::string& out, const std::string& s) {
    const std::size_t n = s.size();
    if (n < 0xFF) {
        out.push_back(static_cast<char>(n));
    } else if (n < 0xFFFE) {
        out.push_back(static_cast<char>(0xFF));
        PutU16(out, static_cast<std::uint16_t>(n));
    } else {
        out.push_back(static_cast<char>(0xFF));
        PutU16(out, 0xFFFF);
        PutU32(out, static_cast<std::uint32_t>(n));
    }
    out += s;
}

// Reads one string field, keeping its bytes when they are not the UTF-8 form of its text.
bool ReadText(ArchiveReader& in, CPrintQueue& q, std::string CPrintQueue::*field) {
    const std::size_t start = in.Offset();
    auto text = in.String();
    if (!text) return false;
    // Re-encoding the decoded text shows whether the file held it as UTF-8 with the shortest
    // prefix. A wide string, converted single-byte text or a longer prefix than needed all differ,
    // and the original bytes are kept together with the text they decoded to.
    std::string bytes = in.BytesFrom(start);
    std::string utf8;
    PutString(utf8, *text);
    if (bytes != utf8) q.storedTexts.push_back({field, *text, std::move(bytes)});
    q.*field = std::move(*text);
    return true;
}

// A string field: its stored bytes while it holds the text they were read as, else UTF-8.
void PutText(std::string& out, const CPrintQueue& q, std::string CPrintQueue::*field) {
    // A stored form is used only while the field still equals the text it was decoded from; once
    // the field is edited, it is written as UTF-8.
    for (const CPrintQueue::StoredText& stored : q.storedTexts)
        if (stored.field == field && stored.text == q.*field) {
            out += stored.bytes;
            return;
        }
    PutString(out, q.*field);
}

// Fields are read in file order, and any failure drops the whole record, so ReadQueueList gets
// only complete records.
std::optional<CPrintQueue> ReadRecord(ArchiveReader& in) {
    CPrintQueue q;
    if (!ReadText(in, q, &CPrintQueue::name)) return std::nullopt;
    const auto type = in.U16();
    if (!type) return std::nullopt;
    // The 16-bit value is reinterpreted as signed and WriteQueueList casts it back, so its bits
    // come back unchanged.
    q.type = static_cast<std::int16_t>(*type);
    const auto port = in.U16();
    if (!port) return std::nullopt;
    q.port = *port;
    if (!ReadText(in, q, &CPrintQueue::queueOrFolder)) return std::nullopt;
    const auto address = in.U32();
    if (!address) return std::nullopt;
    q.ipAddress = *address;
    // kTailTexts is shared with WriteQueueList, so reading and writing keep the same order.
    for (auto field : kTailTexts)
        if (!ReadText(in, q, field)) return std::nullopt;
    return q;
}

}  // namespace

QueueListReadResult ReadQueueList(std::span<const std::uint8_t> bytes) {
    QueueListReadResult result;
    ArchiveReader in(bytes);
    std::optional<std::uint32_t> count;
    // The count is 16 bits, or 0xFFFF followed by a 32-bit count. If either read fails, count
    // stays empty and the reader's error becomes the damage, so an empty input is reported as
    // damaged at byte 0.
    if (const auto c16 = in.U16()) count = (*c16 == 0xFFFF) ? in.U32() : *c16;
    if (count) {
        for (std::uint32_t i = 0; i < *count; ++i) {
            auto q = ReadRecord(in);
            // A record cut short ends the loop; the records before it are kept, and the reader's
            // error says where the cut came.
            if (!q) break;
            result.queues.push_back(std::move(*q));
        }
    }
    // A reader error comes first; only a list read without error is checked for bytes after the
    // last record.
    if (!in.Error().empty()) {
        result.damage = in.Error();
    } else if (!in.AtEnd()) {
        result.damage =
            "unexpected data after the last queue at byte " + std::to_string(in.Offset());
    }
    return result;
}

std::string WriteQueueList(const std::vector<CPrintQueue>& queues) {
    std::string out;
    // Same threshold as the reader: 0xFFFF itself is the escape, so a count of 65535 or more takes
    // the 32-bit form.
    if (queues.size() < 0xFFFF) {
        PutU16(out, static_cast<std::uint16_t>(queues.size()));
    } else {
        PutU16(out, 0xFFFF);
        PutU32(out, static_cast<std::uint32_t>(queues.size()));
    }
    for (const CPrintQueue& q : queues) {
        PutText(out, q, &CPrintQueue::name);
        PutU16(out, static_cast<std::uint16_t>(q.type));
        PutU16(out, q.port);
        PutText(out, q, &CPrintQueue::queueOrFolder);
        PutU32(out, q.ipAddress);
        for (auto field : kTailTexts)
            PutText(out, q, field);
    }
    return out;
}

// Every byte is folded in order, so changing or reordering bytes changes the hash. The size is
// recorded alongside, and present is true because bytes were seen.
QueueListStamp StampQueueListBytes(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return {true, bytes.size(), hash};
}

bool QueueListChangedSince(const std::filesystem::path& file, const QueueListStamp& stamp) {
    const FileRead now = ReadWholeFile(file);
    switch (now.state) {
        case FileReadState::Missing:
            // A missing file counts as a change only if there was a file when the stamp was taken.
            return stamp.present;
        case FileReadState::Read:
            return StampQueueListBytes(now.bytes) != stamp;
        case FileReadState::Unreadable:
            // A file that cannot be read cannot be compared, so it counts as changed.
            return true;
    }
    // Reached only for a state value outside the three cases.
    return true;
}

QueueListLoad LoadQueueList(const std::filesystem::path& file, const MessageSink& sink) {
    QueueListLoad load;
    FileRead read = ReadWholeFile(file);
    // The default load is Missing, with an empty list and a stamp whose present is false, so a
    // file created later counts as changed.
    if (read.state == FileReadState::Missing) return load;
    if (read.state == FileReadState::Unreadable) {
        load.state = QueueListState::Unreadable;
        load.message = CannotReadMessage("The queue list file", file, read.reason) +
                       " No queues were loaded, and the list cannot be changed until the file "
                       "can be read.";
        Report(sink, MessageIcon::Error, load.message);
        return load;
    }
    // The stamp covers the raw bytes before parsing, so even a damaged file is recognised as
    // unchanged later.
    load.stamp = StampQueueListBytes(read.bytes);
    const std::string& data = read.bytes;
    QueueListReadResult r =
        ReadQueueList(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    load.queues = std::move(r.queues);
    if (r.damage.empty()) {
        load.state = QueueListState::Read;
        return load;
    }
    load.state = QueueListState::Damaged;
    std::filesystem::path copy = file;
    copy += ".damaged";
    // The copy is written before the message, and a failed copy does not stop the load; its error
    // replaces the sentence naming the copy.
    const std::string copyError = WriteFileAtomically(copy, data);
    const std::size_t n = load.queues.size();
    // For two records read before a cut at byte 120 this gives "... is damaged (the file ends
    // inside a 16-bit value at byte 120). 2 queues were read before the damage."
    load.message = "The queue list file " + file.string() + " is damaged (" + r.damage + "). " +
                   std::to_string(n) + (n == 1 ? " queue was" : " queues were") +
                   " read before the damage.";
    load.message += copyError.empty() ? " The damaged file was kept as " + copy.string() + "."
                                      : " " + copyError;
    Report(sink, MessageIcon::Warning, load.message);
    return load;
}

bool SaveQueueList(const std::filesystem::path& file, const std::vector<CPrintQueue>& queues,
                   const MessageSink& sink, QueueListStamp* written) {
    // Checked here as well as by the caller: a list that cannot be read now may hold queues
    // that the caller never saw.
    if (const FileRead earlier = ReadWholeFile(file); earlier.state == FileReadState::Unreadable) {
        Report(sink, MessageIcon::Error,
               "The queue list was not saved. " +
                   CannotReadMessage("The queue list file", file, earlier.reason) +
                   " It was left as it is.");
        return false;
    }
    // A missing file or a readable one is replaced; only a file that cannot be read is refused
    // above.
    const std::string bytes = WriteQueueList(queues);
    const std::string error = WriteFileAtomically(file, bytes);
    if (error.empty()) {
        // The stamp is taken from the bytes this call wrote, not read back from disk.
        if (written) *written = StampQueueListBytes(bytes);
        return true;
    }
    Report(sink, MessageIcon::Error, "The queue list was not saved. " + error);
    return false;
}

}  // namespace quillon
