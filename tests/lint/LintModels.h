// A small description that lints clean, for tests that plant one mistake in it by replacing a
// piece of its text.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillon::test {

// Named Lint.xml, as its Model element says; its sniffer library is sig.so.
inline const std::string kCleanModel = R"(<?xml version="1.0" encoding="UTF-8"?>
<JTDescription xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<Miscellaneous><Model>Lint</Model></Miscellaneous>
<Version MinVersion="1.0" MaxVersion="1.9" ReleasedVersions="1.0,1.2">
<Data><JTData><DataItem name="JobTicket">
<Field name="JTCopies" xsi:type="WordField" length="2" defaultValue="1"/>
<Field name="JTDuplex" xsi:type="ByteField" length="1" defaultValue="0"/>
<Field name="JTFileName" xsi:type="StringField" length="64" defaultValue=""/>
<Structure name="Tray" count="2">
<Field name="linemark" xsi:type="ByteField" length="1" defaultValue="1"/>
<Field name="Size" xsi:type="StringField" length="8" defaultValue="A4"/>
</Structure>
</DataItem></JTData></Data>
<UserInterface><JTDialog><UI>
<Constraints>
<Condition name="Duplex" rel="==" Value="1"><UIAction name="Copies" action="disable"/></Condition>
</Constraints>
<Tab stringRef="Job">
<Control xsi:type="UISpin" name="Copies" X="8" Y="8" W="40" H="12"><Link Key="JTCopies"/></Control>
<Control xsi:type="UICheckBox" name="Duplex" X="8" Y="24" W="80" H="10"><Link Key="JTDuplex"/></Control>
<Control xsi:type="UIGrid" name="Trays" X="8" Y="40" W="200" H="60"><Link Key="Tray"/><Column Name="Use" Type="BOOL"/><Column Name="Size"/></Control>
</Tab>
</UI></JTDialog></UserInterface>
<JobTickets><JTCommandSet>
<Copies><Format PositionStart="true" Description="COPIES=%JTCopies%"/></Copies>
<Trays><Format Description="TRAYS=%loop Tray%(%Tray.Size%)%endloop%"/></Trays>
</JTCommandSet></JobTickets>
<SnifferList><Sniffer DLLName="sig.so"><Emulation Name="PDF" Value="1"/><Signature hexData="2550"/></Sniffer></SnifferList>
</Version>
</JTDescription>
)";

using Replacement = std::pair<std::string, std::string>;

// kCleanModel with each piece replaced once; a piece that is not there is a broken test.
inline std::string PlantMistake(const std::vector<Replacement>& replacements) {
    std::string text = kCleanModel;
    for (const auto& [from, to] : replacements) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos) throw std::logic_error("not in the model: " + from);
        text.replace(at, from.size(), to);
    }
    return text;
}

// The 1-based number of the first line that holds marker; 0 when none does.
inline int LineHolding(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) return 0;
    int line = 1;
    for (std::size_t i = 0; i < at; ++i)
        line += text[i] == '\n';
    return line;
}

}  // namespace quillon::test
