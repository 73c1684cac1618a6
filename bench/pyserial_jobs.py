#!/usr/bin/env python3
"""The tool's everyday jobs done the straightforward way with pyserial, for bench_tool_jobs:

    python3 bench/pyserial_jobs.py PORT ls
    python3 bench/pyserial_jobs.py PORT get NAME FILE
    python3 bench/pyserial_jobs.py PORT call COUNT
    python3 bench/pyserial_jobs.py PORT frame FILE.png

Each job runs the idle step before its command, as the tool does, and prints what the tool
prints: a listing line per entry, a register value per read; get and frame write the file
(frame as an 8-bit RGB PNG at zlib level 4, the tool's default). The camera must already run at
230400 baud with its messages off.
"""
import array
import struct
import sys
import zlib

import serial

from pyserial_receive import expect, idle  # the same idle step and exact reads

def listing(port, out):
    idle(port)
    port.write(b"LS\r")
    expect(port, b"ACK\r")
    # Everything up to the prompt (a ':' after the last line's CR), in the blocks that arrive.
    data = bytearray(b"\r")
    while not data.endswith(b"\r:"):
        data += port.read(max(1, port.in_waiting))
    lines = []
    for line in bytes(data[1:-2]).split(b"\r"):
        # "NAME        " ATTRS SIZE
        name, rest = line[1:13], line[14:].split()
        lines.append(b"%s\t%s\t%s\n" % (name.strip(), rest[1] if len(rest) > 1 else b"", rest[0]))
    out.write(b"".join(lines))


def get(port, name, path):
    idle(port)
    port.write(b'PR "' + name.encode() + b'"\r')
    expect(port, b"ACK\r")
    size = int(port.read_until(b"\r")[:-1])
    with open(path, "wb") as file:
        left = size
        while left:
            chunk = port.read(min(left, 1 << 16))
            if not chunk:
                raise RuntimeError("file cut short")
            file.write(chunk)
            left -= len(chunk)
    expect(port, b":")


def call(port, count, out):
    for address in range(count):
        idle(port)
        port.write(b"CR %d\r" % address)
        expect(port, b"ACK\r")
        value = port.read_until(b"\r")[:-1]
        expect(port, b":")
        out.write(value + b"\n")


def frame(port, path):
    idle(port)
    port.write(b"SF 0 0\r")
    expect(port, b"ACK\r")
    columns = []
    for _ in range(640):
        expect(port, b"DAT: ")
        column = array.array("H")
        column.frombytes(port.read(960))
        columns.append(column)
        expect(port, b"\r")
    expect(port, b":")
    # RGB565 to 8-bit RGB through a table, column-major to rows.
    table = [bytes(((v >> 11) * 255 // 31, ((v >> 5) & 63) * 255 // 63, (v & 31) * 255 // 31))
             for v in range(65536)]
    rows = [b"\0" + b"".join(table[column[y]] for column in columns) for y in range(480)]
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 640, 480, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(b"".join(rows), 4)) + chunk(b"IEND", b""))
    with open(path, "wb") as file:
        file.write(png)


def main():
    path, job = sys.argv[1], sys.argv[2]
    with serial.Serial(path, 230400, timeout=5) as port:
        out = sys.stdout.buffer
        if job == "ls":
            listing(port, out)
        elif job == "get":
            get(port, sys.argv[3], sys.argv[4])
        elif job == "call":
            call(port, int(sys.argv[3]), out)
        elif job == "frame":
            frame(port, sys.argv[3])
        out.flush()


if __name__ == "__main__":
    main()
