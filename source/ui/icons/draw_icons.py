#!/usr/bin/env python3
"""Draws the dialogs' icons and writes them as .ico files (32 x 32 and
16 x 16, 32-bit with an AND mask):

  scan_feed.ico          icon 168: a sheet-fed scanner taking in a sheet
  calibration_sheet.ico  icon 178: a sheet of paper with a curved arrow
  zoom.cur               cursor 893: a magnifying glass with a plus, the
                         preview's zoom tool (32 x 32, black and white)

Run it to regenerate the committed files: draw_icons.py OUTPUT_DIR
"""
import math
import struct
import sys

TRANSPARENT = None


class Canvas:
    """A square picture drawn at 8x and averaged down, for smooth edges."""

    def __init__(self, size, scale=8):
        self.size = size
        self.scale = scale
        n = size * scale
        self.n = n
        self.px = [[TRANSPARENT] * n for _ in range(n)]

    def _put(self, x, y, color):
        if 0 <= x < self.n and 0 <= y < self.n:
            self.px[y][x] = color

    def rect(self, x0, y0, x1, y1, color):
        s = self.scale
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                self._put(x, y, color)

    def polygon(self, points, color):
        s = self.scale
        pts = [(x * s, y * s) for x, y in points]
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            cy = y + 0.5
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= cy < yb) or (yb <= cy < ya):
                    xs.append(xa + (cy - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                    self._put(x, y, color)

    def line(self, x0, y0, x1, y1, width, color):
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], color)

    def arc(self, cx, cy, radius, width, start, end, color, steps=48):
        points = []
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            points.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            self.line(xa, ya, xb, yb, width, color)
            self.disc(xb, yb, width / 2, color)

    def disc(self, cx, cy, radius, color):
        s = self.scale
        for y in range(int((cy - radius) * s), int((cy + radius) * s) + 1):
            for x in range(int((cx - radius) * s), int((cx + radius) * s) + 1):
                if math.hypot(x + 0.5 - cx * s, y + 0.5 - cy * s) <= radius * s:
                    self._put(x, y, color)

    def pixels(self):
        """Rows top-down of (b, g, r, a), averaged over each cell."""
        s = self.scale
        rows = []
        for y in range(self.size):
            row = []
            for x in range(self.size):
                acc = [0, 0, 0]
                covered = 0
                for yy in range(y * s, (y + 1) * s):
                    for xx in range(x * s, (x + 1) * s):
                        c = self.px[yy][xx]
                        if c is not TRANSPARENT:
                            covered += 1
                            for k in range(3):
                                acc[k] += c[k]
                if covered:
                    r, g, b = (int(round(v / covered)) for v in acc)
                    a = int(round(255 * covered / (s * s)))
                    row.append((b, g, r, a))
                else:
                    row.append((0, 0, 0, 0))
            rows.append(row)
        return rows


BODY = (70, 78, 92)
BODY_LIGHT = (118, 128, 146)
SLOT = (25, 28, 34)
PAPER = (252, 252, 248)
PAPER_EDGE = (120, 120, 120)
TEXT = (150, 160, 175)
LAMP = (40, 200, 70)
ARROW = (30, 110, 220)


def scan_feed(size):
    c = Canvas(size)
    k = size / 32.0
    # The sheet, half taken in, rising out of the feeder slot.
    c.polygon([(9 * k, 2 * k), (23 * k, 2 * k), (24 * k, 17 * k), (8 * k, 17 * k)], PAPER_EDGE)
    c.polygon([(10 * k, 3 * k), (22 * k, 3 * k), (23 * k, 17 * k), (9 * k, 17 * k)], PAPER)
    for i in range(3):
        y = (6 + 3 * i) * k
        c.rect(12 * k, y, 20 * k, y + max(1.0, 1.2 * k), TEXT)
    # The scanner's body with its slot, a lighter top edge and the lamp.
    c.polygon([(3 * k, 17 * k), (29 * k, 17 * k), (31 * k, 27 * k), (1 * k, 27 * k)], BODY)
    c.rect(1 * k, 27 * k, 31 * k, 30 * k, SLOT)
    c.rect(4 * k, 17 * k, 28 * k, 18.5 * k, BODY_LIGHT)
    c.rect(7 * k, 15.5 * k, 25 * k, 17.5 * k, SLOT)
    c.disc(25.5 * k, 22.5 * k, 1.6 * k, LAMP)
    # An arrow into the slot: the feed direction.
    c.line(5 * k, 5 * k, 5 * k, 12 * k, 2.2 * k, ARROW)
    c.polygon([(2 * k, 11 * k), (8 * k, 11 * k), (5 * k, 15 * k)], ARROW)
    return c.pixels()


def calibration_sheet(size):
    c = Canvas(size)
    k = size / 32.0
    # The sheet with a folded corner and a black-and-white test strip.
    c.polygon([(6 * k, 3 * k), (20 * k, 3 * k), (26 * k, 9 * k), (26 * k, 29 * k), (6 * k, 29 * k)], PAPER_EDGE)
    c.polygon([(7 * k, 4 * k), (19.5 * k, 4 * k), (25 * k, 9.5 * k), (25 * k, 28 * k), (7 * k, 28 * k)], PAPER)
    c.polygon([(19.5 * k, 4 * k), (25 * k, 9.5 * k), (19.5 * k, 9.5 * k)], (205, 205, 205))
    c.rect(9 * k, 12 * k, 23 * k, 16 * k, (20, 20, 20))
    c.rect(9 * k, 16 * k, 23 * k, 20 * k, (255, 255, 255))
    c.rect(9 * k, 16 * k, 23 * k, 16.6 * k, (20, 20, 20))
    c.rect(9 * k, 19.4 * k, 23 * k, 20 * k, (20, 20, 20))
    # The curved arrow around the lower corner: the sheet goes through.
    c.arc(16 * k, 17 * k, 12 * k, 2.6 * k, 20, 150, ARROW)
    tip_angle = math.radians(150)
    tx, ty = 16 * k + 12 * k * math.cos(tip_angle), 17 * k + 12 * k * math.sin(tip_angle)
    c.polygon([(tx - 3.5 * k, ty - 3.0 * k), (tx + 3.0 * k, ty + 0.5 * k), (tx - 2.0 * k, ty + 4.0 * k)], ARROW)
    return c.pixels()


def icon_image(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes(p) for row in reversed(rows) for p in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + xor + bytes(mask)


def write_icon(path, draw):
    images = [(s, icon_image(draw(s))) for s in (32, 16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


def zoom_cursor():
    """Rows top-down of None (transparent), 0 (black) or 1 (white)."""
    size = 32
    rows = [[None] * size for _ in range(size)]
    cx, cy = 12.0, 12.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= 7.5:
                rows[y][x] = 1
            elif d <= 10.0:
                rows[y][x] = 0
    # The handle, down and to the right.
    for y in range(size):
        for x in range(size):
            t = (x + y) / 2.0
            if 18 <= t <= 29 and abs(x - y) <= 2.5:
                rows[y][x] = 0
    # The plus inside the lens.
    for k in range(-4, 5):
        for w in (-1, 0):
            rows[int(cy) + w][int(cx) + k] = 0
            rows[int(cy) + k][int(cx) + w] = 0
    return rows


def write_cursor(path, rows, hotspot):
    size = len(rows)
    stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        x_bits = bytearray(stride)
        a_bits = bytearray(stride)
        for x, p in enumerate(row):
            if p is None:
                a_bits[x // 8] |= 0x80 >> (x % 8)
            elif p:
                x_bits[x // 8] |= 0x80 >> (x % 8)
        xor += x_bits
        mask += a_bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 0, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    data = header + palette + bytes(xor) + bytes(mask)
    out = struct.pack("<HHH", 0, 2, 1)
    out += struct.pack("<BBBBHHII", size, size, 2, 0, hotspot[0], hotspot[1], len(data), 6 + 16)
    with open(path, "wb") as f:
        f.write(out + data)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "."
    write_icon(f"{out_dir}/scan_feed.ico", scan_feed)
    write_icon(f"{out_dir}/calibration_sheet.ico", calibration_sheet)
    write_cursor(f"{out_dir}/zoom.cur", zoom_cursor(), (12, 12))


if __name__ == "__main__":
    main()
