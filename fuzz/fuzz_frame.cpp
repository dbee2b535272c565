// libFuzzer target of the frame reader: arbitrary bytes as they could arrive
// on a connection, fed whole and in pieces. The reader must never crash, read
// out of bounds or hang, and must give the same messages however the stream
// is cut; its check of a document gives the BSON library's verdict.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/rpcframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);

    net::FrameReader whole;
    std::vector<net::Message> a;
    net::FrameStatus sa = whole.feed(bytes, size, a);

    // The same stream in pieces whose sizes come from the first byte.
    size_t piece = size ? (data[0] % 13) + 1 : 1;
    net::FrameReader cut;
    std::vector<net::Message> b;
    net::FrameStatus sb = net::FrameStatus::Ok;
    for (size_t at = 0; at < size && sb == net::FrameStatus::Ok; at += piece)
        sb = cut.feed(bytes + at, size - at < piece ? size - at : piece, b);

    if (sa != sb || a.size() != b.size()) abort();
    // Each message the reader gave is what the stand-alone decoder makes of
    // that frame's bytes (the reader reuses what it learnt of earlier frames).
    {
        size_t at = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            size_t length = 0;
            if (size - at < 4 || net::checkFrameLength(bytes + at, length) != net::FrameStatus::Ok ||
                size - at < length)
                abort();
            net::Message m;
            if (net::decodeFrame(bytes + at, length, m) != net::FrameStatus::Ok) abort();
            if (m.kind != a[i].kind || m.id != a[i].id || m.method != a[i].method || m.last != a[i].last ||
                !m.params.binaryEqual(a[i].params) || !m.result.binaryEqual(a[i].result) ||
                !m.error.binaryEqual(a[i].error))
                abort();
            at += length;
        }
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].id != b[i].id || a[i].method != b[i].method) abort();
        // What decodes must encode again into a frame that decodes the same.
        std::string again = net::encodeFrame(a[i]);
        net::Message m;
        if (net::decodeFrame(again.data(), again.size(), m) != net::FrameStatus::Ok) abort();
        if (m.id != a[i].id || m.kind != a[i].kind || m.method != a[i].method) abort();
    }
    // The whole-frame decoder on the raw bytes as well; where the length fits,
    // its document check must agree with the BSON library's.
    net::Message one;
    net::FrameStatus st = net::decodeFrame(bytes, size, one);
    if (st != net::FrameStatus::BadLength && st != net::FrameStatus::Truncated &&
        (st == net::FrameStatus::NotBson) == bson::validateBSON(bytes, size).isOK())
        abort();
    return 0;
}
