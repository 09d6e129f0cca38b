// Every widget carries an object name (its id or role) and an accessible name (its visible
// label, or a short name), so tests and screen readers find it.
#pragma once

#include <QString>
#include <QWidget>

namespace quillon {

template <typename W>
W* Named(W* widget, const QString& objectName, const QString& accessibleName) {
    widget->setObjectName(objectName);
    widget->setAccessibleName(accessibleName);
    return widget;
}

template <typename W>
W* Named(W* widget, int id, const QString& accessibleName) {
    return Named(widget, QString::number(id), accessibleName);
}

// A label's accessible name is its text without the mnemonic mark.
inline QString Plain(const QString& text) {
    QString t = text;
    return t.remove(QLatin1Char('&'));
}

}  // namespace quillon
