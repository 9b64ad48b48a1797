#!/usr/bin/env python3
"""Hostile clients against a running stage server, each bounded in bytes and time, printing the
server's resident memory before and after (from /proc/PID/status) and what the server answered.

  hostil.py PID PORT KEY memoria      header-table flood over h2c, endless chunk-size line,
                                      60 keyed 256 KiB writes
  hostil.py PID PORT KEY chaves SECS  wrong keys as fast as one client can send them for SECS
"""
import os
import http.client
import json
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from h2frames import frame, hint  # noqa: E402

pid, port, key, mode = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]


def rss_kb():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS"):
            return int(line.split()[1])
    return 0


def connect(source="127.0.0.200"):
    s = socket.socket()
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    s.settimeout(5)
    return s


def h2_flood(connections=4, streams=128):
    """One 4,000-byte field into the header table, then 16 KB HEADERS frames of one-byte
    references to it (no END_STREAM), on every stream the server allows."""
    socks = []
    for c in range(connections):
        s = connect()
        s.sendall(b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n" + frame(4, 0, 0, b""))
        big = b"\x40" + hint(1, 7, 0) + b"x" + hint(4000, 7, 0) + b"a" * 4000
        for i in range(streams):
            head = b"\x82\x84\x86" + (big if i == 0 else b"")
            try:
                s.sendall(frame(1, 4, 1 + 2 * i, head + b"\xbe" * (16000 - len(head))))
            except OSError:
                break
        socks.append(s)
    time.sleep(1)
    return socks


def chunked_endless(total=200 * 1024 * 1024):
    s = connect()
    s.sendall(b"POST /x HTTP/1.1\r\nhost: x\r\ntransfer-encoding: chunked\r\n\r\n1;")
    piece = b"a" * 65536
    sent = 0
    try:
        while sent < total:
            s.sendall(piece)
            sent += len(piece)
    except OSError:
        pass
    answer = b""
    try:
        answer = s.recv(200)
    except OSError:
        pass
    s.close()
    return sent, answer.split(b"\r\n")[0].decode(errors="replace")


def big_writes(n=60, size=256 * 1024):
    statuses = {}
    body = None
    for i in range(n):
        body = json.dumps({f"m{i}": "x" * size})
        c = http.client.HTTPConnection("127.0.0.1", port, source_address=("127.0.0.201", 0))
        c.request("POST", "/api/remote-state", body, {"content-type": "application/json", "x-remote-key": key})
        r = c.getresponse()
        r.read()
        statuses[r.status] = statuses.get(r.status, 0) + 1
        c.close()
    c = http.client.HTTPConnection("127.0.0.1", port)
    c.request("GET", "/api/remote-state")
    size = len(c.getresponse().read())
    return statuses, size


if mode == "memoria":
    print(f"  at rest                                   RSS {rss_kb()} kB")
    socks = h2_flood()
    print(f"  h2c: 4 connections x 128 streams x 16 KB of one-byte references: RSS {rss_kb()} kB")
    for s in socks:
        s.close()
    sent, line = chunked_endless()
    print(f"  HTTP/1.1 endless chunk-size line, {sent // (1024 * 1024)} MiB sent before the answer '{line}': RSS {rss_kb()} kB")
    statuses, size = big_writes()
    print(f"  60 keyed 256 KiB writes: answers {statuses}, document {size} bytes: RSS {rss_kb()} kB")
elif mode == "chaves":
    secs = float(sys.argv[5])
    counts = {}
    c = http.client.HTTPConnection("127.0.0.1", port, source_address=("127.0.0.202", 0))
    end = time.time() + secs
    while time.time() < end:
        c.request("POST", "/api/remote-state", "{}", {"content-type": "application/json", "x-remote-key": "zzzzzz"})
        r = c.getresponse()
        r.read()
        counts[r.status] = counts.get(r.status, 0) + 1
    total = sum(counts.values())
    print(f"wrong-key client: {total / secs:.0f} requests/s, answers {counts}: "
          f"{counts.get(401, 0) / secs:.2f} wrong keys/s looked at")
