/*
 * Turns the command line and one environment variable into site settings, starts the site, prints
 * what a user or script needs to reach it, then sleeps until SIGINT or SIGTERM. Settings are
 * complete before the site is built from them, and the request observer is attached before the
 * site starts. The signal handler only sets a flag; the main thread sees it, stops the site and
 * returns 0. Bad arguments end the program with 2, a failed start with 1.
 */
#include "tools/standin-site/H264FlvStream.h"
#include "tools/standin-site/NoisyFlvStream.h"
#include "tools/standin-site/StandinSite.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include <unistd.h>

namespace {
// A signal handler may portably write only a few kinds of object, this type among them; volatile
// makes the wait loop read it afresh on each pass.
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

int usage()
{
    std::cerr << "usage: xysc-standin-site [--port N] [--demo-password TEXT] [--log-requests] [--everyone-signed-in] [--swf-movie]\n"
                 "                         [--stream-movie own-host|other-host [--h264-stream MBIT]] [--emulator-files DIR]\n"
                 "The demo account's password can also come from XYSC_DEMO_PASSWORD;\n"
                 "without either, a new one is made and printed at every start.\n"
                 "--stream-movie serves a movie that plays a live stream of about 900 kbit/s at the movie\n"
                 "address, the stream on the video host or on the main site's host (for scripts/bench.sh);\n"
                 "with --h264-stream, the stream is H.264 of that many Mbit/s. --emulator-files serves the files of\n"
                 "DIR on the video host and the betting host under /emulator/ (the Flash emulator's, for scripts/bench.sh).\n";
    return 2;
}

// An unknown name gives an empty result, which the argument loop takes as a reason to show the
// usage text.
std::optional<standin::StreamMovie> streamMovieNamed(const char *name)
{
    if (std::strcmp(name, "own-host") == 0)
        return standin::StreamMovie::OwnHost;
    if (std::strcmp(name, "other-host") == 0)
        return standin::StreamMovie::OtherHost;
    return std::nullopt;
}
} // namespace

// Serves the stand-in website and video host on 127.0.0.1 until interrupted.
int main(int argc, char **argv)
{
    int port = 0;
    bool logRequests = false;
    standin::SiteSettings settings;
    // Read before the arguments, so that --demo-password overrides it.
    if (const char *password = std::getenv("XYSC_DEMO_PASSWORD"))
        settings.demoPassword = password;
    // An option that takes a value matches only if another argument follows, so a trailing
    // "--port" falls through to usage(). "--h264-stream 0" ends there too, as its value must be
    // above zero.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--demo-password") == 0 && i + 1 < argc)
            settings.demoPassword = argv[++i];
        else if (std::strcmp(argv[i], "--log-requests") == 0)
            logRequests = true;
        else if (std::strcmp(argv[i], "--everyone-signed-in") == 0)
            settings.everyoneSignedIn = true;
        else if (std::strcmp(argv[i], "--swf-movie") == 0)
            settings.swfMovie = true;
        else if (std::strcmp(argv[i], "--emulator-files") == 0 && i + 1 < argc)
            settings.emulatorFiles = argv[++i];
        else if (std::strcmp(argv[i], "--h264-stream") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            settings.h264StreamMegabits = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--stream-movie") == 0 && i + 1 < argc && streamMovieNamed(argv[i + 1]))
            settings.streamMovie = *streamMovieNamed(argv[++i]);
        else
            return usage();
    }
    // An empty password, whether from the variable or the option, counts as none given.
    if (settings.demoPassword.empty())
        settings.demoPassword = standin::randomPassword();

    // Installed before the site starts, so a signal during startup sets the flag and the shutdown
    // below still runs.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    standin::StandinSite site(settings);
    if (logRequests) {
        site.log().setObserver([](const standin::LoggedRequest &request) {
            std::cout << request.method << ' ' << request.url() << std::endl;
        });
    }
    // The address printed below uses the port that start() returns, not the one asked for.
    try {
        port = site.start(port);
    } catch (const std::exception &error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    std::cout << "stand-in site listening on 127.0.0.1:" << port << '\n'
              << "demo account: " << settings.demoUser << " / " << settings.demoPassword << std::endl;
    if (const standin::NoisyFlvStream *stream = site.movieStream()) {
        std::cout << "stream: " << std::lround(stream->bitsPerSecond() / 1000) << " kbit/s, "
                  << standin::NoisyFlvStream::FramesPerSecond << " frames a second of "
                  << standin::NoisyFlvStream::Width << " x " << standin::NoisyFlvStream::Height << ", at "
                  << standin::StandinSite::streamAddress(settings.streamMovie) << std::endl;
    }
    // The rate is the one requested, not measured: 5 Mbit/s prints as 5000 kbit/s. Without
    // --stream-movie nothing is printed.
    if (settings.h264StreamMegabits > 0 && settings.streamMovie != standin::StreamMovie::None) {
        std::cout << "stream: " << settings.h264StreamMegabits * 1000 << " kbit/s, H.264 (filler), "
                  << standin::H264FlvStream::FramesPerSecond << " frames a second, at "
                  << standin::StandinSite::streamAddress(settings.streamMovie) << std::endl;
    }
    // pause() returns once a handler has run, and the flag is then tested again.
    while (!stopRequested)
        pause();
    site.stop();
    return 0;
}
