#!/usr/bin/env python3
"""Writes the two small looping progress clips shown while a search runs.

    Filecopy.avi  pages flying from one folder to another ("gathering links")
    search.avi    a magnifying glass sweeping over a page ("verifying pages")

Standard library only.  Each clip is an uncompressed AVI: one 'vids' stream,
BITMAPINFOHEADER with BI_RGB 24-bit bottom-up rows padded to 4 bytes, '00db'
frame chunks and an idx1 index.  Pictures are drawn at twice the size and
averaged down, which gives soft edges without any imaging library.

Usage:  python3 make_clips.py [OUTPUT_DIR]     (default: this script's folder)
"""

import math
import os
import struct
import sys

WIDTH, HEIGHT = 96, 72      # clip size in pixels
SS = 2                      # supersampling factor
FPS = 8


# --------------------------------------------------------------------------
# A tiny raster canvas working on float RGB triples at SS times the clip size.
# --------------------------------------------------------------------------
class Canvas:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.px = [list(bg) for _ in range(w * h)]

    def copy(self):
        c = Canvas.__new__(Canvas)
        c.w, c.h = self.w, self.h
        c.px = [list(p) for p in self.px]
        return c

    def get(self, x, y):
        x = min(max(int(x), 0), self.w - 1)
        y = min(max(int(y), 0), self.h - 1)
        return self.px[y * self.w + x]

    def _blend(self, x, y, color, alpha):
        p = self.px[y * self.w + x]
        for i in range(3):
            p[i] = p[i] * (1.0 - alpha) + color[i] * alpha

    def _bbox(self, x0, y0, x1, y1):
        xa = max(int(math.floor(x0)), 0)
        ya = max(int(math.floor(y0)), 0)
        xb = min(int(math.ceil(x1)), self.w - 1)
        yb = min(int(math.ceil(y1)), self.h - 1)
        return xa, ya, xb, yb

    def shape(self, bbox, inside, color, alpha=1.0):
        """Paint every pixel whose centre satisfies inside(x, y)."""
        xa, ya, xb, yb = self._bbox(*bbox)
        for y in range(ya, yb + 1):
            for x in range(xa, xb + 1):
                if inside(x + 0.5, y + 0.5):
                    self._blend(x, y, color, alpha)

    def rect(self, x0, y0, x1, y1, color, alpha=1.0):
        self.shape((x0, y0, x1, y1),
                   lambda x, y: x0 <= x < x1 and y0 <= y < y1, color, alpha)

    def circle(self, cx, cy, r, color, alpha=1.0):
        r2 = r * r
        self.shape((cx - r, cy - r, cx + r, cy + r),
                   lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r2,
                   color, alpha)

    def ring(self, cx, cy, r_in, r_out, color, alpha=1.0):
        a, b = r_in * r_in, r_out * r_out
        self.shape((cx - r_out, cy - r_out, cx + r_out, cy + r_out),
                   lambda x, y: a <= (x - cx) ** 2 + (y - cy) ** 2 <= b,
                   color, alpha)

    def line(self, x0, y0, x1, y1, width, color, alpha=1.0):
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy or 1e-9
        hw = width / 2.0

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll))
            qx, qy = x0 + t * dx - x, y0 + t * dy - y
            return qx * qx + qy * qy <= hw * hw

        self.shape((min(x0, x1) - hw, min(y0, y1) - hw,
                    max(x0, x1) + hw, max(y0, y1) + hw), inside, color, alpha)

    def polygon(self, pts, color, alpha=1.0):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        n = len(pts)

        def inside(x, y):
            hit = False
            j = n - 1
            for i in range(n):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and \
                        x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit

        self.shape((min(xs), min(ys), max(xs), max(ys)), inside, color, alpha)

    def downsample(self, f):
        """Average f x f blocks; returns rows of (r, g, b) bytes, top first."""
        w, h = self.w // f, self.h // f
        rows = []
        n = float(f * f)
        for y in range(h):
            row = []
            for x in range(w):
                r = g = b = 0.0
                for sy in range(f):
                    base = (y * f + sy) * self.w + x * f
                    for sx in range(f):
                        p = self.px[base + sx]
                        r += p[0]
                        g += p[1]
                        b += p[2]
                row.append(tuple(min(255, max(0, int(v / n + 0.5)))
                                 for v in (r, g, b)))
            rows.append(row)
        return rows


# --------------------------------------------------------------------------
# Colours
# --------------------------------------------------------------------------
BG = (236, 240, 245)
PAPER = (255, 255, 255)
PAPER_EDGE = (120, 130, 145)
INK = (150, 160, 176)
INK_DARK = (52, 64, 86)
FOLDER = (240, 186, 64)
FOLDER_DARK = (201, 140, 30)
FOLDER_BACK = (226, 163, 44)
TEAL = (22, 128, 140)
TEAL_DARK = (14, 86, 96)
GLASS = (205, 234, 240)
SHADOW = (150, 160, 175)


def page(cv, x, y, w, h, lines=4, ink=INK, scale=1.0):
    """A sheet of paper with a folded corner and a few text lines."""
    fold = w * 0.28
    cv.polygon([(x + 1.2 * scale, y + 1.6 * scale),
                (x + w - fold + 1.2 * scale, y + 1.6 * scale),
                (x + w + 1.2 * scale, y + fold + 1.6 * scale),
                (x + w + 1.2 * scale, y + h + 1.6 * scale),
                (x + 1.2 * scale, y + h + 1.6 * scale)], SHADOW, 0.45)
    outline = [(x, y), (x + w - fold, y), (x + w, y + fold),
               (x + w, y + h), (x, y + h)]
    cv.polygon(outline, PAPER_EDGE)
    e = 1.0 * scale
    cv.polygon([(x + e, y + e), (x + w - fold, y + e),
                (x + w - e, y + fold + e * 0.4), (x + w - e, y + h - e),
                (x + e, y + h - e)], PAPER)
    cv.polygon([(x + w - fold, y + e), (x + w - fold, y + fold),
                (x + w - e, y + fold)], (214, 220, 230))
    top = y + h * 0.30
    step = (h * 0.62) / max(lines, 1)
    for i in range(lines):
        ly = top + i * step
        right = x + w * (0.82 if i % 3 != 2 else 0.58)
        cv.line(x + w * 0.18, ly, right, ly, max(1.0, h * 0.07), ink)


def folder(cv, x, y, w, h, open_amount=0.0):
    """A manila folder; open_amount lifts the front flap a little."""
    tab_w = w * 0.38
    cv.rect(x, y - h * 0.16, x + tab_w, y + 1, FOLDER_DARK)
    cv.rect(x, y, x + w, y + h, FOLDER_BACK)
    lift = h * 0.18 * open_amount
    cv.polygon([(x - w * 0.04, y + h * 0.22 - lift * 0.3),
                (x + w * 1.04, y + h * 0.22 - lift),
                (x + w, y + h), (x, y + h)], FOLDER)
    cv.line(x + 1, y + h - 1, x + w - 1, y + h - 1, 1.6, FOLDER_DARK)


# --------------------------------------------------------------------------
# Clip 1: pages flying from the left folder to the right folder
# --------------------------------------------------------------------------
def filecopy_frames(count=16):
    W, H = WIDTH * SS, HEIGHT * SS
    s = SS
    frames = []
    fl = (6 * s, 40 * s, 26 * s, 20 * s)     # x, y, w, h of source folder
    fr = (64 * s, 40 * s, 26 * s, 20 * s)    # destination folder
    pw, ph = 12 * s, 15 * s
    for f in range(count):
        cv = Canvas(W, H, BG)
        # a faint dotted path the pages follow
        for k in range(1, 12):
            t = k / 12.0
            px = (fl[0] + fl[2] / 2) + t * ((fr[0] + fr[2] / 2) -
                                            (fl[0] + fl[2] / 2))
            py = 38 * s - math.sin(t * math.pi) * 26 * s
            cv.circle(px, py, 0.9 * s, (196, 204, 216))
        # two pages in flight, half a cycle apart
        flying = []
        for offset in (0.0, 0.5):
            t = ((f / float(count)) + offset) % 1.0
            cx = (fl[0] + fl[2] / 2) + t * ((fr[0] + fr[2] / 2) -
                                            (fl[0] + fl[2] / 2))
            cy = 46 * s - math.sin(t * math.pi) * 34 * s
            flying.append((t, cx, cy))
        folder(cv, *fl, open_amount=1.0)
        folder(cv, *fr, open_amount=1.0)
        for t, cx, cy in sorted(flying):
            shrink = 0.75 + 0.25 * math.sin(t * math.pi)
            w, h = pw * shrink, ph * shrink
            page(cv, cx - w / 2, cy - h / 2, w, h, lines=3, scale=s)
        # redraw the folder fronts so pages seem to slip in and out
        for (x, y, w, h) in (fl, fr):
            cv.polygon([(x - w * 0.04, y + h * 0.22 - h * 0.18 * 0.3),
                        (x + w * 1.04, y + h * 0.22 - h * 0.18),
                        (x + w, y + h), (x, y + h)], FOLDER)
            cv.line(x + 1, y + h - 1, x + w - 1, y + h - 1, 1.6, FOLDER_DARK)
        # small arrow between the folders, pulsing
        pulse = 0.35 + 0.65 * (0.5 + 0.5 * math.cos(2 * math.pi * f / count))
        ax, ay = 48 * s, 56 * s
        cv.line(ax - 7 * s, ay, ax + 5 * s, ay, 2.2 * s, TEAL, pulse)
        cv.polygon([(ax + 3 * s, ay - 4 * s), (ax + 9 * s, ay),
                    (ax + 3 * s, ay + 4 * s)], TEAL, pulse)
        frames.append(cv.downsample(SS))
    return frames


# --------------------------------------------------------------------------
# Clip 2: a magnifying glass sweeping over a page
# --------------------------------------------------------------------------
def search_frames(count=16):
    W, H = WIDTH * SS, HEIGHT * SS
    s = SS
    base = Canvas(W, H, BG)
    px0, py0, pw, ph = 22 * s, 6 * s, 46 * s, 60 * s
    page(base, px0, py0, pw, ph, lines=7, ink=INK, scale=s)
    # one highlighted word on the page: the thing being looked for
    base.line(px0 + pw * 0.30, py0 + ph * 0.56, px0 + pw * 0.56,
              py0 + ph * 0.56, ph * 0.07, TEAL)
    frames = []
    lens_r = 12 * s
    mag = 1.7
    for f in range(count):
        a = 2 * math.pi * f / count
        # a gentle figure-of-eight over the page
        cx = px0 + pw * 0.5 + math.sin(a) * pw * 0.30
        cy = py0 + ph * 0.50 + math.sin(2 * a) * ph * 0.22
        cv = base.copy()
        # handle first, pointing down and right
        hx0 = cx + lens_r * 0.78
        hy0 = cy + lens_r * 0.78
        cv.line(hx0 + 1.5 * s, hy0 + 2 * s, hx0 + 14 * s, hy0 + 13 * s,
                5.0 * s, SHADOW, 0.5)
        cv.line(hx0, hy0, hx0 + 12.5 * s, hy0 + 11.5 * s, 5.0 * s, TEAL_DARK)
        # magnified view inside the lens
        r2 = (lens_r - 1) ** 2
        xa, ya, xb, yb = cv._bbox(cx - lens_r, cy - lens_r,
                                  cx + lens_r, cy + lens_r)
        for y in range(ya, yb + 1):
            for x in range(xa, xb + 1):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                d2 = dx * dx + dy * dy
                if d2 <= r2:
                    src = base.get(cx + dx / mag, cy + dy / mag)
                    p = cv.px[y * W + x]
                    for i in range(3):
                        p[i] = src[i] * 0.82 + GLASS[i] * 0.18
        # glint
        cv.line(cx - lens_r * 0.55, cy - lens_r * 0.2,
                cx - lens_r * 0.2, cy - lens_r * 0.55, 1.6 * s,
                (255, 255, 255), 0.8)
        # rim
        cv.ring(cx, cy, lens_r - 1, lens_r + 2.2 * s, TEAL)
        cv.ring(cx, cy, lens_r + 1.4 * s, lens_r + 2.2 * s, TEAL_DARK, 0.6)
        frames.append(cv.downsample(SS))
    return frames


# --------------------------------------------------------------------------
# AVI writer
# --------------------------------------------------------------------------
def chunk(fourcc, payload):
    data = fourcc + struct.pack('<I', len(payload)) + payload
    if len(payload) % 2:
        data += b'\0'
    return data


def riff_list(kind, fourcc, payload):
    return kind + struct.pack('<I', len(payload) + 4) + fourcc + payload


def frame_bytes(rows):
    """BGR, bottom row first, each row padded to a multiple of 4 bytes."""
    out = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        while len(line) % 4:
            line.append(0)
        out += line
    return bytes(out)


def write_avi(path, frames, fps=FPS):
    h = len(frames[0])
    w = len(frames[0][0])
    blobs = [frame_bytes(fr) for fr in frames]
    size = len(blobs[0])
    n = len(blobs)

    avih = struct.pack('<IIIIIIIIII4I',
                       int(1000000 / fps),   # microseconds per frame
                       size * fps,           # max bytes per second
                       0,                    # padding granularity
                       0x10,                 # AVIF_HASINDEX
                       n,                    # total frames
                       0,                    # initial frames
                       1,                    # streams
                       size,                 # suggested buffer size
                       w, h, 0, 0, 0, 0)
    strh = struct.pack('<4s4sIHHIIIIIIIIhhhh',
                       b'vids', b'DIB ',
                       0,                    # flags
                       0, 0,                 # priority, language
                       0,                    # initial frames
                       1, fps,               # scale, rate -> fps
                       0, n,                 # start, length (frames)
                       size,                 # suggested buffer size
                       0xFFFFFFFF,           # quality: default
                       0,                    # sample size: varies per chunk
                       0, 0, w, h)           # rcFrame
    strf = struct.pack('<IiiHHIIiiII',
                       40, w, h,             # size, width, height (bottom-up)
                       1, 24,                # planes, bits per pixel
                       0,                    # BI_RGB
                       size,                 # image size
                       2835, 2835,           # 72 dpi
                       0, 0)
    strl = riff_list(b'LIST', b'strl',
                     chunk(b'strh', strh) + chunk(b'strf', strf))
    hdrl = riff_list(b'LIST', b'hdrl', chunk(b'avih', avih) + strl)

    movi_payload = bytearray()
    index = bytearray()
    for blob in blobs:
        offset = 4 + len(movi_payload)   # relative to the 'movi' fourcc
        movi_payload += chunk(b'00db', blob)
        index += struct.pack('<4sIII', b'00db', 0x10, offset, len(blob))
    movi = riff_list(b'LIST', b'movi', bytes(movi_payload))
    idx1 = chunk(b'idx1', bytes(index))

    body = hdrl + movi + idx1
    with open(path, 'wb') as fh:
        fh.write(riff_list(b'RIFF', b'AVI ', body))
    return n, w, h, os.path.getsize(path)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else \
        os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out_dir, exist_ok=True)
    for name, make in (('Filecopy.avi', filecopy_frames),
                       ('search.avi', search_frames)):
        path = os.path.join(out_dir, name)
        n, w, h, size = write_avi(path, make())
        print('%s: %d frames, %dx%d, %d fps, %d bytes' %
              (path, n, w, h, FPS, size))


if __name__ == '__main__':
    main()
