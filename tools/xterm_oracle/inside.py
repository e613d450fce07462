#!/usr/bin/env python3
# Runs inside xterm: writes a byte stream to the terminal, asks xterm where the
# cursor is (turning an origin-relative answer into a screen position), then has
# xterm print the screen through its printerCommand.
# usage: inside.py STREAM CURSOR_OUT
import os
import re
import select
import sys
import termios
import time
import tty

fd = sys.stdin.fileno()
out = sys.stdout.fileno()
tty.setraw(fd)  # no output processing: the stream's bytes reach xterm unchanged


def write(b):
    while b:
        n = os.write(out, b)
        b = b[n:]


def ask(query, pattern, timeout=3.0):
    write(query)
    got = b""
    end = time.time() + timeout
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            got += os.read(fd, 1024)
            m = re.search(pattern, got)
            if m:
                return m
    return None


with open(sys.argv[1], "rb") as f:
    data = f.read()
write(data)
origin = ask(b"\x1b[?6$p", rb"\x1b\[\?6;(\d)\$y")
top = 1
left = 1
if origin and origin.group(1) in (b"1", b"3"):
    m = ask(b"\x1bP$qr\x1b\\", rb"\x1bP1\$r(\d+);(\d+)r")
    if m:
        top = int(m.group(1))
    lr = ask(b"\x1b[?69$p", rb"\x1b\[\?69;(\d)\$y")
    if lr and lr.group(1) in (b"1", b"3"):
        m = ask(b"\x1bP$qs\x1b\\", rb"\x1bP1\$r(\d+);(\d+)s")
        if m:
            left = int(m.group(1))
pos = ask(b"\x1b[6n", rb"\x1b\[(\d+);(\d+)R")
with open(sys.argv[2], "w") as f:
    if pos:
        f.write("cursor %d %d\n" % (int(pos.group(1)) + top - 2, int(pos.group(2)) + left - 2))
    else:
        f.write("cursor ? ?\n")
# xterm prints cells in the character set that is active when it prints: back to ASCII first.
write(b"\x1b(B\x1b)B\x0f")
write(b"\x1b[i")  # MC: print the whole screen (printerExtent)
time.sleep(0.5)
