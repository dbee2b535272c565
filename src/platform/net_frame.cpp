// Frames and envelopes of the RPC layer (see net/rpcframe.h).

#include "net/rpcframe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "../codec/bsonscan.h"

namespace net {

namespace {

struct KindText {
    MessageKind kind;
    const char* text;
};
const KindText kKinds[] = {
    {MessageKind::Request, "request"},     {MessageKind::Reply, "reply"},
    {MessageKind::Subscribe, "subscribe"}, {MessageKind::Notify, "notify"},
    {MessageKind::Unsubscribe, "unsubscribe"}, {MessageKind::Ping, "ping"},
    {MessageKind::Pong, "pong"},
};

// The kind of a BSON string element's value. The whole value must match (a
// text with an embedded NUL matches nothing).
bool kindFromText(const char* text, size_t size, MessageKind& kind) {
    for (const KindText& k : kKinds) {
        if (std::strlen(k.text) == size && std::memcmp(text, k.text, size) == 0) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

// The codecs' readers, on the frame's bytes.
int32_t readInt32(const unsigned char* p) {
    return feedra::codec_detail::readInt32(reinterpret_cast<const char*>(p));
}

// The length of the NUL-terminated text at `p`, or `avail` when none of the
// `avail` bytes is NUL.
size_t textSize(const unsigned char* p, size_t avail) {
    const char* text = reinterpret_cast<const char*>(p);
    return feedra::codec_detail::nameLength(text, text + avail);
}

// The envelope's fields as validDocument finds them at the top level: of a
// name that occurs twice the first occurrence counts.
enum EnvelopeField { kKindField, kIdField, kMethodField, kParamsField, kResultField, kErrorField, kLastField,
                     kEnvelopeFields };
struct Envelope {
    unsigned char type[kEnvelopeFields] = {};  // 0: absent
    uint32_t value[kEnvelopeFields] = {};  // offset of the value in the document
};

// The envelope field a top-level name stands for, or kEnvelopeFields.
int envelopeField(const unsigned char* name, size_t size) {
    switch (size) {
        case 2: return std::memcmp(name, "id", 2) == 0 ? kIdField : kEnvelopeFields;
        case 4:
            return std::memcmp(name, "kind", 4) == 0   ? kKindField
                   : std::memcmp(name, "last", 4) == 0 ? kLastField
                                                       : kEnvelopeFields;
        case 5: return std::memcmp(name, "error", 5) == 0 ? kErrorField : kEnvelopeFields;
        case 6:
            return std::memcmp(name, "result", 6) == 0   ? kResultField
                   : std::memcmp(name, "params", 6) == 0 ? kParamsField
                   : std::memcmp(name, "method", 6) == 0 ? kMethodField
                                                         : kEnvelopeFields;
        default: return kEnvelopeFields;
    }
}

// Whether the `length` bytes at `data` are one BSON document that the BSON
// library accepts: every length, type and terminator checked against its
// enclosing document, nested documents included (any depth: the walk keeps
// its own stack, never the thread's). The same verdict as the library's
// validateBSON on the document's own length, in one pass without allocation
// for the usual shallow document.
// With `envelope`, also notes where the top-level fields of the envelope
// are (meaningful only when the document is valid). With `Record`, sets to
// 0xff in `mask` (`length` bytes, zeroed by the caller) every byte the verdict
// and the envelope's places depend on: lengths, types, names, terminators.
// Any document of the same length whose bytes agree with this one's on the
// mask gets the same verdict and envelope (see FrameReader::decode).
template <bool Record>
bool validDocument(const char* data, size_t length, Envelope* envelope, unsigned char* mask) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    if (length < 5) return false;
    const int32_t total = readInt32(p);
    if (total < 5 || size_t(total) != length || p[length - 1] != 0) return false;
    // Marks `n` bytes from `at` as structural.
    auto mark = [&](size_t at, size_t n) {
        if (Record) std::memset(mask + at, 0xff, n);
    };
    mark(0, 4);
    mark(length - 1, 1);
    // Offsets of the terminating byte of each open document, innermost last.
    size_t inlineEnds[16];
    std::vector<size_t> moreEnds;
    size_t depth = 0;
    auto push = [&](size_t end) {
        if (depth < 16)
            inlineEnds[depth] = end;
        else
            moreEnds.push_back(end);
        ++depth;
    };
    auto top = [&]() { return depth <= 16 ? inlineEnds[depth - 1] : moreEnds.back(); };
    auto pop = [&]() {
        if (depth > 16) moreEnds.pop_back();
        --depth;
    };
    // A string value (int32 size counting its NUL, the bytes, the NUL) in [pos, end).
    auto string = [&](size_t& pos, size_t end) {
        if (end - pos < 4) return false;
        const int32_t n = readInt32(p + pos);
        if (n < 1 || size_t(n) > end - pos - 4 || p[pos + 4 + size_t(n) - 1] != 0) return false;
        mark(pos, 4);
        mark(pos + 4 + size_t(n) - 1, 1);
        pos += 4 + size_t(n);
        return true;
    };
    auto cstring = [&](size_t& pos, size_t end) {
        const size_t n = textSize(p + pos, end - pos);
        if (n == end - pos) return false;
        mark(pos, n + 1);
        pos += n + 1;
        return true;
    };
    size_t pos = 4;
    push(length - 1);
    while (depth > 0) {
        const size_t end = top();
        const unsigned char type = p[pos];
        mark(pos, 1);
        if (type == 0) {
            if (pos != end) return false;
            ++pos;
            pop();
            continue;
        }
        if (pos >= end) return false;
        ++pos;
        const size_t name = pos;
        if (!cstring(pos, end)) return false;  // the field name
        if (envelope && depth == 1) {
            const int field = envelopeField(p + name, pos - name - 1);
            if (field != kEnvelopeFields && envelope->type[field] == 0) {
                envelope->type[field] = type;
                envelope->value[field] = uint32_t(pos);
            }
        }
        size_t fixed = 0;
        switch (type) {
            case bson::NumberDouble:
            case bson::Date:
            case bson::Timestamp:
            case bson::NumberLong: fixed = 8; break;
            case bson::jstOID: fixed = 12; break;
            case bson::Bool: fixed = 1; break;
            case bson::NumberInt: fixed = 4; break;
            case bson::Undefined:
            case bson::jstNULL:
            case bson::MaxKey:
            case 0xff:  // MinKey
                fixed = 0;
                break;
            case bson::String:
            case bson::Code:
            case bson::Symbol:
                if (!string(pos, end)) return false;
                continue;
            case bson::Object:
            case bson::Array: {
                if (end - pos < 5) return false;
                const int32_t n = readInt32(p + pos);
                if (n < 5 || size_t(n) > end - pos) return false;
                mark(pos, 4);
                push(pos + size_t(n) - 1);
                pos += 4;
                continue;
            }
            case bson::BinData: {
                if (end - pos < 5) return false;
                const int32_t n = readInt32(p + pos);
                if (n < 0 || size_t(n) > end - pos - 5) return false;
                mark(pos, 4);
                pos += 5 + size_t(n);
                continue;
            }
            case bson::RegEx:
                if (!cstring(pos, end) || !cstring(pos, end)) return false;
                continue;
            case bson::DBRef:
                if (!string(pos, end) || end - pos < 12) return false;
                pos += 12;
                continue;
            case bson::CodeWScope: {
                // int32 total size, a string, a document: exactly `total` bytes.
                if (end - pos < 4) return false;
                const int32_t n = readInt32(p + pos);
                if (n < 14 || size_t(n) > end - pos) return false;
                mark(pos, 4);
                const size_t stop = pos + size_t(n);
                size_t at = pos + 4;
                if (!string(at, stop) || stop - at < 5) return false;
                if (readInt32(p + at) != int32_t(stop - at)) return false;
                mark(at, 4);
                push(stop - 1);
                pos = at + 4;
                continue;
            }
            default: return false;
        }
        if (end - pos < fixed) return false;
        pos += fixed;
    }
    return true;
}

// An object value into an owned document. False on a wrong type.
bool readObject(unsigned char type, const unsigned char* v, bson::BSONObj& out) {
    if (type != bson::Object) return false;
    // The empty document needs no copy (an error document is mostly empty).
    if (readInt32(v) == 5)
        out = bson::BSONObj();
    else
        out = bson::BSONObj(reinterpret_cast<const char*>(v)).getOwned();
    return true;
}

}  // namespace

const char* kindName(MessageKind kind) {
    for (const KindText& k : kKinds)
        if (k.kind == kind) return k.text;
    return "?";
}

const char* frameStatusName(FrameStatus status) {
    switch (status) {
        case FrameStatus::Ok: return "ok";
        case FrameStatus::BadLength: return "frame length out of bounds";
        case FrameStatus::Truncated: return "truncated frame";
        case FrameStatus::NotBson: return "frame is not a valid BSON document";
        case FrameStatus::BadEnvelope: return "frame is not a message of this protocol";
    }
    return "?";
}

bson::BSONObj makeError(int code, const std::string& message) {
    bson::BSONObjBuilder b;
    b.append("code", code);
    b.append("message", message);
    return b.obj();
}

FrameStatus checkFrameLength(const char* header, size_t& length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(header);
    uint32_t raw = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                   (uint32_t(p[3]) << 24);
    // A negative int32 reads as a value above 2 GiB here, so one test covers both.
    length = raw;
    if (length < kMinFrameSize || length > kMaxFrameSize) return FrameStatus::BadLength;
    return FrameStatus::Ok;
}

namespace {
// The message of a valid document whose envelope fields are at `envelope`.
FrameStatus readEnvelope(const char* data, const Envelope& envelope, Message& out) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    out.id = 0;
    out.method.clear();
    out.params = bson::BSONObj();
    out.result = bson::BSONObj();
    out.error = bson::BSONObj();
    out.last = false;
    if (envelope.type[kKindField] == 0) return FrameStatus::BadEnvelope;
    for (int field = 0; field < kEnvelopeFields; ++field) {
        const unsigned char type = envelope.type[field];
        if (type == 0) continue;
        const unsigned char* v = p + envelope.value[field];
        bool ok = true;
        switch (field) {
            case kKindField:
                ok = type == bson::String &&
                     kindFromText(reinterpret_cast<const char*>(v + 4), size_t(readInt32(v)) - 1, out.kind);
                break;
            case kIdField:
                if (type == bson::NumberLong) {
                    uint64_t raw = 0;
                    for (int i = 7; i >= 0; --i) raw = (raw << 8) | v[i];
                    out.id = static_cast<int64>(raw);
                } else if (type == bson::NumberInt) {
                    out.id = readInt32(v);
                } else {
                    ok = false;
                }
                break;
            case kMethodField:
                ok = type == bson::String;
                if (ok) out.method.assign(reinterpret_cast<const char*>(v + 4), size_t(readInt32(v)) - 1);
                break;
            case kParamsField: ok = readObject(type, v, out.params); break;
            case kResultField: ok = readObject(type, v, out.result); break;
            case kErrorField: ok = readObject(type, v, out.error); break;
            case kLastField:
                ok = type == bson::Bool;
                if (ok) out.last = *v != 0;
                break;
        }
        if (!ok) return FrameStatus::BadEnvelope;
    }
    return FrameStatus::Ok;
}

// Whether the `length` bytes at `data` agree with `bytes` wherever `mask` is set.
bool sameStructure(const char* data, const std::string& bytes, const std::string& mask) {
    const size_t length = bytes.size();
    uint64_t diff = 0;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t a, b, m;
        std::memcpy(&a, data + i, 8);
        std::memcpy(&b, bytes.data() + i, 8);
        std::memcpy(&m, mask.data() + i, 8);
        diff |= (a ^ b) & m;
    }
    for (; i < length; ++i) diff |= uint64_t(uint8_t((data[i] ^ bytes[i]) & mask[i]));
    return diff == 0;
}
}  // namespace

FrameStatus decodeFrame(const char* data, size_t size, Message& out) {
    if (size < 4) return FrameStatus::Truncated;
    size_t length = 0;
    FrameStatus st = checkFrameLength(data, length);
    if (st != FrameStatus::Ok) return st;
    if (size < length) return FrameStatus::Truncated;
    if (size > length) return FrameStatus::BadLength;
    // One pass checks the document and finds the envelope's fields (of a
    // name that occurs twice the first occurrence counts; fields of other
    // names are ignored); then each field is read.
    Envelope envelope;
    if (!validDocument<false>(data, length, &envelope, nullptr)) return FrameStatus::NotBson;
    return readEnvelope(data, envelope, out);
}

// The frames of one connection mostly share one layout (the notifications of
// a subscription: the same fields, types and lengths, other values), so the
// reader keeps the structural bytes of the last small frame it checked. A
// frame of the same length that agrees with them on every structural byte
// takes the same path through the check, so it is valid with the envelope in
// the same places, and only its values are read.
static_assert(kEnvelopeFields <= FrameReader::kShapeFields, "room for the envelope");
const size_t kMaxShapedFrame = 4096;

FrameStatus FrameReader::decode(const char* data, size_t length, Message& out) {
    Envelope envelope;
    if (length == m_shapeBytes.size() && sameStructure(data, m_shapeBytes, m_shapeMask)) {
        for (int f = 0; f < kEnvelopeFields; ++f) {
            envelope.type[f] = m_shapeTypes[f];
            envelope.value[f] = m_shapeValues[f];
        }
        return readEnvelope(data, envelope, out);
    }
    m_shapeBytes.clear();
    if (length > kMaxShapedFrame) {
        if (!validDocument<false>(data, length, &envelope, nullptr)) return FrameStatus::NotBson;
        return readEnvelope(data, envelope, out);
    }
    m_shapeMask.assign(length, '\0');
    if (!validDocument<true>(data, length, &envelope, reinterpret_cast<unsigned char*>(&m_shapeMask[0])))
        return FrameStatus::NotBson;
    m_shapeBytes.assign(data, length);
    for (int f = 0; f < kEnvelopeFields; ++f) {
        m_shapeTypes[f] = envelope.type[f];
        m_shapeValues[f] = envelope.value[f];
    }
    return readEnvelope(data, envelope, out);
}

std::string encodeFrame(const Message& m) {
    bson::BSONObjBuilder b;
    b.append("kind", kindName(m.kind));
    b.append("id", static_cast<long long>(m.id));
    if (!m.method.empty()) b.append("method", m.method);
    if (!m.params.isEmpty()) b.append("params", m.params);
    if (!m.result.isEmpty()) b.append("result", m.result);
    if (m.kind == MessageKind::Reply || m.kind == MessageKind::Notify || !m.error.isEmpty())
        b.append("error", m.error);
    if (m.kind == MessageKind::Notify) b.append("last", m.last);
    bson::BSONObj doc = b.obj();
    return std::string(doc.objdata(), static_cast<size_t>(doc.objsize()));
}

namespace {
// Collects the messages of a feed into a vector.
class CollectFrames : public FrameSink {
public:
    explicit CollectFrames(std::vector<Message>& out) : m_out(out) {}
    bool onFrame(Message& message) override {
        m_out.push_back(std::move(message));
        return true;
    }

private:
    std::vector<Message>& m_out;
};

// A partial frame above this much capacity gives its memory back once done.
const size_t kKeepBufferCapacity = size_t(1) << 20;
}  // namespace

FrameStatus FrameReader::feed(const char* data, size_t size, std::vector<Message>& out) {
    CollectFrames collect(out);
    return feed(data, size, collect);
}

FrameStatus FrameReader::fail(FrameStatus status) {
    m_status = status;
    std::string().swap(m_buffer);
    return status;
}

FrameStatus FrameReader::feed(const char* data, size_t size, FrameSink& sink) {
    if (m_status != FrameStatus::Ok) return m_status;
    Message msg;
    size_t length = 0;
    // First the frame begun by earlier feeds, completed from the new bytes.
    if (!m_buffer.empty()) {
        if (m_buffer.size() < 4) {
            const size_t take = std::min(size, 4 - m_buffer.size());
            m_buffer.append(data, take);
            data += take;
            size -= take;
            if (m_buffer.size() < 4) return FrameStatus::Ok;
        }
        FrameStatus st = checkFrameLength(m_buffer.data(), length);
        if (st != FrameStatus::Ok) return fail(st);
        const size_t take = std::min(size, length - m_buffer.size());
        m_buffer.append(data, take);
        data += take;
        size -= take;
        if (m_buffer.size() < length) return FrameStatus::Ok;
        st = decode(m_buffer.data(), length, msg);
        if (st != FrameStatus::Ok) return fail(st);
        if (m_buffer.capacity() > kKeepBufferCapacity)
            std::string().swap(m_buffer);
        else
            m_buffer.clear();
        if (!sink.onFrame(msg)) return FrameStatus::Ok;
    }
    // Then every whole frame straight from the bytes given; only a frame that
    // is still incomplete is copied.
    while (size >= 4) {
        FrameStatus st = checkFrameLength(data, length);
        if (st != FrameStatus::Ok) return fail(st);
        if (size < length) break;
        st = decode(data, length, msg);
        if (st != FrameStatus::Ok) return fail(st);
        data += length;
        size -= length;
        if (!sink.onFrame(msg)) return FrameStatus::Ok;
    }
    m_buffer.assign(data, size);
    return FrameStatus::Ok;
}

}  // namespace net
