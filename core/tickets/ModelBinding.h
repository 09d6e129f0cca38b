// The component and record of the shown queue's model: AttachModel creates an Armature object
// for a model description and version and fills a zero-filled record with the model's
// defaults; DetachModel undoes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "armat/Armature.h"
#include "armat/ComPtr.h"
#include "armat/XmlDocument.h"
#include "core/platform/MessageSink.h"
#include "core/tickets/JobTicket.h"
#include "core/tickets/SnifferList.h"

namespace quillon {

inline constexpr char kCannotCreateArmat[] = "Error while creating Armat Instance !";
// Far above any printer's ticket; a description that asks for more is refused rather than
// allowed to take the memory of the machine.
inline constexpr std::int32_t kMaxRecordBytes = 64 * 1024 * 1024;

class ModelBinding {
public:
    ModelBinding() = default;
    ~ModelBinding() { DetachModel(nullptr); }
    ModelBinding(const ModelBinding&) = delete;
    ModelBinding& operator=(const ModelBinding&) = delete;

    // True when a record was laid out and filled with defaults; ticket (when given) then refers
    // to the record. False, after a message, when the component cannot be created, the
    // description cannot be loaded, a component call fails or the record would be larger than
    // kMaxRecordBytes; false without a message when the version has no record.
    bool AttachModel(const std::filesystem::path& modelPath, const std::string& version,
                     CJobTicket* ticket, const MessageSink& sink);
    // Detaches the component, frees the record and the sniffer list. A ticket that refers to
    // the record is set to refer to none.
    void DetachModel(CJobTicket* ticket);

    armat::IArmature* Component() const { return component_.Get(); }
    std::uint8_t* RecordBuffer() { return record_.empty() ? nullptr : record_.data(); }
    std::int32_t RecordSize() const { return recordSize_; }
    const CSnifferList& Sniffers() const { return sniffers_; }
    const std::filesystem::path& ModelPath() const { return modelPath_; }
    const armat::ComPtr<armat::IXmlDocument>& Document() const { return document_; }

    // Called when a record was attached (the GUI enables "Set Default" there).
    std::function<void()> onAttached;

private:
    bool CallFailed(armat::HRESULT hr, const char* call, const MessageSink& sink);

    armat::ComPtr<armat::IArmature> component_;
    armat::ComPtr<armat::IXmlDocument> document_;
    std::vector<std::uint8_t> record_;
    std::int32_t recordSize_ = 0;
    CSnifferList sniffers_;
    std::filesystem::path modelPath_;
};

}  // namespace quillon
