// One running program per user: a lock file in the user's runtime folder. The lock names the
// holder's process id, so a lock left by a killed instance is taken over by the next start.
#pragma once

#include <memory>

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

private:
    QLockFile lock_;
};

}  // namespace quillon::app
