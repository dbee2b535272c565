// A loopback quote mirror server as a program, for checks that run a host
// process against a server of its own (scripts/test runs the installed-package
// example against it).
//
//   feedra_mirrorserve [--markets SH,SZ] [--instruments N] [--interval MS]
//                      [--rows N] [--seconds N]
//
// Prints "port <n>" on the first line of standard output once it listens on
// 127.0.0.1, sends a delta of --rows instruments per market every --interval
// ms, and exits by itself after --seconds seconds (default 60).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <boost/algorithm/string.hpp>

#include "testing/mirrorserver.h"

int main(int argc, char** argv) {
    std::vector<std::string> markets{"SH", "SZ"};
    int instruments = 50, intervalMs = 100, rows = 10, seconds = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--markets") boost::split(markets, v, boost::is_any_of(","));
        else if (a == "--instruments") instruments = std::max(1, std::atoi(v.c_str()));
        else if (a == "--interval") intervalMs = std::max(10, std::atoi(v.c_str()));
        else if (a == "--rows") rows = std::max(1, std::atoi(v.c_str()));
        else if (a == "--seconds") seconds = std::max(1, std::atoi(v.c_str()));
        else {
            std::fprintf(stderr, "feedra_mirrorserve: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "feedra_mirrorserve: option %s needs a value\n", argv[argc - 1]);
        return 2;
    }
    feedra_testing::MirrorServer server;
    uint64 seed = 20260101;
    for (const std::string& m : markets) server.addMarket(m, instruments, seed++);
    server.setAutoDelta(intervalMs, rows);
    std::printf("port %d\n", server.port());
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    server.stop();
    return 0;
}
