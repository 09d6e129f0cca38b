/*
 * Turns a ticket editor spec into a shown CUIEditor wrapped in an EditorAdapter, which deletes the
 * widget when the adapter is destroyed.
 */
#include "gui/app/EditorAdapter.h"

namespace quillon::app {

EditorAdapter::~EditorAdapter() {
    delete editor_.data();
}

TicketEditorFactory MakeEditorFactory(QWidget* host, QWidget* placeholder,
                                      std::function<void(editor::CUIEditor&)> built) {
    return [host, placeholder, built = std::move(built)](
               const TicketEditorSpec& spec) -> std::unique_ptr<ITicketEditor> {
        auto* e = new editor::CUIEditor(spec.component, spec.modelPath, spec.dialogName,
                                        spec.version, spec.pageIndex);
        // A failed Create yields null, and the built callback never runs.
        if (!e->Create(host, placeholder)) {
            delete e;
            return nullptr;
        }
        if (built) built(*e);
        e->show();
        return std::make_unique<EditorAdapter>(e);
    };
}

}  // namespace quillon::app
