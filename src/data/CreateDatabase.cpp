#include "data/CreateDatabase.h"

#include <cstdio>

namespace pd {
int runCreateDatabase(const QStringList&) {
    std::fprintf(stderr, "not built yet\n");
    return 1;
}
}  // namespace pd
