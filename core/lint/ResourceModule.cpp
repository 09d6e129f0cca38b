/*
 * Lists the file paths inside a binary Qt resource module without reading any file data. Reader
 * keeps the whole file in memory. Read checks the "qres" magic and a version from 1 to 3, then
 * takes the tree and name-table offsets from the header. Walk then descends from the root node,
 * joining names with '/'. Every read is bounds-checked, and any read that falls outside the file
 * makes the whole result nullopt instead of a partial list.
 */
#include "core/lint/ResourceModule.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>

namespace quillon::lint {

namespace {

// The layout rcc --binary writes: a header, a tree of fixed-size nodes (directories list a
// run of child nodes), and a table of UTF-16 names. Numbers are big-endian.
class Reader {
public:
    explicit Reader(std::string bytes) : b_(std::move(bytes)) {}

    bool Read(std::set<std::string>& names) {
        std::uint32_t version = 0;
        if (b_.compare(0, 4, "qres") != 0 || !U32(4, version) || !U32(8, tree_) ||
            !U32(16, names_) || version < 1 || version > 3)
            return false;
        // Version 2 and later nodes are 8 bytes longer, so the node stride depends on the header
        // version.
        nodeSize_ = version >= 2 ? 22 : 14;
        return Walk(0, "", names, 0);
    }

private:
    // Returns false instead of reading past the end. Big-endian: the bytes 01 02 give 258.
    bool U16(std::size_t at, std::uint32_t& v) const {
        if (at + 2 > b_.size()) return false;
        v = (Byte(at) << 8) | Byte(at + 1);
        return true;
    }
    bool U32(std::size_t at, std::uint32_t& v) const {
        if (at + 4 > b_.size()) return false;
        v = (Byte(at) << 24) | (Byte(at + 1) << 16) | (Byte(at + 2) << 8) | Byte(at + 3);
        return true;
    }
    // The cast through unsigned char keeps bytes above 0x7F from sign-extending into the shifted
    // value.
    std::uint32_t Byte(std::size_t at) const { return static_cast<unsigned char>(b_[at]); }

    // A name entry has a 2-byte length at names_ + offset and its UTF-16 units from 6 bytes
    // further on. A name of 5 units reads up to at + 16.
    bool Name(std::uint32_t offset, std::string& out) const {
        std::uint32_t length = 0;
        const std::size_t at = std::size_t{names_} + offset;
        if (!U16(at, length)) return false;
        for (std::uint32_t i = 0; i < length; ++i) {
            std::uint32_t c = 0;
            if (!U16(at + 6 + 2 * i, c)) return false;
            // Resource paths here are plain ASCII; anything else cannot match a number.
            out += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return true;
    }

    // Node 0 is the root and has no name, so top-level paths carry no leading slash: root, then
    // directory "icons", then file "3" gives "icons/3". visited_ counts across the whole walk, so
    // kMaxNodes caps total work however often directories share children.
    bool Walk(std::uint32_t index, const std::string& path, std::set<std::string>& names,
              int depth) {
        const std::size_t at = std::size_t{tree_} + std::size_t{index} * nodeSize_;
        std::uint32_t nameOffset = 0, flags = 0;
        // Directories may list one node many times over; the walk is bounded all the same.
        if (depth > 32 || ++visited_ > kMaxNodes || !U32(at, nameOffset) || !U16(at + 4, flags))
            return false;
        std::string name;
        if (index != 0 && !Name(nameOffset, name)) return false;
        const std::string full = path.empty() ? name : path + "/" + name;
        // Bit 2 of the flags marks a directory; any other node is a file and its path is recorded.
        if (!(flags & 2)) {
            names.insert(full);
            return true;
        }
        std::uint32_t count = 0, first = 0;
        if (!U32(at + 6, count) || !U32(at + 10, first)) return false;
        // A child count larger than the file itself is refused before the loop begins.
        if (count > b_.size()) return false;
        for (std::uint32_t i = 0; i < count; ++i)
            if (!Walk(first + i, full, names, depth + 1)) return false;
        return true;
    }

    std::string b_;
    std::uint32_t tree_ = 0, names_ = 0;
    std::size_t nodeSize_ = 14;
    std::size_t visited_ = 0;
    static constexpr std::size_t kMaxNodes = 100000;
};

}  // namespace

std::optional<std::set<std::string>> ResourceModuleNames(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::set<std::string> names;
    if (!Reader(std::string(std::istreambuf_iterator<char>(in), {})).Read(names))
        return std::nullopt;
    return names;
}

}  // namespace quillon::lint
