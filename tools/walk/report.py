#!/usr/bin/env python3
"""Reads the logs of one walk through the client's screens and writes the
walk's report (report.txt) and picture index (index.html) into its folder.

    report.py OUTDIR CLIENT_LOG SERVER_LOG STATUS SECONDS

STATUS is the client's exit status (124: stopped by the time limit). Exits 1
when the walk found a fault, 0 when every screen passed.

What counts as a fault: every "walk: fault" line of the client (see
proj.linux/ScreenCheck.h), every "missing KIND" line (a text, prompt, file or
sprite frame the client asked for and the bundle lacks), every script error,
a request that the local server did not serve, a screen whose picture is of
one colour, a picture that was not written, a walk that did not reach its
end, and a crash. Each is filed under the screen shown when it happened.
"walk: note" lines are listed apart and are not faults.
"""
import html
import os
import re
import struct
import sys
import zlib

STAMP = re.compile(r"^\S+ (\d\d:\d\d:\d\d\.\d\d\d) rpgclient\[\d+\] Engine: (.*)$")
SERVER_STAMP = re.compile(r"^(\d\d:\d\d:\d\d\.\d\d\d) (.*)$")
UNSERVED = ("not served by the local server", "(no answer)", "only boss challenges are fought here",
            "only quick fights are served here")


def png_colours(path, limit=2):
    """Distinct colours of an 8-bit RGB or RGBA PNG, up to limit; None when
    the file cannot be read."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos + 8 <= len(data):
        length, name = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if name == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            if depth != 8 or kind not in (2, 6):
                return None
        elif name == b"IDAT":
            idat += body
        pos += 12 + length
    try:
        raw = zlib.decompress(idat)
    except zlib.error:
        return None
    bpp = 3 if kind == 2 else 4
    stride = width * bpp
    previous = bytearray(stride)
    colours = set()
    for y in range(height):
        row = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        if len(row) != stride + 1:
            return None
        filt, line = row[0], bytearray(row[1:])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        for x in range(0, stride, bpp * 7):
            colours.add(bytes(line[x:x + 3]))
            if len(colours) >= limit:
                return colours
    return colours


def main():
    outdir, client_log, server_log, status, seconds = sys.argv[1:6]
    status, seconds = int(status), int(seconds)
    screens = []           # in the order visited
    faults = {}            # screen -> [(widget, reason)]
    notes = {}
    timeline = []          # (time, screen) for the server's lines
    current = "start"
    finished = False
    # What the client asks for while it opens a screen is logged before the
    # screen is pictured: such lines belong to the screen named next.
    pending = []

    def add(table, screen, widget, reason):
        entry = (widget, reason)
        if entry not in table.setdefault(screen, []):
            table[screen].append(entry)

    with open(client_log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = STAMP.match(line.rstrip("\n"))
            if not m:
                continue
            when, text = m.groups()
            if text.startswith("walk: screen "):
                current = text[len("walk: screen "):]
                if current not in screens:
                    screens.append(current)
                timeline.append((when, current))
                for reason in pending:
                    add(faults, current, "-", reason)
                pending = []
            elif text.startswith("walk: fault ") or text.startswith("walk: note "):
                kind, rest = text[len("walk: "):].split(" ", 1)
                screen, rest = rest.split(" ", 1)
                widget, _, reason = rest.partition(": ")
                add(faults if kind == "fault" else notes, screen, widget, reason)
            elif text.startswith("missing "):
                kind, _, name = text[len("missing "):].partition(": ")
                pending.append("the bundle lacks the %s %s" % (kind, name))
            elif text.startswith("[LUA ERROR]"):
                pending.append("script error: " + text[len("[LUA ERROR] "):])
            elif re.match(r"value at stack \[-?\d+\] is not function$", text):
                # A script handler called through a stack slot that holds
                # no function.
                pending.append("script error: " + text)
            elif text.startswith("input script, line "):
                add(faults, current, "-", text)
            elif text == "input script: quit":
                finished = True
    for reason in pending:
        add(faults, current, "-", reason)

    try:
        with open(server_log, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = SERVER_STAMP.match(line.rstrip("\n"))
                if not m or " recv " not in line or not any(u in line for u in UNSERVED):
                    continue
                when, text = m.groups()
                screen = "start"
                for t, name in timeline:
                    if t <= when:
                        screen = name
                add(faults, screen, "-", "the local server does not serve: " + text.split(" ", 2)[-1])
    except OSError:
        add(faults, "start", "-", "the local server's log cannot be read")

    for screen in screens:
        picture = os.path.join(outdir, screen + ".png")
        colours = png_colours(picture)
        if colours is None:
            add(faults, screen, "-", "its picture was not written")
        elif len(colours) < 2:
            add(faults, screen, "-", "the screen is blank (one colour)")
    if status == 124:
        add(faults, current, "-", "the walk did not end within %d s: the client stopped answering" % seconds)
    elif status > 128 or status not in (0, 1):
        add(faults, current, "-", "the client ended with status %d (a crash)" % status)
    elif not finished:
        add(faults, current, "-", "the walk did not reach its end")

    total = sum(len(v) for v in faults.values())
    passed = [s for s in screens if not faults.get(s)]
    lines = ["walk: %d screens visited in %d s, %d pass, %d with faults, %d faults" %
             (len(screens), seconds, len(passed), len(screens) - len(passed), total), ""]
    for screen in screens + [s for s in faults if s not in screens]:
        found = faults.get(screen, [])
        lines.append("%s: %s" % (screen, "fails" if found else "passes"))
        for widget, reason in found:
            lines.append("  fault %s: %s" % (widget, reason))
        for widget, reason in notes.get(screen, []):
            lines.append("  note  %s: %s" % (widget, reason))
    with open(os.path.join(outdir, "report.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    cards = []
    for screen in screens:
        found = faults.get(screen, [])
        items = "".join("<li>%s: %s</li>" % (html.escape(w), html.escape(r)) for w, r in found)
        items += "".join("<li class=note>%s: %s</li>" % (html.escape(w), html.escape(r))
                         for w, r in notes.get(screen, []))
        cards.append('<section class="%s"><h2>%s</h2><img src="%s.png" alt="%s"><ul>%s</ul></section>' %
                     ("fails" if found else "passes", html.escape(screen), html.escape(screen),
                      html.escape(screen), items))
    page = ("<!doctype html><meta charset=utf-8><title>Walk through the screens</title>"
            "<style>body{font-family:sans-serif}section{display:inline-block;vertical-align:top;width:500px;"
            "margin:8px}img{width:480px;border:1px solid #888}.fails h2{color:#b00}.passes h2{color:#070}"
            ".note{color:#666}ul{font-size:12px}</style><h1>%s</h1>%s\n" %
            (html.escape(lines[0]), "".join(cards)))
    with open(os.path.join(outdir, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    print(lines[0])
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
