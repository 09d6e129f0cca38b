// The Qt ticket editor as the workspace sees it. Owns the editor widget: the workspace drops
// the adapter when it detaches the model, and the form goes with it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>

#include "core/workspace/TicketEditor.h"
#include "gui/editor/UIEditor.h"

namespace quillon {

class EditorAdapter : public ITicketEditor {
public:
    explicit EditorAdapter(editor::CUIEditor* e) : editor_(e) {}
    ~EditorAdapter() override;

    void CommitToRecord() override { editor_->CommitToRecord(); }
    bool RefreshFromRecord() override { return editor_->RefreshFromRecord(); }
    void EvaluateAllConstraints() override { editor_->EvaluateAllConstraints(); }
    bool IsModified() const override { return editor_->IsModified(); }
    void SetModified(bool modified) override { editor_->SetModified(modified); }
    void SetLoading(bool loading) override { editor_->SetLoading(loading); }
    int PageIndex() const override { return editor_->CurrentPageIndex(); }

    editor::CUIEditor* Widget() const { return editor_; }

private:
    QPointer<editor::CUIEditor> editor_;
};

// Builds editors over placeholder inside host; built() hears of every editor made (the window
// takes its help file name and shows it).
TicketEditorFactory MakeEditorFactory(QWidget* host, QWidget* placeholder,
                                      std::function<void(editor::CUIEditor&)> built);

}  // namespace quillon
