#!/usr/bin/env python3
"""tests/e2e/probe.py: reads a screenshot of one korvid window (a PPM/PNM file from
`import -window ID ppm:FILE`) and answers what the end-to-end run needs to know about
what is painted: where the pane grid starts, where the rows of an open menu are, where
a block of one colour sits, and whether the cells a shell painted at the corners of its
terminal fill the pane the way `stty size` says.

Every command prints its answer on standard output and exits 0, or exits 1 with the
reason on standard error, so the run can wait until the answer is there.
"""
import sys


class Image:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise SystemExit("probe: expected an 8-bit binary PPM")
        self.w, self.h = int(fields[1]), int(fields[2])
        self.px = data[pos + 1:pos + 1 + 3 * self.w * self.h]

    def at(self, x, y):
        i = 3 * (y * self.w + x)
        return self.px[i], self.px[i + 1], self.px[i + 2]


def saturated(c, limit=25):
    return max(c) - min(c) > limit


def near(c, want, tol=24):
    return all(abs(a - b) <= tol for a, b in zip(c, want))


def fail(msg):
    print("probe: " + msg, file=sys.stderr)
    sys.exit(1)


def grid_top(img, x):
    """The first row, from the top, where column x shows a colour (a pane's strip): the
    menu bar and the header above it are grey."""
    for y in range(img.h):
        if saturated(img.at(x, y)):
            return y - 1
    fail("no coloured pane strip in column %d" % x)


def first_coloured(img, x, y0, y1):
    """The first row in y0..y1 where column x is coloured (grey text is not)."""
    for y in range(y0, y1):
        if saturated(img.at(x, y), 40):
            return y
    fail("nothing coloured in column %d between %d and %d" % (x, y0, y1))


def text_rows(img, x0, x1, y0, y1, darkest=90):
    """Centres of the bands of rows in the box that hold dark grey text (the menu
    rows; section labels and hints are lighter, destructive rows coloured)."""
    rows = []
    for y in range(y0, min(y1, img.h)):
        dark = False
        for x in range(x0, min(x1, img.w)):
            c = img.at(x, y)
            if max(c) < darkest and not saturated(c, 30):
                dark = True
                break
        rows.append(dark)
    bands, start = [], None
    for i, dark in enumerate(rows + [False]):
        if dark and start is None:
            start = i
        elif not dark and start is not None:
            bands.append((y0 + start + y0 + i - 1) // 2)
            start = None
    return bands


def blobs(img, want, box=None, tol=24):
    """Bounding boxes (x0, y0, x1, y1, exclusive ends) of the connected areas of a colour."""
    x0, y0, x1, y1 = box or (0, 0, img.w, img.h)
    seen = set()
    out = []
    for y in range(y0, y1):
        for x in range(x0, x1):
            if (x, y) in seen or not near(img.at(x, y), want, tol):
                continue
            stack, bx0, by0, bx1, by1 = [(x, y)], x, y, x + 1, y + 1
            seen.add((x, y))
            while stack:
                cx, cy = stack.pop()
                bx0, by0, bx1, by1 = min(bx0, cx), min(by0, cy), max(bx1, cx + 1), max(by1, cy + 1)
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if x0 <= nx < x1 and y0 <= ny < y1 and (nx, ny) not in seen and near(img.at(nx, ny), want, tol):
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            out.append((bx0, by0, bx1, by1))
    return out


def one_blob(img, want, box, name):
    found = [b for b in blobs(img, want, box) if (b[2] - b[0]) * (b[3] - b[1]) >= 12]
    if len(found) != 1:
        fail("expected one %s cell in %s, found %s" % (name, box, found))
    return found[0]


def run_length(img, x, y, dx, dy):
    """How many pixels from (x, y) in direction (dx, dy) have the colour of (x, y)."""
    c = img.at(x, y)
    n = 0
    while 0 <= x < img.w and 0 <= y < img.h and img.at(x, y) == c:
        n += 1
        x += dx
        y += dy
    return n


# The cells the run paints with escapes, each one space on a coloured background:
# MAGENTA first at (rows + 1, cols + 1), then YELLOW at (1, 1), ORANGE at (1, 21), PURPLE at
# (11, 1), RED at (rows, cols), GREEN at (rows, cols - 1) and BLUE at (rows - 1, cols), where
# rows and cols are what `stty size` said. A cursor move past the emulator's grid stops at its
# last row and column, so with a grid larger than that size the magenta cell stays visible, and
# with a smaller one the green or blue cell lands on the red one.
YELLOW, ORANGE, PURPLE = (255, 255, 0), (255, 128, 0), (128, 0, 255)
RED, GREEN, BLUE, MAGENTA = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 0, 255)


def grid_check(img, box, rows, cols):
    """The marks in `box` (one pane) show that the emulator's grid is rows x cols and that
    this grid, at the cell size measured over 20 columns and 10 rows, fills the pane's
    body: the space left after the last column and row is less than one cell."""
    if cols < 22 or rows < 12:
        fail("the pane is too small for the marks: %d x %d" % (rows, cols))
    over = [b for b in blobs(img, MAGENTA, box) if (b[2] - b[0]) * (b[3] - b[1]) >= 12]
    if over:
        fail("a cell past row %d, column %d was painted at %s: the grid is larger than stty says"
             % (rows, cols, over))
    y_ = one_blob(img, YELLOW, box, "yellow (first)")
    o_ = one_blob(img, ORANGE, box, "orange (column 21)")
    p_ = one_blob(img, PURPLE, box, "purple (row 11)")
    r_ = one_blob(img, RED, box, "red (last)")
    g_ = one_blob(img, GREEN, box, "green (left of last)")
    b_ = one_blob(img, BLUE, box, "blue (above last)")
    cw = (o_[0] - y_[0]) / 20
    ch = (p_[1] - y_[1]) / 10
    if abs(g_[2] - r_[0]) > 1 or abs(g_[1] - r_[1]) > 1:
        fail("the last cell is not right of the cell before it: %s %s" % (g_, r_))
    if abs(b_[3] - r_[1]) > 1 or abs(b_[0] - r_[0]) > 1:
        fail("the last cell is not below the cell above it: %s %s" % (b_, r_))
    col = (r_[0] - y_[0]) / cw + 1
    row = (r_[1] - y_[1]) / ch + 1
    if abs(col - cols) > 0.25 or abs(row - rows) > 0.25:
        fail("the last cell is painted at row %.2f, column %.2f of %.2f x %.2f px cells, not %d, %d"
             % (row, col, cw, ch, rows, cols))
    # The background around the grid, up to the pane's border, the gap line or the window edge.
    left = run_length(img, y_[0] - 1, y_[1], -1, 0)
    top = run_length(img, y_[0], y_[1] - 1, 0, -1)
    right = run_length(img, r_[2], r_[1], 1, 0)
    bottom = run_length(img, r_[0], r_[3], 0, 1)
    spare_x, spare_y = right - left, bottom - top
    if not (-1.5 <= spare_x < cw + 1 and -1.5 <= spare_y < ch + 1.5):
        fail("a grid of %d x %d cells of %.2f x %.2f px leaves %d px on the right and %d px below "
             "(padding: %d left, %d above): another column or row would fit"
             % (cols, rows, cw, ch, right, bottom, left, top))
    print("%d %d %.2f %.2f %d %d" % (cols, rows, cw, ch, spare_x, spare_y))


def main(argv):
    if len(argv) < 3:
        fail("usage: probe.py COMMAND IMAGE ARGS...")
    cmd, img = argv[1], Image(argv[2])
    a = [int(v) for v in argv[3:]]
    if cmd == "size":
        print(img.w, img.h)
    elif cmd == "grid-top":
        print(grid_top(img, a[0]))
    elif cmd == "first-coloured":
        print(first_coloured(img, a[0], a[1], a[2]))
    elif cmd == "text-rows":
        print(" ".join(str(y) for y in text_rows(img, *a)))
    elif cmd == "blobs":
        for b in blobs(img, tuple(a[0:3]), tuple(a[3:7]) if len(a) >= 7 else None):
            print(*b)
    elif cmd == "grid-check":
        grid_check(img, tuple(a[0:4]), a[4], a[5])
    elif cmd == "pixel":
        print(*img.at(a[0], a[1]))
    else:
        fail("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
