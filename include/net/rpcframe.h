#pragma once
// Wire format of the RPC layer: one BSON document per frame.
//
// A frame is exactly one BSON document; the document's own leading int32
// (little endian) is the frame length, so there is no separate header. A
// frame is accepted only when 5 <= length <= kMaxFrameSize and the document
// passes the BSON library's validation (every inner length, type and
// terminator inside the frame; the check is the library's verdict, made in
// one pass of our own). Anything else is a bad frame: the side that reads it
// closes the connection.
//
// The document is an envelope with these fields (all optional except "kind"):
//   "kind"    string  one of "request", "reply", "subscribe", "notify",
//                     "unsubscribe", "ping", "pong"
//   "id"      int64   request id (request/reply, ping/pong) or subscription
//                     number (subscribe/notify/unsubscribe); int32 accepted
//   "method"  string  method name (request, subscribe, unsubscribe)
//   "params"  object  parameters (request, subscribe, unsubscribe)
//   "result"  object  result document (reply, notify)
//   "error"   object  error document (reply, notify); {"code": int32,
//                     "message": string}, or absent / empty for no error
//   "last"    bool    on a notify: the last message of its subscription
// An envelope whose "kind" is missing or unknown, or whose fields have the
// wrong BSON type, is a bad frame too.
//
// Exchange. A request gets one reply with its id. A subscribe opens
// subscription `id` on that connection; the server notifies it until it sends
// a notify with "last" true or the client sends unsubscribe with the id; the
// server ignores ids it does not know. Either side may send ping; the other
// answers pong with the same id. Replies and notifies for unknown ids are
// dropped by the client.
//
// Everything here is pure computation: no lock, no thread, no exception of
// its own (the decoder reads only documents it has checked).

#include <cstddef>
#include <string>
#include <vector>

#include "utils/bson.h"
#include "utils/types.h"

namespace net {

const size_t kMinFrameSize = 5;
const size_t kMaxFrameSize = size_t(64) << 20;  // 64 MiB

enum class MessageKind { Request, Reply, Subscribe, Notify, Unsubscribe, Ping, Pong };

// The wire text of a kind ("request", ...).
const char* kindName(MessageKind kind);

// One decoded envelope. Documents are owned copies (they outlive the frame).
struct Message {
    MessageKind kind = MessageKind::Ping;
    int64 id = 0;
    std::string method;
    bson::BSONObj params;  // empty document when absent
    bson::BSONObj result;  // empty document when absent
    bson::BSONObj error;   // empty document when absent (no error)
    bool last = false;
};

enum class FrameStatus {
    Ok,
    BadLength,    // length outside [kMinFrameSize, kMaxFrameSize]
    Truncated,    // fewer bytes than the length says (only from decodeFrame)
    NotBson,      // the BSON library rejects the document
    BadEnvelope,  // valid BSON, but not an envelope of this protocol
};
const char* frameStatusName(FrameStatus status);

// Error codes carried in error documents made by the RPC layer itself.
enum ErrorCode {
    kErrNotConnected = 1,    // the call was made while no connection was up
    kErrConnectFailed = 2,   // connect refused, unreachable or timed out
    kErrConnectionLost = 3,  // peer closed, read/write error, bad frame, heartbeat loss
    kErrTimeout = 4,         // no reply within the request timeout
    kErrClosed = 5,          // the client was closed by its owner
    kErrUnknownMethod = 6,   // the server has no handler for the method
    kErrBadAddress = 7,      // the address text is not host:port with a port in 1..65535
};

// {"code": code, "message": message}.
bson::BSONObj makeError(int code, const std::string& message);
// True when the error document is not the empty document (more than 5 bytes).
inline bool isError(const bson::BSONObj& error) { return error.objsize() > 5; }

// Reads the frame length from its first four bytes (little endian) and checks
// it against the bounds. `header` must point at 4 readable bytes.
FrameStatus checkFrameLength(const char* header, size_t& length);

// Decodes one whole frame of `size` bytes (size must be the frame length).
// Ok fills `out`; any other status leaves `out` unspecified.
FrameStatus decodeFrame(const char* data, size_t size, Message& out);

// The frame bytes of a message. Empty documents are written as absent fields
// except "error" on reply and notify, which is always written.
std::string encodeFrame(const Message& message);

// Receives the messages of FrameReader::feed one by one, in stream order.
class FrameSink {
public:
    virtual ~FrameSink() {}
    // `message` is the reader's; the sink may move from it. False stops the
    // feed at once: the rest of its bytes are dropped, and the reader must not
    // be fed again.
    virtual bool onFrame(Message& message) = 0;
};

// Incremental reader of a byte stream of frames (what a socket delivers in
// arbitrary pieces). Not thread-safe: one reader per connection, used by one
// strand. Whole frames are decoded straight from the bytes fed; only a frame
// still incomplete at the end of a feed is kept (at most one, bounded by
// kMaxFrameSize).
class FrameReader {
public:
    // Decodes every complete frame of the stream so far and hands each to
    // `sink` (in stream order). Returns Ok, or the status of the first bad
    // frame: the stream is then unusable (every later feed returns the same
    // status) and the connection must be closed. Messages decoded before the
    // bad frame have already reached the sink.
    FrameStatus feed(const char* data, size_t size, FrameSink& sink);
    // The same, appending the messages to `out`.
    FrameStatus feed(const char* data, size_t size, std::vector<Message>& out);
    // Bytes held of a frame not yet complete.
    size_t pending() const { return m_buffer.size(); }

    static const int kShapeFields = 8;

private:
    FrameStatus fail(FrameStatus status);
    // Checks and decodes one whole frame of `length` bytes.
    FrameStatus decode(const char* data, size_t length, Message& out);

    std::string m_buffer;  // the start of a frame not yet complete
    FrameStatus m_status = FrameStatus::Ok;
    // The last small valid frame checked (empty: none), its structural bytes
    // (0xff) and where its envelope's fields are (see FrameReader::decode).
    std::string m_shapeBytes;
    std::string m_shapeMask;
    unsigned char m_shapeTypes[kShapeFields] = {};
    uint32_t m_shapeValues[kShapeFields] = {};
};

}  // namespace net
