#include "core/workspace/ModelPreview.h"

#include "core/tickets/ModelDescription.h"
#include "core/tickets/TicketFiles.h"
#include "core/workspace/Workspace.h"

namespace quillon {

ModelPreview::~ModelPreview() {
    editor_.reset();
}

bool ModelPreview::Open(const std::filesystem::path& model, std::string version,
                        const std::filesystem::path& ticketFile, const MessageSink& sink) {
    if (version.empty()) {
        const std::vector<ModelVersionEntry> versions = ListModelVersions(model);
        if (!versions.empty()) version = versions.front().minVersion;
    }
    if (version.empty()) {
        Report(sink, MessageIcon::Error,
               "The model description " + model.string() + " cannot be read or has no version.");
        return false;
    }
    bool failed = false;
    const MessageSink noting = [&](MessageIcon icon, const std::string& text) {
        if (icon == MessageIcon::Error) failed = true;
        Report(sink, icon, text);
    };
    if (!binding_.AttachModel(model, version, &ticket_, noting)) {
        if (!failed)
            Report(sink, MessageIcon::Error,
                   "The model " + model.string() + " has no ticket record for version " + version +
                       ".");
        return false;
    }
    if (!ticketFile.empty() && (ticketFile.extension() != kTicketExtension ||
                                !LoadTicket(ticketFile, ticket_, binding_, {}, noting) || failed)) {
        if (!failed)
            Report(sink, MessageIcon::Error,
                   "The job ticket " + ticketFile.string() + " cannot be read.");
        return false;
    }
    model_ = model;
    version_ = std::move(version);
    return true;
}

bool ModelPreview::ShowEditor(const TicketEditorFactory& factory, int pageIndex) {
    editor_ = factory(
        TicketEditorSource{binding_.Component(), model_, kEditorDialogName, version_, pageIndex});
    return editor_ && FillEditor(*editor_);
}

}  // namespace quillon
