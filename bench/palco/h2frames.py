"""HTTP/2 frames and HPACK integers written by hand, for the attack tools that must send what
no well-behaved client library would."""
import struct


def frame(t, flags, sid, payload):
    return struct.pack(">I", len(payload))[1:] + bytes([t, flags]) + struct.pack(">I", sid) + payload


def hint(v, bits, first=0):
    """An HPACK integer with a prefix of `bits` bits, the prefix's other bits from `first`."""
    m = (1 << bits) - 1
    if v < m:
        return bytes([first | v])
    out = [first | m]
    v -= m
    while v >= 128:
        out.append((v & 127) | 128)
        v >>= 7
    out.append(v)
    return bytes(out)
