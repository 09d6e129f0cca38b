/* The sniffer plug-in contract. A plug-in is a shared library in the Sniffers folder that
 * exports Sniff. Before a file is sent with a ticket, the program calls Sniff with the
 * file's full path and the signatures of the model's sniffer entry; a result of 0 refuses
 * the file, any other result lets it through.
 *
 * signatures points to size bytes: the entry's signatures one after another, in the order
 * of the model description, each a 16-bit big-endian length followed by that many bytes.
 * signatures may be NULL when size is 0. A plug-in must not read past size bytes and must
 * not keep the pointers after it returns. The program calls Sniff from one thread at a time,
 * though not always from the same thread. */
#ifndef QUILLON_SNIFFER_H
#define QUILLON_SNIFFER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUILLON_SNIFF_SYMBOL "Sniff"

typedef int (*QuillonSniffFunction)(const char* path, const unsigned char* signatures, size_t size);

#if defined(__GNUC__)
__attribute__((visibility("default")))
#endif
int Sniff(const char* path, const unsigned char* signatures, size_t size);

#ifdef __cplusplus
}
#endif

#endif
