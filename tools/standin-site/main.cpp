#include "tools/standin-site/StandinSite.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }
} // namespace

// xysc-standin-site [--port N]: serves the stand-in website on 127.0.0.1 until interrupted.
int main(int argc, char **argv)
{
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else {
            std::cerr << "usage: xysc-standin-site [--port N]\n";
            return 2;
        }
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    standin::StandinSite site;
    try {
        port = site.start(port);
    } catch (const std::exception &error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    std::cout << "stand-in site listening on 127.0.0.1:" << port << std::endl;
    while (!stopRequested)
        pause();
    site.stop();
    return 0;
}
