// The client side of the line printer daemon protocol (RFC 1179): one job per connection,
// made of one control file and one data file whose size is announced before its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/Socket.h"

namespace quillon {

// One job as the control file names it. Texts are taken as given; the message builders
// below clean them (LprCleanText, LprHostName) before they go on the wire.
struct LprJob {
    int number = 0;              // 0 .. 999, three digits in the file names
    std::uint64_t dataSize = 0;  // header + file + trailer, in bytes
    std::string queue;           // the queue on the daemon
    std::string host;            // the local host name as the system reports it
    std::string user;            // the user running the program
    std::string jobName;         // the file name without its folder
};

// The job with this computer's host and user names.
LprJob MakeLprJob(int number, std::uint64_t dataSize, std::string queue, std::string jobName);

// The number after n: 0 .. 999, then 0 again.
int NextLprJobNumber(int n);

// A text that cannot start or end a line of a command or a control file: control
// characters (below 0x20, and 0x7F) become '_'.
std::string LprCleanText(std::string_view text);

// The host name as it goes into the control file and the file names: cleaned, spaces
// made '_', ASCII letters upper-cased, at most 63 bytes (never half a UTF-8 character);
// "LOCALHOST" when the system reports none.
std::string LprHostName(std::string_view reported);

// The byte layouts, each exactly as sent.
std::string LprReceiveJobCommand(const LprJob& job);
std::string LprControlFile(const LprJob& job);  // without its terminating zero byte
std::string LprControlFileCommand(const LprJob& job, std::size_t controlFileLength);
std::string LprDataFileCommand(const LprJob& job);

// Starts a job on a connected socket: receive-job command, control file subcommand and
// control file, each acknowledged by one zero byte, then the data file subcommand, whose
// acknowledgement is left unread. The first failure returns at once; nothing more is sent.
// A job announced as 0 bytes is refused before anything is sent.
NetResult LprStartJob(Socket& socket, const LprJob& job);

// Completes a job after exactly dataSize bytes of data: reads the data file subcommand's
// acknowledgement, sends the zero byte that ends the data file, reads its acknowledgement,
// then ends the sending side and reads until the daemon closes. A nonzero acknowledgement,
// a daemon that closes without one, or any answer at the end fails with the daemon's words.
NetResult LprFinishJob(Socket& socket);

// A send of the data that failed: when the daemon had refused the data file before it
// closed, that refusal in its words; otherwise the failure itself.
NetResult LprDataFailure(Socket& socket, NetResult sendFailure);

}  // namespace quillon
