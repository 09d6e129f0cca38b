/*
 * Sends Get-Job-Attributes for one job and turns the answer into an IppJobState.
 */
#include "core/submit/IppJobState.h"

#include <iterator>

namespace quillon {

namespace {

IppJobState ReadJobState(ipp_t* job) {
    IppJobState s;
    s.state = ippGetInteger(ippFindAttribute(job, "job-state", IPP_TAG_ENUM), 0);
    s.name = ippEnumString("job-state", s.state);
    if (ipp_attribute_t* r = ippFindAttribute(job, "job-state-reasons", IPP_TAG_KEYWORD)) {
        char text[1024];
        ippAttributeString(r, text, sizeof text);
        // ippAttributeString writes every reason comma-separated, cut to fit the 1024-byte buffer.
        s.why = text;
    }
    ipp_attribute_t* m = ippFindAttribute(job, "job-state-message", IPP_TAG_TEXT);
    // The message is appended only when present and non-empty: reasons "job-printing" and message
    // "Printing" give "job-printing; Printing".
    if (const char* text = m ? ippGetString(m, 0, nullptr) : nullptr; text && *text)
        s.why += (s.why.empty() ? "" : "; ") + std::string(text);
    return s;
}

}  // namespace

IppAnswer AskIppJobState(IppPrinter& printer, int ippJobId, IppJobState* job) {
    IppMessage ask = printer.NewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddInteger(ask.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", ippJobId);
    // requested-attributes limits the answer to the three attributes that ReadJobState reads.
    static const char* const kWanted[] = {"job-state", "job-state-reasons", "job-state-message"};
    ippAddStrings(ask.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    IppAnswer a = printer.Send(std::move(ask));
    // When the answer is not Ok, *job is left as the caller passed it.
    if (a.Ok()) *job = ReadJobState(a.response.get());
    return a;
}

}  // namespace quillon
