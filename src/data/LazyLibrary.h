#pragma once
// A system library the program loads on its first use instead of at its start.
//
// The PostgreSQL client (libpq), libcurl and libxlsxwriter bring some twenty libraries of their
// own (TLS, Kerberos, LDAP, OpenSSL's crypto, zip): linked, the dynamic loader maps and relocates
// them all before main, a third of the time the program takes to show its login window. A desk
// on a file never needs the first, a desk that sends no ready notices never the second, and the
// third only writes workbooks. Their functions are called as usual (through the libraries' own
// headers); forwarders of the same names (data/libpq for libpq, notices/CurlLibrary.cpp,
// ui/XlsxLibrary.cpp) load the library on the first call and go on to its function.
#include <QString>
#include <mutex>

namespace pd {

class LazyLibrary {
public:
    // `soname`: the file the dynamic loader looks for ("libpq.so.5"); `missing`: what the
    // clerk reads when it is not installed.
    LazyLibrary(const char* soname, QString missing);

    // The library's function `name`, the library loaded first; nullptr when the library or the
    // function cannot be found. Safe from any thread.
    void* find(const char* name);
    // The same, or a DbError with the message given above (the loader's text as its detail).
    void* require(const char* name);

private:
    void load();

    const char* soname_;
    QString missing_;
    std::once_flag once_;
    void* handle_ = nullptr;
    QString error_;  // the loader's answer when the library did not load
};

}  // namespace pd
