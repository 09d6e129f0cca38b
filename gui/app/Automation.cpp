/*
 * Claims the automation service name on the session bus and returns false when there is no bus or
 * the name cannot be registered.
 */
#include "gui/app/Automation.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace quillon::app {

bool ServeAutomation() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    return bus.registerService(QString::fromLatin1(kAutomationName));
}

}  // namespace quillon::app
