#!/usr/bin/env python3
"""Instruction counts of one start of the program under callgrind, main thread and all threads,
from launch to "ready" and from launch to "palette" (the first palette window on screen), with the
settings bench/start_bench.py starts it on: none, the benchmark file (a first start), or what that
file becomes after one start (a later start). Instruction counts do not depend on the machine's
load, so they show a change that wall-clock medians on a busy machine cannot.

The profiles are kept in --out (callgrind.out.<dump>-<thread>, for callgrind_annotate).

Usage: bench/start_profile.py [--build build/default] [--settings none|first|later] [--out folder]
"""

import argparse
import glob
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_bench  # noqa: E402

TOTALS = re.compile(r"^(?:summary|totals):\s+(\d+)", re.MULTILINE)


def profile(app, settings_file, identifier, out):
    with start_bench.private_folder("zelmar-start-profile-") as root:
        environment, ready, _ = start_bench.start_environment(root, settings_file, identifier)
        output = os.path.join(out, "callgrind.out")
        process = subprocess.Popen(["valgrind", "--tool=callgrind", "--separate-threads=yes",
                                    f"--callgrind-out-file={output}", app], env=environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            started = time.monotonic()
            for line in ("ready", "palette"):
                start_bench.wait_for_line(process, ready, line, started, 600, 0.02)
                subprocess.run(["callgrind_control", "--dump=" + line, str(process.pid)], check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=300)


def totals(out):
    """{dump number: (main thread, all threads)} of the profiles in `out`; dump 1 is at ready and
    dump 2 at the first palette (callgrind counts each dump from the previous one)."""
    found = {}
    for path in glob.glob(os.path.join(out, "callgrind.out.*")):
        match = re.search(r"callgrind\.out\.(\d+)-(\d+)$", path)
        if not match:
            continue
        dump, thread = int(match.group(1)), int(match.group(2))
        with open(path) as file:
            text = file.read()
        counts = TOTALS.search(text)
        if counts:
            main, everything = found.get(dump, (0, 0))
            found[dump] = (main + (int(counts.group(1)) if thread == 1 else 0), everything + int(counts.group(1)))
    return found


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build", "default"))
    parser.add_argument("--settings", choices=("none", "first", "later"), default="later")
    parser.add_argument("--out", default=None)
    parser.add_argument("--distinct-bookmarks", action="store_true")
    arguments = parser.parse_args()

    app, identifier = start_bench.program_in(arguments.build)
    out = arguments.out or tempfile.mkdtemp(prefix="zelmar-start-profile-out-")
    os.makedirs(out, exist_ok=True)

    with tempfile.TemporaryDirectory(prefix="zelmar-start-profile-settings-") as folder:
        file = None
        if arguments.settings != "none":
            file = os.path.join(folder, "settings.plist")
            start_bench.write_benchmark_settings(arguments.build, file, arguments.distinct_bookmarks)
            if arguments.settings == "later":
                later = os.path.join(folder, "later.plist")
                start_bench.start_once(app, file, identifier, keep_settings=later)
                file = later
        profile(app, file, identifier, out)
    counts = totals(out)
    ready_main, ready_all = counts.get(1, (0, 0))
    palette_main, palette_all = counts.get(2, (0, 0))
    print(f"{arguments.settings} settings: launch to ready {ready_main / 1e6:.1f} M instructions on the main thread "
          f"({ready_all / 1e6:.1f} M in all threads); launch to first palette {(ready_main + palette_main) / 1e6:.1f} M "
          f"on the main thread ({(ready_all + palette_all) / 1e6:.1f} M in all); profiles in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
