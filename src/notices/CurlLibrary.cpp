// The libcurl functions the notice sender calls, loading libcurl when the first notice goes out
// (data/LazyLibrary.h): a desk that sends no notices never maps it and the TLS, Kerberos and
// LDAP libraries behind it. While libcurl cannot be loaded, curl_easy_init gives no handle
// (Delivery reports the notice as not sent, to be tried again) and curl_global_init fails.
#define CURL_DISABLE_TYPECHECK  // the functions themselves, not the type-checking macros
#include <curl/curl.h>

#include <cstdarg>

#include "data/LazyLibrary.h"

namespace {

pd::LazyLibrary& libcurl() {
    static pd::LazyLibrary library("libcurl.so.4",
                                   QStringLiteral("本机没有装 libcurl4,无法发送取件通知。"));
    return library;
}

template <class F>
F function(const char* name) {
    return reinterpret_cast<F>(libcurl().find(name));
}

}  // namespace

// libcurl's own variadic functions take an enumeration before their "...": its values are ints,
// which the argument promotion leaves as they are (clang warns about any enumeration there).
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) {
    static const auto f = function<decltype(&curl_global_init)>("curl_global_init");
    return f ? f(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    static const auto f = function<decltype(&curl_easy_init)>("curl_easy_init");
    return f ? f() : nullptr;
}

// Every call below has a handle, a list or a code that only a loaded libcurl gives.

void curl_easy_cleanup(CURL* curl) {
    static const auto f = function<decltype(&curl_easy_cleanup)>("curl_easy_cleanup");
    if (f) f(curl);
}

CURLcode curl_easy_perform(CURL* curl) {
    static const auto f = function<decltype(&curl_easy_perform)>("curl_easy_perform");
    return f ? f(curl) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
    static const auto f = function<decltype(&curl_easy_strerror)>("curl_easy_strerror");
    return f ? f(code) : "libcurl is not loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    static const auto f = function<decltype(&curl_slist_append)>("curl_slist_append");
    return f ? f(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    static const auto f = function<decltype(&curl_slist_free_all)>("curl_slist_free_all");
    if (f) f(list);
}

// The option's one argument is read as the type its number says (curl.h's CURLOPTTYPE_*).
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static const auto f = function<decltype(&curl_easy_setopt)>("curl_easy_setopt");
    if (!f) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        code = f(curl, option, va_arg(ap, long));
    else if (option < CURLOPTTYPE_OFF_T)  // data and function pointers alike
        code = f(curl, option, va_arg(ap, void*));
    else if (option < CURLOPTTYPE_BLOB)
        code = f(curl, option, va_arg(ap, curl_off_t));
    else
        code = f(curl, option, va_arg(ap, void*));
    va_end(ap);
    return code;
}

// Every CURLINFO_* takes a pointer to where the answer goes.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    static const auto f = function<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
    if (!f) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    const CURLcode code = f(curl, info, va_arg(ap, void*));
    va_end(ap);
    return code;
}

}  // extern "C"
