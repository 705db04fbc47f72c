// roomdesk-site: the stand-in live-streaming site as a program of its own.
//   roomdesk-site [--host HOST] [--port PORT] [--data FILE.json] [--logged-out FORM]
//                 [--captcha-size WxH] [--test]
// Prints its base address "http://HOST:PORT" as the first line and serves until SIGINT/SIGTERM.

#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "site/captcha_png.h"
#include "site/stand_in_site.h"

namespace {

// Prints the options to standard error and returns 2, the exit status main passes on for any bad
// argument.
int Usage() {
    std::cerr << "usage: roomdesk-site [--host HOST] [--port PORT] [--data FILE.json]\n"
                 "                     [--logged-out FORM] [--captcha-size WxH] [--test]\n"
                 "  --host  address to listen on (default 127.0.0.1)\n"
                 "  --port  port to listen on (default 0: a free one)\n"
                 "  --data  the site's accounts, gifts and administrators as JSON\n"
                 "          (default: the demo room, account demo / demo123)\n"
                 "  --logged-out  how a visitor who is not logged in is answered: page (the\n"
                 "          login page, the default), redirect (to it), 401 or 403\n"
                 "  --captcha-size  blank captchas of W x H pixels instead of drawn ones\n"
                 "          (36000x36000: a small PNG that decodes to gigabytes)\n"
                 "  --test  serve the control endpoints under /__test/\n";
    return 2;
}

// "WxH", each side 1 to 1,000,000 pixels.
bool ParseSize(const std::string& text, std::uint32_t& width, std::uint32_t& height) {
    // strtoul stops at the first non-digit, so "36000x36000" reads 36000, finds the 'x', then
    // reads 36000 up to the end. Text such as "x5", "5x", "5x5px" or "0x5" (width 0) is refused,
    // leaving width and height unchanged.
    char* end = nullptr;
    const unsigned long w = std::strtoul(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != 'x') return false;
    const char* rest = end + 1;
    const unsigned long h = std::strtoul(rest, &end, 10);
    if (end == rest || *end != '\0') return false;
    if (w < 1 || h < 1 || w > 1000000 || h > 1000000) return false;
    width = static_cast<std::uint32_t>(w);
    height = static_cast<std::uint32_t>(h);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string dataFile;
    bool test = false;
    std::uint32_t captchaWidth = roomdesk::site::kCaptchaWidth;
    std::uint32_t captchaHeight = roomdesk::site::kCaptchaHeight;
    roomdesk::site::LoggedOutForm loggedOut = roomdesk::site::LoggedOutForm::kLoginPage;
    // An option that needs a value but comes last fails its hasValue test and falls through to
    // Usage, as does any unknown word.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--host" && hasValue) {
            host = argv[++i];
        } else if (arg == "--port" && hasValue) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // The whole text must be a number in 0..65535. 0 lets the system pick a free port,
            // which Start reports back.
            if (*end != '\0' || value < 0 || value > 65535) return Usage();
            port = static_cast<int>(value);
        } else if (arg == "--data" && hasValue) {
            dataFile = argv[++i];
        } else if (arg == "--logged-out" && hasValue) {
            if (!roomdesk::site::LoggedOutFormNamed(argv[++i], loggedOut)) return Usage();
        } else if (arg == "--captcha-size" && hasValue) {
            if (!ParseSize(argv[++i], captchaWidth, captchaHeight)) return Usage();
        } else if (arg == "--test") {
            test = true;
        } else {
            return Usage();
        }
    }

    roomdesk::site::SiteData data;
    if (dataFile.empty()) {
        // Without --data the demo room is built around today's local date.
        data = roomdesk::site::SiteData::Demo(roomdesk::site::LocalDate());
    } else {
        std::string error;
        auto loaded = roomdesk::site::SiteData::FromJsonFile(dataFile, &error);
        if (!loaded) {
            std::cerr << "roomdesk-site: " << dataFile << ": " << error << "\n";
            return 1;
        }
        data = std::move(*loaded);
    }

    // Block the stop signals before the server's threads start, so that only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    roomdesk::site::StandInSite site(std::move(data));
    site.EnableTestEndpoints(test);
    site.SetLoggedOutForm(loggedOut);
    site.SetCaptchaSize(captchaWidth, captchaHeight);
    // Start returns the port actually bound, or a negative number when listening fails.
    const int bound = site.Start(host, port);
    if (bound < 0) {
        std::cerr << "roomdesk-site: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    std::cout << "http://" << (host.find(':') != std::string::npos ? "[" + host + "]" : host) << ":"
              << bound << std::endl;

    int received = 0;
    // Blocks until one of the two signals arrives, then stops the server and exits with 0.
    sigwait(&stopSignals, &received);
    site.Stop();
    return 0;
}
