// One model's ticket form without a queue, as `Quillon --preview` shows it: the model attached for
// a version (the first of the description when none is given), a ticket file's values over the
// defaults, and the editor filled as the main window fills it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/platform/MessageSink.h"
#include "core/tickets/JobTicket.h"
#include "core/tickets/ModelBinding.h"
#include "core/workspace/TicketEditor.h"

namespace quillon {

class ModelPreview {
public:
    ModelPreview() = default;
    ~ModelPreview();  // the editor goes before the component it listens to
    ModelPreview(const ModelPreview&) = delete;
    ModelPreview& operator=(const ModelPreview&) = delete;

    // Attaches model for version (empty: the first) and reads ticketFile over the defaults when
    // one is given. False after a message on sink.
    bool Open(const std::filesystem::path& model, std::string version,
              const std::filesystem::path& ticketFile, const MessageSink& sink);
    // Builds the editor with the page to show first and fills it. False when none was built or
    // the record could not be shown in it.
    bool ShowEditor(const TicketEditorFactory& factory, int pageIndex);

private:
    std::filesystem::path model_;
    std::string version_;
    ModelBinding binding_;
    CJobTicket ticket_;
    std::unique_ptr<ITicketEditor> editor_;
};

}  // namespace quillon
