#!/usr/bin/env python3
"""Writes the hand-made byte streams of tests/vt/fixtures/xterm as NAME.COLSxROWS.in.

Each stream exercises one behaviour; `xterm_oracle capture` then records what
xterm shows for it. Streams recorded from real programs (dialog, whiptail) are
kept beside them and are not written here.

usage: make_streams.py [DIR]
"""
import os
import sys

E = "\x1b"
C = "\x1b["
FILL10 = C + "1;1HABCDEFGHIJ"  # fills row 0 of a 10-column screen: wrap pending

# (name, cols, rows, stream)
STREAMS = []


def add(name, cols, rows, stream):
    STREAMS.append((name, cols, rows, stream))


# ---------------------------------------------------------------- saved cursors
add("saved-decsc-decrc", 20, 6, C + "2;3H" + E + "7" + C + "5;10HX" + E + "8Y")
add("saved-csi-s-u", 20, 6, C + "2;3H" + C + "s" + C + "5;10HX" + C + "uY")
add("saved-charsets", 20, 6, E + "(0" + E + "7" + E + "(B" + C + "1;1Hq" + E + "8q" + E + "(Bq")
add("saved-shift-state", 20, 6, E + ")0\x0e" + E + "7\x0f" + C + "1;1Hq" + E + "8q\x0fq")
add("saved-origin", 20, 6, C + "2;5r" + C + "?6h" + E + "7" + C + "?6l" + E + "8" + C + "1;1HX")
add("saved-autowrap-off", 20, 6, C + "?7l" + E + "7" + C + "?7h" + E + "8" + C + "1;18HABCDE")
add("saved-autowrap-on", 20, 6, E + "7" + C + "?7l" + E + "8" + C + "1;18HABCDE")
add("saved-nothing-saved", 20, 6, C + "3;4H" + E + "8X")
add("saved-nothing-saved-origin", 20, 6, C + "2;5r" + C + "?6h" + E + "8" + C + "1;1HX")
add("saved-nothing-saved-charset", 20, 6, E + "(0" + E + "8q")
add("saved-no-pending-wrap", 20, 6, C + "1;20HA" + E + "7" + C + "3;1H" + E + "8B")
add("saved-pending-wrap-csi-u", 20, 6, C + "2;20HA" + C + "s" + C + "4;1H" + C + "uB")
add("saved-per-screen-47", 20, 6,
    C + "2;2H" + E + "7" + C + "?47h" + C + "4;4H" + E + "7" + C + "1;1H" + E + "8X" + C + "?47l" + E + "8Y")
add("saved-per-screen-stay-alt", 20, 6,
    C + "2;2H" + E + "7" + C + "?47h" + C + "4;4H" + E + "7" + C + "?47l" + C + "?47h" + C + "1;1H" + E + "8X")
add("saved-alt-slot-empty", 20, 6, C + "2;5H" + E + "7" + C + "?1047h" + C + "4;4H" + E + "8X")
add("saved-1048-twice", 20, 6,
    C + "2;2H" + C + "?1048h" + C + "4;4H" + C + "?1048h" + C + "1;1H" + C + "?1048lX" + C + "1;1H" + C + "?1048lY")
add("saved-1048-restore-twice", 20, 6,
    C + "2;2H" + C + "?1048h" + C + "5;5H" + C + "?1048lX" + C + "6;1H" + C + "?1048lY")
add("saved-1049-roundtrip", 20, 6,
    "prompt$ " + C + "?1049h" + C + "3;3Halt" + C + "?1049lX")
add("saved-1049-twice-out", 20, 6,
    "a\r\nprompt$ " + C + "?1049h" + C + "3;3Halt" + C + "?1049l" + C + "6;1H" + C + "?1049lX")
add("saved-1049-twice-in", 20, 6,
    C + "2;2H" + C + "?1049h" + C + "4;4Halt" + C + "?1049h" + C + "5;5H" + C + "?1049lX")
add("saved-1049-clears-alt", 20, 6,
    C + "?1049hold" + C + "?1049l" + C + "?47h")
add("saved-1049-attributes", 20, 6,
    E + "(0" + C + "?1049h" + E + "(B" + C + "?1049lq")
add("saved-1049-decsc-alt", 20, 6,
    C + "2;2H" + C + "?1049h" + C + "3;3H" + E + "7" + C + "?1049l" + C + "?47h" + C + "1;1H" + E + "8X")
add("saved-1047-clears-on-exit", 20, 6, C + "?1047halt" + C + "?1047l" + C + "?47h")
add("saved-47-keeps", 20, 6, C + "?47halt" + C + "?47l" + C + "?47h")
add("saved-decstr", 20, 6, C + "3;3H" + E + "7" + C + "!p" + C + "5;5H" + E + "8X")
add("saved-1049-exit-only", 20, 6, C + "3;5H" + C + "?1049lX")
add("saved-1049-exit-after-decsc", 20, 6, C + "2;4H" + E + "7" + C + "5;5H" + C + "?1049lX")
add("saved-1049-pending-wrap", 20, 6, C + "1;20HA" + C + "?1049h" + C + "?1049lB")
add("saved-ris", 20, 6, C + "3;3H" + E + "7abc" + E + "c" + C + "5;5H" + E + "8X")
add("saved-decsc-origin-rows", 20, 6, C + "2;5r" + C + "?6h" + C + "2;2H" + E + "7" + C + "r" + E + "8X")

# ---------------------------------------------------------------- the pending wrap
WRAP_CONTROLS = [
    ("ht", "\t"), ("cht", C + "I"), ("cbt", C + "Z"), ("bs", "\b"), ("cr", "\r"), ("lf", "\n"),
    ("vt", "\x0b"), ("ff", "\x0c"), ("ind", E + "D"), ("nel", E + "E"), ("ri", E + "M"),
    ("cuu", C + "A"), ("cud", C + "B"), ("cuf", C + "C"), ("cub", C + "D"), ("cup", C + "1;10H"),
    ("cha", C + "10G"), ("hpa", C + "10`"), ("hpr", C + "a"), ("vpa", C + "1d"), ("vpr", C + "e"),
    ("cnl", C + "E"), ("cpl", C + "F"),
    ("sgr", C + "1m"), ("ed0", C + "J"), ("ed1", C + "1J"), ("el0", C + "K"), ("el1", C + "1K"),
    ("el2", C + "2K"), ("ech", C + "X"), ("ich", C + "@"), ("dch", C + "P"), ("il", C + "L"),
    ("dl", C + "M"), ("su", C + "S"), ("sd", C + "T"), ("bel", "\x07"), ("nul", "\x00"), ("so-si", "\x0e\x0f"),
    ("decsc", E + "7"), ("decrc", E + "7" + E + "8"), ("decstbm", C + "1;4r"), ("irm", C + "4h"),
    ("decawm-on", C + "?7h"), ("decawm-off", C + "?7l"), ("dectcem", C + "?25l"), ("scs", E + "(B"),
    ("osc-title", E + "]2;t\x07"), ("hts", E + "H"), ("tbc", C + "3g"), ("decscusr", C + "2 q"),
    ("rep", C + "b"), ("dsr", C + "5n"), ("decsca", C + "1\"q"), ("decsel", C + "?K"),
    ("su0", C + "0S"), ("decslrm", C + "?69h" + C + "2;9s"), ("decom", C + "?6h"),
    ("alt47", C + "?47h"), ("alt1049", C + "?1049h"),
]
for name, ctl in WRAP_CONTROLS:
    add("wrap-" + name, 10, 4, FILL10 + ctl + "Z")
add("wrap-ht-two", 10, 4, FILL10 + "\t\tZ")
add("wrap-hts-last-column", 10, 4, C + "1;10H" + E + "H" + C + "2;1H\t\tZ")
add("wrap-hts-pending", 10, 4, FILL10 + E + "H" + C + "2;1H\t\tZ")
add("wrap-tab-to-last", 10, 4, C + "1;1H\t\tAB")
add("wrap-tab-to-last-text", 10, 4, C + "1;1Hx\t\tABC")
add("wrap-no-autowrap", 10, 4, C + "?7l" + FILL10 + "KLM")
add("wrap-autowrap-off-while-pending", 10, 4, FILL10 + C + "?7lZ" + C + "?7hY")
add("wrap-bottom-scrolls", 10, 4, C + "4;1HABCDEFGHIJK")
add("wrap-bottom-lf", 10, 4, C + "4;1HABCDEFGHIJ\nZ")
add("wrap-region-bottom", 10, 4, C + "1;2r" + C + "2;1HABCDEFGHIJKL")
add("wrap-below-region", 10, 4, C + "1;2r" + C + "4;1HABCDEFGHIJKL")
add("wrap-wide-at-edge", 10, 4, C + "1;10H\u4e2d")
add("wrap-wide-pending", 10, 4, C + "1;9H\u4e2d\u4e2d")
add("wrap-irm-pending", 10, 4, FILL10 + C + "4hZ" + C + "4l")
add("wrap-combining-pending", 10, 4, FILL10 + "\u0301Z")

# ---------------------------------------------------------------- REP
add("rep-basic", 20, 4, "A" + C + "3b")
add("rep-zero-is-one", 20, 4, "A" + C + "0b")
add("rep-default", 20, 4, "A" + C + "b")
add("rep-after-cr", 20, 4, "A\r" + C + "3b")
add("rep-after-sgr", 20, 4, "A" + C + "1m" + C + "3b")
add("rep-after-cup", 20, 4, "A" + C + "2;1H" + C + "3b")
add("rep-after-esc", 20, 4, "A" + E + "7" + C + "3b")
add("rep-after-osc", 20, 4, "A" + E + "]2;t\x07" + C + "3b")
add("rep-after-bel", 20, 4, "A\x07" + C + "3b")
add("rep-after-nul", 20, 4, "A\x00" + C + "3b")
add("rep-twice", 20, 4, "A" + C + "2b" + C + "2b")
add("rep-nothing-written", 20, 4, C + "3bX")
add("rep-wide", 20, 4, "\u4e2d" + C + "3b")
add("rep-wraps", 10, 4, "AB" + C + "12b")
add("rep-huge", 10, 4, "x" + C + "65535b")
add("rep-combining", 20, 4, "x\u0301" + C + "2b")
add("rep-dec-graphics", 20, 4, E + "(0q" + C + "3b")
add("rep-charset-changed", 20, 4, E + "(0q" + E + "(B" + C + "3b")
add("rep-space", 20, 4, "A " + C + "3bX")
add("rep-after-tab", 20, 4, "A\t" + C + "3b")
add("rep-irm", 20, 4, "xyz\r" + C + "4hA" + C + "2b" + C + "4l")
add("rep-no-autowrap", 10, 4, C + "?7lAB" + C + "20bX")

# ---------------------------------------------------------------- cursor motion and margins
REGION = C + "3;6r"
add("motion-cuu-inside", 20, 8, REGION + C + "5;5H" + C + "10AX")
add("motion-cuu-above", 20, 8, REGION + C + "2;5H" + C + "10AX")
add("motion-cuu-below", 20, 8, REGION + C + "8;5H" + C + "10AX")
add("motion-cud-inside", 20, 8, REGION + C + "4;5H" + C + "10BX")
add("motion-cud-below", 20, 8, REGION + C + "7;5H" + C + "10BX")
add("motion-cud-above", 20, 8, REGION + C + "1;5H" + C + "10BX")
add("motion-cnl-cpl", 20, 8, REGION + C + "4;5H" + C + "9EX" + C + "9FY")
add("motion-vpa", 20, 8, REGION + C + "4;5H" + C + "20dX")
add("motion-vpa-origin", 20, 8, REGION + C + "?6h" + C + "20dX" + C + "0dY")
add("motion-vpr", 20, 8, REGION + C + "4;5H" + C + "20eX")
add("motion-vpr-origin", 20, 8, REGION + C + "?6h" + C + "20eX")
add("motion-cup-edges", 20, 8, REGION + C + "99;99HX" + C + "0;0HY")
add("motion-cup-origin", 20, 8, REGION + C + "?6h" + C + "99;99HX" + C + "0;0HY")
add("motion-hpa-cha-hpr", 20, 8, C + "2;5H" + C + "99`X" + C + "3;5H" + C + "99GY" + C + "4;5H" + C + "99aZ")
add("motion-cuf-cub", 20, 8, C + "2;5H" + C + "99CX" + C + "3;5H" + C + "99DY")
add("motion-origin-home", 20, 8, REGION + C + "?6hX" + C + "?6lY")
add("motion-count-zero", 20, 8, C + "4;4H" + C + "0A" + C + "0C" + C + "0BX")
add("motion-count-max", 20, 8, C + "4;4H" + C + "65535A" + C + "65535CX" + C + "65535B" + C + "65535DY")
add("motion-region-invalid", 20, 8, C + "5;5H" + C + "6;3rX" + C + "4;4r" + C + "10AY")
add("motion-region-clamped", 20, 8, C + "2;99r" + C + "5;1H" + C + "99BX")
add("motion-ri-above-region", 20, 8, REGION + C + "2;1H" + E + "M" + E + "M" + E + "MX")
add("motion-lf-below-region", 20, 8, "top" + REGION + C + "7;1H\n\n\nX")

# ---------------------------------------------------------------- tab stops
add("tabs-default", 30, 3, "\tA\tB\tC\tD\tE")
add("tabs-tbc0", 30, 3, C + "1;9H" + C + "0g\r\tX")
add("tabs-tbc3", 30, 3, C + "3g\tX\r\n" + E + "H\tY")
add("tabs-hts", 30, 3, C + "1;4H" + E + "H" + C + "1;12H" + E + "H\r\tA\tB\tC")
add("tabs-cht", 30, 3, C + "3IX" + C + "2;1H" + C + "99IY")
add("tabs-cbt", 30, 3, C + "1;27H" + C + "2ZX" + C + "2;5H" + C + "9ZY")
add("tabs-cbt-zero", 30, 3, C + "1;12H" + C + "0ZX")
add("tabs-tbc-default", 30, 3, C + "1;17H" + C + "g\r\t\tX")
add("tabs-end-of-line", 30, 3, "\t\t\t\t\tX")
add("tabs-right-margin", 30, 3, C + "?69h" + C + "1;20s" + C + "1;1H\t\t\t\tX")
add("tabs-beyond-right-margin", 30, 3, C + "?69h" + C + "1;20s" + C + "1;22H\t\tX")
add("tabs-cbt-left-margin", 30, 3, C + "?69h" + C + "12;25s" + C + "1;20H" + C + "5ZX")
add("tabs-cbt-left-of-margin", 30, 3, C + "?69h" + C + "12;25s" + C + "1;11H" + C + "5ZX")
add("tabs-decstr", 30, 3, C + "3g" + C + "!p\tX")
add("tabs-ris", 30, 3, C + "3g" + E + "c\tX")

# ---------------------------------------------------------------- reverse wraparound
add("revwrap-bs", 10, 4, C + "?45h" + C + "2;1H\bX")
add("revwrap-bs-off", 10, 4, C + "2;1H\bX")
add("revwrap-no-autowrap", 10, 4, C + "?45h" + C + "?7l" + C + "2;1H\bX")
add("revwrap-top-left", 10, 4, C + "?45h" + C + "1;1H\bX")
add("revwrap-pending", 10, 4, C + "?45h" + FILL10 + "\bZ")
add("revwrap-pending-off", 10, 4, FILL10 + "\bZ")
add("revwrap-cub", 10, 4, C + "?45h" + C + "3;3H" + C + "15DX")
add("revwrap-cub-pending", 10, 4, C + "?45h" + FILL10 + C + "3DZ")
add("revwrap-bs-twice", 10, 4, C + "?45h" + C + "3;2H\b\b\bX")
add("revwrap-region-top", 10, 4, C + "?45h" + C + "2;3r" + C + "2;1H\bX")
add("revwrap-left-margin", 10, 4, C + "?45h" + C + "?69h" + C + "3;8s" + C + "2;3H\bX")
add("revwrap-left-margin-cub", 10, 4, C + "?45h" + C + "?69h" + C + "3;8s" + C + "2;4H" + C + "5DX")
add("revwrap-huge", 10, 4, C + "?45h" + C + "4;5H" + C + "65535DX")
add("revwrap-decstr", 10, 4, C + "?45h" + C + "!p" + C + "2;1H\bX")

# ---------------------------------------------------------------- left and right margins
LR = C + "?69h" + C + "5;15s"  # columns 4..14 of a 20-column screen
GRID6 = "".join(C + "%d;1H" % (r + 1) + (chr(ord("a") + r) * 20) for r in range(6))
add("lr-print-wraps", 20, 6, LR + C + "2;13HABCDEFGH")
add("lr-print-outside", 20, 6, LR + C + "2;17HABCDEFGH")
add("lr-print-left-of-margin", 20, 6, LR + C + "2;1HABCDEFGHIJKLMNOPQR")
add("lr-decslrm-homes", 20, 6, C + "3;3H" + LR + "X")
add("lr-csi-s-saves-without-69", 20, 6, C + "2;3H" + C + "5;15s" + C + "4;4H" + C + "uX")
add("lr-csi-s-with-69", 20, 6, C + "?69h" + C + "2;3H" + C + "s" + C + "4;4H" + C + "uX")
add("lr-invalid", 20, 6, C + "?69h" + C + "10;10s" + C + "2;18HABCD")
add("lr-invalid-reversed", 20, 6, C + "?69h" + C + "12;5s" + C + "2;18HABCD")
add("lr-right-clamped", 20, 6, C + "?69h" + C + "5;99s" + C + "2;18HABCD")
add("lr-left-default", 20, 6, C + "?69h" + C + ";8s" + C + "2;6HABCD")
add("lr-reset-69", 20, 6, LR + C + "?69l" + C + "2;13HABCDEFGH")
add("lr-decslrm-ignored-without-69", 20, 6, C + "5;15s" + C + "?69h" + C + "2;13HABCDEFGH")
add("lr-il", 20, 6, GRID6 + LR + C + "3;8H" + C + "2L")
add("lr-dl", 20, 6, GRID6 + LR + C + "3;8H" + C + "2M")
add("lr-il-outside", 20, 6, GRID6 + LR + C + "3;2H" + C + "2L")
add("lr-il-region", 20, 6, GRID6 + LR + C + "2;5r" + C + "3;8H" + C + "9L")
add("lr-ich", 20, 6, GRID6 + LR + C + "2;8H" + C + "3@")
add("lr-ich-huge", 20, 6, GRID6 + LR + C + "2;8H" + C + "99@")
add("lr-ich-outside", 20, 6, GRID6 + LR + C + "2;17H" + C + "2@" + C + "3;2H" + C + "2@")
add("lr-dch", 20, 6, GRID6 + LR + C + "2;8H" + C + "3P")
add("lr-dch-outside", 20, 6, GRID6 + LR + C + "2;17H" + C + "2P" + C + "3;2H" + C + "2P")
add("lr-ech", 20, 6, GRID6 + LR + C + "2;12H" + C + "6X")
add("lr-el-ed", 20, 6, GRID6 + LR + C + "2;8H" + C + "K" + C + "5;8H" + C + "J")
add("lr-su", 20, 6, GRID6 + LR + C + "2S")
add("lr-sd", 20, 6, GRID6 + LR + C + "2T")
add("lr-su-region", 20, 6, GRID6 + LR + C + "2;4r" + C + "S")
add("lr-lf-scrolls", 20, 6, GRID6 + LR + C + "6;8H\nX")
add("lr-lf-outside", 20, 6, GRID6 + LR + C + "6;2H\nX")
add("lr-ri-scrolls", 20, 6, GRID6 + LR + C + "1;8H" + E + "MX")
add("lr-ri-outside", 20, 6, GRID6 + LR + C + "1;18H" + E + "MX")
add("lr-wrap-scrolls", 20, 6, GRID6 + LR + C + "6;12HABCDEFGH")
add("lr-origin", 20, 6, LR + C + "2;5r" + C + "?6h" + C + "1;1HX" + C + "99;99HY")
add("lr-origin-wrap", 20, 6, LR + C + "?6h" + C + "1;9HABCDEFGHIJK")
add("lr-cr", 20, 6, LR + C + "2;10H\rX" + C + "3;2H\rY")
add("lr-cuf-cub", 20, 6, LR + C + "2;10H" + C + "99CX" + C + "3;10H" + C + "99DY" + C + "4;17H" + C + "99CZ")
add("lr-cub-outside", 20, 6, LR + C + "2;3H" + C + "99DX")
add("lr-cha-hpa", 20, 6, LR + C + "2;10H" + C + "99GX" + C + "3;10H" + C + "1`Y")
add("lr-bs-at-margin", 20, 6, LR + C + "2;5H\bX")
add("lr-nel", 20, 6, LR + C + "2;10H" + E + "EX")
add("lr-sl", 20, 6, GRID6 + LR + C + "2;4r" + C + "2 @")
add("lr-sr", 20, 6, GRID6 + LR + C + "2;4r" + C + "3 A")
add("lr-sl-inside", 20, 6, GRID6 + LR + C + "2;4r" + C + "3;8H" + C + "2 @")
add("lr-sr-inside", 20, 6, GRID6 + LR + C + "2;4r" + C + "3;8H" + C + "3 A")
add("lr-sr-huge-inside", 20, 6, GRID6 + LR + C + "3;8H" + C + "65535 A")
add("lr-sl-zero-inside", 20, 6, GRID6 + LR + C + "3;8H" + C + "0 @")
add("lr-sl-below-region", 20, 6, GRID6 + LR + C + "2;4r" + C + "6;8H" + C + "2 @")
add("lr-decic-below-region", 20, 6, GRID6 + LR + C + "2;4r" + C + "6;8H" + C + "2'}")
add("lr-sl-full", 20, 6, GRID6 + C + "3 @")
add("lr-sr-huge", 20, 6, GRID6 + LR + C + "99 A")
add("lr-sl-zero", 20, 6, GRID6 + C + "0 @")
add("lr-decic", 20, 6, GRID6 + LR + C + "2;4r" + C + "3;7H" + C + "2'}")
add("lr-decdc", 20, 6, GRID6 + LR + C + "2;4r" + C + "3;7H" + C + "2'~")
add("lr-decic-full", 20, 6, GRID6 + C + "3;7H" + C + "'}")
add("lr-decdc-huge", 20, 6, GRID6 + LR + C + "3;7H" + C + "99'~")
add("lr-decic-outside", 20, 6, GRID6 + LR + C + "3;2H" + C + "2'}" + C + "3;18H" + C + "2'~")
add("lr-decaln-keeps", 20, 6, LR + E + "#8" + C + "3;13HABCDEF")
add("lr-decstr", 20, 6, LR + C + "!p" + C + "2;13HABCDEFGH")
# After a soft reset CSI s saves the cursor again instead of setting margins.
add("lr-decstr-ends-69", 20, 6, C + "?69h" + C + "!p" + C + "5;15s" + C + "2;13HABCDEFGH")
add("lr-wide-at-margin", 20, 6, LR + C + "2;14H\u4e2d\u4e2d")
add("lr-irm", 20, 6, GRID6 + LR + C + "4h" + C + "2;8HXY" + C + "4l")
add("lr-rep", 20, 6, LR + C + "2;12HA" + C + "6b")
add("lr-alt-screen", 20, 6, LR + C + "?1049h" + C + "2;13HABCDEFGH")

# ---------------------------------------------------------------- selective erase
PROT = C + "1\"q"
UNPROT = C + "0\"q"
add("sel-decsel-0", 20, 4, "ab" + PROT + "CD" + UNPROT + "ef" + C + "1;1H" + C + "?K")
add("sel-decsel-1", 20, 4, "ab" + PROT + "CD" + UNPROT + "ef" + C + "?1K")
add("sel-decsel-2", 20, 4, "ab" + PROT + "CD" + UNPROT + "ef" + C + "?2K")
add("sel-decsed-0", 20, 4, "ab" + PROT + "CD" + UNPROT + "ef\r\nxy" + PROT + "Z" + C + "1;2H" + C + "?J")
add("sel-decsed-1", 20, 4, "ab" + PROT + "CD" + UNPROT + "ef\r\nxy" + PROT + "Z" + UNPROT + "w" + C + "?1J")
add("sel-decsed-2", 20, 4, "ab" + PROT + "CD" + UNPROT + "ef\r\nxy" + PROT + "Z" + UNPROT + "w" + C + "?2J")
add("sel-ed-erases-all", 20, 4, "ab" + PROT + "CD" + UNPROT + "ef" + C + "2J")
add("sel-el-erases-all", 20, 4, "ab" + PROT + "CD" + UNPROT + "ef" + C + "2K")
add("sel-ech", 20, 4, "ab" + PROT + "CD" + UNPROT + "ef" + C + "1;1H" + C + "6X")
add("sel-decsca-2", 20, 4, "ab" + PROT + C + "2\"qCD" + "ef" + C + "?2K")
add("sel-decsca-default", 20, 4, "ab" + PROT + C + "\"qCD" + "ef" + C + "?2K")
add("sel-sgr0-keeps", 20, 4, PROT + C + "0mAB" + C + "?2K")
add("sel-decsc-saves", 20, 4, PROT + E + "7" + UNPROT + E + "8AB" + UNPROT + "cd" + C + "?2K")
add("sel-decstr-clears", 20, 4, PROT + C + "!pAB" + C + "?2K")
add("sel-overwrite-unprotects", 20, 4, PROT + "AB" + UNPROT + "\rx" + C + "?2K")
add("sel-erased-unprotected", 20, 4, PROT + "AB" + UNPROT + C + "2K" + C + "1;1H" + C + "?2K")
add("sel-decsed-3", 20, 4, "ab" + PROT + "CD" + C + "?3J")
add("sel-ich-dch-move", 20, 4, PROT + "AB" + UNPROT + "cd\r" + C + "2@" + C + "?2K")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "vt", "fixtures", "xterm")
    names = set()
    for name, cols, rows, stream in STREAMS:
        assert name not in names, name
        names.add(name)
        with open(os.path.join(folder, "%s.%dx%d.in" % (name, cols, rows)), "wb") as f:
            f.write(stream.encode("utf-8"))
    print("%d streams" % len(STREAMS))


if __name__ == "__main__":
    main()
