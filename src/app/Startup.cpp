#include "app/Startup.h"

#include <cstdio>

namespace pd::app {
int runApplication(int, char**) {
    std::fprintf(stderr, "not built yet\n");
    return 1;
}
}  // namespace pd::app
