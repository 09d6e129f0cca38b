/*
 * Binds one model description and version to an Armature component and a zero-filled record that
 * the component fills with defaults. AttachModel first detaches whatever was bound. Failed
 * component calls, an oversized record and a failed allocation all go back through DetachModel,
 * which clears the component, document, record and sniffer list. The ticket only borrows the
 * record, and DetachModel clears the ticket's pointer when it still points there.
 */
#include "core/tickets/ModelBinding.h"

#include <cstdio>
#include <new>
#include <string>

#include "armat/Text.h"
#include "core/platform/ComponentActivation.h"
#include "core/platform/XmlLoad.h"

namespace quillon {

// Reports a failing HRESULT with the call's name and its code as eight hex digits, then returns
// true, so a chain joined by || stops at the first failure.
bool ModelBinding::CallFailed(armat::HRESULT hr, const char* call, const MessageSink& sink) {
    if (armat::SUCCEEDED(hr)) return false;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    Report(sink, MessageIcon::Error,
           std::string("The ticket component failed in ") + call + " (" + code +
               ") for the model description " + modelPath_.string() + ".");
    return true;
}

bool ModelBinding::AttachModel(const std::filesystem::path& modelPath, const std::string& version,
                               CJobTicket* ticket, const MessageSink& sink) {
    // A record still attached would be freed under the component; detach it properly first.
    DetachModel(ticket);
    // Set before any failure so that every message names this file.
    modelPath_ = modelPath;

    void* raw = nullptr;
    if (armat::FAILED(CreateInstance(armat::CLSID_Armature, armat::IID_IArmature, &raw)) || !raw) {
        Report(sink, MessageIcon::Error, kCannotCreateArmat);
        return false;
    }
    component_ = armat::ComPtr<armat::IArmature>::Attach(static_cast<armat::IArmature*>(raw));

    document_ = LoadXmlDocument(modelPath, sink);
    if (!document_) {
        component_.Reset();
        return false;
    }
    sniffers_ = CSnifferList::Build(document_->Document(), version);

    // Short-circuiting runs each call only after the ones before it have succeeded.
    if (CallFailed(component_->put_XMLDOM(document_.Get()), "XMLDOM", sink) ||
        CallFailed(component_->SetVersion(armat::Bstr(version)), "SetVersion", sink) ||
        CallFailed(component_->AttachItems(armat::Bstr("/JTDescription"), armat::Bstr("")),
                   "AttachItems", sink) ||
        CallFailed(component_->GetSize(&recordSize_), "GetSize", sink)) {
        DetachModel(ticket);
        return false;
    }
    // A version without a record ends here without a message, and RecordBuffer stays null.
    if (recordSize_ <= 0) {
        recordSize_ = 0;
        return false;
    }
    if (recordSize_ > kMaxRecordBytes) {
        Report(sink, MessageIcon::Error,
               "The model description " + modelPath_.string() + " lays out a ticket record of " +
                   std::to_string(recordSize_) + " bytes, more than the " +
                   std::to_string(kMaxRecordBytes) + " bytes a record may have.");
        DetachModel(ticket);
        return false;
    }
    try {
        // Zero-filled before GetDefaultData writes the defaults into it.
        record_.assign(static_cast<std::size_t>(recordSize_), 0);
    } catch (const std::bad_alloc&) {
        Report(sink, MessageIcon::Error,
               "There is not enough memory for the ticket record of " + modelPath_.string() + ".");
        DetachModel(ticket);
        return false;
    }
    if (CallFailed(component_->GetDefaultData(record_.data()), "GetDefaultData", sink)) {
        DetachModel(ticket);
        return false;
    }
    if (ticket) {
        ticket->data = record_.data();
        ticket->dataSize = recordSize_;
    }
    if (onAttached) onAttached();
    return true;
}

void ModelBinding::DetachModel(CJobTicket* ticket) {
    // A ticket is cleared only when it points at this binding's own record.
    if (ticket && ticket->data && ticket->data == RecordBuffer()) ticket->data = nullptr;
    if (component_) {
        component_->Detach();
        component_.Reset();
    }
    record_.clear();
    // shrink_to_fit releases the memory, not just the size.
    record_.shrink_to_fit();
    recordSize_ = 0;
    sniffers_ = CSnifferList();
    document_.Reset();
}

}  // namespace quillon
