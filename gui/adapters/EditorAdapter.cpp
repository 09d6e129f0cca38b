/*
 * Builds Qt ticket editors for the workspace and wraps each one in an adapter that owns the widget
 * and deletes it.
 */
#include "gui/adapters/EditorAdapter.h"

namespace quillon {

EditorAdapter::~EditorAdapter() {
    // The QPointer reads null once the widget is destroyed some other way, so this delete then
    // does nothing.
    delete editor_.data();
}

TicketEditorFactory MakeEditorFactory(QWidget* host, QWidget* placeholder,
                                      std::function<void(editor::CUIEditor&)> built) {
    return [host, placeholder, built = std::move(built)](
               const TicketEditorSource& source) -> std::unique_ptr<ITicketEditor> {
        auto* e = new editor::CUIEditor(source.component, source.modelPath, source.dialogName,
                                        source.version, source.pageIndex);
        if (!e->Create(host, placeholder)) {
            delete e;
            return nullptr;
        }
        if (built) built(*e);
        e->show();
        return std::make_unique<EditorAdapter>(e);
    };
}

}  // namespace quillon
