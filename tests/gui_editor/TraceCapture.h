// Records the editor's constraint trace from its logging category while it lives.
#pragma once

#include <string>
#include <vector>

#include <QLoggingCategory>
#include <QtGlobal>

namespace quillon::test {

class TraceCapture {
public:
    TraceCapture() {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("quillon.editor.constraints.debug=true"));
        previous_ = qInstallMessageHandler(&Record);
    }
    ~TraceCapture() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QStringLiteral("quillon.editor.constraints.debug=false"));
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> recorded;
        return recorded;
    }
    // Whether a run for the named control started since the last Clear.
    static bool RunFor(const std::string& name) {
        for (const std::string& l : lines())
            if (l == "Executing all actions related to --- " + name + " ---") return true;
        return false;
    }

private:
    static void Record(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (context.category && std::string(context.category) == "quillon.editor.constraints")
            lines().push_back(message.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

}  // namespace quillon::test
