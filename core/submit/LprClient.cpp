#include "core/submit/LprClient.h"

#include <cerrno>
#include <cstdio>

#include "core/platform/HostIdentity.h"
#include "core/platform/PathNames.h"

namespace quillon {

namespace {

constexpr std::size_t kMaxHostName = 63;

// "%03d" of a job number kept inside 000 .. 999.
std::string JobDigits(int number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", ((number % 1000) + 1000) % 1000);
    return digits;
}

// The data file's name: dfA, the job number, the host (RFC 1179 section 7.2).
std::string DataFileName(const LprJob& job) {
    return "dfA" + JobDigits(job.number) + LprHostName(job.host);
}

std::string ControlFileName(const LprJob& job) {
    return "cfA" + JobDigits(job.number) + LprHostName(job.host);
}

// A refusal in words, with the daemon's reason when it sent one.
NetResult Refusal(const char* what, unsigned char code, std::string_view reason) {
    std::string text = LprCleanText(reason);
    while (!text.empty() && (text.back() == '_' || text.back() == ' '))
        text.pop_back();
    std::string refusal = "The print server refused the " + std::string(what) + " (answer " +
                          std::to_string(code) + ")";
    refusal += text.empty() ? "." : ": " + text;
    return NetResult::Failure(0, refusal);
}

// Reads the one-byte acknowledgement of what was sent last, which must be zero (RFC 1179
// sections 5.2 and 6). A daemon that closes instead has not acknowledged it.
NetResult ReadAcknowledgement(Socket& socket, const char* what) {
    unsigned char ack = 0;
    std::size_t got = 0;
    if (NetResult read = socket.ReceiveSome(&ack, 1, got); !read) {
        if (read.aborted || read.code == ETIMEDOUT) return read;
        read.message =
            "The print server did not acknowledge the " + std::string(what) + ": " + read.message;
        return read;
    }
    if (ack == 0) return NetResult::Success();
    char reason[256];
    std::size_t n = socket.ReceiveAvailable(reason, sizeof reason);
    return Refusal(what, ack, std::string_view(reason, n));
}

// Sends one message and reads its acknowledgement.
NetResult SendAcknowledged(Socket& socket, std::string_view message, const char* what) {
    if (NetResult sent = socket.SendAll(message); !sent) return sent;
    return ReadAcknowledgement(socket, what);
}

}  // namespace

LprJob MakeLprJob(int number, std::uint64_t dataSize, std::string queue, std::string jobName) {
    LprJob job;
    job.number = number;
    job.dataSize = dataSize;
    job.queue = std::move(queue);
    job.host = LocalHostName();
    job.user = LoggedOnUserName();
    job.jobName = std::move(jobName);
    return job;
}

int NextLprJobNumber(int n) {
    return n >= 999 || n < 0 ? 0 : n + 1;
}

std::string LprCleanText(std::string_view text) {
    std::string clean(text);
    for (char& c : clean) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '_';
    }
    return clean;
}

std::string LprHostName(std::string_view reported) {
    std::string host = LprCleanText(reported);
    for (char& c : host) {
        if (c == ' ') c = '_';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (host.size() > kMaxHostName) {
        std::size_t cut = kMaxHostName;
        while (cut > 0 && (static_cast<unsigned char>(host[cut]) & 0xC0) == 0x80)
            --cut;
        host.resize(cut);
    }
    return host.empty() ? "LOCALHOST" : host;
}

// 02 Queue LF: receive a printer job (RFC 1179 section 5.2).
std::string LprReceiveJobCommand(const LprJob& job) {
    return "\x02" + LprCleanText(job.queue) + "\n";
}

// Control file lines H, P, J, l, U, N (RFC 1179 sections 7.2 to 7.5).
std::string LprControlFile(const LprJob& job) {
    const std::string host = LprHostName(job.host);
    const std::string jobName = LprCleanText(job.jobName);
    const std::string dataFile = DataFileName(job);
    return "H" + host + "\n" + "P" + LprCleanText(job.user) + "\n" + "J" + jobName + "\n" + "l" +
           dataFile + "\n" + "U" + dataFile + "\n" + "N" + jobName + "\n";
}

// 02 Count SP Name LF: receive control file (RFC 1179 section 6.2).
std::string LprControlFileCommand(const LprJob& job, std::size_t controlFileLength) {
    return "\x02" + std::to_string(controlFileLength) + " " + ControlFileName(job) + "\n";
}

// 03 Count SP Name LF: receive data file (RFC 1179 section 6.3).
std::string LprDataFileCommand(const LprJob& job) {
    return "\x03" + std::to_string(job.dataSize) + " " + DataFileName(job) + "\n";
}

NetResult LprStartJob(Socket& socket, const LprJob& job) {
    // LPRng reads a data file announced as 0 bytes up to the end of the connection.
    if (job.dataSize == 0)
        return NetResult::Failure(EINVAL, "An empty data file cannot be sent by LPR.");
    if (NetResult r = SendAcknowledged(socket, LprReceiveJobCommand(job), "print job"); !r)
        return r;
    const std::string control = LprControlFile(job);
    if (NetResult r =
            SendAcknowledged(socket, LprControlFileCommand(job, control.size()), "control file");
        !r)
        return r;
    // The control file ends with one zero byte (RFC 1179 section 6.2).
    if (NetResult r =
            SendAcknowledged(socket, std::string_view(control.c_str(), control.size() + 1),
                             "control file's contents");
        !r)
        return r;
    return socket.SendAll(LprDataFileCommand(job));
}

NetResult LprFinishJob(Socket& socket) {
    if (NetResult r = ReadAcknowledgement(socket, "data file"); !r) return r;
    // The zero byte that ends the data file (RFC 1179 section 6.3).
    if (NetResult r = socket.SendAll("\0", 1); !r) return r;
    if (NetResult r = ReadAcknowledgement(socket, "data file's contents"); !r) return r;
    // A daemon checks the whole job only when the connection ends (LPRng does); anything it
    // says then is a refusal.
    std::string answer;
    if (NetResult r = socket.FinishSending(&answer, 256); !r) return r;
    // A stray zero byte is one more acknowledgement, not a refusal.
    if (answer.find_first_not_of('\0') == std::string::npos) return NetResult::Success();
    return Refusal("job", static_cast<unsigned char>(answer[0]), answer.substr(1));
}

NetResult LprDataFailure(Socket& socket, NetResult sendFailure) {
    if (sendFailure.aborted) return sendFailure;
    char answer[256];
    const std::size_t n = socket.ReceiveAvailable(answer, sizeof answer);
    if (n == 0 || answer[0] == 0) return sendFailure;
    return Refusal("data file", static_cast<unsigned char>(answer[0]),
                   std::string_view(answer + 1, n - 1));
}

}  // namespace quillon
