/*
 * Watches hot folders and sends what is dropped in them. Each folder learns of files from inotify
 * events or from periodic listing, and waits until a file's size and mtime hold still for the
 * settle time. It then claims the file by renaming it into a processing folder of this watcher's
 * own, which a lock file guards, and sends the claims. A failure gives the folder a doubling
 * backoff before it tries again. Processing folders of watchers whose lock can be taken are
 * recovered: their sent files are archived and the rest are claimed again. Run loops Step and
 * takes in list changes; RunOnce makes a single pass.
 */
#include "core/hotfolders/HotFolderWatcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/hotfolders/FileMoves.h"
#include "core/hotfolders/WatcherStatus.h"
#include "core/platform/AtomicFileWriter.h"
#include "core/platform/HostIdentity.h"
#include "core/platform/ProcessIdentity.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// The leading dot makes Skipped ignore processing folders as files to send, and Recover finds
// other watchers' folders by this prefix.
constexpr char kProcessingPrefix[] = ".quillon-processing-";
constexpr char kClaimLock[] = ".lock";
constexpr char kSent[] = "sent";
// This caps one wait in Step, so a stop request or a list change is noticed within 250 ms even
// when nothing is due.
constexpr auto kLongestWait = std::chrono::milliseconds(250);
// Folders told of by inotify are listed this often all the same: a safety net, and how claims
// of a watcher that died meanwhile are found.
constexpr auto kRelist = std::chrono::seconds(30);
// The backoff starts at one second and doubles in Fail up to the cap: 1, 2, 4, 8, 16, 32, then 60
// s.
constexpr auto kFirstBackoff = std::chrono::seconds(1);
constexpr auto kLongestBackoff = std::chrono::seconds(60);
// Files whose settle time ends within this long of the first one's are sent together, so that
// files dropped together go in one send rather than one send each as their events trickle in.
constexpr auto kGatherDue = std::chrono::milliseconds(50);

HotFolderWatcher::Clock::time_point DueAt(HotFolderWatcher::Clock::time_point since, int settleMs) {
    return since + std::chrono::milliseconds(settleMs);
}

// Nanoseconds are included so that a rewrite within the same second still counts as a change.
std::int64_t MtimeNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Hidden names, the processing folders and lock among them, and names ending in ".part", such as
// "a.pdf.part", are never observed.
bool Skipped(const std::string& name) {
    return name.empty() || name[0] == '.' ||
           (name.size() >= 5 && name.compare(name.size() - 5, 5, ".part") == 0);
}

// The names are sorted so that Scan can binary_search them. A folder that cannot be opened gives
// an empty list.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// What a file that is not a regular file is, for its reason file.
std::string FileName(const std::string& path) {
    return fs::path(path).filename().string();
}

// The mode comes from lstat in CheckClaimed, so a link is reported as a link and not as what it
// points to.
std::string KindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

}  // namespace

HotFolderWatcher::HotFolderWatcher(Folders folders, std::vector<HotFolder> hotFolders,
                                   WatchReports reports)
    : folders_(std::move(folders)), reports_(std::move(reports)) {
    // The id is made from host, pid and process start time. Slashes in the host name are replaced
    // because the id becomes a file name. The second watcher in one process gets the suffix "-1",
    // the third "-2".
    const ProcessIdentity self = ThisProcess();
    std::string host = LocalHostName();
    std::replace(host.begin(), host.end(), '/', '_');
    // A later watcher of the same program (the window's, run again) gets a name of its own, so
    // that it takes over what an earlier one could not give back, as from any watcher gone.
    static std::atomic<int> watchers{0};
    const int earlier = watchers++;
    const std::string id = host + "-" + std::to_string(self.pid) + "-" +
                           std::to_string(self.startTime) +
                           (earlier > 0 ? "-" + std::to_string(earlier) : std::string());
    processingName_ = kProcessingPrefix + id;
    statusFile_ = folders_.userFolder / kWatcherStatusFolder / id;
    for (HotFolder& h : hotFolders) {
        watched_.push_back({});
        watched_.back().config = std::move(h);
    }
}

// Each claim is renamed back and each watch removed before the status file goes, so nothing of
// this watcher is left to recover.
HotFolderWatcher::~HotFolderWatcher() {
    for (Watched& w : watched_)
        GiveBack(w);
    std::error_code ec;
    std::filesystem::remove(statusFile_, ec);
}

void HotFolderWatcher::WriteStatus() {
    std::vector<HotFolderStatus> rows;
    for (const Watched& w : watched_)
        rows.push_back({w.config.name,
                        w.config.paused     ? "paused"
                        : w.failing.empty() ? "watching"
                                            : "failing",
                        w.sent, w.errors, w.failing});
    const std::string text = FormatWatcherStatus(rows);
    // An unchanged text is not written again. statusWritten_ changes only on a successful write,
    // so a failed write is retried on the next turn.
    if (text == statusWritten_) return;
    std::error_code ec;
    fs::create_directories(statusFile_.parent_path(), ec);
    // Best effort: a status that cannot be written costs the window's view only.
    if (WriteFileAtomically(statusFile_, text).empty()) statusWritten_ = text;
}

std::string HotFolderWatcher::ProcessingFolder(const std::string& folder) const {
    return folder + "/" + processingName_;
}

std::string HotFolderWatcher::SentFolder(const std::string& processingFolder) {
    return processingFolder + "/" + kSent;
}

HotFolderCounts HotFolderWatcher::Counts(const std::string& name) const {
    for (const Watched& w : watched_)
        if (w.config.name == name) return {w.sent, w.errors, w.failing};
    return {};
}

std::size_t HotFolderWatcher::Waiting(const std::string& name) const {
    for (const Watched& w : watched_)
        if (w.config.name == name) return w.seen.size();
    return 0;
}

// History is opened at most once. An open that fails is not retried, and History then stays null
// for the life of the watcher.
JobHistory* HotFolderWatcher::History() {
    if (!historyTried_) {
        historyTried_ = true;
        history_ = JobHistory::Open(folders_.userFolder / kHistoryFileName, {});
    }
    return history_.get();
}

// faults only grows; SendClaims compares it before and after a send to tell whether anything
// failed on the way. Only a reason that differs from the current one is reported, so a folder
// failing the same way each retry reports once.
void HotFolderWatcher::Fail(Watched& w, const std::string& reason) {
    ++w.faults;
    const bool news = w.failing != reason;
    w.failing = reason;
    w.backoff = w.backoff.count() == 0
                    ? std::chrono::duration_cast<std::chrono::milliseconds>(kFirstBackoff)
                    : std::min<std::chrono::milliseconds>(w.backoff * 2, kLongestBackoff);
    w.retryAt = Clock::now() + w.backoff;
    if (news && reports_.state) reports_.state(w.config, reason);
}

// This resets the backoff on every success, so a later failure starts again at one second.
// Listeners hear an empty reason only if the folder was failing.
void HotFolderWatcher::Recovered(Watched& w) {
    w.backoff = std::chrono::milliseconds(0);
    if (w.failing.empty()) return;
    w.failing.clear();
    if (reports_.state) reports_.state(w.config, {});
}

// The checks run in order: the folder exists, can be written and entered, has no loop, and its
// processing folder is held. Only then is an inotify watch added, unless the folder is polled.
// scan is set so that the first turn lists what is already there.
bool HotFolderWatcher::Start(Watched& w) {
    const HotFolder& h = w.config;
    struct stat st {};
    if (::stat(h.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        Fail(w, "The folder " + h.folder + " of the hot folder \"" + h.name + "\" is not there.");
        return false;
    }
    if (::access(h.folder.c_str(), W_OK | X_OK) != 0) {
        Fail(w, "The folder " + h.folder + " of the hot folder \"" + h.name +
                    "\" cannot be written: " + std::strerror(errno) + ".");
        return false;
    }
    if (const auto loop = CheckHotFolderLoops(h, nullptr)) {
        Fail(w, *loop);
        return false;
    }
    if (!HoldProcessingFolder(w)) return false;
    w.polled = h.polling == HotFolderPolling::Always || NeedsPolling(h.folder);
    if (!w.polled && w.watch < 0) {
        w.watch = events_.Add(h.folder);
        if (w.watch < 0) w.polled = true;  // no watches left: listing still works
    }
    w.started = true;
    w.scan = true;
    return true;
}

// An existing lock is kept while it is held and its folder still exists. Otherwise the folder is
// made again and the lock is taken with no wait; a lock held by someone else fails the folder.
bool HotFolderWatcher::HoldProcessingFolder(Watched& w) {
    const std::string folder = ProcessingFolder(w.config.folder);
    std::error_code ec;
    if (w.lock && w.lock->Held() && fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    w.lock.emplace(folder + "/" + kClaimLock, "The processing folder " + folder,
                   std::chrono::milliseconds(0));
    if (w.lock->Held()) return true;
    Fail(w, w.lock->Error());
    w.lock.reset();
    return false;
}

// A name that lstat cannot find is forgotten. A new or changed file gets since set to now, which
// restarts its settle time.
void HotFolderWatcher::Observe(Watched& w, const std::string& name) {
    if (Skipped(name)) return;
    const std::string path = w.config.folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        w.seen.erase(name);
        return;
    }
    // Subfolders (the archive and error folders among them) are not files to send; nor is a
    // link to one.
    struct stat target {};
    if (S_ISDIR(st.st_mode) ||
        (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)))
        return;
    const auto it = w.seen.find(name);
    // With size and mtime unchanged, the old since is kept, so repeated events for a file still
    // being watched do not delay it.
    if (it != w.seen.end() && it->second.size == st.st_size && it->second.mtimeNs == MtimeNs(st))
        return;
    w.seen[name] = {st.st_size, MtimeNs(st), Clock::now()};
}

// The next listing is due after pollMs when polled, or after kRelist otherwise. Entries that are
// no longer listed are dropped before every listed name is observed.
void HotFolderWatcher::Scan(Watched& w) {
    w.scan = false;
    w.nextPoll = Clock::now() + (w.polled ? std::chrono::milliseconds(w.config.pollMs)
                                          : std::chrono::milliseconds(kRelist));
    if (w.started) Recover(w);
    const std::vector<std::string> names = Entries(w.config.folder);
    for (auto it = w.seen.begin(); it != w.seen.end();)
        it = std::binary_search(names.begin(), names.end(), it->first) ? std::next(it)
                                                                       : w.seen.erase(it);
    for (const std::string& name : names)
        Observe(w, name);
}

// With a settle time of 500 ms and files seen at 0, 30 and 200 ms, the due times are 500, 530 and
// 700. The first is 500, the gather window ends at 550, so the batch is due at 530; the third file
// waits for a later batch.
HotFolderWatcher::Clock::time_point HotFolderWatcher::BatchDue(const Watched& w) const {
    if (w.seen.empty()) return Clock::time_point::max();
    Clock::time_point first = Clock::time_point::max();
    for (const auto& [name, seen] : w.seen)
        first = std::min(first, DueAt(seen.since, w.config.settleMs));
    Clock::time_point last = first;
    for (const auto& [name, seen] : w.seen) {
        const Clock::time_point due = DueAt(seen.since, w.config.settleMs);
        if (due <= first + kGatherDue) last = std::max(last, due);
    }
    return last;
}

// Nothing is returned before the batch is due. After that, each due name is looked at again, and
// one that vanished or changed since its last look is left out.
std::vector<std::string> HotFolderWatcher::Settled(Watched& w, Clock::time_point now) {
    std::vector<std::string> ready;
    if (now < BatchDue(w)) return ready;
    std::vector<std::string> due;
    for (const auto& [name, seen] : w.seen)
        if (now >= DueAt(seen.since, w.config.settleMs)) due.push_back(name);
    for (const std::string& name : due) {
        const Seen before = w.seen[name];
        Observe(w, name);  // a change starts the settle time again
        const auto it = w.seen.find(name);
        if (it == w.seen.end() || it->second.since != before.since) continue;
        ready.push_back(name);
        w.seen.erase(it);
    }
    return ready;
}

// lstat runs before the rename, so CheckClaimed can compare the claimed file with what was
// dropped. RenameNoReplace never overwrites a claim of the same name.
void HotFolderWatcher::ClaimFile(Watched& w, const std::string& name) {
    const std::string dropped = w.config.folder + "/" + name;
    const std::string claimed = ProcessingFolder(w.config.folder) + "/" + name;
    struct stat before {};
    if (::lstat(dropped.c_str(), &before) != 0) return;
    // Another watcher took it first, or one of that name waits here still: it stays.
    if (RenameNoReplace(dropped, claimed) != 0) return;
    CheckClaimed(w, {claimed, dropped}, before);
}

// A non-regular file, one that cannot be opened, one swapped after lstat, or an empty one goes to
// the error folder with job 0, which makes Refuse report it. Only a nonempty regular file becomes
// a claim.
void HotFolderWatcher::CheckClaimed(Watched& w, const Claim& claim, const struct stat& before) {
    const std::string name = FileName(claim.dropped);
    const std::string& claimed = claim.processing;
    std::vector<std::pair<std::int64_t, std::string>> moves;
    if (!S_ISREG(before.st_mode)) {
        Refuse(w, claim, name + " is " + KindOf(before.st_mode) + "; only regular files are sent.",
               0, moves);
        return;
    }
    // Opened without following a link and without waiting on a FIFO, then checked to be the
    // regular file that was claimed.
    const int fd = ::open(claimed.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Refuse(w, claim, "Cannot open " + name + ": " + std::strerror(errno) + ".", 0, moves);
        return;
    }
    struct stat st {};
    // Matching inode and device show that the opened file is the one lstat saw before the rename.
    const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_ino == before.st_ino &&
                      st.st_dev == before.st_dev;
    ::close(fd);
    if (!same) {
        Refuse(w, claim, name + " was replaced by something that is not a regular file.", 0, moves);
        return;
    }
    if (st.st_size == 0) {
        Refuse(w, claim, name + " is empty; there is nothing to print.", 0, moves);
        return;
    }
    w.claims.push_back(claim);
}

// The other processing folders here whose lock can be taken are handled one at a time. Files in
// sent are archived, and their history entry is completed as Sent with the larger of the recorded
// and on-disk sizes. Other files are archived if history says sent; otherwise they are moved into
// this watcher's processing folder and checked as new claims. A file that cannot be moved keeps
// the folder from being removed.
void HotFolderWatcher::Recover(Watched& w) {
    const std::string own = processingName_;
    for (const std::string& name : Entries(w.config.folder)) {
        if (name == own || name.rfind(kProcessingPrefix, 0) != 0) continue;
        const std::string folder = w.config.folder + "/" + name;
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        // A lock that can be had belongs to a watcher that is gone.
        FileLock lock(folder + "/" + kClaimLock, "The processing folder " + folder,
                      std::chrono::milliseconds(0));
        if (!lock.Held()) continue;
        std::vector<std::pair<std::int64_t, std::string>> moves;
        const std::string sent = SentFolder(folder);
        for (const std::string& file : Entries(sent)) {
            const std::optional<JobRecord> job =
                History() ? History()->LastJobOfFile(folder + "/" + file) : std::nullopt;
            // Its end may not have reached the history before the watcher died: the printer
            // took at least the file.
            if (job && job->result != ResultName(JobResult::Sent)) {
                struct stat st {};
                const std::int64_t size =
                    ::stat((sent + "/" + file).c_str(), &st) == 0 ? st.st_size : 0;
                History()->Complete(job->id, JobResult::Sent, {}, std::max(job->bytes, size));
            }
            Archive(w, {sent + "/" + file, w.config.folder + "/" + file}, job ? job->id : 0, moves);
        }
        ::rmdir(sent.c_str());
        for (const std::string& file : Entries(folder)) {
            if (file == kClaimLock || file == kSent) continue;
            const std::string path = folder + "/" + file;
            const std::optional<JobRecord> job =
                History() ? History()->LastJobOfFile(path) : std::nullopt;
            const std::string dropped = w.config.folder + "/" + file;
            if (job && job->result == ResultName(JobResult::Sent)) {
                Archive(w, {path, dropped}, job->id, moves);
                continue;
            }
            const std::string claimed = ProcessingFolder(w.config.folder) + "/" + file;
            struct stat before {};
            if (::lstat(path.c_str(), &before) == 0 && RenameNoReplace(path, claimed) == 0)
                CheckClaimed(w, {claimed, dropped}, before);
        }
        if (History()) History()->RecordMoves(moves);
        ::unlink((folder + "/" + kClaimLock).c_str());
        ::rmdir(folder.c_str());
    }
}

// Claims go back under their dropped names without replacing anything. rmdir removes sent only
// when it is empty. A single remaining entry means only the lock file is left, and only then is
// the folder removed.
void HotFolderWatcher::GiveBack(Watched& w) {
    for (const Claim& c : w.claims)
        RenameNoReplace(c.processing, c.dropped);
    w.claims.clear();
    if (w.watch >= 0) events_.Remove(w.watch);
    w.watch = -1;
    if (!w.lock) return;
    const std::string folder = ProcessingFolder(w.config.folder);
    ::rmdir(SentFolder(folder).c_str());
    // Emptied: the folder goes. A file that could not go back stays for the next watcher.
    if (Entries(folder).size() == 1) {
        ::unlink((folder + "/" + kClaimLock).c_str());
        ::rmdir(folder.c_str());
    }
    w.lock.reset();
}

// The result is the earliest of now plus kLongestWait, the retry time of each backing-off folder,
// and each active folder's next poll and batch due time. Paused folders are ignored, and the
// result is never earlier than now.
HotFolderWatcher::Clock::time_point HotFolderWatcher::NextDue(Clock::time_point now) const {
    Clock::time_point due = now + kLongestWait;
    for (const Watched& w : watched_) {
        if (w.config.paused) continue;
        // A failing hot folder does nothing else until it tries again.
        if (!w.failing.empty() && now < w.retryAt) {
            due = std::min(due, w.retryAt);
            continue;
        }
        due = std::min(due, w.nextPoll);
        due = std::min(due, BatchDue(w));
    }
    return std::max(due, now);
}

// Events are applied first. An overflow forces a rescan of every folder. A vanished folder drops
// its watch, seen files, claims and lock without moving anything, because the files moved along
// with it. After that, each folder that is neither paused nor backing off is started, scanned if
// due, and has its settled files claimed and sent; a nonzero stop level ends the turn between
// folders.
void HotFolderWatcher::Step(const StopLevel& stop, std::chrono::milliseconds wait) {
    for (const FolderEvent& e : events_.Wait(wait)) {
        for (Watched& w : watched_) {
            if (e.overflow) {
                w.scan = true;
                continue;
            }
            if (w.watch != e.watch) continue;
            if (e.folderGone) {
                // A renamed folder takes its watch, processing folder and claims along.
                events_.Remove(w.watch);
                w.watch = -1;
                w.started = false;
                w.seen.clear();
                w.claims.clear();
                w.lock.reset();
                Fail(w, "The folder " + w.config.folder + " of the hot folder \"" + w.config.name +
                            "\" was removed or renamed.");
            } else {
                Observe(w, e.name);
            }
        }
    }
    const Clock::time_point now = Clock::now();
    for (Watched& w : watched_) {
        if (stop && stop() > 0) return;
        if (w.config.paused || (!w.failing.empty() && now < w.retryAt)) continue;
        if (!w.started && !Start(w)) continue;
        if (w.scan || now >= w.nextPoll) Scan(w);
        for (const std::string& name : Settled(w, now))
            ClaimFile(w, name);
        // Started again with nothing to send, a failing hot folder works again.
        if (w.claims.empty() || SendClaims(w, stop)) Recovered(w);
    }
}

// A new entry takes over the first unused old entry with an equal config, keeping its claims, seen
// files, counts and backoff. A changed config counts as new. Old entries that are not taken give
// back their claims, and the order follows the new list.
void HotFolderWatcher::Reconfigure(std::vector<HotFolder> hotFolders) {
    std::vector<Watched> kept;
    std::vector<bool> taken(watched_.size(), false);
    for (HotFolder& h : hotFolders) {
        std::size_t i = 0;
        while (i < watched_.size() && (taken[i] || !(watched_[i].config == h)))
            ++i;
        if (i < watched_.size()) {
            taken[i] = true;
            kept.push_back(std::move(watched_[i]));
        } else {
            kept.push_back({});
            kept.back().config = std::move(h);
        }
    }
    for (std::size_t i = 0; i < watched_.size(); ++i)
        if (!taken[i]) GiveBack(watched_[i]);
    watched_ = std::move(kept);
}

// List changes are taken in before each step. The wait is rounded up to whole milliseconds, so it
// never ends just before the due time and leads to an idle turn.
void HotFolderWatcher::Run(const StopLevel& stop, const ListChanges& changes) {
    while (!stop || stop() == 0) {
        if (changes)
            if (auto list = changes()) Reconfigure(std::move(*list));
        const Clock::time_point now = Clock::now();
        Step(stop, std::chrono::ceil<std::chrono::milliseconds>(NextDue(now) - now));
        WriteStatus();
    }
}

// Every unpaused folder is started and scanned, then the watcher sleeps in slices of at most 250
// ms until the latest batch due time among them before claiming and sending. Backoff does not
// apply here. The result is false if a folder could not start, a send failed, or a folder is left
// failing.
bool HotFolderWatcher::RunOnce(const StopLevel& stop) {
    Clock::time_point until = Clock::now();
    for (Watched& w : watched_) {
        if (w.config.paused || !Start(w)) continue;
        Scan(w);
        if (!w.seen.empty()) until = std::max(until, BatchDue(w));
    }
    while (Clock::now() < until && (!stop || stop() == 0))
        std::this_thread::sleep_for(std::min<Clock::duration>(until - Clock::now(), kLongestWait));
    bool allWell = true;
    for (Watched& w : watched_) {
        if (stop && stop() > 0) break;
        if (w.config.paused) continue;
        if (!w.started) {
            allWell = false;
            continue;
        }
        for (const std::string& name : Settled(w, Clock::now()))
            ClaimFile(w, name);
        if (!w.claims.empty() && !SendClaims(w, stop)) allWell = false;
        if (!w.failing.empty()) allWell = false;
    }
    return allWell;
}

}  // namespace quillon
