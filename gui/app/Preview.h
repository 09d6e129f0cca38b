// Quillon --preview: the editor alone on a model's defaults or a ticket's values, shown in a
// window or printed as the form dump.
#pragma once

#include <QStringList>

namespace quillon::app {

struct PreviewOptions {
    QString model;         // the model description file
    QString modelVersion;  // empty: the first version range of the model
    QString ticket;        // a .jt2 file read over the defaults, or empty
    int page = 0;
    bool dump = false;
    bool trace = false;
};

// Runs the preview; the process's exit status.
int RunPreview(const PreviewOptions& options);

}  // namespace quillon::app
