#!/usr/bin/env python3
"""Reads the logs of one walk through the client's screens and writes the
walk's report (report.txt) and picture index (index.html) into its folder.

    report.py OUTDIR CLIENT_LOG SERVER_LOG RUNS SECONDS

RUNS lists the walk's runs of the client, one a line:

    NAME STATUS SERVER_LOG ROUTE

STATUS is the run's exit status (124: stopped by the time limit),
SERVER_LOG "yes" when the local server left its log, ROUTE the route file
the run played. CLIENT_LOG holds the runs' logs one after another, each
after a line "walk.sh: run NAME"; SERVER_LOG likewise. Exits 1 when the walk
found a fault, 0 when every screen passed.

What counts as a fault, each filed under the screen shown when it happened
and the widget at fault ("-" where no widget is known):
- every "walk: fault" line of the client (proj.linux/ScreenCheck.h,
  proj.linux/InputScript.h): placeholders in any text drawn, widgets outside
  the design area or covered, texts wider than their box, button titles
  that fill their button from edge to edge, dead buttons,
  dialogs without a way to close them;
- every "missing KIND" line (a text, prompt, file or sprite frame the client
  asked for and the bundle lacks), every widget a screen asks its layout for
  by name and the layout lacks, and every script error, also those the
  scripts' own error handler caught;
- a text that reads at less than 3:1 against the pixels behind it in the
  screen's picture (the client's "walk: text" records say where each text
  is drawn and in which colours);
- a picture that was not written, or a blank one: a picture whose most
  common colour (to 16 levels a channel) covers 80 % or more of it, as a
  screen black but for the main bar;
- a screen of the route that never showed, or showed a number of times
  other than the route's, and a picture of no screen;
- a request that the local server's own record calls not served (or
  gives a verdict of no known form), filed under the widget pressed last
  before the server received it; a server log that is missing or holds
  no record of a request;
- a frame that the client, drawing every frame to check (CC_FRAME_CHECK=1,
  which walk.sh sets), took as unchanged while its pixels changed;
- a run that crashed, ended with a status other than 0, ran out of time or
  did not reach its end; a crash or a run out of time is filed under the
  widget the run pressed last.
"walk: note" lines are listed apart and are not faults.
"""
import collections
import ctypes
import ctypes.util
import html
import os
import re
import sys

STAMP = re.compile(r"^\S+ (\d\d:\d\d:\d\d\.\d\d\d) rpgclient\[\d+\] Engine: (.*)$")
SERVER_STAMP = re.compile(r"^(\d\d:\d\d:\d\d\.\d\d\d) (.*)$")
RUN = re.compile(r"^walk\.sh: run (\S+)$")
PRESSED = re.compile(r'^input script: pressed "([^"]+)"')
LAYOUT_LACKS = re.compile(r'^layout ".*" has no widget ".*"')
TEXT = re.compile(r'^at (-?\d+),(-?\d+) (\d+)x(\d+) in (\d+)x(\d+) colours (#[0-9a-f]{6}(?:,#[0-9a-f]{6})*)'
                  r'( outlined)? "(.*)"$')
MIN_CONTRAST = 3.0
BLANK_SHARE = 0.8


class Png:
    """An RGBA picture read by the system's libpng: width, height and one
    32-bit value a pixel, rows top-down."""
    _lib = None

    class _Image(ctypes.Structure):
        _fields_ = [("opaque", ctypes.c_void_p), ("version", ctypes.c_uint32), ("width", ctypes.c_uint32),
                    ("height", ctypes.c_uint32), ("format", ctypes.c_uint32), ("flags", ctypes.c_uint32),
                    ("colormap_entries", ctypes.c_uint32), ("warning_or_error", ctypes.c_uint32),
                    ("message", ctypes.c_char * 64)]

    @classmethod
    def read(cls, path):
        """The picture, or None when the file is missing or not a picture."""
        if cls._lib is None:
            name = ctypes.util.find_library("png16") or "libpng16.so.16"
            cls._lib = ctypes.CDLL(name)
        if not os.path.isfile(path):
            return None
        image = cls._Image()
        image.version = 1  # PNG_IMAGE_VERSION
        if not cls._lib.png_image_begin_read_from_file(ctypes.byref(image), os.fsencode(path)):
            return None
        image.format = 3  # PNG_FORMAT_RGBA
        buffer = ctypes.create_string_buffer(image.width * image.height * 4)
        if not cls._lib.png_image_finish_read(ctypes.byref(image), None, buffer, 0, None):
            cls._lib.png_image_free(ctypes.byref(image))
            return None
        picture = cls()
        picture.width, picture.height = image.width, image.height
        picture.raw = buffer.raw
        return picture

    def region(self, left, top, right, bottom, coarse=False):
        """The pixels of the rectangle (right and bottom excluded), as 32-bit
        values; coarse keeps 16 levels a channel."""
        data = self.raw
        if coarse:
            data = data.translate(bytes((b & 0xF0) | 0x08 for b in range(256)))
        rows = [data[(y * self.width + left) * 4:(y * self.width + right) * 4] for y in range(top, bottom)]
        return memoryview(b"".join(rows)).cast("I")


def rgb(value):
    """(r, g, b) of a 32-bit pixel value read in the machine's order."""
    b = value.to_bytes(4, sys.byteorder)
    return b[0], b[1], b[2]


def luminance(colour):
    total = 0.0
    for channel, weight in zip(colour, (0.2126, 0.7152, 0.0722)):
        v = channel / 255
        total += weight * (v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4)
    return total


def contrast(a, b):
    """The contrast ratio of two colours, 1 (the same brightness) to 21 (black on white)."""
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def hexcolour(colour):
    return "#%02x%02x%02x" % colour


def near(a, b, reach=24):
    return all(abs(x - y) <= reach for x, y in zip(a, b))


def blank_share(picture):
    """The share of the picture covered by its most common colour, and that colour."""
    counts = collections.Counter(picture.region(0, 0, picture.width, picture.height, coarse=True))
    value, count = counts.most_common(1)[0]
    return count / (picture.width * picture.height), rgb(value)


def text_contrast(picture, record):
    """The worst contrast of the text's colours against what lies behind it
    in the picture: the most common colour of its box that is none of the
    text's (nor an outline's black); with none such the text stands on its
    own colour (1:1). None when the box lies outside the picture."""
    x, y, w, h, dw, dh, colours, outlined = record
    scale = min(picture.width / dw, picture.height / dh)
    ox, oy = (picture.width - dw * scale) / 2, (picture.height - dh * scale) / 2
    left, right = max(0, int(ox + x * scale)), min(picture.width, int(ox + (x + w) * scale + 0.5))
    top = max(0, int(picture.height - oy - (y + h) * scale))
    bottom = min(picture.height, int(picture.height - oy - y * scale + 0.5))
    if right <= left or bottom <= top:
        return None
    counts = collections.Counter(picture.region(left, top, right, bottom))
    ink = list(colours) + ([(0, 0, 0)] if outlined else [])
    behind = None
    for value, _ in counts.most_common():
        colour = rgb(value)
        if not any(near(colour, c) for c in ink):
            behind = colour
            break
    worst = None
    for colour in colours:
        ground = behind or colour
        ratio = contrast(colour, ground)
        if outlined:
            ratio = max(ratio, contrast((0, 0, 0), ground))
        if worst is None or ratio < worst[0]:
            worst = (ratio, colour, ground)
    return worst


def route_screens(path):
    """The screens the route pictures, in order."""
    shots = []
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                words = line.split()
                if len(words) == 2 and words[0] == "shot":
                    shots.append(words[1])
    except OSError:
        return None
    return shots


def main():
    outdir, client_log, server_log, runs_file, seconds = sys.argv[1:6]
    seconds = int(seconds)
    screens = []           # in the order visited
    faults = {}            # screen -> [(widget, reason)]
    notes = {}
    texts = {}             # screen -> {(widget, record): text}
    timeline = []          # (run, time, screen) for the server's lines
    presses = []           # (run, time, widget): the input script's presses, for the server's lines

    def add(table, screen, widget, reason):
        entry = (widget, reason)
        if entry not in table.setdefault(screen, []):
            table[screen].append(entry)

    runs = []
    try:
        with open(runs_file, encoding="utf-8") as f:
            for line in f:
                words = line.rstrip("\n").split(" ", 3)
                if len(words) == 4:
                    runs.append({"name": words[0], "status": words[1], "server_log": words[2], "route": words[3],
                                 "shown": [], "finished": False, "last": None, "pressed": None})
    except OSError:
        pass
    if not runs:
        add(faults, "start", "-", "the walk's list of runs (%s) is missing or empty" % runs_file)
    by_name = {r["name"]: r for r in runs}

    run = None
    current = "start"
    # What the client asks for while it opens a screen is logged before the
    # screen is pictured: such lines belong to the screen named next.
    pending = []
    lacking = set()
    with open(client_log, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            started = RUN.match(line)
            if started:
                for reason in pending:
                    add(faults, current, "-", reason)
                pending = []
                run = by_name.get(started.group(1))
                continue
            m = STAMP.match(line)
            if not m:
                continue
            when, text = m.groups()
            if text.startswith("walk: screen "):
                current = text[len("walk: screen "):]
                if current not in screens:
                    screens.append(current)
                texts[current] = {}
                if run is not None:
                    run["shown"].append(current)
                    run["last"] = current
                    timeline.append((run["name"], when, current))
                for reason in pending:
                    add(faults, current, "-", reason)
                pending = []
            elif text.startswith(("walk: fault ", "walk: note ", "walk: text ")):
                kind, rest = text[len("walk: "):].split(" ", 1)
                screen, rest = rest.split(" ", 1)
                widget, _, reason = rest.partition(": ")
                if kind == "text":
                    texts.setdefault(screen, {})[widget, reason] = True
                else:
                    add(faults if kind == "fault" else notes, screen, widget, reason)
            elif text.startswith("missing "):
                kind, _, name = text[len("missing "):].partition(": ")
                pending.append("the bundle lacks the %s %s" % (kind, name))
            elif LAYOUT_LACKS.match(text):
                # A widget a screen binds by name that its layout lacks: its
                # handler or text goes nowhere. Logged each time the screen
                # opens (the walk opens some again on its way back), filed
                # once, where it first showed.
                if text not in lacking:
                    lacking.add(text)
                    pending.append(text)
            elif text.startswith("[LUA ERROR]"):
                pending.append("script error: " + text[len("[LUA ERROR] "):])
            elif re.match(r"value at stack \[-?\d+\] is not function$", text):
                # A script handler called through a stack slot that holds
                # no function.
                pending.append("script error: " + text)
            elif PRESSED.match(text):
                # Logged as the touch goes in, before the widget's handler
                # runs: what follows it, up to the next press, came of it.
                if run is not None:
                    run["pressed"] = PRESSED.match(text).group(1)
                    presses.append((run["name"], when, run["pressed"]))
            elif text.startswith("input script, line "):
                add(faults, current, "-", text)
            elif text.startswith("CCDirector: frame ") and "taken as unchanged" in text:
                # The checking mode's proof that a frame left out would have
                # shown the last picture failed: the change went unseen.
                add(faults, current, "-", text)
            elif text == "input script: quit" and run is not None:
                run["finished"] = True
    for reason in pending:
        add(faults, current, "-", reason)

    # The server's own record of each request: "recv CONNECTION WHAT -> VERDICT",
    # the verdict "answered", "refused: REASON" or "not served: REASON".
    requests = 0
    try:
        with open(server_log, encoding="utf-8", errors="replace") as f:
            server_run = None
            for line in f:
                line = line.rstrip("\n")
                started = RUN.match(line)
                if started:
                    server_run = started.group(1)
                    continue
                m = SERVER_STAMP.match(line)
                if not m or not m.group(2).startswith("recv ") or " -> " not in m.group(2):
                    continue
                when, text = m.groups()
                what, _, verdict = text.rpartition(" -> ")
                requests += 1
                kind, _, why = verdict.partition(": ")
                if verdict == "answered" or (kind == "refused" and why):
                    continue
                screen, widget = "start", "-"
                for name, t, shown in timeline:
                    if name == server_run and t <= when:
                        screen = shown
                for name, t, pressed in presses:
                    if name == server_run and t <= when:
                        widget = pressed
                reason = "not served by the local server: " + why if kind == "not served" and why else \
                    "given the verdict \"%s\" by the local server" % verdict
                add(faults, screen, widget, "the request %s%s is %s" %
                    (what.split(" ", 2)[-1], "" if widget == "-" else ", sent after its press,", reason))
    except OSError:
        add(faults, "start", "-", "the local server's log cannot be read")
    if runs and requests == 0:
        add(faults, "start", "-", "the local server's log holds no record of a request")

    for r in runs:
        where = r["last"] or (r["shown"][0] if r["shown"] else "start")
        # A run that crashed or stopped answering is filed under the widget
        # pressed last, whose handler it was likely in.
        after, pressed = ("", "-") if r["pressed"] is None else (", after its press", r["pressed"])
        if r["server_log"] != "yes":
            add(faults, where, "-", "the run %s left no server log" % r["name"])
        status = int(r["status"]) if r["status"].lstrip("-").isdigit() else -1
        if status == 124:
            add(faults, where, pressed, "the run %s did not end within its time: the client stopped answering%s" %
                (r["name"], after))
        elif status > 128 or status < 0:
            add(faults, where, pressed, "the run %s ended with status %s (a crash)%s" % (r["name"], r["status"], after))
        elif status != 0:
            add(faults, where, "-", "the run %s ended with status %d" % (r["name"], status))
        elif not r["finished"]:
            add(faults, where, "-", "the run %s did not reach its end" % r["name"])
        expected = route_screens(r["route"])
        if expected is None:
            add(faults, where, "-", "the route %s of the run %s cannot be read" % (r["route"], r["name"]))
            continue
        wanted, seen = collections.Counter(expected), collections.Counter(r["shown"])
        for screen in expected:
            if seen[screen] == 0:
                add(faults, screen, "-", "the route's screen never showed in the run %s" % r["name"])
            elif seen[screen] != wanted[screen]:
                add(faults, screen, "-", "showed %d times in the run %s; the route pictures it %d times" %
                    (seen[screen], r["name"], wanted[screen]))
        for screen in seen:
            if screen not in wanted and screen.split(".", 1)[0] not in wanted:
                add(faults, screen, "-", "showed in the run %s, whose route has no such screen" % r["name"])

    for screen in screens:
        picture = Png.read(os.path.join(outdir, screen + ".png"))
        if picture is None:
            add(faults, screen, "-", "its picture was not written")
            continue
        share, colour = blank_share(picture)
        if share >= BLANK_SHARE:
            add(faults, screen, "-", "the screen is blank: %.0f %% of its picture is %s" % (share * 100,
                                                                                        hexcolour(colour)))
        for widget, record in texts.get(screen, {}):
            m = TEXT.match(record)
            if not m:
                add(faults, screen, widget, "its text record cannot be read: " + record)
                continue
            x, y, w, h, dw, dh = (int(v) for v in m.groups()[:6])
            colours = [tuple(int(c[i:i + 2], 16) for i in (1, 3, 5)) for c in m.group(7).split(",")]
            worst = text_contrast(picture, (x, y, w, h, dw, dh, colours, bool(m.group(8))))
            if worst and worst[0] < MIN_CONTRAST:
                add(faults, screen, widget, "its text \"%s\" reads at %.2f:1 (%s on %s; at least %.0f:1)" %
                    (m.group(9), worst[0], hexcolour(worst[1]), hexcolour(worst[2]), MIN_CONTRAST))
    for name in sorted(os.listdir(outdir)):
        if name.endswith(".png") and name[:-4] not in screens:
            add(faults, name[:-4], "-", "a picture of no screen the walk showed")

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
