/*
 * Carries a raw TCP submission over a borrowed Socket, using either one connection for all files
 * or one per file, as fixed in the constructor. The calls go Open, then for each file
 * ConnectForFile, SendHeader, SendData and EndFile or EndAborted, then Finish.
 */
#include "core/submit/RawTcpConnection.h"

namespace quillon {

RawTcpConnection::RawTcpConnection(Socket& socket, std::string address, std::uint16_t port,
                                   bool withTicket, bool connectionPerFile, BlockMove move)
    : socket_(socket),
      address_(std::move(address)),
      port_(port),
      withTicket_(withTicket),
      shared_(withTicket && !connectionPerFile),
      move_(move) {
    // Incoming bytes are dropped while this object lives; the destructor turns that off again
    // after closing.
    socket_.SetDiscardIncoming(true);
}

RawTcpConnection::~RawTcpConnection() {
    Close();
    socket_.SetDiscardIncoming(false);
}

NetResult RawTcpConnection::Open() {
    return shared_ ? socket_.Connect(address_, port_) : NetResult::Success();
}

NetResult RawTcpConnection::ConnectForFile() {
    return shared_ ? NetResult::Success() : socket_.Connect(address_, port_);
}

NetResult RawTcpConnection::SendHeader(std::string_view header) {
    return withTicket_ ? socket_.SendAll(header) : NetResult::Success();
}

BlockResult RawTcpConnection::SendData(InputFile& in, TransferBuffer& buffer, ISubmitUI& ui) {
    return SendFileBlocks(in, socket_, buffer, ui, move_);
}

NetResult RawTcpConnection::EndFile(std::string_view trailer) {
    if (shared_) return socket_.SendAll(trailer);
    return Finish();
}

void RawTcpConnection::EndAborted(std::string_view trailer) {
    // The result of the trailer send is ignored; the close follows either way.
    if (shared_ && socket_.IsOpen()) socket_.SendAll(trailer);
    Close();
}

NetResult RawTcpConnection::Finish() {
    // An already closed socket, as after EndFile on an unshared connection, counts as success.
    if (!socket_.IsOpen()) return NetResult::Success();
    NetResult r = socket_.FinishSending();
    // The socket is closed even when the orderly end failed, and that failure is still returned.
    socket_.Close();
    return r;
}

void RawTcpConnection::Close() {
    socket_.Close();
}

}  // namespace quillon
