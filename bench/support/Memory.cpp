/*
 * Reads the resident size and its high-water mark from /proc/self/status and resets the mark
 * through /proc/self/clear_refs.
 */
#include "support/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pd::bench::memory {
namespace {

// The key carries its colon; atol skips the padding and stops at the unit, so "VmRSS:   1234 kB"
// gives 1234.
long statusKb(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) {
            value = std::atol(line + n);
            break;
        }
    std::fclose(f);
    return value;
}

}  // namespace

long residentKb() { return statusKb("VmRSS:"); }
long peakKb() { return statusKb("VmHWM:"); }

bool resetPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool written = std::fputs("5", f) >= 0;
    // The text may leave the buffer only at fclose, so a refused write can first show there.
    return std::fclose(f) == 0 && written;
}

}  // namespace pd::bench::memory
