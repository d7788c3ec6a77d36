/*
 * Reads process figures from the text files under /proc, afresh on each call. The total functions
 * walk the process tree and add up the single-process reading for each member found. Processes may
 * end between the walk and the reading; a file that cannot be read then counts as 0 instead of
 * failing the sum. A total thus covers the processes alive at that moment, and two totals may
 * cover different sets.
 */
#include "bench/ProcessTree.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace processtree {

namespace {
// The fields of /proc/PID/stat after the command name, which may hold spaces.
std::vector<std::string> statFields(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    // The last parenthesis ends the name even if the name holds one itself, as in "12 (a) b) S 1".
    const auto close = line.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos)
        return fields;
    std::istringstream rest(line.substr(close + 2));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields; // fields[0] is the state (field 3 of the file)
}
} // namespace

std::vector<pid_t> selfAndDescendants(pid_t root)
{
    std::multimap<pid_t, pid_t> children;
    if (DIR *proc = opendir("/proc")) {
        while (dirent *entry = readdir(proc)) {
            const pid_t pid = std::atoi(entry->d_name);
            // atoi gives 0 for entries that are not numbers, such as "meminfo".
            if (pid <= 0)
                continue;
            const auto fields = statFields(pid);
            if (fields.size() > 1)
                children.emplace(std::atoi(fields[1].c_str()), pid);
        }
        closedir(proc);
    }
    std::vector<pid_t> found{root};
    // The list grows while it is walked, which reaches children of children. It goes by index
    // because push_back may move the elements.
    for (size_t i = 0; i < found.size(); ++i) {
        auto [first, last] = children.equal_range(found[i]);
        for (auto it = first; it != last; ++it)
            found.push_back(it->second);
    }
    return found;
}

double cpuSeconds(pid_t pid)
{
    const auto fields = statFields(pid);
    if (fields.size() < 13)
        return 0;
    // Fields 14 and 15 of the file, user and system time, in clock ticks.
    const double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

namespace {
// The sum of the fields of /proc/PID/smaps_rollup with the names given (each with its colon).
long rollupKilobytes(pid_t pid, std::initializer_list<std::string_view> fields)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    long total = 0;
    for (std::string line; std::getline(file, line);) {
        for (std::string_view field : fields) {
            // Matches at the start of the line only. The colon in the name keeps "Pss:" from also
            // matching "Pss_Anon:".
            if (line.rfind(field, 0) == 0)
                total += std::atol(line.c_str() + field.size());
        }
    }
    return total;
}
} // namespace

long pssKilobytes(pid_t pid)
{
    return rollupKilobytes(pid, {"Pss:"});
}

long privateKilobytes(pid_t pid)
{
    return rollupKilobytes(pid, {"Private_Clean:", "Private_Dirty:"});
}

long totalPssKilobytes(pid_t root)
{
    long total = 0;
    for (pid_t pid : selfAndDescendants(root))
        total += pssKilobytes(pid);
    return total;
}

long totalPrivateKilobytes(pid_t root)
{
    long total = 0;
    for (pid_t pid : selfAndDescendants(root))
        total += privateKilobytes(pid);
    return total;
}

double totalCpuSeconds(pid_t root)
{
    double total = 0;
    for (pid_t pid : selfAndDescendants(root))
        total += cpuSeconds(pid);
    return total;
}

double millisecondsSinceStart(pid_t pid)
{
    const auto fields = statFields(pid);
    if (fields.size() < 20)
        return 0;
    // Field 22 of the file, the start in ticks since boot, hence the boot-time clock below. At 100
    // ticks a second, a start at 5000 is 50 s; read at 52.5 s, the result is 2500 ms.
    const double startTicks = std::atof(fields[19].c_str());
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowSeconds = now.tv_sec + now.tv_nsec / 1e9;
    return (nowSeconds - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK))) * 1000.0;
}

} // namespace processtree
