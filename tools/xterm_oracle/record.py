#!/usr/bin/env python3
"""Records what a program writes to its terminal, for fixtures of real programs.

  record.py [--cols N] [--rows N] [--keys BYTES] [--prefix TEXT] [--suffix TEXT] OUT -- PROGRAM ARGS...

Runs PROGRAM on a fresh PTY of the given size with TERM=xterm, types --keys (C escapes
allowed, e.g. '\\r') once it has drawn, and writes to OUT: --prefix, everything the program
wrote, then --suffix (for example a shell prompt, so the fixture shows where it lands).
"""
import argparse
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time


def unescape(s):
    return s.encode("utf-8").decode("unicode_escape").encode("latin-1")


def main():
    argv = sys.argv[1:]
    if "--" not in argv:
        sys.exit(__doc__)
    cut = argv.index("--")
    p = argparse.ArgumentParser()
    p.add_argument("--cols", type=int, default=80)
    p.add_argument("--rows", type=int, default=24)
    p.add_argument("--keys", default="\\r")
    p.add_argument("--prefix", default="")
    p.add_argument("--suffix", default="")
    p.add_argument("out")
    a = p.parse_args(argv[:cut])
    cmd = argv[cut + 1:]
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", a.rows, a.cols, 0, 0))
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8", COLUMNS=str(a.cols), LINES=str(a.rows))
        os.execvpe(cmd[0], cmd, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", a.rows, a.cols, 0, 0))
    out = bytearray()
    start = time.time()
    typed = False
    while True:
        r, _, _ = select.select([fd], [], [], 0.1)
        if r:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            out += data
        if not typed and time.time() - start > 1.0:
            os.write(fd, unescape(a.keys))
            typed = True
        if time.time() - start > 15:
            break
    os.waitpid(pid, 0)
    with open(a.out, "wb") as f:
        f.write(unescape(a.prefix) + bytes(out) + unescape(a.suffix))


if __name__ == "__main__":
    main()
