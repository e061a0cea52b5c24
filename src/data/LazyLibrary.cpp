#include "data/LazyLibrary.h"

#include <dlfcn.h>

#include "data/DbError.h"

namespace pd {

LazyLibrary::LazyLibrary(const char* soname, QString missing)
    : soname_(soname), missing_(std::move(missing)) {}

void LazyLibrary::load() {
    std::call_once(once_, [this] {
        // RTLD_LAZY: its functions are bound as they are first called, as when it is linked.
        handle_ = dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
        if (!handle_) error_ = QString::fromLocal8Bit(dlerror());
    });
}

void* LazyLibrary::find(const char* name) {
    load();
    return handle_ ? dlsym(handle_, name) : nullptr;
}

void* LazyLibrary::require(const char* name) {
    if (void* f = find(name)) return f;
    throw DbError(missing_,
                  handle_
                      ? QStringLiteral("%1: %2").arg(QLatin1String(soname_), QLatin1String(name))
                      : error_,
                  DbError::Cause::Other);
}

}  // namespace pd
