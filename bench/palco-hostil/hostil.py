#!/usr/bin/env python3
"""Attacks from the venue's network against a running stage server, each bounded in time,
connections and bytes, all on loopback addresses, printing the figures they are judged by.

  hostil.py PID PORT KEY vagas      64 addresses x 64 connections holding half-open HTTP/2
                                    streams (kept company by pings) or unfinished POST bodies,
                                    reopened as they fall, for 40 s; meanwhile a new phone
                                    connects and writes once a second and a phone already
                                    connected polls every 120 ms
  hostil.py PID PORT KEY retidos    without the key: 128 connections from 8 addresses, each with
                                    4 unfinished 1 MiB POST bodies and 120 streams of 60 KB
                                    headers; resident memory before, at its peak, after
  hostil.py PID PORT KEY chaves     wrong keys from 247 addresses for 10 s: key checks a second
                                    over all addresses; a phone with the right key at one of
                                    those addresses writes every 250 ms
  hostil.py PID PORT KEY respostas  with the key: the document padded as far as the server takes
                                    it, then 8 connections x 128 GET streams that never open
                                    their flow-control window, a write after each
"""
import os
import http.client
import json
import random
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "palco"))
from h2frames import frame, hint  # noqa: E402

pid, port, key, mode = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
PREFACE = b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"


def rss_mb():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS"):
            return int(line.split()[1]) // 1024
    return 0


def literal(name, value):
    """HPACK literal field without indexing, new name, no Huffman."""
    return b"\x00" + hint(len(name), 7) + name + hint(len(value), 7) + value


def headers_frames(sid, block, end_stream):
    """HEADERS then CONTINUATION frames of at most 16 KB."""
    out, first = b"", True
    while True:
        part, block = block[:16384], block[16384:]
        flags = (0x4 if not block else 0) | (0x1 if end_stream and first else 0)
        out += frame(0x1 if first else 0x9, flags, sid, part)
        first = False
        if not block:
            return out


def connect(source, timeout=5):
    s = socket.socket()
    s.bind((source, 0))
    s.settimeout(timeout)
    s.connect(("127.0.0.1", port))
    return s


def phone_write(source, cookie=None, timeout=3.0):
    """One keyed write on a new connection: (status, seconds, set-cookie)."""
    t0 = time.monotonic()
    try:
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout, source_address=(source, 0))
        h = {"content-type": "application/json", "x-remote-key": key}
        if cookie:
            h["cookie"] = cookie
        c.request("POST", "/api/remote-state", body=json.dumps({"params": {"hue": random.random()}}), headers=h)
        r = c.getresponse()
        r.read()
        c.close()
        return r.status, time.monotonic() - t0, r.getheader("set-cookie")
    except Exception:
        return None, time.monotonic() - t0, None


def percentile(xs, p):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(p * len(xs)))] if xs else float("nan")


# ---------------------------------------------------------------- slots
def vagas(seconds=40, addresses=64, per_address=64):
    stop = threading.Event()
    polls = {"ok": 0, "drops": 0, "fail": 0}

    def existing_phone():
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=3, source_address=("127.0.2.2", 0))
        while not stop.is_set():
            try:
                c.request("GET", "/api/remote-state")
                c.getresponse().read()
                polls["ok"] += 1
            except Exception:
                polls["drops"] += 1
                c.close()
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=3, source_address=("127.0.2.2", 0))
            time.sleep(0.12)

    poller = threading.Thread(target=existing_phone)
    poller.start()
    time.sleep(0.5)
    held = {}

    def open_one(a, i):
        try:
            s = connect(f"127.0.1.{a}", timeout=2)
            s.setblocking(False)
            if i % 2 == 0:
                block = b"\x83\x86" + literal(b":path", b"/api/remote-state") + literal(b":authority", b"127.0.0.1")
                s.send(PREFACE + frame(4, 0, 0, b"") + headers_frames(1, block, False))
            else:
                s.send(b"POST /api/remote-state HTTP/1.1\r\nHost: 127.0.0.1\r\ncontent-type: application/json\r\n"
                       b"content-length: 100000\r\n\r\n{\"a\":")
            held[(a, i)] = s
        except OSError:
            pass

    t0 = time.monotonic()
    reopened = 0
    trials = []
    filled = threading.Event()

    def new_phone():
        filled.wait()
        while not stop.is_set():
            t = time.monotonic()
            trials.append(phone_write("127.0.2.1"))
            time.sleep(max(0.0, 1 - (time.monotonic() - t)))

    phone = threading.Thread(target=new_phone)
    phone.start()
    last_ping = t0
    while time.monotonic() - t0 < seconds:
        # reopen every place lost (bounded: at most the attack's 4,096 per round)
        for a in range(1, addresses + 1):
            for i in range(per_address):
                if (a, i) not in held:
                    open_one(a, i)
                    reopened += 1
        if not filled.is_set():
            print(f"  first round: {len(held)} connections open after {time.monotonic() - t0:.1f} s")
            filled.set()
        now = time.monotonic()
        for k, s in list(held.items()):
            try:
                if s.recv(65536) == b"":
                    raise OSError
            except BlockingIOError:
                pass
            except OSError:
                s.close()
                del held[k]
        if now - last_ping > 2:
            last_ping = now
            for (a, i), s in list(held.items()):
                if i % 2 == 0:
                    try:
                        s.send(frame(6, 0, 0, b"12345678"))
                    except OSError:
                        pass
        time.sleep(0.05)
    held_at_end = len(held)
    for s in held.values():
        s.close()
    stop.set()
    poller.join()
    phone.join()
    ok = [t for st, t, _ in trials if st == 200 and t < 1.0]
    print(f"slot pinning: {addresses} addresses x {per_address} connections for {seconds} s; "
          f"held at the end {held_at_end}, opened {reopened}")
    print(f"  new phone: {len(ok)}/{len(trials)} writes done within 1 s; statuses "
          f"{[st for st, _, _ in trials]}; max {max(t for _, t, _ in trials):.2f} s")
    print(f"  existing phone (polling every 120 ms): {polls['ok']} reads, {polls['drops']} dropped")


# ---------------------------------------------------------------- held request bytes
def retidos(connections=128, addresses=8, bodies=4, header_streams=120):
    before = rss_mb()
    peak = [before]
    stop = threading.Event()

    def sample():
        while not stop.is_set():
            peak[0] = max(peak[0], rss_mb())
            time.sleep(0.2)

    sampler = threading.Thread(target=sample)
    sampler.start()
    socks = []
    refused = 0
    for c in range(connections):
        try:
            s = connect(f"127.0.4.{c % addresses + 1}")
        except OSError:
            refused += 1
            continue
        socks.append(s)
        try:
            s.sendall(PREFACE + frame(4, 0, 0, b""))
            sid = 1
            for _ in range(bodies):
                block = b"\x83\x86" + literal(b":path", b"/api/remote-state") + literal(b":authority", b"127.0.0.1") + \
                    literal(b"content-type", b"application/json") + literal(b"content-length", b"2000000")
                s.sendall(headers_frames(sid, block, False))
                chunk = frame(0, 0, sid, b"x" * 16384)
                for _ in range(64):  # 1 MiB of the 2 MB announced
                    s.sendall(chunk)
                sid += 2
            big = b"\x82\x86\x84" + literal(b":authority", b"127.0.0.1") + literal(b"x-a", b"a" * 60000)
            for _ in range(header_streams):
                s.sendall(headers_frames(sid, big, False))
                sid += 2
        except OSError:
            pass
    time.sleep(2)
    at_peak = peak[0]
    for s in socks:
        s.close()
    time.sleep(5)
    stop.set()
    sampler.join()
    print(f"held bytes without the key: {connections} connections from {addresses} addresses, {bodies} x 1 MiB "
          f"bodies + {header_streams} x 60 KB header blocks each ({refused} not connected)")
    print(f"  RSS {before} MB before, {at_peak} MB at the peak (+{at_peak - before} MB), {rss_mb()} MB 5 s after")


# ---------------------------------------------------------------- guessing keys
def chaves(seconds=10, addresses=247, workers=13):
    stop = threading.Event()
    counts = {"401": 0, "429": 0, "other": 0}
    lock = threading.Lock()
    first = phone_write("127.0.3.1")
    cookie = first[2].split(";")[0] if first[2] else None
    alphabet = "abcdefghjkmnpqrstuvwxyz23456789"

    def guesser(w):
        mine = [f"127.0.3.{a}" for a in range(1, addresses + 1) if a % workers == w]
        conns = {a: None for a in mine}
        while not stop.is_set():
            for a in mine:
                if stop.is_set():
                    break
                try:
                    if conns[a] is None:
                        conns[a] = http.client.HTTPConnection("127.0.0.1", port, timeout=3, source_address=(a, 0))
                    guess = "".join(random.choice(alphabet) for _ in range(len(key)))
                    conns[a].request("POST", "/api/remote-state", body="{}",
                                     headers={"content-type": "application/json", "x-remote-key": guess})
                    r = conns[a].getresponse()
                    r.read()
                    k = str(r.status) if r.status in (401, 429) else "other"
                    with lock:
                        counts[k] += 1
                except Exception:
                    conns[a] = None

    threads = [threading.Thread(target=guesser, args=(w,)) for w in range(workers)]
    for t in threads:
        t.start()
    time.sleep(1)
    with lock:
        base = dict(counts)
    phone = []
    t0 = time.monotonic()
    while time.monotonic() - t0 < seconds - 1:
        st, dt, _ = phone_write("127.0.3.1", cookie)
        phone.append(st)
        time.sleep(0.25)
    with lock:
        end = dict(counts)
    elapsed = time.monotonic() - t0
    stop.set()
    for t in threads:
        t.join()
    checks = (end["401"] - base["401"]) / elapsed
    print(f"key guessing from {addresses} addresses for {seconds} s ({workers} clients)")
    print(f"  key checks (401 answers) over all addresses: {checks:.1f}/s; refused unchecked (429): "
          f"{(end['429'] - base['429']) / elapsed:.1f}/s")
    print(f"  phone with the right key at a guessing address (cookie {'kept' if cookie else 'none'}): "
          f"{phone.count(200)}/{len(phone)} writes accepted, {phone.count(429)} answered 429")


# ---------------------------------------------------------------- stalled answers
def keyed_post(body):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10, source_address=("127.0.5.9", 0))
    c.request("POST", "/api/remote-state", body=json.dumps(body),
              headers={"content-type": "application/json", "x-remote-key": key})
    r = c.getresponse()
    r.read()
    c.close()
    return r.status


def respostas(connections=8, streams=128):
    # as big as the server lets the document grow: one junk member, then the known ones
    pads = [{"lixo": "x" * (1000 * 1000)}, {"cenas": [{"id": str(i), "nome": "n" * 200, "preset": "waves"}
                                                      for i in range(500)]},
            {"camCel": {"ofertas": {f"r{i}": {"sessao": "s", "sdp": "v" * 30000} for i in range(8)}}},
            {"audio": {"apps": ["a" * 200] * 250}}]
    statuses = [keyed_post(p) for p in pads]
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10, source_address=("127.0.5.9", 0))
    c.request("GET", "/api/remote-state")
    size = len(c.getresponse().read())
    c.close()
    before = rss_mb()
    socks = []
    writes = 0
    for n in range(connections):
        s = connect("127.0.5.1")
        # initial window 0: no answer body can go out
        s.sendall(PREFACE + frame(4, 0, 0, struct.pack(">HI", 4, 0)))
        socks.append(s)
    get = b"\x82\x86" + literal(b":path", b"/api/remote-state") + literal(b":authority", b"127.0.0.1")
    # each GET waits on the version of its moment: a write after each one
    for i in range(streams):
        for s in socks:
            try:
                s.sendall(headers_frames(2 * i + 1, get, True))
            except OSError:
                pass
            keyed_post({"liveDwellSec": i})
            writes += 1
    time.sleep(2)
    at_peak = rss_mb()
    for s in socks:
        s.close()
    time.sleep(3)
    print(f"stalled answers with the key: document {size} bytes (padding writes answered {statuses}), "
          f"{connections} x {streams} GET streams with a shut window, {writes} writes between them")
    print(f"  RSS {before} MB before, {at_peak} MB with them open (+{at_peak - before} MB), {rss_mb()} MB 3 s after")


{"vagas": vagas, "retidos": retidos, "chaves": chaves, "respostas": respostas}[mode]()
