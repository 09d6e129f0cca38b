// What the workspace needs of the ticket editor. The window's editor implements it; a workspace
// without a factory (the command line) has no editor.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "armat/Armature.h"

namespace quillon {

class ITicketEditor {
public:
    virtual ~ITicketEditor() = default;
    virtual void CommitToRecord() = 0;
    // False when a field could not be read; the rest of the form is then not refreshed.
    virtual bool RefreshFromRecord() = 0;
    virtual void EvaluateAllConstraints() = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual void SetLoading(bool loading) = 0;
    virtual int PageIndex() const = 0;
};

// What an editor is built from: the component of the attached model, the description, the
// dialog name, the version and the page to show first.
struct TicketEditorSource {
    armat::IArmature* component = nullptr;
    std::filesystem::path modelPath;
    std::string dialogName;
    std::string version;
    int pageIndex = 0;
};

// Shows the record in a new or reloaded editor: a refresh while loading (no constraint runs), every
// constraint evaluated, and a refresh of what the constraints changed. The last refresh's result.
bool FillEditor(ITicketEditor& editor);

// Builds the editor (and its window); null when it cannot be built.
using TicketEditorFactory =
    std::function<std::unique_ptr<ITicketEditor>(const TicketEditorSource&)>;

}  // namespace quillon
