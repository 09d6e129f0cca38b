// A ticket file from elsewhere: its header, then its lines imported into a laid-out record,
// then exported again.
#include <cstdint>

#include "FuzzSupport.h"
#include "core/tickets/JobTicket.h"
#include "core/tickets/TicketFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillon;
    static const auto doc = fuzz::Parse(fuzz::ModelXml(""));
    fuzz::Component c = fuzz::MakeComponent(doc.Get(), "1.0");
    fuzz::MemFile file(data, size);

    CJobTicket ticket;
    ReadTicketHeader(file.Path(), ticket, c.record.data(), nullptr);
    c.armature->LoadFromTXTFile(armat::Bstr(file.Path()));

    const std::uint8_t none = 0;
    fuzz::MemFile out(&none, 0);
    c.armature->SaveToTXTFile(armat::Bstr(out.Path()));
    return 0;
}
