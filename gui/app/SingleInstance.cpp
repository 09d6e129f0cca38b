#include "gui/app/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace quillon::app {

namespace {

constexpr char kRaise[] = "raise\n";
constexpr int kAnswerMs = 2000;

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

QString SingleInstance::SocketPath() const {
    QString path = lock_.fileName();
    path.chop(4);  // ".lock"
    return path + QStringLiteral("socket");
}

bool SingleInstance::Acquire() {
    return lock_.tryLock(0);
}

void SingleInstance::ServeRaise(std::function<void()> raise) {
    // The lock is ours: a socket file left there belongs to a holder that is gone.
    QLocalServer::removeServer(SocketPath());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this, raise] {
        while (QLocalSocket* client = server_.nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            QObject::connect(client, &QLocalSocket::readyRead, client, [client, raise] {
                // Only the one request is understood; anything else is dropped.
                if (client->canReadLine() && client->readLine(64) == kRaise) raise();
                client->disconnectFromServer();
            });
        }
    });
    server_.listen(SocketPath());
}

bool SingleInstance::AskHolderToRaise() {
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(kAnswerMs)) return false;
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    // The holder hangs up once it has read the request.
    socket.waitForDisconnected(kAnswerMs);
    return true;
}

}  // namespace quillon::app
