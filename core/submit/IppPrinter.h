// An IPP printer reached through CUPS's client library: one connection, requests with and
// without a document, and every wait bounded by the transfer timeouts, kept alive by the pump
// and ended by Abort. No password is ever asked for.
#pragma once

#include <cups/cups.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/Socket.h"
#include "core/platform/TransferTimeouts.h"
#include "core/queues/IppUri.h"
#include "core/submit/BlockTransfer.h"

namespace quillon {

// How long to wait before the attempt-th retry or poll (from 0): 1, 1, 2, 3, 5, 8, 8 ... seconds.
std::chrono::seconds IppPollInterval(int attempt);

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

// The printer's answer to one request.
struct IppAnswer {
    NetResult net;  // the connection failed, timed out or was aborted
    ipp_status_t status = IPP_STATUS_OK;
    std::string statusMessage;  // the printer's status-message, or the library's words
    IppMessage response;

    bool Ok() const { return net.ok && status <= IPP_STATUS_OK_EVENTS_COMPLETE; }
    // "server-error-busy: The printer is busy." and the like; empty when Ok.
    std::string Describe() const;
};

class IppPrinter {
public:
    IppPrinter(std::string uri, const IppUri& parts, const TransferTimeouts& timeouts,
               PumpCallback pump);
    ~IppPrinter();
    IppPrinter(const IppPrinter&) = delete;
    IppPrinter& operator=(const IppPrinter&) = delete;

    // For ipps: where each printer's certificate is kept when it is first seen; a printer
    // that shows another one later is refused. Empty: certificates are not compared.
    void SetTrustFolder(std::filesystem::path folder) { trustFolder_ = std::move(folder); }

    NetResult Connect();
    void Close();

    // A request for this printer, with printer-uri and requesting-user-name.
    IppMessage NewRequest(ipp_op_t operation) const;
    // Sends a request without a document and reads the answer. A request that is not
    // abortable (Cancel-Job after an Abort) is bounded by the idle timeout alone.
    IppAnswer Send(IppMessage request, bool abortable = true);
    // Sends a request followed by header, the file in blocks and trailer as its document, and
    // reads the answer. *blocks tells how far the file got.
    IppAnswer SendWithDocument(IppMessage request, std::string_view header, InputFile& in,
                               std::string_view trailer, TransferBuffer& buffer, ISubmitUI& ui,
                               BlockResult* blocks);

    // Waits with the pump running; fails only on Abort.
    NetResult Pause(std::chrono::milliseconds duration);

    const std::string& Uri() const { return uri_; }
    // "host:port" for messages.
    std::string Where() const;

private:
    static int OnWait(http_t* http, void* self);
    void StartWaiting();
    IppAnswer Answer(IppMessage response);
    NetResult CheckCertificate();

    std::string uri_;
    IppUri parts_;
    TransferTimeouts timeouts_;
    PumpCallback pump_;
    std::filesystem::path trustFolder_;
    http_t* http_ = nullptr;
    // Set by the wait callback: why libcups gave up a wait.
    bool aborted_ = false;
    bool timedOut_ = false;
    bool abortable_ = true;
    std::chrono::steady_clock::time_point idleSince_;
    std::chrono::steady_clock::time_point lastWait_;
};

}  // namespace quillon
