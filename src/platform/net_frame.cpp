// Frames and envelopes of the RPC layer (see net/rpcframe.h).

#include "net/rpcframe.h"

#include <cstring>
#include <exception>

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

bool kindFromText(const std::string& text, MessageKind& kind) {
    for (const KindText& k : kKinds) {
        if (text == k.text) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

// An object field, or the empty document when absent. False on a wrong type.
bool readObject(const bson::BSONObj& doc, const char* key, bson::BSONObj& out) {
    bson::BSONElement e = doc.getField(key);
    if (e.eoo()) {
        out = bson::BSONObj();
        return true;
    }
    if (e.type() != bson::Object) return false;
    out = e.Obj().getOwned();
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

FrameStatus decodeFrame(const char* data, size_t size, Message& out) {
    if (size < 4) return FrameStatus::Truncated;
    size_t length = 0;
    FrameStatus st = checkFrameLength(data, length);
    if (st != FrameStatus::Ok) return st;
    if (size < length) return FrameStatus::Truncated;
    if (size > length) return FrameStatus::BadLength;
    try {
        if (!bson::validateBSON(data, length).isOK()) return FrameStatus::NotBson;
        bson::BSONObj doc(data);
        bson::BSONElement kind = doc.getField("kind");
        if (kind.type() != bson::String) return FrameStatus::BadEnvelope;
        if (!kindFromText(kind.String(), out.kind)) return FrameStatus::BadEnvelope;

        bson::BSONElement id = doc.getField("id");
        if (id.eoo()) {
            out.id = 0;
        } else if (id.type() == bson::NumberLong || id.type() == bson::NumberInt) {
            out.id = id.numberLong();
        } else {
            return FrameStatus::BadEnvelope;
        }

        bson::BSONElement method = doc.getField("method");
        if (method.eoo()) {
            out.method.clear();
        } else if (method.type() == bson::String) {
            out.method = method.String();
        } else {
            return FrameStatus::BadEnvelope;
        }

        if (!readObject(doc, "params", out.params) || !readObject(doc, "result", out.result) ||
            !readObject(doc, "error", out.error))
            return FrameStatus::BadEnvelope;

        bson::BSONElement last = doc.getField("last");
        if (last.eoo()) {
            out.last = false;
        } else if (last.type() == bson::Bool) {
            out.last = last.Bool();
        } else {
            return FrameStatus::BadEnvelope;
        }
    } catch (const std::exception&) {
        // The document validated, so this is not expected; still, a frame
        // never takes the process down.
        return FrameStatus::NotBson;
    }
    return FrameStatus::Ok;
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

FrameStatus FrameReader::feed(const char* data, size_t size, std::vector<Message>& out) {
    if (m_status != FrameStatus::Ok) return m_status;
    m_buffer.append(data, size);
    for (;;) {
        size_t avail = m_buffer.size() - m_offset;
        if (avail < 4) break;
        const char* p = m_buffer.data() + m_offset;
        size_t length = 0;
        FrameStatus st = checkFrameLength(p, length);
        if (st != FrameStatus::Ok) {
            m_status = st;
            break;
        }
        if (avail < length) break;
        Message msg;
        st = decodeFrame(p, length, msg);
        if (st != FrameStatus::Ok) {
            m_status = st;
            break;
        }
        out.push_back(std::move(msg));
        m_offset += length;
    }
    if (m_status != FrameStatus::Ok) {
        m_buffer.clear();
        m_buffer.shrink_to_fit();
        m_offset = 0;
        return m_status;
    }
    // Drop the consumed bytes once per feed, so many small frames cost one move.
    if (m_offset > 0) {
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    return FrameStatus::Ok;
}

}  // namespace net
