#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

"""Regenerates the binary files of the example installation examples/panel/ from the sources
in this folder: the SQLite databases from the SQL scripts, the key pictures and the topic
pictures with ImageMagick, the topic video with ffmpeg. The results are committed; run this
only after changing a source, naming the parts that changed (databases, pictures, video).
Needs sqlite3, imagemagick and ffmpeg (scripts/packages.sh installs them)."""

import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PANEL = os.path.join(os.path.dirname(HERE), "panel")
WIDTHS = (1280, 1024, 800)
FONT = "DejaVu-Sans-Bold"


def run(*args):
    subprocess.run(args, check=True)


def database(sql, target):
    path = os.path.join(PANEL, target)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        os.remove(path)
    with open(os.path.join(HERE, sql), "rb") as f:
        subprocess.run(["sqlite3", path], input=f.read(), check=True)


def picture(target, w, h, draw, background="#c0c0c0"):
    """A picture of w x h pixels; draw is a list of ImageMagick drawing arguments in a
    coordinate system of 100 x 100 units."""
    path = os.path.join(PANEL, target)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    sx, sy = w / 100.0, h / 100.0
    args = ["convert", "-size", f"{w}x{h}", f"xc:{background}", "-font", FONT]
    for item in draw:
        kind = item[0]
        if kind == "poly":
            pts = " ".join(f"{x * sx:.1f},{y * sy:.1f}" for x, y in item[2])
            args += ["-fill", item[1], "-stroke", "none", "-draw", f"polygon {pts}"]
        elif kind == "rect":
            x1, y1, x2, y2 = item[2]
            args += ["-fill", item[1], "-stroke", "none", "-draw",
                     f"rectangle {x1 * sx:.1f},{y1 * sy:.1f} {x2 * sx:.1f},{y2 * sy:.1f}"]
        elif kind == "frame":
            x1, y1, x2, y2 = item[2]
            args += ["-fill", "none", "-stroke", item[1], "-strokewidth", f"{max(1.0, item[3] * sx):.1f}", "-draw",
                     f"rectangle {x1 * sx:.1f},{y1 * sy:.1f} {x2 * sx:.1f},{y2 * sy:.1f}"]
        elif kind == "circle":
            cx, cy, r = item[2]
            args += ["-fill", item[1], "-stroke", "none", "-draw",
                     f"circle {cx * sx:.1f},{cy * sy:.1f} {(cx + r) * sx:.1f},{cy * sy:.1f}"]
        elif kind == "text":
            size, text = item[2], item[3]
            args += ["-fill", item[1], "-stroke", "none", "-pointsize", f"{size * h / 100.0:.1f}", "-gravity",
                     item[4] if len(item) > 4 else "center", "-annotate", "+0+0", text, "-gravity", "northwest"]
    args += ["-bordercolor", "#808080", "-border", "1", path]
    run(*args)


BLACK, BLUE, RED, GREEN, WHITE = "#202020", "#1040a0", "#b01010", "#107010", "#ffffff"

up = [(50, 15), (85, 55), (62, 55), (62, 85), (38, 85), (38, 55), (15, 55)]
down = [(x, 100 - y) for x, y in up]
double_up = [("poly", BLACK, [(50, 8), (82, 42), (18, 42)]), ("poly", BLACK, [(50, 45), (82, 79), (18, 79)]),
             ("rect", BLACK, (40, 79, 60, 92))]
double_down = [(k, c, [(x, 100 - y) for x, y in pts]) if k == "poly" else (k, c, (pts[0], 100 - pts[3], pts[2], 100 - pts[1]))
               for k, c, pts in double_up]

FOOTER_KEYS = {
    "Standard/F_Up_": [("poly", BLACK, up)],
    "Standard/F_PageUp_": double_up,
    "Standard/F_PageDown_": double_down,
    "Standard/F_Down_": [("poly", BLACK, down)],
    "Standard/F_Exit_": [("poly", RED, [(22, 10), (34, 10), (50, 38), (66, 10), (78, 10), (56, 50), (78, 90), (66, 90),
                                         (50, 62), (34, 90), (22, 90), (44, 50)])],
    "Standard/empty_": [],
    "Tavro/Tavro_Video_": [("rect", BLACK, (12, 25, 68, 75)), ("poly", BLACK, [(70, 45), (90, 28), (90, 72), (70, 55)]),
                           ("poly", WHITE, [(32, 38), (52, 50), (32, 62)])],
    "Tavro/Tavro_Picture_": [("frame", BLACK, (12, 15, 88, 85), 3), ("poly", GREEN, [(15, 82), (40, 45), (58, 70), (70, 55), (85, 82)]),
                             ("circle", "#d0a000", (70, 32, 8))],
    "Tavro/Tavro_Text_": [("rect", BLACK, (15, 18 + 14 * i, 85 - (25 if i == 4 else 0), 25 + 14 * i)) for i in range(5)],
    "Tavro/Tavro_SMSMail_": [("rect", WHITE, (12, 25, 88, 75)), ("frame", BLACK, (12, 25, 88, 75), 2),
                             ("poly", BLACK, [(12, 25), (50, 55), (88, 25), (88, 31), (50, 61), (12, 31)])],
    "Tavro/Tavro_MovieGross_": [("frame", BLACK, (15, 20, 85, 80), 3), ("poly", BLACK, [(20, 25), (42, 25), (20, 45)]),
                                ("poly", BLACK, [(80, 75), (58, 75), (80, 55)]), ("poly", BLUE, [(42, 38), (62, 50), (42, 62)])],
    "Tavro/Tavro_MoviePlay_": [("poly", GREEN, [(30, 18), (78, 50), (30, 82)])],
    "Tavro/Tavro_MoviePause_": [("rect", BLACK, (28, 20, 44, 80)), ("rect", BLACK, (56, 20, 72, 80))],
}

phone = [("rect", BLACK, (32, 6, 68, 72)), ("rect", "#a0c8f0", (36, 12, 64, 58)), ("circle", "#808080", (50, 65, 4))]
envelope = [("rect", WHITE, (10, 22, 90, 72)), ("frame", BLACK, (10, 22, 90, 72), 2),
            ("poly", BLACK, [(10, 22), (50, 52), (90, 22), (90, 28), (50, 58), (10, 28)])]
# The two variants of each way are told apart by one or two dots, which read alike in every
# language of the panel.
one = [("circle", BLUE, (50, 86, 6))]
two = [("circle", BLUE, (38, 86, 6)), ("circle", BLUE, (62, 86, 6))]
NOTIFICATION_KEYS = {
    "Tavro/Tavro_ESMS_": phone + one,
    "Tavro/Tavro_MSMS_": phone + two,
    "Tavro/Tavro_EMail_": envelope + one,
    "Tavro/Tavro_MMail_": envelope + two,
}

# Symbols only: the machine's keys show the same in every language of the panel.
MACHINE_KEYS = {
    "Tavro/Machine_Cycle.gif": [("circle", BLUE, (50, 52, 34)), ("circle", "#c0c0c0", (50, 52, 21)),
                                ("poly", BLUE, [(74, 14), (96, 46), (60, 42)])],
    "Tavro/Machine_Step.gif": [("poly", BLUE, [(15, 88), (15, 68), (38, 68), (38, 45), (62, 45), (62, 22), (85, 22), (85, 88)])],
    "Tavro/Machine_Service.gif": [("rect", BLACK, (43, 30, 57, 92)), ("circle", BLACK, (50, 26, 17)),
                                  ("circle", "#c0c0c0", (50, 20, 7))],
    "Tavro/Machine_Report.gif": [("rect", WHITE, (26, 8, 74, 92)), ("frame", BLACK, (26, 8, 74, 92), 2)]
                                + [("rect", BLACK, (33, 20 + 13 * i, 67, 25 + 13 * i)) for i in range(5)],
}


def waiting(target, w):
    picture(target, w, w, [("poly", BLUE, [(25, 10), (75, 10), (55, 48), (75, 90), (25, 90), (45, 48)]),
                           ("poly", "#f0d060", [(32, 16), (68, 16), (50, 42)]),
                           ("poly", "#f0d060", [(50, 60), (68, 86), (32, 86)])], background="#c00000")


def pictures():
    for width in WIDTHS:
        s = width / 1280.0
        kw, kh = round(100 * s), round(76 * s)  # fits a footer key of 1/11 of the width
        for name, draw in FOOTER_KEYS.items():
            picture(f"{name}{width}.gif", kw, kh, draw)
        side = round(100 * s)  # the notification keys are squares of 108 pixels at 1280
        for name, draw in NOTIFICATION_KEYS.items():
            picture(f"{name}{width}.gif", side, side, draw)
        waiting(f"Standard/Warten_{width}.gif", round(40 * s))
    run("convert", "-size", "1x1", "xc:none", os.path.join(PANEL, "Standard/Empty.gif"))
    for name, draw in MACHINE_KEYS.items():
        picture(name, 90, 68, draw)
    # Topic pictures: where the parts of alarm 7 sit, the guard door of alarm 12 and the reel
    # change of material change 2.
    picture("Program/Help/M1/Alarms/Picture/7.jpg", 640, 480, [
        ("rect", "#d8d8d8", (0, 0, 100, 100)),
        ("rect", "#406080", (8, 20, 40, 80)), ("rect", "#80a0c0", (12, 30, 36, 76)), ("text", BLACK, 5, "Oil tank", "north"),
        ("rect", "#b0b0b0", (48, 40, 62, 70)), ("rect", RED, (53, 35, 57, 40)),
        ("rect", "#606060", (40, 55, 48, 58)), ("rect", "#606060", (62, 55, 80, 58)),
        ("circle", "#208020", (86, 56, 7)),
        ("text", BLACK, 4.5, "Tank with sight glass  -  filter F2  -  valve V7", "south")], background="#e8e8e8")
    picture("Program/Help/M1/Alarms/English/door.png", 320, 200, [
        ("rect", "#707070", (10, 10, 90, 90)), ("rect", "#f0c020", (20, 15, 55, 85)), ("circle", BLACK, (50, 50, 3)),
        ("text", BLACK, 9, "Guard door 2", "south")], background="#ffffff")
    picture("Program/Help/M1/MaterialChange/Picture/2.gif", 800, 200, [
        ("circle", "#a06030", (20, 50, 30)), ("circle", "#e0e0e0", (20, 50, 8)),
        ("rect", "#f0f0f0", (20, 20, 80, 22)), ("circle", "#a06030", (80, 50, 18)), ("circle", "#e0e0e0", (80, 50, 8)),
        ("text", BLACK, 14, "Change reel: splice at the mark", "south")], background="#d0e0f0")


def video():
    path = os.path.join(PANEL, "Program/Help/M1/Alarms/Video/7.mpg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    steps = ["1  Close valve V7", "2  Unscrew the filter housing", "3  Oil the new seal", "4  Open V7, jog the pump"]
    filters = ",".join(
        f"drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf:text='{t}':fontcolor=white:"
        f"fontsize=22:x=(w-text_w)/2:y=h-40:enable='between(t,{2 * i},{2 * i + 2})'" for i, t in enumerate(steps))
    run("ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=352x288:rate=25:duration=8",
        "-vf", filters, "-c:v", "mpeg1video", "-b:v", "600k", "-f", "mpeg", path)


def databases():
    database("help_text.sql", "Program/HelpText.mdb")
    database("languages.sql", "Program/Tools/Languages.mdb")
    database("project_texts.sql", "Program/Kestrano.vws")


PARTS = {"databases": (databases, "sqlite3"), "pictures": (pictures, "convert"), "video": (video, "ffmpeg")}


def main():
    parser = argparse.ArgumentParser(description="Regenerates the binary files of examples/panel/ from the "
                                     "sources in examples/source/: the parts named, or all of them.")
    parser.add_argument("parts", nargs="*", choices=list(PARTS), help="the parts to make (default: all)")
    names = parser.parse_args().parts or list(PARTS)
    for name in names:
        tool = PARTS[name][1]
        if not shutil.which(tool):
            sys.exit(f"make_example.py needs {tool}: scripts/packages.sh installs it")
    for name in names:
        PARTS[name][0]()


if __name__ == "__main__":
    main()
