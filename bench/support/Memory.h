#pragma once
// The process's resident memory as the kernel counts it (/proc/self/status), in kilobytes.
namespace pd::bench::memory {

long residentKb();  // VmRSS
long peakKb();      // VmHWM: the highest VmRSS since the start or the last resetPeak()
// Lowers VmHWM to the present VmRSS, so that peakKb() afterwards is the peak of what follows.
// False when the kernel refuses (then peakKb() still counts from the start of the process).
bool resetPeak();

}  // namespace pd::bench::memory
