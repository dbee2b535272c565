// The library's main job end to end: a quote client mirrors the "SH" and "SZ"
// markets of a quote server, keeps the latest snapshot of every instrument and
// prints a live table of a few subscribed instruments as they change.
//
// By default it starts a loopback mirror server with simulated markets of a
// few thousand instruments each; --connect HOST:PORT uses another server.
// It stops by itself after --seconds seconds (20 by default).

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/algorithm/string.hpp>
#include <log4cxx/basicconfigurator.h>
#include <log4cxx/consoleappender.h>
#include <log4cxx/patternlayout.h>

#include "feedra/wholefeedraclient.h"
#include "net/rpcengine.h"
#include "testing/mirrorserver.h"
#include "utils/logger.h"
#include "utils/singleton.h"

namespace {

// Filled by parse() and only read afterwards. The defaults are repeated as text in usage(), so a
// change here needs the same change there.
struct Options {
    int seconds = 20;
    std::string connect;  // host:port; empty: the built-in server
    int instruments = 3000;
    int intervalMs = 200;
    int rows = 400;
    int platformId = 20001;
    std::vector<std::string> markets{"SH", "SZ"};
    std::vector<std::string> codes;  // MARKET:CODE; empty: a few of each market
    bool verbose = false;
};

void usage() {
    std::printf(
        "usage: demo [options]\n"
        "  --seconds N          stop after N seconds (default 20)\n"
        "  --connect HOST:PORT  mirror another quote server instead of the built-in one\n"
        "  --markets SH,SZ      markets to mirror (default SH,SZ)\n"
        "  --codes SH:600000,.. instruments to show (default: four of each market)\n"
        "  --instruments N      instruments per simulated market (default 3000)\n"
        "  --interval MS        delta interval of the simulated markets (default 200)\n"
        "  --rows N             instruments changed per delta (default 400)\n"
        "  --platform ID        quote platform id (default 20001)\n"
        "  --verbose            log the client's INFO lines\n");
}

// Walks the arguments left to right, so a repeated option takes its last value. Returns false
// after printing the usage text, which main turns into exit status 2; --help instead ends the
// process here with status 0.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument as the option's value and moves i past it. It is called
        // only after the option name has matched, so other options don't lose an argument. When no
        // argument is left it returns false, and the chain of tests falls through to the usage
        // branch.
        auto next = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            usage();
            std::exit(0);
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--seconds" && next(v)) {
            // atoi gives 0 for text that is not a number, and the lower bound turns that into 1:
            // "--seconds abc" runs for one second. The other bounded options work alike, with 10
            // ms as the floor for --interval.
            o.seconds = std::max(1, std::atoi(v.c_str()));
        } else if (a == "--connect" && next(v)) {
            o.connect = v;
        } else if (a == "--instruments" && next(v)) {
            o.instruments = std::max(1, std::atoi(v.c_str()));
        } else if (a == "--interval" && next(v)) {
            o.intervalMs = std::max(10, std::atoi(v.c_str()));
        } else if (a == "--rows" && next(v)) {
            o.rows = std::max(1, std::atoi(v.c_str()));
        } else if (a == "--platform" && next(v)) {
            o.platformId = std::atoi(v.c_str());
        } else if (a == "--markets" && next(v)) {
            o.markets.clear();
            // Adjacent commas are not merged, so "SH,,SZ" yields three markets, the middle one
            // with an empty name.
            boost::split(o.markets, v, boost::is_any_of(","));
        } else if (a == "--codes" && next(v)) {
            boost::split(o.codes, v, boost::is_any_of(","));
        } else {
            usage();
            return false;
        }
    }
    return true;
}

// "HOST:PORT" with a non-empty host and a decimal port from 1 to 65535.
bool parseAddress(const std::string& text, std::string& host, int& port) {
    // Searching from the right lets the host itself contain colons: "::1:9000" gives host "::1"
    // and port 9000.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string digits = text.substr(colon + 1);
    // At most five digits keeps the value at 99999 or below, so atoi cannot overflow before the
    // range check.
    if (digits.empty() || digits.size() > 5) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    const int value = std::atoi(digits.c_str());
    if (value < 1 || value > 65535) return false;
    // The outputs are written only once every check has passed; on failure the caller's host and
    // port keep their values.
    host = text.substr(0, colon);
    port = value;
    return true;
}

// What the table shows of one instrument.
struct Row {
    std::string market;
    std::string code;
    // Null until a snapshot arrives, which printTable shows as "(no data yet)".
    std::shared_ptr<feedra::FeedraAllData> last;
    // Counts callback deliveries only; the snapshot that subscribe() may return is not included.
    int updates = 0;
    bool changed = false;
};

// Time of day at UTC+8 as HH:MM:SS.mmm, with a dashed placeholder for zero or negative times. For
// ms = 5400000 (01:30 UTC), local is 34200000, which prints as 09:30:00.000.
std::string clockText(int64 ms) {
    if (ms <= 0) return "--:--:--.---";
    const int64 local = ms + 8 * 3600 * 1000;  // UTC+8, as the markets keep time
    const int64 day = ((local % 86400000) + 86400000) % 86400000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", int(day / 3600000), int(day / 60000 % 60),
                  int(day / 1000 % 60), int(day % 1000));
    return buf;
}

// The caller must hold the mutex that guards the rows, because this both reads them and clears
// their change marks.
void printTable(std::vector<Row>& rows, int elapsed, int total, bool tty) {
    // On a terminal, moves the cursor home and clears the screen so the table redraws in place; in
    // a pipe or file the tables follow one another.
    if (tty) std::printf("\033[H\033[J");
    std::printf("feedra demo: %d/%d s\n", elapsed, total);
    std::printf("  %-3s %-8s %-12s %10s %10s %8s %10s %8s %12s %7s\n", "mkt", "code", "time", "last", "bid1",
                "bidvol1", "ask1", "askvol1", "volume", "updates");
    for (Row& r : rows) {
        const char mark = r.changed ? '*' : ' ';
        if (!r.last) {
            std::printf("%c %-3s %-8s %-12s %10s\n", mark, r.market.c_str(), r.code.c_str(), "(no data yet)", "");
        } else {
            const feedra::FeedraAllData& s = *r.last;
            std::printf("%c %-3s %-8s %-12s %10.2f %10.2f %8lld %10.2f %8lld %12lld %7d\n", mark, r.market.c_str(),
                        r.code.c_str(), clockText(s.time).c_str(), s.lastPrice, s.bidPrices[0],
                        (long long)s.bidVolumes[0], s.askPrices[0], (long long)s.askVolumes[0], (long long)s.volume,
                        r.updates);
        }
        // Clearing the mark after printing makes the star mean "updated since the previous table".
        r.changed = false;
    }
    // Output to a pipe is normally block buffered; without the flush the tables would appear late
    // and in bursts.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 2;
    std::string host = "127.0.0.1";
    int port = 0;
    if (!o.connect.empty() && !parseAddress(o.connect, host, port)) {
        std::fprintf(stderr,
                     "demo: --connect wants HOST:PORT (a host name or address, a colon, a port from 1 to "
                     "65535), got \"%s\"\n",
                     o.connect.c_str());
        return 2;
    }

    // The host configures logging: client lines go to standard error.
    log4cxx::LayoutPtr layout(new log4cxx::PatternLayout("%d{HH:mm:ss.SSS} %-5p %m%n"));
    log4cxx::ConsoleAppenderPtr appender(new log4cxx::ConsoleAppender(layout, "System.err"));
    log4cxx::BasicConfigurator::configure(appender);
    log4cxx::Logger::getRootLogger()->setLevel(o.verbose ? log4cxx::Level::getInfo() : log4cxx::Level::getWarn());

    net::RPCEngine& engine = utils::CSingletonT<net::RPCEngine>::instance();
    engine.start(4);

    // Stays null with --connect. Later code tests this pointer to tell the two modes apart when it
    // picks default codes, words the failure message and shuts down.
    std::unique_ptr<feedra_testing::MirrorServer> server;
    if (o.connect.empty()) {
        server.reset(new feedra_testing::MirrorServer());
        uint64 seed = 20260101;
        // Each market gets its own seed, and the fixed starting value passes the same seeds on
        // each run.
        for (const std::string& m : o.markets) server->addMarket(m, o.instruments, seed++);
        server->setAutoDelta(o.intervalMs, o.rows);
        // The client connects to the port the server reports, so the server has to exist before
        // the client is built.
        port = server->port();
        std::fprintf(stderr, "mirror server on 127.0.0.1:%d with %zu markets of %d instruments\n", port,
                     o.markets.size(), o.instruments);
    }

    // The instruments to show: given, or the first four of each simulated market.
    std::vector<Row> rows;
    for (const std::string& mc : o.codes) {
        const size_t colon = mc.find(':');
        // Entries without a colon are skipped. If none remain, rows is empty and the default
        // instruments below are used.
        if (colon == std::string::npos) continue;
        rows.push_back(Row{mc.substr(0, colon), mc.substr(colon + 1), nullptr, 0, false});
    }
    if (rows.empty()) {
        for (const std::string& m : o.markets) {
            std::vector<std::string> codes;
            if (server) codes = server->codes(m);
            else if (m == "SH") codes = {"600000", "600001", "600002", "600003"};
            else if (m == "SZ") codes = {"000001", "000002", "000003", "000004"};
            for (size_t i = 0; i < codes.size() && i < 4; ++i) rows.push_back(Row{m, codes[i], nullptr, 0, false});
        }
    }

    // Guards rows between the subscription callbacks and the printing loop. Both are declared
    // outside the client's block, so they outlive the client whose callbacks refer to them.
    std::mutex mtx;
    int exitCode = 0;
    {
        // The enclosing block destroys the client before the server and the engine are stopped.
        feedra::WholeFeedraClient client(host, port);
        client.setMarkets(o.markets);
        client.init(o.platformId);
        std::vector<int64> ids;
        for (size_t i = 0; i < rows.size(); ++i) {
            int64 id = 0;
            feedra::TSMetaInfo key(rows[i].market, rows[i].code, 3000, 0);
            // The callback captures the row's index and a reference to the vector, so rows must
            // not be reordered or shrunk while subscriptions are live.
            auto first = client.subscribe(key, id, [&mtx, &rows, i](std::shared_ptr<feedra::FeedraAllData> s) {
                std::lock_guard<std::mutex> lock(mtx);
                rows[i].last = s;
                rows[i].updates += 1;
                rows[i].changed = true;
            });
            if (first) rows[i].last = first;
            ids.push_back(id);
        }

        const bool tty = isatty(STDOUT_FILENO) != 0;
        for (int s = 1; s <= o.seconds; ++s) {
            // The sleep comes before the lock is taken, leaving callbacks free to update rows for
            // the whole second.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            std::lock_guard<std::mutex> lock(mtx);
            printTable(rows, s, o.seconds, tty);
        }
        int seen = 0;
        {
            std::lock_guard<std::mutex> lock(mtx);
            // The inner block releases the mutex before the unsubscribe calls, so a callback
            // waiting for it can finish.
            for (const Row& r : rows) seen += r.updates > 0 ? 1 : 0;
        }
        for (int64 id : ids) client.unsubscribe(id);
        std::printf("%d of %zu instruments received updates\n", seen, rows.size());
        if (seen == 0) {
            std::fprintf(stderr, "demo: nothing received from the quote server at %s:%d in %d s%s\n", host.c_str(),
                         port, o.seconds, server ? "" : " (is it reachable, and does it mirror these markets?)");
            // Exit status 1 means no row received an update, even if a first snapshot was shown; 2
            // is kept for bad arguments.
            exitCode = 1;
        }
    }
    if (server) server->stop();
    server.reset();
    // The engine was started first and is stopped last, after the client and server that were
    // created while it ran.
    engine.stop();
    return exitCode;
}
