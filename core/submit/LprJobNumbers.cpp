#include "core/submit/LprJobNumbers.h"

#include "core/platform/AtomicFileWriter.h"
#include "core/platform/FileLock.h"
#include "core/platform/FileRead.h"
#include "core/platform/LeadingInt.h"
#include "core/submit/LprClient.h"

namespace quillon {

int TakeLprJobNumber(const std::filesystem::path& file, const MessageSink& sink) {
    // Holders keep it for one read and one small write: a short wait is a long one.
    const FileLock lock(FileLock::LockFileOf(file), "The LPR job number " + file.string(),
                        std::chrono::seconds(5));
    if (!lock.Held()) Report(sink, MessageIcon::Warning, lock.Error());

    const FileRead read = ReadWholeFile(file);
    const int stored = read.state == FileReadState::Read ? LeadingInt(read.bytes) : 0;
    const int number = stored >= 0 && stored <= 999 ? stored : 0;
    if (const std::string error =
            WriteFileAtomically(file, std::to_string(NextLprJobNumber(number)) + "\n");
        !error.empty())
        Report(sink, MessageIcon::Warning, error);
    return number;
}

}  // namespace quillon
