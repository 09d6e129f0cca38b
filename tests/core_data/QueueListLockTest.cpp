/*
 * Tests for serialising changes to the queue list between processes and for detecting changes made
 * by other programs. `UpdateQueueList` runs a change under a `QueueListLock`, so concurrent
 * writers cannot lose each other's queues. A `QueueListStamp`, taken at load and moved forward by
 * our own saves, lets `QueueListChangedSince` tell someone else's write from ours.
 * `SaveHeldQueueList` uses that check to ask before overwriting. The last test checks that an
 * unreadable list is reported and never saved over.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "core/platform/FileRead.h"
#include "core/queues/QueueListFile.h"
#include "core/queues/QueueListLock.h"

namespace quillon::test {
namespace {

using namespace std::chrono_literals;

// Sets a name, model and version so that queues are told apart by name alone.
CPrintQueue Queue(const std::string& name) {
    CPrintQueue q;
    q.name = name;
    q.model = "M";
    q.version = "1.0";
    return q;
}

// One read-modify-write as a command does it.
bool AddUnderLock(const fs::path& file, const std::string& name) {
    // The change callback returns true to have the list saved, and the empty sink discards
    // messages.
    return UpdateQueueList(file,
                           [&](std::vector<CPrintQueue>& queues) {
                               queues.push_back(Queue(name));
                               return true;
                           },
                           {});
}

// Eight forked processes each append one queue. All eight names surviving shows that each
// read-modify-write ran under the lock, one after another, with none overwriting another's result.
TEST(QueueListLock, EightConcurrentWritersKeepEightQueues) {
    TempDir dir;
    const fs::path file = dir / "Ferrule.que";
    std::vector<pid_t> children;
    for (int i = 0; i < 8; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through `_exit`, which skips atexit handlers and stdio flushing, so the
        // copied test framework state is not torn down or reported twice. Its exit code carries
        // whether the update succeeded.
        if (pid == 0) ::_exit(AddUnderLock(file, "Q" + std::to_string(i)) ? 0 : 1);
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const QueueListLoad list = LoadQueueList(file, {});
    EXPECT_EQ(list.state, QueueListState::Read);
    std::set<std::string> names;
    for (const CPrintQueue& q : list.queues)
        names.insert(q.name);
    // Counting distinct names as well as queues rules out both a lost update and one queue written
    // twice.
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(list.queues.size(), 8u);
}

// Holds the lock in-process so that a second lock on the same file must wait for its timeout, then
// give up with a message naming the file.
TEST(QueueListLock, SecondHolderWaitsThenGivesUpWithAMessage) {
    TempDir dir;
    const fs::path file = dir / "Ferrule.que";
    // The lock sits in an optional so it can be released mid-test with `reset` rather than at the
    // end of scope.
    std::optional<QueueListLock> first(std::in_place, file);
    ASSERT_TRUE(first->Held()) << first->Error();
    {
        const QueueListLock second(file, 50ms);
        EXPECT_FALSE(second.Held());
        EXPECT_NE(second.Error().find(file.string()), std::string::npos) << second.Error();
    }
    // Releasing the first holder must make the lock free again within the same 50 ms wait, with no
    // error text left over.
    first.reset();
    const QueueListLock third(file, 50ms);
    EXPECT_TRUE(third.Held()) << third.Error();
    EXPECT_TRUE(third.Error().empty());
}

// An open failure such as a missing folder must surface as an error at once, rather than being
// retried until the timeout.
TEST(QueueListLock, MissingFolderIsAnErrorNotAHang) {
    TempDir dir;
    const QueueListLock lock(dir / "no" / "Ferrule.que", 50ms);
    EXPECT_FALSE(lock.Held());
    EXPECT_NE(lock.Error().find("No such file"), std::string::npos) << lock.Error();
}

// The stamp from loading a missing file must match the file staying missing, so no change is
// reported.
TEST(QueueListStamp, TellsAChangeByAnotherProgramFromOurOwnSave) {
    TempDir dir;
    const fs::path file = dir / "Ferrule.que";
    QueueListStamp stamp = LoadQueueList(file, {}).stamp;
    EXPECT_FALSE(QueueListChangedSince(file, stamp));  // still missing

    // Passing the stamp lets `SaveQueueList` update it to our own write. A fresh load must then
    // give an equal stamp.
    ASSERT_TRUE(SaveQueueList(file, {Queue("A")}, {}, &stamp));
    EXPECT_FALSE(QueueListChangedSince(file, stamp));
    EXPECT_EQ(LoadQueueList(file, {}).stamp, stamp);

    // Another program writes a list of the same size: only the bytes differ.
    WriteBytes(file, WriteQueueList({Queue("B")}));
    // The other program's list has the same size, so a stamp built from the size alone would miss
    // this change.
    EXPECT_TRUE(QueueListChangedSince(file, stamp));
    stamp = LoadQueueList(file, {}).stamp;
    EXPECT_FALSE(QueueListChangedSince(file, stamp));

    // Both a deleted file and one that can no longer be read count as changed.
    fs::remove(file);
    EXPECT_TRUE(QueueListChangedSince(file, stamp));
    WriteBytes(file, WriteQueueList({Queue("B")}));
    const ScopedReadFault fault(file, EIO);
    EXPECT_TRUE(QueueListChangedSince(file, stamp));
}

// A change callback that returns false cancels the save without a message, even though it already
// cleared the list.
TEST(QueueListLock, UpdateSavesNothingWhenTheChangeOrTheReadFails) {
    TempDir dir;
    const fs::path file = dir / "Ferrule.que";
    const std::string original = WriteQueueList({Queue("A")});
    WriteBytes(file, original);
    RecordingSink rec;
    EXPECT_FALSE(UpdateQueueList(
        file,
        [](std::vector<CPrintQueue>& queues) {
            queues.clear();
            return false;
        },
        rec.sink()));
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_TRUE(rec.messages.empty());
    {
        // If the list cannot be read, the callback is never run, because changing a list that was
        // not loaded would drop the queues on disk. The read failure is reported once.
        const ScopedReadFault fault(file, EIO);
        bool called = false;
        EXPECT_FALSE(UpdateQueueList(
            file, [&](std::vector<CPrintQueue>&) { return called = true; }, rec.sink()));
        EXPECT_FALSE(called);
        EXPECT_EQ(rec.messages.size(), 1u);
    }
    EXPECT_EQ(ReadBytes(file), original);
}

// The window keeps the list without the lock and asks before replacing another program's save.
TEST(QueueListLock, HeldListAsksBeforeReplacingAChangedFile) {
    // Models the window, which loads once, edits its copy without the lock and saves later.
    TempDir dir;
    const fs::path file = dir / "Ferrule.que";
    WriteBytes(file, WriteQueueList({Queue("A")}));
    QueueListLoad held = LoadQueueList(file, {});
    held.queues.push_back(Queue("mine"));
    int asked = 0;
    const auto no = [&] { return ++asked, false; };
    const auto yes = [&] { return ++asked, true; };

    // Unchanged on disk: saved without a question, and the stamp follows our save.
    EXPECT_EQ(SaveHeldQueueList(file, held.queues, held.stamp, no, {}), HeldSaveResult::Saved);
    EXPECT_EQ(asked, 0);
    // The second save still needs no question because the first one moved `held.stamp` forward to
    // our own write.
    EXPECT_EQ(SaveHeldQueueList(file, held.queues, held.stamp, no, {}), HeldSaveResult::Saved);
    EXPECT_EQ(asked, 0);

    ASSERT_TRUE(AddUnderLock(file, "theirs"));
    const std::string theirs = ReadBytes(file);
    // After another writer's change, the question is asked. Declining must leave the other
    // program's bytes on disk.
    EXPECT_EQ(SaveHeldQueueList(file, held.queues, held.stamp, no, {}), HeldSaveResult::Declined);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadBytes(file), theirs);
    // Agreeing replaces their list with ours, and the stamp again matches the file.
    EXPECT_EQ(SaveHeldQueueList(file, held.queues, held.stamp, yes, {}), HeldSaveResult::Saved);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ReadBytes(file), WriteQueueList(held.queues));
    EXPECT_FALSE(QueueListChangedSince(file, held.stamp));
}

// Tests run as root, where mode 000 still reads: the read error is injected.
TEST(QueueListFile, UnreadableListIsSaidAndNeverSavedOver) {
    // `EACCES` and `EIO` are each injected around the load. They must give the same unreadable
    // outcome.
    TempDir dir;
    const fs::path file = dir / "Ferrule.que";
    const std::string original = WriteQueueList({Queue("A"), Queue("B")});
    WriteBytes(file, original);
    for (const int error : {EACCES, EIO}) {
        SCOPED_TRACE(error);
        RecordingSink rec;
        {
            // The load must say why it failed, with both the path and the system error text, and
            // the same message must appear in the sink as in the result.
            const ScopedReadFault fault(file, error);
            const QueueListLoad load = LoadQueueList(file, rec.sink());
            EXPECT_EQ(load.state, QueueListState::Unreadable);
            EXPECT_TRUE(load.ReadOnly());
            EXPECT_TRUE(load.queues.empty());
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_EQ(rec.messages[0].first, MessageIcon::Error);
            EXPECT_EQ(rec.messages[0].second, load.message);
            EXPECT_NE(load.message.find(file.string()), std::string::npos);
            EXPECT_NE(load.message.find(std::strerror(error)), std::string::npos) << load.message;

            // While the file cannot be read, a save is refused with a second message rather than
            // replacing a list that was never seen.
            EXPECT_FALSE(SaveQueueList(file, {Queue("new")}, rec.sink()));
            ASSERT_EQ(rec.messages.size(), 2u);
            EXPECT_NE(rec.messages[1].second.find("not saved"), std::string::npos);
        }
        // Once the fault is gone, the file is untouched and no `.damaged` copy was made, since an
        // unreadable file is not treated as a corrupt one. It loads normally again.
        EXPECT_EQ(ReadBytes(file), original);
        EXPECT_FALSE(fs::exists(dir / "Ferrule.que.damaged"));
        const QueueListLoad again = LoadQueueList(file, rec.sink());
        EXPECT_EQ(again.state, QueueListState::Read);
        EXPECT_EQ(again.queues.size(), 2u);
    }
}

}  // namespace
}  // namespace quillon::test
