/*
 * Holds one libcups HTTP connection to an IPP printer, sends requests over it and turns every
 * outcome into an IppAnswer. Connect loads libcups and resolves and connects on a helper thread
 * while the pump is polled. It then checks a TLS certificate against the one kept from first use.
 * Send and SendWithDocument connect when there is no connection, and any network failure closes
 * it, so the next request reconnects. During a request libcups calls OnWait after each quiet
 * slice, where the pump can abort and an idle timeout ends the wait; StartWaiting clears that
 * state before each request, and Answer reads it afterwards.
 */
#include "core/submit/IppPrinter.h"

#include <sys/socket.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <thread>

#include "core/platform/AtomicFileWriter.h"
#include "core/platform/FileRead.h"
#include "core/platform/HostIdentity.h"
#include "core/submit/CupsLibrary.h"

namespace quillon {

namespace {

using Clock = std::chrono::steady_clock;
// The interval after which libcups calls OnWait without progress and the step of Pause; a fifth of
// it is the polling step of Connect.
constexpr std::chrono::milliseconds kSlice{50};
// Document bytes reach libcups in pieces of 256 KiB.
constexpr std::size_t kGathered = 256 * 1024;

constexpr char kNoPassword[] =
    "The printer asks for a user name and password; Quillon never sends one. Allow printing "
    "without them at the printer, or use a queue that needs none.";

// No password is asked on a terminal or anywhere else.
const char* DeclinePassword(const char*, http_t*, const char*, const char*, void*) {
    // Returning no password makes libcups give up on authentication instead of prompting.
    return nullptr;
}

// These statuses mean the printer wants credentials; Answer reports them with kNoPassword.
bool AsksForPassword(ipp_status_t status) {
    return status == IPP_STATUS_ERROR_NOT_AUTHENTICATED ||
           status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
           status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
}

std::string StatusMessageOf(ipp_t* response) {
    ipp_attribute_t* a = ippFindAttribute(response, "status-message", IPP_TAG_TEXT);
    const char* text = a ? ippGetString(a, 0, nullptr) : nullptr;
    return text ? text : "";
}

}  // namespace

std::string IppAnswer::Describe() const {
    if (Ok()) return {};
    if (!net.ok) return net.message;
    // A refusal reads as the status name, then the printer's status-message when it sent one.
    std::string text = ippErrorString(status);
    if (!statusMessage.empty()) text += ": " + statusMessage;
    return text;
}

IppPrinter::IppPrinter(std::string uri, const IppUri& parts, const TransferTimeouts& timeouts,
                       PumpCallback pump)
    : uri_(std::move(uri)), parts_(parts), timeouts_(timeouts), pump_(std::move(pump)) {}

IppPrinter::~IppPrinter() {
    Close();
}

void IppPrinter::Close() {
    if (http_) httpClose(http_);
    http_ = nullptr;
}

std::string IppPrinter::Where() const {
    // An IPv6 literal contains colons, so it is bracketed to keep the port apart: [host]:port.
    const bool v6 = parts_.host.find(':') != std::string::npos;
    return (v6 ? "[" + parts_.host + "]" : parts_.host) + ":" + std::to_string(parts_.port);
}

NetResult IppPrinter::Connect() {
    Close();
    // Without libcups no connection is tried, and the library's reason becomes the message.
    if (std::string why; !LoadCupsLibrary(&why)) return NetResult::Failure(0, why + ".");
    cupsSetPasswordCB2(DeclinePassword, nullptr);
    // httpConnect2 resolves and connects without calling back, so it runs beside the pump,
    // which cancels it on Abort.
    int cancel = 0;
    int error = 0;
    std::string libraryError;
    std::atomic<bool> done{false};
    http_t* http = nullptr;
    bool connected = false;
    // The worker writes http, connected, error and libraryError; they are read only after done is
    // set and the thread is joined.
    std::thread worker([&] {
        // A timeout of 0 only resolves the host; the connection is made next, so that its
        // error can be read.
        http = httpConnect2(parts_.host.c_str(), parts_.port, nullptr, AF_UNSPEC,
                            parts_.secure ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED,
                            1, 0, nullptr);
        if (http) {
            connected =
                httpReconnect2(http, static_cast<int>(timeouts_.connect.count()), &cancel) == 0;
            error = httpError(http);
            if (!connected) libraryError = cupsLastErrorString();
        }
        done = true;
    });
    const Clock::time_point start = Clock::now();
    bool aborted = false;
    // Polls every 10 ms; the pump's first Abort sets cancel, which httpReconnect2 watches.
    while (!done) {
        std::this_thread::sleep_for(kSlice / 5);
        if (!aborted && pump_ && pump_() == PumpVerdict::Abort) {
            aborted = true;
            cancel = 1;
        }
    }
    worker.join();
    // An aborted or failed attempt leaves no connection behind, so http is null on every failure
    // path below.
    if (http && (aborted || !connected)) {
        httpClose(http);
        http = nullptr;
    }
    if (aborted) return NetResult::Aborted();
    if (!http) {
        // With no error code and no library text, the attempt is taken as a host that did not
        // resolve.
        if (!connected && error == 0 && libraryError.empty())
            return NetResult::Failure(EHOSTUNREACH,
                                      "The printer's host " + parts_.host + " cannot be found.");
        // A wait that used up the connect timeout counts as a timeout even when libcups reports
        // another error.
        if (Clock::now() - start >= timeouts_.connect || error == ETIMEDOUT)
            return NetResult::Failure(ETIMEDOUT, "The printer at " + Where() +
                                                     " did not accept the connection within " +
                                                     DurationText(timeouts_.connect) + ".");
        // libcups reports a refused connection as a host that is down.
        if (error == EHOSTDOWN || error == ECONNREFUSED)
            return NetResult::Failure(error, "Nothing at " + Where() +
                                                 " accepted the connection: the printer is off, "
                                                 "not there, or takes no IPP on that port.");
        // The socket's error text is used when one was recorded, otherwise the libcups
        // description.
        if (error != 0) return NetResult::Failure(error, SocketErrorText(error));
        return NetResult::Failure(EPROTO, "No connection to the printer at " + Where() +
                                              " could be made: " + libraryError);
    }
    http_ = http;
    if (NetResult r = CheckCertificate(); !r) {
        Close();
        return r;
    }
    // From here on libcups calls OnWait after every 50 ms without progress, and OnWait decides
    // whether to keep waiting.
    httpSetTimeout(http_, std::chrono::duration<double>(kSlice).count(), &IppPrinter::OnWait, this);
    return NetResult::Success();
}

NetResult IppPrinter::CheckCertificate() {
    // Certificates are compared only on encrypted connections with a trust folder set.
    if (!parts_.secure || trustFolder_.empty()) return NetResult::Success();
    cups_array_t* chain = nullptr;
    if (httpCopyCredentials(http_, &chain) != 0 || !chain)
        return NetResult::Failure(EPROTO, "The printer at " + Where() + " showed no certificate.");
    // Only the first credential of the chain is kept and compared, as the raw bytes the printer
    // shows.
    const auto* first = static_cast<http_credential_t*>(cupsArrayFirst(chain));
    const std::string shown =
        first ? std::string(static_cast<const char*>(first->data), first->datalen) : std::string();
    httpFreeCredentials(chain);
    // There is one file per host and port, with any character other than letters, digits, dot and
    // dash made '_': host "printer.local" on port 631 gives "printer.local_631.der".
    std::string name = parts_.host + "_" + std::to_string(parts_.port) + ".der";
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    const std::filesystem::path file = trustFolder_ / name;
    const FileRead kept = ReadWholeFile(file);
    if (kept.state == FileReadState::Read) {
        if (kept.bytes == shown) return NetResult::Success();
        return NetResult::Failure(
            EPROTO, "The printer at " + Where() +
                        " shows another certificate than the one it showed when it was first "
                        "used, so nothing is sent to it. If its certificate was replaced on "
                        "purpose, remove " +
                        file.string() + ".");
    }
    // Trusted on first use: kept for every later connection.
    std::error_code ec;
    // Any read outcome other than Read keeps the certificate shown now; a folder that cannot be
    // created shows up as the write's error.
    std::filesystem::create_directories(trustFolder_, ec);
    if (const std::string error = WriteFileAtomically(file, shown); !error.empty())
        return NetResult::Failure(EIO, "The printer's certificate cannot be kept: " + error);
    return NetResult::Success();
}

IppMessage IppPrinter::NewRequest(ipp_op_t operation) const {
    // Every request names the printer by its full URI and, when the logged-on user is known, that
    // user.
    IppMessage request(ippNewRequest(operation));
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 uri_.c_str());
    const std::string user = LoggedOnUserName();
    if (!user.empty())
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name",
                     nullptr, user.c_str());
    return request;
}

int IppPrinter::OnWait(http_t*, void* data) {
    auto* self = static_cast<IppPrinter*>(data);
    const Clock::time_point now = Clock::now();
    // libcups calls back only after a slice without progress: a longer gap since the last
    // call means bytes moved in between.
    if (now - self->lastWait_ > 3 * kSlice) self->idleSince_ = now - kSlice;
    self->lastWait_ = now;
    // The pump is asked on every callback, but its Abort is honoured only while abortable_ is set;
    // returning 0 makes libcups stop waiting.
    if (self->pump_ && self->pump_() == PumpVerdict::Abort && self->abortable_) {
        self->aborted_ = true;
        return 0;
    }
    if (now - self->idleSince_ >= self->timeouts_.idle) {
        self->timedOut_ = true;
        return 0;
    }
    return 1;
}

void IppPrinter::StartWaiting() {
    // These are cleared before each request, so Answer sees only this request's abort or timeout.
    aborted_ = timedOut_ = false;
    idleSince_ = lastWait_ = Clock::now();
}

NetResult IppPrinter::Pause(std::chrono::milliseconds duration) {
    const Clock::time_point end = Clock::now() + duration;
    while (Clock::now() < end) {
        if (pump_ && pump_() == PumpVerdict::Abort) return NetResult::Aborted();
        // Sleeps at most a slice, and never past end, so an abort is noticed within 50 ms.
        std::this_thread::sleep_for(std::min<Clock::duration>(kSlice, end - Clock::now()));
    }
    return NetResult::Success();
}

IppAnswer IppPrinter::Answer(IppMessage response) {
    IppAnswer a;
    // An abort or timeout takes precedence over whatever libcups returned.
    if (aborted_) {
        a.net = NetResult::Aborted();
    } else if (timedOut_) {
        a.net = NetResult::Failure(ETIMEDOUT, "The printer at " + Where() + " did not answer for " +
                                                  DurationText(timeouts_.idle) + ".");
    } else if (response) {
        a.status = ippGetStatusCode(response.get());
        a.statusMessage = StatusMessageOf(response.get());
        a.response = std::move(response);
    } else if (AsksForPassword(cupsLastError())) {
        a.status = cupsLastError();
        a.statusMessage = kNoPassword;
    } else {
        const int error = http_ ? httpError(http_) : 0;
        a.net = NetResult::Failure(error, error ? SocketErrorText(error) : cupsLastErrorString());
    }
    if (!a.net.ok) Close();  // the connection is in no state for another request
    return a;
}

IppAnswer IppPrinter::Send(IppMessage request, bool abortable) {
    if (!http_) {
        // A request without a connection connects first, so a connection that Answer closed is
        // reopened here.
        if (NetResult r = Connect(); !r) return {r, IPP_STATUS_OK, {}, {}};
    }
    SigPipeBlock noSignal;
    StartWaiting();
    // A request sent with abortable false runs to its end or its idle timeout, even when the pump
    // asks to abort.
    abortable_ = abortable;
    // cupsDoRequest takes the request.
    IppMessage response(cupsDoRequest(http_, request.release(), parts_.resource.c_str()));
    // Restored, so the next request is abortable unless it says otherwise.
    abortable_ = true;
    return Answer(std::move(response));
}

IppAnswer IppPrinter::SendWithDocument(IppMessage request, std::string_view header, InputFile& in,
                                       std::string_view trailer, TransferBuffer& buffer,
                                       ISubmitUI& ui, BlockResult* blocks) {
    *blocks = BlockResult{};
    if (!http_) {
        if (NetResult r = Connect(); !r) return {r, IPP_STATUS_OK, {}, {}};
    }
    SigPipeBlock noSignal;
    StartWaiting();
    // The length libcups announces is that of the whole body: the request, then the document.
    const std::size_t length =
        ippLength(request.get()) + header.size() + in.Length() + trailer.size();
    // Any status other than CONTINUE means the request head was not taken; Answer reports why.
    if (cupsSendRequest(http_, request.get(), parts_.resource.c_str(), length) !=
        HTTP_STATUS_CONTINUE)
        return Answer(nullptr);
    // A printer may answer before it has the whole document (a refusal): the answer is read
    // then instead of sending the rest.
    bool answered = false;
    bool failed = false;
    const auto send = [&](std::string_view data) {
        if (data.empty()) return NetResult::Success();
        const http_status_t s = cupsWriteRequestData(http_, data.data(), data.size());
        if (s == HTTP_STATUS_CONTINUE) return NetResult::Success();
        if (aborted_) return NetResult::Aborted();
        (s == HTTP_STATUS_ERROR ? failed : answered) = true;
        return NetResult::Failure(0, "The printer answered before it had the whole document.");
    };
    // The blocks reach libcups gathered: it writes a piece beyond its own buffer at once
    // instead of copying it and asking the socket for an early answer after every flush.
    std::string gathered;
    gathered.reserve(kGathered);
    const auto write = [&](std::string_view block) {
        gathered.append(block);
        // Under 256 KiB the block only accumulates; a failed flush is returned to WriteFileBlocks.
        if (gathered.size() < kGathered) return NetResult::Success();
        NetResult r = send(gathered);
        gathered.clear();
        return r;
    };
    // The header's failure is carried by answered or failed rather than by the returned result.
    send(header);
    if (!answered && !failed) {
        *blocks = WriteFileBlocks(in, buffer, ui, write);
        if (blocks->outcome == BlockResult::Outcome::ReadFailed ||
            blocks->outcome == BlockResult::Outcome::Aborted) {
            Close();  // the printer drops a job whose document never ended
            IppAnswer a;
            a.net = blocks->outcome == BlockResult::Outcome::Aborted ? NetResult::Aborted()
                                                                     : blocks->error;
            return a;
        }
    }
    // Whatever is still gathered goes out before the trailer, keeping the document's bytes in
    // order.
    if (!answered && !failed) send(gathered);
    if (!answered && !failed) send(trailer);
    // A broken connection has no answer to read, so Answer reports the network error.
    if (failed) return Answer(nullptr);
    // The answer is read after an early answer too, which is why the rest of the document was not
    // sent.
    return Answer(IppMessage(cupsGetResponse(http_, parts_.resource.c_str())));
}

}  // namespace quillon
