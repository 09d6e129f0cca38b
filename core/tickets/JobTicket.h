// The identification of the current job ticket and a reference to the record it describes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

struct CJobTicket {
    std::string name = "noname";
    std::string description;
    std::string model = "Nimbar 9";
    std::string version = "3.0";
    std::int32_t dataSize = 1000;
    std::uint8_t* data = nullptr;  // the record buffer of the attached model; not owned

    // SerializeHeader, writing: the four lines "Name=", "Description=", "Model=", "Version="
    // with the field's text, each ended by one line feed; a CR or LF inside a text is written
    // as a space.
    std::string HeaderText() const;

    // SerializeHeader, reading: exactly four lines; line i is examined only for its own key and
    // sets its field to the text after the line's first "=". A missing line or key leaves the
    // field as it was.
    void ReadHeader(std::string_view text);

private:
    void ApplyHeaderLine(int index, std::string_view line);
};

}  // namespace quillon
