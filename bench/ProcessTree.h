#pragma once

#include <sys/types.h>

#include <vector>

// Figures of a process and every process below it (the engine's helper processes), read from /proc.
namespace processtree {

std::vector<pid_t> selfAndDescendants(pid_t root);
// CPU time, user and system, in seconds.
double cpuSeconds(pid_t pid);
// Proportional set size in kilobytes.
long pssKilobytes(pid_t pid);
long totalPssKilobytes(pid_t root);
// Memory of the process's own, shared with no other process (clean and dirty), in kilobytes: unlike
// the PSS, it does not move when other programs that map the same libraries start or end.
long privateKilobytes(pid_t pid);
long totalPrivateKilobytes(pid_t root);
double totalCpuSeconds(pid_t root);
// Milliseconds since the process started.
double millisecondsSinceStart(pid_t pid);

} // namespace processtree
