#!/usr/bin/env python3
"""The same exchanges as bench_sim_receive, done the straightforward way with pyserial: the idle
step, then "SF 0 0" (a 640 x 480 frame) or "PR" of a file, read with exact-count reads.

    python3 bench/pyserial_receive.py PORT FILE REPETITIONS

The camera must already run at 230400 baud with its messages off (a client's begin leaves it so).
Prints one line per transfer: "frame SECONDS" or "file SECONDS BYTES".
"""
import sys
import time

import serial

ECHO = b":ACK\rTrakeye v1.02\r:"


def idle(port):
    port.write(b"\0\0\0\rGV\r")
    seen = b""
    while not seen.endswith(ECHO):
        byte = port.read(1)
        if not byte:
            raise RuntimeError("no idle echo")
        seen = (seen + byte)[-len(ECHO):]


def expect(port, text):
    got = port.read(len(text))
    if got != text:
        raise RuntimeError("expected %r, got %r" % (text, got))


def frame(port):
    idle(port)
    port.write(b"SF 0 0\r")
    expect(port, b"ACK\r")
    pixels = bytearray()
    for _ in range(640):
        expect(port, b"DAT: ")
        pixels += port.read(960)
        expect(port, b"\r")
    expect(port, b":")
    return len(pixels)


def file(port, name):
    idle(port)
    port.write(b'PR "' + name.encode() + b'"\r')
    expect(port, b"ACK\r")
    size = int(port.read_until(b"\r")[:-1])
    content = port.read(size)
    expect(port, b":")
    return len(content)


def main():
    path, name, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with serial.Serial(path, 230400, timeout=2) as port:
        for _ in range(repetitions):
            start = time.perf_counter()
            frame(port)
            print("frame %.6f" % (time.perf_counter() - start), flush=True)
        for _ in range(repetitions):
            start = time.perf_counter()
            size = file(port, name)
            print("file %.6f %d" % (time.perf_counter() - start, size), flush=True)


if __name__ == "__main__":
    main()
