# An independent peer of the RPC protocol, written from the wire format alone:
# a frame is one BSON document whose own int32 length (little endian) is the
# frame length; the envelope fields are kind, id, method, params, result,
# error, last.
#
#   rpc_peer.py client <port>      talk to a server on 127.0.0.1:<port>
#   rpc_peer.py server <portfile>  listen on an ephemeral port (written to
#                                  <portfile>), serve one client
#
# Prints one line per check ("ok <what>" or "FAIL <what>: ...") and exits 1
# when any check failed.
import os
import socket
import struct
import sys

import bson
from bson.int64 import Int64

failed = False


def check(what, cond, detail=""):
    global failed
    if cond:
        print("ok " + what)
    else:
        failed = True
        print("FAIL %s: %s" % (what, detail))


def read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise EOFError("peer closed")
        data += chunk
    return data


def read_frame(sock):
    head = read_exact(sock, 4)
    (length,) = struct.unpack("<i", head)
    if length < 5 or length > 64 << 20:
        raise ValueError("bad length %d" % length)
    raw = head + read_exact(sock, length - 4)
    doc = bson.decode(raw)  # raises on malformed BSON
    return raw, doc


def send(sock, doc):
    raw = bson.encode(doc)
    sock.sendall(raw)


ECHO_PARAMS = {
    "i32": 7,
    "i64": Int64(1 << 40),
    "d": 2.5,
    "s": "text \u00e9",
    "b": True,
    "o": {"x": [1, "two", 3.0]},
}


def as_client(port):
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    send(sock, {"kind": "request", "id": Int64(7), "method": "echo", "params": ECHO_PARAMS})
    send(sock, {"kind": "subscribe", "id": 3, "method": "ticks", "params": {"market": "SH"}})
    send(sock, {"kind": "ping", "id": Int64(9)})
    reply = pong = None
    notes = []
    while reply is None or pong is None or not (notes and notes[-1].get("last")):
        raw, doc = read_frame(sock)
        check("frame length is the document length",
              struct.unpack("<i", raw[:4])[0] == len(raw), repr(raw[:8]))
        check("id is int64", isinstance(doc.get("id"), Int64), repr(doc))
        kind = doc.get("kind")
        if kind == "reply":
            reply = doc
        elif kind == "pong":
            pong = doc
        elif kind == "notify":
            notes.append(doc)
        else:
            check("known kind", False, repr(doc))
            break
    check("reply id", reply["id"] == 7, repr(reply))
    check("reply echoes the parameters", reply.get("result") == ECHO_PARAMS, repr(reply))
    check("reply without error carries the empty document", reply.get("error") == {}, repr(reply))
    check("pong id", pong["id"] == 9, repr(pong))
    check("notifications carry the subscription number",
          all(n["id"] == 3 for n in notes), repr(notes))
    check("notifications in order",
          [n["result"]["seq"] for n in notes] == list(range(len(notes))), repr(notes))
    check("only the last has last=true",
          [n["last"] for n in notes] == [False] * (len(notes) - 1) + [True], repr(notes))
    check("notification error is the empty document", all(n["error"] == {} for n in notes[:-1]),
          repr(notes))
    send(sock, {"kind": "unsubscribe", "id": Int64(3), "method": "unticks"})
    sock.close()


def as_server(portfile):
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(10)
    with open(portfile + ".tmp", "w") as f:
        f.write(str(srv.getsockname()[1]))
    os.rename(portfile + ".tmp", portfile)
    conn, _ = srv.accept()
    conn.settimeout(10)
    got_request = got_subscribe = got_unsubscribe = False
    quotes_id = None
    while not (got_request and got_subscribe and got_unsubscribe):
        raw, doc = read_frame(conn)
        check("frame length is the document length",
              struct.unpack("<i", raw[:4])[0] == len(raw), repr(raw[:8]))
        kind = doc.get("kind")
        check("id is int64", isinstance(doc.get("id"), Int64), repr(doc))
        if kind == "ping":
            send(conn, {"kind": "pong", "id": doc["id"]})
        elif kind == "request":
            got_request = True
            check("request method", doc.get("method") == "echo", repr(doc))
            check("request parameters", doc.get("params") == ECHO_PARAMS, repr(doc))
            # A plain int id (int32 on the wire) must be accepted as well.
            send(conn, {"kind": "reply", "id": int(doc["id"]), "result": doc["params"],
                        "error": {}})
        elif kind == "subscribe" and doc.get("method") == "ticks":
            got_subscribe = True
            check("subscribe parameters", doc.get("params") == {"market": "SH"}, repr(doc))
            sid = doc["id"]
            for i in range(3):
                send(conn, {"kind": "notify", "id": sid, "result": {"seq": i}, "error": {},
                            "last": False})
            send(conn, {"kind": "notify", "id": sid, "result": {},
                        "error": {"code": 77, "message": "end"}, "last": True})
        elif kind == "subscribe" and doc.get("method") == "quotes":
            quotes_id = doc["id"]
            send(conn, {"kind": "notify", "id": quotes_id, "result": {"q": 1}, "error": {}})
        elif kind == "unsubscribe":
            got_unsubscribe = True
            check("unsubscribe method", doc.get("method") == "unquotes", repr(doc))
            check("unsubscribe number", doc.get("id") == quotes_id, repr(doc))
        else:
            check("known kind", False, repr(doc))
    conn.close()
    srv.close()


def main():
    try:
        if sys.argv[1] == "client":
            as_client(int(sys.argv[2]))
        else:
            as_server(sys.argv[2])
    except Exception as e:  # a broken exchange is a failed check, with its reason
        check("exchange", False, "%s: %s" % (type(e).__name__, e))
    sys.exit(1 if failed else 0)


main()
