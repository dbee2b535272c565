// Frames and envelopes, and the independent check of the framing: a Python
// peer (python3-bson over a plain socket) against our server and our client.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/make_shared.hpp>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "net/rpcclient.h"
#include "net/rpcframe.h"
#include "testing/oracle.h"
#include "testing/rpcserver.h"
#include "testing/xorshift.h"

using namespace feedra_testing;

namespace {

// The number goes into the result as seq, so a test can check the order of delivery. Method,
// parameters and error keep their defaults.
net::Message notifyMessage(int64 id, int seq, bool last) {
    net::Message m;
    m.kind = net::MessageKind::Notify;
    m.id = id;
    m.result = BSON("seq" << seq);
    m.last = last;
    return m;
}

// Joins a thread when the scope ends, also when an assertion returns early.
struct Joiner {
    // A reference, so the thread has to be declared before its Joiner: locals are destroyed in
    // reverse order, and the join then still finds a live thread object.
    std::thread& thread;
    // Runs just before the join, to release whatever keeps the thread busy. An empty function is
    // skipped.
    std::function<void()> before;
    ~Joiner() {
        if (before) before();
        // A test may already have joined the thread itself. A second join would throw out of this
        // destructor and end the process.
        if (thread.joinable()) thread.join();
    }
};

// Builds a frame's length prefix with the lowest byte first, whatever the byte order of the host:
// 5 becomes the bytes 05 00 00 00.
std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

}  // namespace

// Every field is filled for every kind, so the codec has to carry even those fields that a kind
// has no obvious use for.
TEST(NetFrame, EncodeDecodeRoundTripOfEveryKind) {
    using K = net::MessageKind;
    for (K kind : {K::Request, K::Reply, K::Subscribe, K::Notify, K::Unsubscribe, K::Ping, K::Pong}) {
        SCOPED_TRACE(net::kindName(kind));
        net::Message m;
        m.kind = kind;
        // Needs more than 32 bits: an id cut to an int32 on the way would come back as 3.
        m.id = (int64(1) << 40) + 3;
        m.method = "subscribeQuotesMirror";
        m.params = BSON("market" << "SH" << "T" << 1);
        m.result = BSON("B" << "x");
        m.error = net::makeError(3, "lost");
        // True for Notify and false for the other kinds, so both values of the flag make the round
        // trip.
        m.last = kind == K::Notify;
        std::string bytes = net::encodeFrame(m);
        size_t length = 0;
        ASSERT_EQ(net::checkFrameLength(bytes.data(), length), net::FrameStatus::Ok);
        // The length in the prefix counts its own four bytes too, so it equals the size of the
        // whole frame.
        EXPECT_EQ(length, bytes.size());
        net::Message back;
        ASSERT_EQ(net::decodeFrame(bytes.data(), bytes.size(), back), net::FrameStatus::Ok);
        EXPECT_EQ(back.kind, kind);
        EXPECT_EQ(back.id, m.id);
        EXPECT_EQ(back.method, m.method);
        EXPECT_EQ(back.params.woCompare(m.params), 0);
        EXPECT_EQ(back.result.woCompare(m.result), 0);
        EXPECT_EQ(back.error["code"].numberInt(), 3);
        EXPECT_EQ(back.last, m.last);
    }
    // No error: the reply carries the empty document, and it reads back empty.
    net::Message r;
    r.kind = net::MessageKind::Reply;
    std::string bytes = net::encodeFrame(r);
    net::Message back;
    ASSERT_EQ(net::decodeFrame(bytes.data(), bytes.size(), back), net::FrameStatus::Ok);
    // Five bytes is the smallest BSON document: the four-byte length and the closing zero.
    EXPECT_EQ(back.error.objsize(), 5);
    EXPECT_FALSE(net::isError(back.error));
}

// A frame is itself a BSON document, which is why lengths below 5 are refused. The upper limit is
// inclusive: kMaxFrameSize passes and one more byte does not.
TEST(NetFrame, LengthBoundsAndDecodeFailures) {
    struct Case {
        uint32_t length;
        net::FrameStatus status;
    } cases[] = {
        {0, net::FrameStatus::BadLength},
        {4, net::FrameStatus::BadLength},
        {5, net::FrameStatus::Ok},
        {uint32_t(net::kMaxFrameSize), net::FrameStatus::Ok},
        {uint32_t(net::kMaxFrameSize) + 1, net::FrameStatus::BadLength},
        {0xffffffffu, net::FrameStatus::BadLength},  // -1 as int32
    };
    for (const Case& c : cases) {
        size_t length = 0;
        // The temporary string lives until the end of the whole expression, so the pointer stays
        // valid during the call.
        EXPECT_EQ(net::checkFrameLength(le32(c.length).data(), length), c.status) << c.length;
    }
    std::string frame = net::encodeFrame(notifyMessage(1, 2, false));
    net::Message m;
    // One byte short of the announced length is reported as Truncated, not as broken BSON. With
    // three bytes, as in the next check, not even the length can be read.
    EXPECT_EQ(net::decodeFrame(frame.data(), frame.size() - 1, m), net::FrameStatus::Truncated);
    EXPECT_EQ(net::decodeFrame(frame.data(), 3, m), net::FrameStatus::Truncated);
    // A well-formed empty document: it passes as BSON and fails only because the envelope fields
    // are missing.
    std::string empty = le32(5) + std::string(1, '\0');
    EXPECT_EQ(net::decodeFrame(empty.data(), empty.size(), m), net::FrameStatus::BadEnvelope);
    // The length is right but the closing byte is not zero, so this one fails as BSON before the
    // envelope matters.
    std::string noNul = le32(5) + std::string(1, 'x');
    EXPECT_EQ(net::decodeFrame(noNul.data(), noNul.size(), m), net::FrameStatus::NotBson);
    // An id that is not a number is an error; it is not read as zero.
    bson::BSONObj badId = BSON("kind" << "notify" << "id" << "seven");
    EXPECT_EQ(net::decodeFrame(badId.objdata(), badId.objsize(), m), net::FrameStatus::BadEnvelope);
    // The flag has to be a real boolean; the number 1 does not pass for true.
    bson::BSONObj badLast = BSON("kind" << "notify" << "last" << 1);
    EXPECT_EQ(net::decodeFrame(badLast.objdata(), badLast.objsize(), m),
              net::FrameStatus::BadEnvelope);
}

TEST(NetFrame, ReaderReassemblesAStreamCutAnywhere) {
    std::string stream;
    for (int i = 0; i < 50; ++i) stream += net::encodeFrame(notifyMessage(4, i, i == 49));
    // Pieces of 1 and 3 bytes cut through the four-byte length prefix itself, while the last size
    // hands over all 50 frames in a single call.
    for (size_t piece : {size_t(1), size_t(3), size_t(7), size_t(64), stream.size()}) {
        SCOPED_TRACE(piece);
        net::FrameReader reader;
        std::vector<net::Message> out;
        for (size_t at = 0; at < stream.size(); at += piece) {
            // The final piece is usually shorter than the others; without the minimum the reader
            // would be given bytes past the end of the stream.
            ASSERT_EQ(reader.feed(stream.data() + at, std::min(piece, stream.size() - at), out),
                      net::FrameStatus::Ok);
        }
        ASSERT_EQ(out.size(), 50u);
        for (int i = 0; i < 50; ++i) EXPECT_EQ(out[i].result["seq"].numberInt(), i);
        EXPECT_TRUE(out.back().last);
        EXPECT_EQ(reader.pending(), 0u);
    }
}

TEST(NetFrame, ReaderStopsAtTheFirstBadFrameAndStaysStopped) {
    std::string good = net::encodeFrame(notifyMessage(1, 1, false));
    // The middle part is only a length prefix, one above the limit, with no body behind it. The
    // reader has to refuse it on the prefix alone and not wait for more bytes.
    std::string bytes = good + le32(uint32_t(net::kMaxFrameSize) + 1) + good;
    net::FrameReader reader;
    std::vector<net::Message> out;
    EXPECT_EQ(reader.feed(bytes.data(), bytes.size(), out), net::FrameStatus::BadLength);
    EXPECT_EQ(out.size(), 1u);  // the frame before it was delivered
    // Even a valid frame now gets the old error: after a bad length there is no way to tell where
    // the next frame begins.
    EXPECT_EQ(reader.feed(good.data(), good.size(), out), net::FrameStatus::BadLength);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(reader.pending(), 0u);  // nothing kept of a dead stream
}

TEST(NetFrame, PythonPeerTalksToOurServer) {
    RpcServer server;
    server.onRequest("echo", [](const bson::BSONObj& p, bson::BSONObj& r, bson::BSONObj&) { r = p; });
    RpcServer* srv = &server;
    server.onSubscribe("ticks", [srv](const RpcSubscription& sub) {
        for (int i = 0; i < 3; ++i) srv->push(sub, BSON("seq" << i));
        // The fourth push has an empty error and the last flag set, so the subscription ends
        // normally after seq 3.
        srv->push(sub, BSON("seq" << 3), bson::BSONObj(), true);
    });
    // Returns once the script has ended. Its output has a line for each check, so both the exit
    // status and the text are examined.
    OracleResult r = runOracle("rpc_peer.py", {"client", std::to_string(server.port())});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("FAIL"), std::string::npos) << r.output;
    // Asks for one particular success line, since a script that ended early without checking
    // anything would also print no FAIL.
    EXPECT_NE(r.output.find("ok reply echoes the parameters"), std::string::npos) << r.output;
    // The peer's int32 and int64 ids both read as numbers; its unsubscribe arrived.
    ASSERT_TRUE(waitUntil([&] { return server.received(net::MessageKind::Unsubscribe) == 1; }));
    auto got = server.receivedMessages();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0].message.id, 7);
    EXPECT_EQ(got[1].message.id, 3);
    EXPECT_EQ(got[1].message.params["market"].String(), "SH");
}

TEST(NetFrame, PythonPeerServesOurClient) {
    // A writable array and not a string literal, because mkdtemp replaces the XXXXXX in place.
    char dir[] = "/tmp/feedra_rpc_peer_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string portFile = std::string(dir) + "/port";
    OracleResult peer;
    // The call blocks until the script exits, so it needs a thread of its own while the client
    // runs here. That thread writes peer, which may therefore be read only after the join.
    std::thread t([&] { peer = runOracle("rpc_peer.py", {"server", portFile}); });
    Joiner joinPeer{t, nullptr};
    int port = 0;
    // The script picks its port and writes it to the file. Until the file exists and holds a
    // number, the read fails and the wait goes on.
    bool ready = waitUntil(
        [&] {
            std::ifstream in(portFile);
            return static_cast<bool>(in >> port);
        },
        10000);
    if (!ready) {
        // Makes peer.output complete before it is printed. The Joiner then finds nothing left to
        // join.
        t.join();
        FAIL() << "the Python peer did not start: " << peer.output;
    }

    boost::asio::io_service io;
    // Keeps run() from returning while no handler is pending. It has to be reset before the join
    // below, or the join would wait forever.
    std::unique_ptr<boost::asio::io_service::work> work(new boost::asio::io_service::work(io));
    std::thread ioThread([&] { io.run(); });
    Joiner joinIo{ioThread, [&] { work.reset(); }};
    {
        auto client = boost::make_shared<net::RPCClient>(io, "127.0.0.1", port);
        // The callbacks run on the io thread while the test thread reads the vectors, so both
        // sides take this lock.
        std::mutex m;
        std::vector<bson::BSONObj> connects, ticks, quotes, replies;
        std::vector<bool> tickFlags;
        // Makes a callback that stores the error if there is one and otherwise the result. The
        // copies are owned because the documents may point into a buffer that does not outlive the
        // call. The last flag is dropped, so the ticks subscription has its own callback.
        auto into = [&](std::vector<bson::BSONObj>& v) {
            return [&m, &v](const bson::BSONObj& r, const bson::BSONObj& e, bool) {
                std::lock_guard<std::mutex> lock(m);
                v.push_back(net::isError(e) ? e.getOwned() : r.getOwned());
            };
        };
        auto count = [&](std::vector<bson::BSONObj>& v) {
            std::lock_guard<std::mutex> lock(m);
            return v.size();
        };
        client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(), into(connects));
        ASSERT_TRUE(waitUntil([&] { return count(connects) == 1; }));
        client->emitSubscribe("ticks", BSON("market" << "SH"),
                              [&](const bson::BSONObj& r, const bson::BSONObj& e, bool last) {
                                  std::lock_guard<std::mutex> lock(m);
                                  ticks.push_back(net::isError(e) ? e.getOwned() : r.getOwned());
                                  tickFlags.push_back(last);
                              });
        int64 q = client->emitSubscribe("quotes", bson::BSONObj(), into(quotes));
        bson::BSONObjBuilder params;
        params.append("i32", 7);
        // 2^40 does not fit an int32, and the type check below also fails if the peer turns it
        // into a double.
        params.append("i64", static_cast<long long>(int64(1) << 40));
        params.append("d", 2.5);
        params.append("s", "text \xc3\xa9");
        params.append("b", true);
        params.append("o", BSON("x" << BSON_ARRAY(1 << "two" << 3.0)));
        client->request("echo", params.obj(), into(replies));
        // The three answers may arrive interleaved in any order, so the wait covers them all. Four
        // ticks are three results and the closing error.
        ASSERT_TRUE(waitUntil([&] { return count(quotes) == 1 && count(replies) == 1 && count(ticks) == 4; }));
        // The number returned by emitSubscribe tells which subscription to end; the peer confirms
        // it in its output, checked last.
        client->unsubscribe("unquotes", q);

        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(replies[0]["i64"].type(), bson::NumberLong);
        EXPECT_EQ(replies[0]["i64"].numberLong(), int64(1) << 40);
        EXPECT_EQ(replies[0]["s"].String(), "text \xc3\xa9");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ticks[i]["seq"].numberInt(), i);
        // The error document of the closing event, stored in place of a result.
        EXPECT_EQ(ticks[3]["code"].numberInt(), 77);
        EXPECT_EQ(tickFlags, (std::vector<bool>{false, false, false, true}));
        EXPECT_EQ(quotes[0]["q"].numberInt(), 1);
    }
    // Waits for the script to end, so that peer is filled in and the port file is no longer
    // needed. The file goes first because rmdir removes only an empty directory.
    t.join();
    std::remove(portFile.c_str());
    rmdir(dir);
    EXPECT_EQ(peer.status, 0) << peer.output;
    EXPECT_EQ(peer.output.find("FAIL"), std::string::npos) << peer.output;
    EXPECT_NE(peer.output.find("ok unsubscribe number"), std::string::npos) << peer.output;
}

namespace {

// A notification whose result holds an element of every BSON type, nested
// documents and arrays included.
std::string everyTypeFrame() {
    bson::BSONObjBuilder r;
    r.append("d", 1.5);
    // The explicit length keeps the zero byte inside the string; code that looked for the first
    // zero would see only one character.
    r.append("s", std::string("a\0b", 3));
    r.append("o", BSON("x" << 1 << "y" << BSON("z" << "deep")));
    r.appendArray("a", BSON("0" << 1 << "1" << "two"));
    r.appendBinData("bin", 3, bson::BinDataGeneral, "abc");
    // In BSON this old binary subtype starts its data with a second length. The four zero bytes
    // are that length, for empty content.
    r.appendBinData("old", 4, bson::ByteArrayDeprecated, "\0\0\0\0");
    r.appendUndefined("u");
    r.append("oid", bson::OID("0123456789abcdef01234567"));
    r.append("t", true);
    r.appendDate("date", bson::Date_t(1700000000000ULL));
    r.appendNull("n");
    r.appendRegex("re", "a.b", "i");
    r.appendDBRef("ref", "ns", bson::OID("0123456789abcdef01234567"));
    r.appendCode("code", "x = 1");
    r.appendSymbol("sym", "s");
    r.appendCodeWScope("cws", "y = x", BSON("x" << 2));
    r.append("i", 7);
    r.appendTimestamp("ts");
    r.append("l", 1LL << 40);
    r.appendMinKey("min");
    r.appendMaxKey("max");
    r.append("name that is longer than eight bytes", 1);
    net::Message m;
    m.kind = net::MessageKind::Notify;
    m.id = 9;
    m.result = r.obj();
    return net::encodeFrame(m);
}

}  // namespace

// The frame check must give the BSON library's own verdict on every document,
// also on the broken ones: thousands of mutations of frames of every element
// type (bytes flipped, zeroed, set to 0xff or to a nearby length), each judged
// by the frame decoder and by the library's validateBSON. A reader that has
// just read the unbroken frame (of the same length and layout) must judge and
// decode the mutation as the decoder does on its own.
TEST(NetFrame, DocumentCheckAgreesWithTheBsonLibrary) {
    const std::vector<std::string> seeds = {
        everyTypeFrame(), net::encodeFrame(notifyMessage(1, 2, true)),
        net::encodeFrame(net::Message()),
    };
    // A fixed seed gives the same mutations in every run, so the round number in a failure message
    // is enough to find the case again.
    feedra_testing::XorShift64 random(88172645463325252ULL);
    auto next = [&random] { return random.next(); };
    int judged = 0, rejected = 0;
    for (const std::string& seed : seeds) {
        {
            net::Message m;
            ASSERT_EQ(net::decodeFrame(seed.data(), seed.size(), m), net::FrameStatus::Ok);
        }
        for (int round = 0; round < 20000; ++round) {
            std::string f = seed;
            // One to three edits. They can hit the same byte and cancel out, so a mutation may
            // also equal its seed.
            const int edits = 1 + int(next() % 3);
            for (int e = 0; e < edits; ++e) {
                // Keep the frame's own length intact: only the document's
                // inside is judged here.
                const size_t at = 4 + size_t(next() % (f.size() - 4));
                switch (next() % 5) {
                    case 0: f[at] = char(f[at] ^ (1 << (next() % 8))); break;
                    case 1: f[at] = 0; break;
                    case 2: f[at] = char(0xff); break;
                    case 3: f[at] = char(f[at] + 1); break;
                    default: f[at] = char(f[at] - 1); break;
                }
            }
            net::Message m;
            const net::FrameStatus st = net::decodeFrame(f.data(), f.size(), m);
            const bool library = bson::validateBSON(f.data(), f.size()).isOK();
            // Only NotBson is a verdict on the BSON. A status such as BadEnvelope means a
            // well-formed document with wrong fields, which the library has to accept.
            ASSERT_EQ(st != net::FrameStatus::NotBson, library)
                << "seed " << seed.size() << " bytes, round " << round << ", status "
                << net::frameStatusName(st);
            // A new reader for each round, since one that has met a bad frame refuses everything
            // after it.
            net::FrameReader reader;
            std::vector<net::Message> read;
            ASSERT_EQ(reader.feed(seed.data(), seed.size(), read), net::FrameStatus::Ok);
            ASSERT_EQ(reader.feed(f.data(), f.size(), read), st)
                << "seed " << seed.size() << " bytes, round " << round;
            if (st == net::FrameStatus::Ok) {
                ASSERT_EQ(read.size(), 2u);
                const net::Message& r = read[1];
                // Compares bytes, which is stricter than woCompare: that one treats an int 1 and a
                // double 1.0 as equal.
                EXPECT_TRUE(r.kind == m.kind && r.id == m.id && r.method == m.method && r.last == m.last &&
                            r.params.binaryEqual(m.params) && r.result.binaryEqual(m.result) &&
                            r.error.binaryEqual(m.error))
                    << "seed " << seed.size() << " bytes, round " << round;
            }
            ++judged;
            rejected += library ? 0 : 1;
        }
    }
    // Both verdicts were exercised.
    EXPECT_GT(rejected, judged / 10);
    // With 3 seeds of 20000 rounds, judged is 60000: more than 6000 have to be rejected and at
    // least one accepted. Otherwise the agreement would prove little.
    EXPECT_LT(rejected, judged);
}
