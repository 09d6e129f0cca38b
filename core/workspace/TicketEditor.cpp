#include "core/workspace/TicketEditor.h"

namespace quillon {

bool FillEditor(ITicketEditor& editor) {
    editor.SetLoading(true);
    editor.RefreshFromRecord();
    editor.SetLoading(false);
    editor.EvaluateAllConstraints();
    return editor.RefreshFromRecord();
}

}  // namespace quillon
