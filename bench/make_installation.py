#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

"""Generates a large HMI installation for measuring the installation check and the atlas:
make_installation.py OUT [TOPICS]. TOPICS faults (default 1000) of machine M1 in English,
German and Arabic: alarms, warnings and material changes, each with a help text of a few
paragraphs and its headings; every tenth with a page, every fifth with a picture, every
twentieth with a video. Key pictures, INI files and media are taken from examples/panel/.
The result is not committed."""

import argparse
import json
import os
import shutil
import sqlite3
import sys

EXAMPLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "examples", "panel")
LANGUAGES = [(1033, "English"), (1031, "Deutsch"), (1025, "Arabic")]
PARAGRAPH = {
    1033: "The oil pressure of the main gearbox has fallen below its limit. Check the sight glass, the filter and "
          "the pump, and refill with the oil the plate names before you restart the machine at jog speed.",
    1031: "Der Öldruck im Hauptgetriebe ist unter die Grenze gefallen. Schauglas, Filter und Pumpe prüfen und mit "
          "dem Öl vom Typenschild nachfüllen, bevor die Maschine im Tippbetrieb wieder anläuft.",
    1025: "انخفض ضغط الزيت في علبة التروس الرئيسية إلى ما دون الحد. افحص زجاجة البيان والمرشح والمضخة، "
          "ثم أعد التعبئة بالزيت المذكور على اللوحة قبل إعادة تشغيل الآلة.",
}


def output_folder(text):
    """A folder to write to, never an option mistaken for one ("--help" once became a folder)."""
    if text.startswith("-"):
        raise argparse.ArgumentTypeError(f"'{text}' looks like an option, not an output folder")
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0].replace("\n", " "))
    parser.add_argument("out", type=output_folder, help="the folder to make (replaced if it exists)")
    parser.add_argument("topics", type=int, nargs="?", default=1000, help="faults per kind (default 1000)")
    args = parser.parse_args()
    out, count = args.out, args.topics
    if os.path.exists(out):
        shutil.rmtree(out)
    for folder in ("Standard", "Tavro", "Parameter"):
        shutil.copytree(os.path.join(EXAMPLE, folder), os.path.join(out, folder))
    shutil.copy(os.path.join(EXAMPLE, "variables.json"), out)
    os.makedirs(os.path.join(out, "Program", "Tools"))

    db = sqlite3.connect(os.path.join(out, "Program", "Tools", "Languages.mdb"))
    db.execute("CREATE TABLE LookupLanguages (Language INTEGER, Name TEXT)")
    db.executemany("INSERT INTO LookupLanguages VALUES (?, ?)", LANGUAGES)
    db.commit()

    # Four in five faults are alarms, the rest warnings and material changes.
    faults = [(("Alarms", "Alarm") if i % 10 < 8 else ("Warnings", "Warning") if i % 10 == 8 else ("MaterialChange", None), i + 1)
              for i in range(count)]
    db = sqlite3.connect(os.path.join(out, "Program", "HelpText.mdb"))
    for kind in ("Alarm", "Warning"):
        db.executescript(f"""
            CREATE TABLE {kind}Definition ({kind}ID INTEGER PRIMARY KEY, {kind}No INTEGER, MachineType TEXT,
              CPU TEXT, Sensor TEXT, Device TEXT, Result TEXT, Rejects TEXT, Cam TEXT);
            CREATE TABLE {kind}Text ({kind}_ID INTEGER, Language INTEGER, function MEMO);
            CREATE INDEX {kind}ByMachine ON {kind}Definition (MachineType, {kind}No);
            CREATE INDEX {kind}TextBy{kind} ON {kind}Text ({kind}_ID, Language);""")
    texts = sqlite3.connect(os.path.join(out, "Program", "Kestrano.vws"))
    texts.execute("CREATE TABLE Texts (TextKey TEXT, Language INTEGER, Text TEXT)")
    texts.execute("CREATE INDEX TextsByKey ON Texts (TextKey, Language)")
    captions = ["CPU", "Sensor", "Device", "Result", "Rejects", "Cam"]
    for k, caption in enumerate(captions):
        for number, _ in LANGUAGES:
            texts.execute("INSERT INTO Texts VALUES (?, ?, ?)", (f"Tavro.1{k}", number, caption))

    help_root = os.path.join(out, "Program", "Help", "M1")
    for (folder, table), n in faults:
        for number, name in LANGUAGES:
            texts.execute("INSERT INTO Texts VALUES (?, ?, ?)", (f"{folder}.M1.{n}", number, f"{folder} {n}"))
        if table:
            db.execute(f"INSERT INTO {table}Definition VALUES (?, ?, 'M1', 'CPU 1', 'B12 / B13', 'Pump P3', 'Stop', '0', 'Cam 4')",
                       (n, n))
            for number, _ in LANGUAGES:
                body = "\r\n\r\n".join(f"{k + 1}. {PARAGRAPH[number]}" for k in range(1 + n % 5))
                db.execute(f"INSERT INTO {table}Text VALUES (?, ?, ?)", (n, number, body))
        kind_folder = os.path.join(help_root, folder)
        if n % 10 == 0 or not table:
            for number, name in LANGUAGES:
                os.makedirs(os.path.join(kind_folder, name), exist_ok=True)
                with open(os.path.join(kind_folder, name, f"{n}.htm"), "w", encoding="utf-8") as f:
                    f.write(f"<!DOCTYPE html>\n<html><body style=\"background:#0000c0;color:#fff\"><h1>{folder} {n}</h1>"
                            f"<p>{PARAGRAPH[number]}</p></body></html>\n")
        if n % 5 == 0:
            os.makedirs(os.path.join(kind_folder, "Picture"), exist_ok=True)
            os.link(os.path.join(EXAMPLE, "Program/Help/M1/Alarms/Picture/7.jpg"), os.path.join(kind_folder, "Picture", f"{n}.jpg"))
        if n % 20 == 0:
            os.makedirs(os.path.join(kind_folder, "Video"), exist_ok=True)
            os.link(os.path.join(EXAMPLE, "Program/Help/M1/Alarms/Video/7.mpg"), os.path.join(kind_folder, "Video", f"{n}.mpg"))
    db.commit()
    texts.commit()


if __name__ == "__main__":
    main()
