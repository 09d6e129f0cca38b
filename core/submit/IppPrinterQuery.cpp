/*
 * Runs the queue dialog's test of an IPP printer. It parses the URI, connects, sends one
 * Get-Printer-Attributes request for four attributes and turns the answer into four labelled
 * lines. Any failure along the way becomes the report's text instead.
 */
#include "core/submit/IppPrinterQuery.h"

#include "core/queues/IppUri.h"
#include "core/submit/IppPrinter.h"

namespace quillon {

namespace {

std::string ValueOf(ipp_t* printer, const char* name) {
    ipp_attribute_t* a = ippFindAttribute(printer, name, IPP_TAG_ZERO);
    // An attribute the printer left out still gets its line, so a successful report always has
    // four lines.
    if (!a) return "(not given)";
    char text[2048];
    // ippAttributeString writes at most sizeof text bytes, so a very long value list is cut short.
    ippAttributeString(a, text, sizeof text);
    return text;
}

}  // namespace

IppPrinterReport AskIppPrinter(const std::string& uri, const TransferTimeouts& timeouts,
                               PumpCallback pump) {
    const IppUriParse parts = ParseIppUri(uri);
    // A URI that does not parse never reaches the network; its problem is the whole report.
    if (!parts.uri) return {false, parts.problem};
    IppPrinter printer(uri, *parts.uri, timeouts, std::move(pump));
    if (NetResult r = printer.Connect(); !r) return {false, r.message};
    IppMessage request = printer.NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    static const char* const kWanted[] = {"printer-make-and-model", "printer-state",
                                          "printer-state-reasons", "document-format-supported"};
    ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    const IppAnswer a = printer.Send(std::move(request));
    if (!a.Ok())
        return {false, "The printer at " + printer.Where() + " did not answer: " + a.Describe()};
    ipp_t* p = a.response.get();
    return {true, "Make and model: " + ValueOf(p, "printer-make-and-model") +
                      "\nState: " + ValueOf(p, "printer-state") +
                      "\nState reasons: " + ValueOf(p, "printer-state-reasons") +
                      "\nDocument formats: " + ValueOf(p, "document-format-supported")};
}

}  // namespace quillon
