#include "gui/app/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

namespace quillon::app {

namespace {

QString LockFolder(const QString& folder) {
    if (!folder.isEmpty()) return folder;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder)
    : lock_(LockFolder(folder) + QStringLiteral("/Quillon-%1.lock").arg(::getuid())) {
    // Only a dead holder makes a lock stale, never its age: a program may run for weeks.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::Acquire() {
    return lock_.tryLock(0);
}

}  // namespace quillon::app
