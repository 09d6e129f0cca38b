// The raw TCP transport's connections: with a ticket and one connection per submission,
// every file goes as header, data, trailer on one connection that stays open; with one
// connection per file, or without a ticket, each file gets a connection of its own that is
// closed after its data, so such a file gets no trailer. A connection ends in order: the
// sending side is shut down and the printer is read until it closes, so that "sent" means
// the printer took every byte. What a printer sends back is read and dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/Socket.h"
#include "core/submit/BlockTransfer.h"

namespace quillon {

class RawTcpConnection {
public:
    RawTcpConnection(Socket& socket, std::string address, std::uint16_t port, bool withTicket,
                     bool connectionPerFile, BlockMove move = BlockMove::Kernel);
    ~RawTcpConnection();

    // True when one connection carries every file of the submission.
    bool Shared() const { return shared_; }

    // Before the first file: connects when the connection is shared.
    NetResult Open();
    // Before a file's data: connects when every file has its own connection.
    NetResult ConnectForFile();
    // With a ticket: sends the file's header.
    NetResult SendHeader(std::string_view header);
    // The file's data in blocks.
    BlockResult SendData(InputFile& in, TransferBuffer& buffer, ISubmitUI& ui);
    // After the file: a shared connection gets the trailer and stays open; any other ends
    // in order.
    NetResult EndFile(std::string_view trailer);
    // After an Abort of the file's data: a shared connection still gets the trailer, so the
    // printer's job ends; then the connection is closed without waiting.
    void EndAborted(std::string_view trailer);
    // After the last file: a connection still open ends in order.
    NetResult Finish();
    // Closes at once.
    void Close();

private:
    Socket& socket_;
    std::string address_;
    std::uint16_t port_;
    bool withTicket_;
    bool shared_;
    BlockMove move_;
};

}  // namespace quillon
