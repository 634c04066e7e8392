#!/usr/bin/env python3
"""Frame times per screen, from a client run with tools/frametime's
FrameTimeLog loaded (LD_PRELOAD, FRAMETIME_LOG=FRAMES).

    report.py FRAMES CLIENT_LOG [WINDOW_SECONDS] [STATES]

Each press of the input script (the client log's "input script: pressed
NAME" lines) opens what follows it: its opening frame is the longest frame
shown within WINDOW_SECONDS (default 0.5, the script's settling time) after
the press, and the frames after that window up to the next press give the
95th percentile. One line per press, then the worst openings and a summary
against the limits (opening over 100 ms; 95th percentile over a quarter of
1/24 s). With STATES (GLStateCensus's log), each press also shows how many
GL states were first drawn in its opening window.
"""
import re
import sys

PRESS = re.compile(r"(\d\d):(\d\d):(\d\d\.\d\d\d) rpgclient\[\d+\] Engine: input script: pressed \"([^\"]*)\"")
FRAME = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d\d\d) (\d+(?:\.\d+)?)$")
FRAME_TIME = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d\d\d) ")
INTERVAL_MS = 1000.0 / 24.0


def seconds(h, m, s):
    return int(h) * 3600 + int(m) * 60 + float(s)


def p95(values):
    if not values:
        return None
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(0.95 * len(ordered)))]


def main():
    if len(sys.argv) not in (3, 4, 5):
        sys.stderr.write(__doc__)
        return 2
    window = float(sys.argv[3]) if len(sys.argv) >= 4 else 0.5
    states = []
    if len(sys.argv) == 5:
        with open(sys.argv[4]) as f:
            for line in f:
                m = FRAME_TIME.match(line)
                if m:
                    states.append(seconds(*m.groups()))
    frames = []
    with open(sys.argv[1]) as f:
        for line in f:
            m = FRAME.match(line.strip())
            if m:
                frames.append((seconds(*m.groups()[:3]), float(m.group(4))))
    presses = []
    with open(sys.argv[2], errors="replace") as f:
        for line in f:
            m = PRESS.search(line)
            if m:
                presses.append((seconds(*m.groups()[:3]), m.group(4)))
    if not frames:
        print("no frames logged")
        return 1
    rows = []
    # The run's first frames (the scene the program opens) count as a press.
    marks = [(frames[0][0] - 1e-3, "(start)")] + presses
    for i, (t, name) in enumerate(marks):
        end = marks[i + 1][0] if i + 1 < len(marks) else frames[-1][0] + 1
        opening = [w for (ft, w) in frames if t <= ft < min(t + window, end)]
        after = [w for (ft, w) in frames if t + window <= ft < end]
        new = sum(1 for st in states if t <= st < min(t + window, end))
        rows.append((name, max(opening) if opening else 0.0, p95(after), len(after), new))
    print("%-55s %10s %10s %7s %s" % ("press", "open ms", "p95 ms", "frames", "new GL states" if states else ""))
    for name, opening, q, n, new in rows:
        print("%-55s %10.1f %10s %7d %s" % (name[:55], opening, "-" if q is None else "%.1f" % q, n,
                                            new if states else ""))
    worst = sorted(rows, key=lambda r: -r[1])[:10]
    print("\nworst openings:", ", ".join("%s %.0f" % (r[0], r[1]) for r in worst))
    over = [r for r in rows if r[1] > 100.0]
    slow = [r for r in rows if r[2] is not None and r[2] > INTERVAL_MS / 4]
    all_work = [w for (_, w) in frames]
    print("frames %d, p95 of all %.1f ms, max %.1f ms; openings over 100 ms: %d of %d; "
          "screens with p95 over %.1f ms: %d" % (len(frames), p95(all_work), max(all_work), len(over),
                                                  len(rows), INTERVAL_MS / 4, len(slow)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
