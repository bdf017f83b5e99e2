#!/usr/bin/python3
"""Draws the interface's pictures into res/image/ (and res/image/mimic/, and
the program's icon as an icon theme's entries in res/image/icons/, which the
build also copies for the desktop's menu).

    tools/make-images.py [--out res/image] [--logo cfg/image/logo.png]

The pictures are simple flat drawings in the interface's colours: grey for a
block or link that is off, the main colour "#00ac86" for one that is on, white
for the status band (which is filled with the main colour), and chevrons that
point and run in the direction of the power flow in the animated links. The
program's mark (the icon and cfg/image/logo.png) is a battery with a bolt.
Only the Python standard library is used (PNG through zlib, GIF with our own
LZW coder, ICO with 32-bit DIB images), so the script runs anywhere; its output
is kept in the repository.
"""
import argparse
import math
import os
import struct
import zlib

MAIN = (0x00, 0xAC, 0x86, 255)
GREY = (0xA6, 0xAE, 0xB3, 255)
LIGHT = (0xD5, 0xDA, 0xDD, 255)
DARK = (0x4A, 0x55, 0x5C, 255)
# Off line on the status band: dark enough to read on the main colour (3.4:1)
# and plainly not the white of a UPS that answers.
OFFLINE = (0x3A, 0x45, 0x4C, 255)
WHITE = (255, 255, 255, 255)
BLUE = (0x11, 0x7B, 0xEC, 255)
RED = (0xE5, 0x4B, 0x4B, 255)
AMBER = (0xF5, 0xA6, 0x23, 255)
CLEAR = (0, 0, 0, 0)

# The program's icon: its sizes, and its name as an icon theme's entry.
ICON_SIZES = (256, 128, 64, 48, 32, 16)
ICON_NAME = "wendra"


class Canvas:
    def __init__(self, width, height, fill=CLEAR):
        self.w, self.h = width, height
        self.px = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def rect(self, x, y, w, h, colour):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, colour)

    def frame(self, x, y, w, h, colour, t=1):
        self.rect(x, y, w, t, colour)
        self.rect(x, y + h - t, w, t, colour)
        self.rect(x, y, t, h, colour)
        self.rect(x + w - t, y, t, h, colour)

    def disc(self, cx, cy, r, colour, inner=-1.0):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if inner < d <= r:
                    self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, t=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) * 2 + 1
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * i / steps
            self.rect(int(round(x - t / 2.0)), int(round(y - t / 2.0)), t, t, colour)

    def polygon(self, points, colour):
        """Fills the polygon (even-odd rule, pixel centres)."""
        for y in range(self.h):
            cy = y + 0.5
            crossings = []
            for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                if (y0 <= cy < y1) or (y1 <= cy < y0):
                    crossings.append(x0 + (cy - y0) * (x1 - x0) / (y1 - y0))
            crossings.sort()
            for left, right in zip(crossings[::2], crossings[1::2]):
                for x in range(int(math.ceil(left - 0.5)), int(math.floor(right - 0.5)) + 1):
                    self.put(x, y, colour)

    def reduced(self, size):
        """A square copy of size pixels, each the average of the pixels it
        covers (colours weighted by their opacity), for smooth edges."""
        out = Canvas(size, size)
        for y in range(size):
            for x in range(size):
                y0, y1 = y * self.h // size, (y + 1) * self.h // size
                x0, x1 = x * self.w // size, (x + 1) * self.w // size
                r = g = b = a = 0
                for yy in range(y0, y1):
                    for xx in range(x0, x1):
                        pr, pg, pb, pa = self.px[yy][xx]
                        r += pr * pa
                        g += pg * pa
                        b += pb * pa
                        a += pa
                n = (y1 - y0) * (x1 - x0)
                out.px[y][x] = (r // a, g // a, b // a, a // n) if a else CLEAR
        return out

    def scaled(self, width, height):
        out = Canvas(width, height)
        for y in range(height):
            for x in range(width):
                out.px[y][x] = self.px[y * self.h // height][x * self.w // width]
        return out


# ---------------------------------------------------------------- encoders

def png_bytes(c):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in c.px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", c.w, c.h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, bits, nbits = bytearray(), 0, 0
    size = min_size + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    emit(clear)
    current = ()
    for index in indices:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        next_code = len(table) + 2
        if next_code < 4096:
            table[candidate] = next_code
            if next_code == (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            size = min_size + 1
        current = (index,)
    if current:
        emit(table[current])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif_bytes(frames, delay_ms):
    """One palette for all frames; the first palette entry is transparent."""
    palette = [CLEAR]
    for f in frames:
        for row in f.px:
            for p in row:
                key = p if p[3] else CLEAR
                if key not in palette:
                    palette.append(key)
    assert len(palette) <= 256
    depth = max(1, (len(palette) - 1).bit_length())
    entries = 1 << depth
    w, h = frames[0].w, frames[0].h
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80 | ((depth - 1) << 4) | (depth - 1), 0, 0))
    for i in range(entries):
        r, g, b, _ = palette[i] if i < len(palette) else CLEAR
        out += bytes((r, g, b))
    if len(frames) > 1:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for f in frames:
        out += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x09, delay_ms // 10, 0, 0)
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
        min_size = max(2, depth)
        data = lzw([palette.index(p if p[3] else CLEAR) for row in f.px for p in row], min_size)
        out.append(min_size)
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            out += bytes((len(block),)) + block
        out += b"\x00"
    out += b"\x3B"
    return bytes(out)


def ico_bytes(images):
    """32-bit DIB entries (BGRA rows bottom-up, then the AND mask)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    blobs = []
    for c in images:
        dib = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        for row in reversed(c.px):
            dib += bytes(v for r, g, b, a in row for v in (b, g, r, a))
        mask_row = ((c.w + 31) // 32) * 4
        for row in reversed(c.px):
            bits = bytearray(mask_row)
            for x, p in enumerate(row):
                if p[3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            dib += bytes(bits)
        blobs.append(dib)
    offset = 6 + 16 * len(images)
    entries = b""
    for c, blob in zip(images, blobs):
        entries += struct.pack("<BBBBHHII", c.w % 256, c.h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    return header + entries + b"".join(blobs)


def theme_index(sizes):
    """The index of a theme folder that holds application icons of these sizes."""
    folders = ["%dx%d/apps" % (n, n) for n in sizes]
    text = "[Icon Theme]\nName=hicolor\nComment=The program's icon in each of its sizes\nDirectories=%s\n" % ",".join(folders)
    for n, folder in zip(sizes, folders):
        text += "\n[%s]\nSize=%d\nContext=Applications\nType=Fixed\n" % (folder, n)
    return text


# ---------------------------------------------------------------- drawings

def icon_device(w, h, colour):
    c = Canvas(w, h)
    c.frame(2, 1, w - 4, h - 2, colour, 2)
    c.rect(5, 4, w - 10, 3, colour)
    for i in range(3):
        c.rect(6, 10 + i * 3, w - 12, 1, colour)
    return c


def icon_clock(w, h, colour):
    c = Canvas(w, h)
    r = min(w, h) / 2.0 - 1
    c.disc(w / 2.0, h / 2.0, r, colour, r - 2)
    c.line(w / 2.0, h / 2.0, w / 2.0, h / 2.0 - r + 4, colour, 2)
    c.line(w / 2.0, h / 2.0, w / 2.0 + r - 5, h / 2.0, colour, 2)
    return c


def icon_power(w, h, colour):
    c = Canvas(w, h)
    r = min(w, h) / 2.0 - 1
    c.disc(w / 2.0, h / 2.0 + 1, r, colour, r - 2)
    c.rect(w // 2 - 3, 0, 6, h // 2, CLEAR)
    c.rect(w // 2 - 1, 1, 2, h // 2, colour)
    return c


def icon_gear(w, h, colour):
    c = Canvas(w, h)
    cx, cy = w / 2.0, h / 2.0
    c.disc(cx, cy, w / 2.0 - 4, colour)
    for k in range(8):
        a = k * math.pi / 4
        c.line(cx, cy, cx + math.cos(a) * (w / 2.0 - 1), cy + math.sin(a) * (h / 2.0 - 1), colour, 3)
    c.disc(cx, cy, 3, CLEAR)
    return c


def icon_chart(w, h, colour):
    c = Canvas(w, h)
    c.rect(1, h - 2, w - 2, 2, colour)
    for i, bar in enumerate((6, 11, 8, 15)):
        c.rect(2 + i * 5, h - 2 - bar, 3, bar, colour)
    return c


def icon_bell(w, h, colour):
    c = Canvas(w, h)
    c.disc(w / 2.0, h / 2.0, w / 2.0 - 1, colour)
    c.rect(1, h // 2, w - 2, h // 2 - 4, colour)
    c.rect(0, h - 5, w, 2, colour)
    c.disc(w / 2.0, h - 1.5, 2, colour)
    return c


def icon_dot(w, h, colour):
    c = Canvas(w, h)
    c.disc(w / 2.0, h / 2.0, min(w, h) / 2.0, colour)
    return c


def icon_ups(w, h, colour):
    """A UPS cabinet in a ring; its display and switch are cut out, so the
    background shows through them."""
    c = Canvas(w, h)
    c.disc(w / 2.0, h / 2.0, w / 2.0 - 1, colour, w / 2.0 - 5)
    c.rect(w // 2 - 16, h // 2 - 24, 32, 48, colour)
    c.rect(w // 2 - 12, h // 2 - 20, 24, 10, CLEAR)
    c.disc(w / 2.0, h / 2.0 + 8, 6, CLEAR, 3)
    return c


def icon_battery(w, h, colour, level=1.0):
    c = Canvas(w, h)
    c.frame(0, 2, w - 3, h - 4, colour, 2)
    c.rect(w - 3, h // 2 - 3, 3, 6, colour)
    c.rect(3, 5, int((w - 9) * level), h - 10, colour)
    return c


def icon_warning(w, h, colour):
    """A warning triangle with its exclamation mark cut out."""
    c = Canvas(w, h)
    c.polygon([(w / 2.0, 0), (w, h), (0, h)], colour)
    x = w // 2 - 1
    c.rect(x, h // 3, 2, h // 3 + 1, CLEAR)
    c.rect(x, h - 4, 2, 2, CLEAR)
    return c


def logo(size):
    """The program's mark: a white battery with a lightning bolt in it on a
    disc of the main colour, drawn four times larger and reduced for smooth
    edges."""
    n = size * 4
    u = n / 128.0
    c = Canvas(n, n)
    c.disc(n / 2.0, n / 2.0, n / 2.0 - u, MAIN)
    body = [int(v * u) for v in (24, 40, 70, 48)]
    c.rect(body[0], body[1], body[2], body[3], WHITE)
    t = int(7 * u)
    c.rect(body[0] + t, body[1] + t, body[2] - 2 * t, body[3] - 2 * t, MAIN)
    c.rect(int(94 * u), int(54 * u), int(9 * u), int(20 * u), WHITE)
    bolt = [(66, 45), (45, 67), (58, 67), (52, 84), (75, 60), (62, 60), (69, 45)]
    c.polygon([(x * u, y * u) for x, y in bolt], WHITE)
    return c.reduced(size)


def icon_bolt(w, h, colour):
    c = Canvas(w, h)
    c.line(w * 0.6, 1, w * 0.3, h * 0.55, colour, 3)
    c.line(w * 0.3, h * 0.55, w * 0.7, h * 0.45, colour, 3)
    c.line(w * 0.7, h * 0.45, w * 0.4, h - 1, colour, 3)
    return c


def icon_sign(w, h, colour, glyph):
    c = Canvas(w, h)
    c.disc(w / 2.0, h / 2.0, w / 2.0 - 1, colour)
    x = w // 2
    if glyph == "i":
        c.rect(x - 2, 7, 4, 4, WHITE)
        c.rect(x - 2, 13, 4, 13, WHITE)
    elif glyph == "!":
        c.rect(x - 2, 6, 4, 14, WHITE)
        c.rect(x - 2, 23, 4, 4, WHITE)
    else:
        c.disc(w / 2.0, 12, 6, WHITE, 3)
        c.rect(x - 7, 12, 4, 4, colour)
        c.rect(x - 2, 17, 4, 4, WHITE)
        c.rect(x - 2, 23, 4, 3, WHITE)
    return c


def icon_cross(w, h, colour, t=2):
    c = Canvas(w, h)
    c.line(3, 3, w - 4, h - 4, colour, t)
    c.line(w - 4, 3, 3, h - 4, colour, t)
    return c


def icon_toggle(w, h, on):
    c = Canvas(w, h)
    c.rect(h // 2, 0, w - h, h, MAIN if on else LIGHT)
    c.disc(h / 2.0, h / 2.0, h / 2.0, MAIN if on else LIGHT)
    c.disc(w - h / 2.0, h / 2.0, h / 2.0, MAIN if on else LIGHT)
    knob = w - h / 2.0 if on else h / 2.0
    c.disc(knob, h / 2.0, h / 2.0 - 3, WHITE)
    return c


def path_frames(w, h, points, animated, colour=MAIN, period=10, half=4.0):
    """A link along the polyline points (in pixel coordinates, in the direction
    of the power flow): a light-grey line 2 pixels wide, or chevrons whose
    tips lead and whose arms trail behind, running along the flow in 5 frames
    shifted by a fifth of the period. A chevron is drawn only whole and on one
    straight stretch: it keeps clear of a corner by more than its arms reach,
    so the two legs' chevrons never run into each other there, and at the
    picture's ends it comes in and goes out whole instead of cut in half."""
    segments = list(zip(points, points[1:]))
    # Where each stretch starts and ends along the path, and the room its
    # chevrons keep from either end (more at a corner than at the picture's
    # edge, where the next picture's chevrons carry on in line).
    stretches = []
    start = 0.0
    for i, ((x0, y0), (x1, y1)) in enumerate(segments):
        length = math.hypot(x1 - x0, y1 - y0)
        first = start + (half + 1 if i > 0 else 0)
        last = start + length - (half + 1 if i < len(segments) - 1 else 0)
        stretches.append((first, last))
        start += length
    # Each pixel near the path: its distance from the path, how far along the
    # path it lies and on which stretch.
    near = {}
    for y in range(h):
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            best, start = None, 0.0
            for i, ((x0, y0), (x1, y1)) in enumerate(segments):
                length = math.hypot(x1 - x0, y1 - y0)
                dx, dy = (x1 - x0) / length, (y1 - y0) / length
                t = max(0.0, min(length, (px - x0) * dx + (py - y0) * dy))
                distance = math.hypot(px - x0 - dx * t, py - y0 - dy * t)
                if best is None or distance < best[0]:
                    best = (distance, start + t, i)
                start += length
            if best[0] <= half:
                near[(x, y)] = best
    frames = []
    for frame in range(5 if animated else 1):
        c = Canvas(w, h)
        shift = frame * period / 5.0
        for (x, y), (distance, along, stretch) in near.items():
            if not animated:
                if distance <= 1.0:
                    c.put(x, y, LIGHT)
                continue
            q = along + distance - shift
            if q % period >= 2:
                continue
            # The chevron's tip, and the stretch from its arms' ends to it.
            tip = math.floor(q / period) * period + shift
            first, last = stretches[stretch]
            if tip - half >= first and tip + 2 <= last:
                c.put(x, y, colour)
        frames.append(c)
    return frames


def link_frames(w, h, direction, animated):
    """A straight link across the picture towards direction ("right", "left",
    "up" or "down")."""
    if direction in ("right", "left"):
        ends = [(0, h / 2.0), (w, h / 2.0)]
    else:
        ends = [(w / 2.0, 0), (w / 2.0, h)]
    if direction in ("left", "up"):
        ends.reverse()
    return path_frames(w, h, ends, animated)


def bypass_corner(w, h, rising, animated):
    """The bypass branch: up from the bottom edge and across to the right
    (rising), or across from the left and down to the bottom edge."""
    if rising:
        return path_frames(w, h, [(4, h), (4, 4), (w, 4)], animated)
    return path_frames(w, h, [(0, 4), (w - 4, 4), (w - 4, h)], animated)


def block(w, h, colour, kind):
    c = Canvas(w, h)
    if kind == "input":
        c.rect(w // 2 - 2, 0, 4, h, colour)
        c.line(4, h - 2, w // 2, 4, colour, 2)
        c.line(w - 5, h - 2, w // 2, 4, colour, 2)
        c.rect(6, h // 2, w - 12, 2, colour)
    elif kind == "bypass":
        c.frame(0, 0, w, h, colour, 2)
        c.line(6, h - 7, w - 7, 6, colour, 2)
    elif kind == "ups":
        c.frame(0, 0, w, h, colour, 2)
        c.rect(5, 5, w - 10, 8, colour)
        c.disc(w / 2.0, h * 0.65, 7, colour, 4)
    elif kind == "load":
        c.frame(0, 0, w, h - 8, colour, 2)
        c.rect(w // 2 - 3, h - 8, 6, 5, colour)
        c.rect(w // 2 - 10, h - 3, 20, 3, colour)
    return c


def build(out, logo_file):
    pictures = {}
    add = pictures.__setitem__

    minimise = Canvas(16, 4)
    minimise.rect(0, 1, 16, 2, WHITE)
    add("minWindow.png", minimise)
    add("closeWindow.png", icon_cross(20, 20, WHITE, 2))

    menu = [("dev.png", icon_device, 20, 22), ("logWork.png", icon_clock, 20, 20),
            ("upsControl.png", icon_power, 20, 20), ("setting.png", icon_gear, 22, 22),
            ("logData.png", icon_chart, 20, 21)]
    for name, draw, w, h in menu:
        add(name, draw(w, h, GREY))
        add(name.replace(".png", "Clicked.png"), draw(w, h, MAIN))
    add("alarm.png", icon_bell(16, 20, RED))

    # The status band is filled with the main colour: its pictures are white
    # (dark slate while the UPS does not answer).
    add("devOnline.png", icon_dot(18, 13, WHITE))
    add("devOffline.png", icon_dot(18, 13, OFFLINE))
    add("upsOnline.png", icon_ups(100, 100, WHITE))
    add("upsOffline.png", icon_ups(100, 100, OFFLINE))
    add("devComm.png", icon_device(19, 18, WHITE))
    add("inputStatus.png", icon_bolt(20, 17, WHITE))
    add("battVol.png", icon_battery(20, 15, WHITE, 0.7))
    add("battFault.png", icon_warning(22, 16, WHITE))
    add("supplyStatus.png", icon_power(22, 22, WHITE))
    add("selfTest.png", icon_clock(22, 22, WHITE))
    add("tabIcon.png", icon_chart(21, 21, MAIN))

    add("information.png", icon_sign(32, 32, BLUE, "i"))
    add("question.png", icon_sign(32, 32, MAIN, "?"))
    add("warning.png", icon_sign(32, 32, AMBER, "!"))

    calendar = Canvas(13, 13)
    calendar.frame(0, 1, 13, 12, DARK)
    calendar.rect(0, 1, 13, 3, DARK)
    add("calendar.png", calendar)
    search = Canvas(14, 14)
    search.disc(5.5, 5.5, 5, DARK, 3.5)
    search.line(9, 9, 13, 13, DARK, 2)
    add("search.png", search)
    printer = Canvas(16, 16)
    printer.rect(4, 1, 8, 5, DARK)
    printer.frame(0, 6, 16, 6, DARK, 2)
    printer.rect(4, 10, 8, 5, DARK)
    add("print.png", printer)
    edit = Canvas(26, 26)
    edit.line(6, 20, 19, 7, MAIN, 3)
    edit.rect(4, 21, 4, 2, MAIN)
    add("edit.png", edit)
    bin_ = Canvas(26, 26)
    bin_.rect(6, 5, 14, 2, RED)
    bin_.rect(11, 3, 4, 2, RED)
    bin_.frame(7, 8, 12, 15, RED, 2)
    add("delete.png", bin_)
    add("toggleOn.png", icon_toggle(93, 26, True))
    add("toggleOff.png", icon_toggle(93, 26, False))

    for kind, w, h in (("input", 39, 46), ("bypass", 46, 26), ("ups", 36, 48), ("load", 42, 40)):
        add("mimic/%s.png" % kind, block(w, h, GREY, kind))
        add("mimic/%s1.png" % kind, block(w, h, MAIN, kind))
    add("mimic/battery.png", icon_battery(42, 24, GREY, 1.0))
    add("mimic/battery1.png", icon_battery(41, 24, MAIN, 1.0))
    charging = [icon_battery(42, 24, MAIN, level) for level in (0.25, 0.5, 0.75, 1.0)]

    gifs = {"mimic/battCharging.gif": (charging, 400)}
    links = [("partInputToUPS", 125, 8, "right"), ("partUPSToLoad", 125, 8, "right"),
             ("partInputToBypass", 70, 8, "right"), ("partBypassToLoad", 71, 8, "right")]
    for name, w, h, direction in links:
        gifs["mimic/%s.gif" % name] = (link_frames(w, h, direction, False), 200)
    # The running picture of the bypass-to-load link is one pixel narrower than
    # its still picture.
    for name, w, h, direction in [(n, 70 if n == "partBypassToLoad" else w, h, d) for n, w, h, d in links]:
        gifs["mimic/%sOn.gif" % name] = (link_frames(w, h, direction, True), 200)
    gifs["mimic/partBypassLeft.gif"] = (bypass_corner(60, 76, True, False), 200)
    gifs["mimic/partBypassLeftOn.gif"] = (bypass_corner(60, 76, True, True), 200)
    gifs["mimic/partBypassRight.gif"] = (bypass_corner(60, 76, False, False), 200)
    gifs["mimic/partBypassRightOn.gif"] = (bypass_corner(60, 76, False, True), 200)
    gifs["mimic/partBatt.gif"] = (link_frames(8, 52, "down", False), 200)
    gifs["mimic/partBattCharge.gif"] = (link_frames(8, 52, "down", True), 200)
    gifs["mimic/partBattDischarge.gif"] = (link_frames(8, 52, "up", True), 200)

    os.makedirs(os.path.join(out, "mimic"), exist_ok=True)
    for name, canvas in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png_bytes(canvas))
    for name, (frames, delay) in gifs.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(gif_bytes(frames, delay))

    marks = [logo(s) for s in ICON_SIZES]
    with open(os.path.join(out, "Tolvine.ico"), "wb") as f:
        f.write(ico_bytes(marks))
    # The same images as an icon theme's entries, so that the tray, which
    # takes its icon by name, has every size of it too.
    theme = os.path.join(out, "icons", "hicolor")
    for mark in marks:
        folder = os.path.join(theme, "%dx%d" % (mark.w, mark.h), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, ICON_NAME + ".png"), "wb") as f:
            f.write(png_bytes(mark))
    with open(os.path.join(theme, "index.theme"), "w") as f:
        f.write(theme_index(ICON_SIZES))
    os.makedirs(os.path.dirname(logo_file), exist_ok=True)
    with open(logo_file, "wb") as f:
        f.write(png_bytes(logo(128)))
    return len(pictures) + len(gifs) + 2 + len(marks)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    parser.add_argument("--out", default=os.path.join(top, "res", "image"))
    parser.add_argument("--logo", default=os.path.join(top, "cfg", "image", "logo.png"))
    args = parser.parse_args()
    print("%d pictures written to %s and %s" % (build(args.out, args.logo), os.path.normpath(args.out),
                                                os.path.normpath(args.logo)))
