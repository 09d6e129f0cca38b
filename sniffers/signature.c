/* Accepts a file when it begins with one of the entry's signatures, refuses it otherwise
 * (and when it cannot be read, or is not a regular file). An empty signature matches every
 * file. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "quillon_sniffer.h"

enum { kMaxSignature = 65535 };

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
    FILE* f = fdopen(fd, "rb");
    if (f == NULL) {
        close(fd);
        return 0;
    }
    size_t have = fread(head, 1, sizeof head, f);
    int readFailed = ferror(f);
    fclose(f);
    if (readFailed) return 0;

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
