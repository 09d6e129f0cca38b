/*
 * Loads the CUPS client library at run time and defines C functions with the same names and
 * signatures as its IPP and HTTP calls, so code calling them links without the library and still
 * runs where it is absent. Each definition looks the real function up with dlsym on every call.
 * When the library or that one symbol is unavailable, it returns a null pointer, zero or the zero
 * value of its enum type, or does nothing. LoadCupsLibrary tries the load once per process and
 * keeps the outcome and its error text for every later call.
 */
#include "core/submit/CupsLibrary.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <mutex>

namespace quillon {

namespace {

// The handle from the single dlopen; null when the load failed. No code here closes it.
void* g_library = nullptr;
// Written only inside the call_once body, so reads after call_once need no lock.
std::string g_error;

}  // namespace

bool LoadCupsLibrary(std::string* why) {
    static std::once_flag once;
    std::call_once(once, [] {
        // RTLD_NOW resolves the library's own symbols during the load, so unresolved symbols make
        // the load fail here rather than at a later call. RTLD_LOCAL keeps its symbols from being
        // used to resolve libraries loaded later.
        g_library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!g_library) {
            // dlerror can return null, and then the message carries no detail.
            const char* error = dlerror();
            g_error = "CUPS's client library (libcups.so.2) cannot be loaded";
            if (error) g_error += std::string(": ") + error;
        }
    });
    // why is left unchanged on success. A failed load is not tried again, so every caller gets the
    // same text.
    if (!g_library && why) *why = g_error;
    return g_library != nullptr;
}

namespace {

// The library's own function, loading the library at the first call; null when it cannot be.
template <typename Fn>
Fn Real(const char* name) {
    // dlsym with the library's handle searches that library and its dependencies, so it finds the
    // library's function and not the same-named definition in this file. The lookup runs on every
    // call, and a symbol that the loaded library lacks gives null.
    return LoadCupsLibrary() ? reinterpret_cast<Fn>(dlsym(g_library, name)) : nullptr;
}

}  // namespace

}  // namespace quillon

// Each forwards to the library's function of the same name.
extern "C" {

// Without the library the result is null, the same as when the real function finds no attribute.
ipp_attribute_t* ippFindAttribute(ipp_t* ipp, const char* name, ipp_tag_t type) {
    const auto real = quillon::Real<decltype(&::ippFindAttribute)>("ippFindAttribute");
    return real ? real(ipp, name, type) : nullptr;
}

ipp_attribute_t* ippAddString(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                              const char* language, const char* value) {
    const auto real = quillon::Real<decltype(&::ippAddString)>("ippAddString");
    return real ? real(ipp, group, value_tag, name, language, value) : nullptr;
}

// Without the library the result is 0, which the real function can also return.
int ippGetInteger(ipp_attribute_t* attr, int element) {
    const auto real = quillon::Real<decltype(&::ippGetInteger)>("ippGetInteger");
    return real ? real(attr, element) : int{};
}

const char* ippEnumString(const char* attrname, int enumvalue) {
    const auto real = quillon::Real<decltype(&::ippEnumString)>("ippEnumString");
    return real ? real(attrname, enumvalue) : nullptr;
}

int ippContainsInteger(ipp_attribute_t* attr, int value) {
    const auto real = quillon::Real<decltype(&::ippContainsInteger)>("ippContainsInteger");
    return real ? real(attr, value) : int{};
}

// Without the function the buffer is not written and 0 is returned.
size_t ippAttributeString(ipp_attribute_t* attr, char* buffer, size_t bufsize) {
    const auto real = quillon::Real<decltype(&::ippAttributeString)>("ippAttributeString");
    return real ? real(attr, buffer, bufsize) : size_t{};
}

ipp_attribute_t* ippAddInteger(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                               int value) {
    const auto real = quillon::Real<decltype(&::ippAddInteger)>("ippAddInteger");
    return real ? real(ipp, group, value_tag, name, value) : nullptr;
}

const char* ippGetString(ipp_attribute_t* attr, int element, const char** language) {
    const auto real = quillon::Real<decltype(&::ippGetString)>("ippGetString");
    return real ? real(attr, element, language) : nullptr;
}

const char* ippGetName(ipp_attribute_t* attr) {
    const auto real = quillon::Real<decltype(&::ippGetName)>("ippGetName");
    return real ? real(attr) : nullptr;
}

int ippGetCount(ipp_attribute_t* attr) {
    const auto real = quillon::Real<decltype(&::ippGetCount)>("ippGetCount");
    return real ? real(attr) : int{};
}

int ippGetBoolean(ipp_attribute_t* attr, int element) {
    const auto real = quillon::Real<decltype(&::ippGetBoolean)>("ippGetBoolean");
    return real ? real(attr, element) : int{};
}

ipp_attribute_t* ippAddStrings(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                               int num_values, const char* language, const char* const* values) {
    const auto real = quillon::Real<decltype(&::ippAddStrings)>("ippAddStrings");
    return real ? real(ipp, group, value_tag, name, num_values, language, values) : nullptr;
}

int httpError(http_t* http) {
    const auto real = quillon::Real<decltype(&::httpError)>("httpError");
    return real ? real(http) : int{};
}

// Does nothing when the function cannot be found, as do the other functions here that return
// nothing.
void httpClose(http_t* http) {
    if (const auto real = quillon::Real<decltype(&::httpClose)>("httpClose")) real(http);
}

// Null rather than text when the function cannot be found.
const char* cupsLastErrorString() {
    const auto real = quillon::Real<decltype(&::cupsLastErrorString)>("cupsLastErrorString");
    return real ? real() : nullptr;
}

ipp_status_t cupsLastError() {
    const auto real = quillon::Real<decltype(&::cupsLastError)>("cupsLastError");
    // ipp_status_t{} is the enum's zero value; results of type http_status_t and ipp_tag_t fall
    // back the same way.
    return real ? real() : ipp_status_t{};
}

ipp_attribute_t* ippNextAttribute(ipp_t* ipp) {
    const auto real = quillon::Real<decltype(&::ippNextAttribute)>("ippNextAttribute");
    return real ? real(ipp) : nullptr;
}

ipp_t* ippNewRequest(ipp_op_t op) {
    const auto real = quillon::Real<decltype(&::ippNewRequest)>("ippNewRequest");
    return real ? real(op) : nullptr;
}

size_t ippLength(ipp_t* ipp) {
    const auto real = quillon::Real<decltype(&::ippLength)>("ippLength");
    return real ? real(ipp) : size_t{};
}

ipp_tag_t ippGetValueTag(ipp_attribute_t* attr) {
    const auto real = quillon::Real<decltype(&::ippGetValueTag)>("ippGetValueTag");
    return real ? real(attr) : ipp_tag_t{};
}

ipp_status_t ippGetStatusCode(ipp_t* ipp) {
    const auto real = quillon::Real<decltype(&::ippGetStatusCode)>("ippGetStatusCode");
    return real ? real(ipp) : ipp_status_t{};
}

ipp_tag_t ippGetGroupTag(ipp_attribute_t* attr) {
    const auto real = quillon::Real<decltype(&::ippGetGroupTag)>("ippGetGroupTag");
    return real ? real(attr) : ipp_tag_t{};
}

ipp_attribute_t* ippFirstAttribute(ipp_t* ipp) {
    const auto real = quillon::Real<decltype(&::ippFirstAttribute)>("ippFirstAttribute");
    return real ? real(ipp) : nullptr;
}

const char* ippErrorString(ipp_status_t error) {
    const auto real = quillon::Real<decltype(&::ippErrorString)>("ippErrorString");
    return real ? real(error) : nullptr;
}

void ippDelete(ipp_t* ipp) {
    if (const auto real = quillon::Real<decltype(&::ippDelete)>("ippDelete")) real(ipp);
}

int ippContainsString(ipp_attribute_t* attr, const char* value) {
    const auto real = quillon::Real<decltype(&::ippContainsString)>("ippContainsString");
    return real ? real(attr, value) : int{};
}

ipp_attribute_t* ippAddRange(ipp_t* ipp, ipp_tag_t group, const char* name, int lower, int upper) {
    const auto real = quillon::Real<decltype(&::ippAddRange)>("ippAddRange");
    return real ? real(ipp, group, name, lower, upper) : nullptr;
}

ipp_attribute_t* ippAddBoolean(ipp_t* ipp, ipp_tag_t group, const char* name, char value) {
    const auto real = quillon::Real<decltype(&::ippAddBoolean)>("ippAddBoolean");
    return real ? real(ipp, group, name, value) : nullptr;
}

// Without the function no timeout or callback is set on the connection.
void httpSetTimeout(http_t* http, double timeout, http_timeout_cb_t cb, void* user_data) {
    if (const auto real = quillon::Real<decltype(&::httpSetTimeout)>("httpSetTimeout"))
        real(http, timeout, cb, user_data);
}

// Without the function cancel is never read and 0 is returned.
int httpReconnect2(http_t* http, int msec, int* cancel) {
    const auto real = quillon::Real<decltype(&::httpReconnect2)>("httpReconnect2");
    return real ? real(http, msec, cancel) : int{};
}

void httpFreeCredentials(cups_array_t* certs) {
    if (const auto real = quillon::Real<decltype(&::httpFreeCredentials)>("httpFreeCredentials"))
        real(certs);
}

// Without the function *credentials is left as the caller set it.
int httpCopyCredentials(http_t* http, cups_array_t** credentials) {
    const auto real = quillon::Real<decltype(&::httpCopyCredentials)>("httpCopyCredentials");
    return real ? real(http, credentials) : int{};
}

// The one function here that creates an http_t; without the library it gives null.
http_t* httpConnect2(const char* host, int port, http_addrlist_t* addrlist, int family,
                     http_encryption_t encryption, int blocking, int msec, int* cancel) {
    const auto real = quillon::Real<decltype(&::httpConnect2)>("httpConnect2");
    return real ? real(host, port, addrlist, family, encryption, blocking, msec, cancel) : nullptr;
}

http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length) {
    const auto real = quillon::Real<decltype(&::cupsWriteRequestData)>("cupsWriteRequestData");
    return real ? real(http, buffer, length) : http_status_t{};
}

// Without the function the callback is never registered, so the library cannot call it.
void cupsSetPasswordCB2(cups_password_cb2_t cb, void* user_data) {
    if (const auto real = quillon::Real<decltype(&::cupsSetPasswordCB2)>("cupsSetPasswordCB2"))
        real(cb, user_data);
}

http_status_t cupsSendRequest(http_t* http, ipp_t* request, const char* resource, size_t length) {
    const auto real = quillon::Real<decltype(&::cupsSendRequest)>("cupsSendRequest");
    return real ? real(http, request, resource, length) : http_status_t{};
}

ipp_t* cupsGetResponse(http_t* http, const char* resource) {
    const auto real = quillon::Real<decltype(&::cupsGetResponse)>("cupsGetResponse");
    return real ? real(http, resource) : nullptr;
}

// Without the function the request is not passed on, and null is returned.
ipp_t* cupsDoRequest(http_t* http, ipp_t* request, const char* resource) {
    const auto real = quillon::Real<decltype(&::cupsDoRequest)>("cupsDoRequest");
    return real ? real(http, request, resource) : nullptr;
}

// Null both for an empty array and when the function cannot be found.
void* cupsArrayFirst(cups_array_t* a) {
    const auto real = quillon::Real<decltype(&::cupsArrayFirst)>("cupsArrayFirst");
    return real ? real(a) : nullptr;
}

}  // extern "C"
