// One running program per user: a lock file in the user's runtime folder. The lock names the
// holder's process id, so a lock left by a killed instance is taken over by the next start.
// Beside the lock the holder listens on a local socket, through which a second start asks it to
// bring its window to the front.
#pragma once

#include <functional>
#include <memory>

#include <QLocalServer>
#include <QLockFile>
#include <QString>

namespace quillon::app {

class SingleInstance {
public:
    // folder: where the lock lives (empty: the user's runtime folder, else the temp folder).
    explicit SingleInstance(const QString& folder = {});
    // True when no other instance holds the lock; this one then holds it until destroyed.
    bool Acquire();
    QString LockPath() const { return lock_.fileName(); }

    // While the lock is held: calls raise whenever another start asks for the window.
    void ServeRaise(std::function<void()> raise);
    // From a start that did not get the lock: asks the holder to raise its window. False when
    // no holder answers.
    bool AskHolderToRaise();

private:
    QString SocketPath() const;

    QLockFile lock_;
    QLocalServer server_;
};

}  // namespace quillon::app
