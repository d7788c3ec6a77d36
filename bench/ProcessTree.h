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
double totalCpuSeconds(pid_t root);
// Milliseconds since the process started.
double millisecondsSinceStart(pid_t pid);

} // namespace processtree
