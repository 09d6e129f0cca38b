/* Accepts a file when it begins with one of the entry's signatures, refuses it otherwise
 * (and when it cannot be read, or is not a regular file). An empty signature matches every
 * file. */
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "quillon_sniffer.h"

enum { kMaxSignature = 65535 };

/* The length of the longest signature, which is all of the file that needs reading. */
static size_t LongestSignature(const unsigned char* signatures, size_t size) {
    size_t at = 0, longest = 0;
    while (size - at >= 2) {
        size_t len = ((size_t)signatures[at] << 8) | signatures[at + 1];
        at += 2;
        if (len > size - at) break; /* a damaged list ends here */
        if (len > longest) longest = len;
        at += len;
    }
    return longest;
}

int Sniff(const char* path, const unsigned char* signatures, size_t size) {
    static unsigned char head[kMaxSignature];
    if (path == NULL || (signatures == NULL && size != 0)) return 0;

    /* Non-blocking, so that a FIFO cannot hold the open. */
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return 0;
    }
    const size_t want = LongestSignature(signatures, size);
    size_t have = 0;
    while (have < want) {
        ssize_t n = read(fd, head + have, want - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return 0;
        }
        if (n == 0) break;
        have += (size_t)n;
    }
    close(fd);

    size_t at = 0;
    while (size - at >= 2) {
        size_t len = ((size_t)signatures[at] << 8) | signatures[at + 1];
        at += 2;
        if (len > size - at) break; /* a damaged list ends here */
        if (len <= have && memcmp(head, signatures + at, len) == 0) return 1;
        at += len;
    }
    return 0;
}
