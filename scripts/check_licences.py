#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0
"""Checks that every file of the tree states its licence and that the package says the same:
`reuse lint` passes; for each file, the licence its SPDX header or .reuse/dep5 gives is the one
packaging/copyright gives it; and Debian's licensecheck reads the licence of each file with a
header as the header says (beside the licences a file's text names, where it names some).
Prints each disagreement and exits 1 on any. Runs with Debian's Python, which has
python3-debian beside reuse; exits 77 (skipped) when reuse or licensecheck is not installed or
the tree is not a git checkout. Usage: scripts/check_licences.py [SOURCE_DIR]"""

import argparse
import os
import re
import shutil
import subprocess
import sys

ROOT = ""
TAG = re.compile(r"SPDX-License-Identifier:\s*([A-Za-z0-9.+\-]+(?:\s+(?:OR|AND|WITH)\s+[A-Za-z0-9.+\-]+)*)")
# Files REUSE itself leaves out: the licence texts and its own configuration.
NOT_COVERED = re.compile(r"^(LICENSE|COPYING)(\..*)?$|^LICENSES/|^\.reuse/")


def tree_files():
    listing = subprocess.run(["git", "-C", ROOT, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                             capture_output=True, check=True).stdout.decode()
    return sorted(f for f in set(listing.split("\0")) if f and os.path.isfile(os.path.join(ROOT, f)))


def header_licence(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        head = f.read(4096)
    if b"\0" in head:
        return None
    match = TAG.search(head.decode("utf-8", "replace"))
    return match.group(1) if match else None


def main():
    global ROOT
    parser = argparse.ArgumentParser(description=__doc__.split("Usage:")[0].replace("\n", " "))
    parser.add_argument("source_dir", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="the tree to check (default: this script's)")
    ROOT = os.path.abspath(parser.parse_args().source_dir)
    missing = [tool for tool in ("reuse", "licensecheck", "git") if shutil.which(tool) is None]
    if missing:
        print("check_licences: skipped, not installed: " + ", ".join(missing))
        return 77
    if subprocess.run(["git", "-C", ROOT, "rev-parse"], capture_output=True).returncode != 0:
        print(f"check_licences: skipped, {ROOT} is not a git checkout (its file list comes from git)")
        return 77
    from debian.copyright import Copyright

    problems = []
    lint = subprocess.run(["reuse", "--root", ROOT, "lint"], capture_output=True, text=True)
    if lint.returncode != 0:
        problems.append(lint.stdout.strip() + "\nreuse lint fails; scripts/spdx_headers.sh gives files of ours "
                        "their header, .reuse/dep5 states the others'")
    with open(os.path.join(ROOT, ".reuse", "dep5")) as f:
        dep5 = Copyright(f, strict=True)
    with open(os.path.join(ROOT, "packaging", "copyright")) as f:
        package = Copyright(f, strict=True)

    headed = {}
    for path in tree_files():
        if NOT_COVERED.search(path):
            continue
        stated = header_licence(path)
        if stated:
            headed[path] = stated
        else:
            paragraph = dep5.find_files_paragraph(path)
            stated = paragraph.license.synopsis if paragraph else None
        if stated is None:
            continue  # reuse lint names it
        paragraph = package.find_files_paragraph(path)
        packaged = paragraph.license.synopsis if paragraph else None
        if packaged != stated:
            problems.append(f"{path}: its licence is {stated}, packaging/copyright gives it {packaged}")

    paths = sorted(headed)
    for start in range(0, len(paths), 200):
        batch = paths[start:start + 200]
        result = subprocess.run(["licensecheck", "--check=.*", "--shortname-scheme=spdx", "--"] + batch, cwd=ROOT,
                                capture_output=True, text=True, check=True)
        for line in result.stdout.splitlines():
            path, _, verdict = line.rpartition(": ")
            verdict = verdict.replace("*No copyright*", "").strip()
            # A file whose text names other licences (a list of them, a test that writes them) is
            # read as "HEADER and/or OTHER": the header's licence among them agrees.
            if path in headed and headed[path] not in re.split(r"\s+and/or\s+", verdict):
                problems.append(f"{path}: its header says {headed[path]}, licensecheck reads {verdict}")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
