#!/usr/bin/env python3
"""Whether the program gives back what a burst of work took: its resident memory once settled, and
30 s (or --wait) after each of a sweep along a palette, ten minimize and restore flights and the
opening and closing of the palettes editor, with min, median and max over several runs and the
machine's load. The goal is to come back within 2 MB of the settled figure after each.

Each run starts the program as bench/turns_bench.py does (three palettes of 8 application items
(or --items) on a 1440x900 virtual screen with xcompmgr, the bottom one listing the minimized
windows; with --folders N, each followed by N folder items, as bench/sweep_bench.py writes them) and
waits until it is at rest (the "rest" line of its ready file) and --wait seconds more, as long as after
each step: its idle ticks map again some of the code that the give-back at rest let go of, as they do
after each step's give-back, so that the settled figure and the steps' are taken alike. Then, in turn:
- sweep: the pointer goes back and forth along the bottom palette for 10 s at 60 moves per second
  (bench/sweep_driver.cpp), then leaves for the middle of the screen;
- flights: five times, the simulated browser window is minimized into the bottom palette and
  restored from it by a click on its cell (turns_bench's steps), ten flights in all;
- editor: the palettes editor is opened from the menu bar icon's menu and closed as a window
  manager's close button does.
The resident memory is read before each step and --wait seconds after it (nothing else is asked of
the program meanwhile: answering a question runs code of its own), with its anonymous part apart:
the rest is pages mapped from files (code run again since the last give-back, fonts), which the
system takes back from the file cache whenever it needs them. The figure at rest, before that wait, is
printed too. With --smaps FOLDER, the program's smaps and smaps_rollup are kept there once settled and
after each step (<run>.<moment>.smaps), for a diff by mapping.

Usage: bench/memory_bench.py [--build build/default] [--runs 3] [--items 8] [--folders 0] [--wait 30] [--settle 1.5]
                          [--smaps FOLDER] [--displays FIRST-LAST]
"""

import os
import statistics
import sys
import time

import sweep_bench
import turns_bench

STEPS = ["sweep", "ten flights", "editor opened and closed"]
# The name of each moment's smaps files.
SMAPS_MOMENTS = {"settled": "settled", "sweep": "sweep", "ten flights": "flights",
                 "editor opened and closed": "editor"}


def run_once(arguments, app, bundle, driver):
    figures = {}
    anonymous = {}
    with turns_bench.session(arguments, app, bundle, driver) as program:
        pid = program.program.pid

        def measure(step):
            figures[step] = sweep_bench.resident_megabytes(pid)
            anonymous[step] = sweep_bench.resident_megabytes(pid, "RssAnon")
            if arguments.smaps and step in SMAPS_MOMENTS:
                sweep_bench.keep_smaps(pid, arguments.smaps, SMAPS_MOMENTS[step])

        measure("at rest")
        time.sleep(arguments.wait)
        measure("settled")

        program.drive("sweep", 10, 60)
        time.sleep(arguments.wait)
        measure("sweep")

        for _ in range(5):
            program.minimize()
            program.restore(program.hover_minimized_cell())
        time.sleep(arguments.wait)
        measure("ten flights")

        program.open_editor()
        program.close_editor()
        time.sleep(arguments.wait)
        measure("editor opened and closed")
    return figures, anonymous


def main():
    parser = turns_bench.session_parser(3)
    parser.add_argument("--wait", type=float, default=30,
                        help="seconds after each step, and after the rest, before its figure")
    parser.add_argument("--smaps", metavar="FOLDER",
                        help="keep the program's smaps and smaps_rollup of each run once settled and after each step")
    arguments = parser.parse_args()
    if arguments.smaps:
        os.makedirs(arguments.smaps, exist_ok=True)
    bundle, app, driver = turns_bench.build_parts(arguments)

    measured = [run_once(arguments, app, bundle, driver) for _ in range(arguments.runs)]
    print(f"load average {os.getloadavg()[0]:.1f}, {len(measured)} runs, {arguments.items} applications"
          f"{f' and {arguments.folders} folders' if arguments.folders else ''} per palette")
    for label, runs in (("resident", [run for run, _ in measured]), ("anonymous", [run for _, run in measured])):
        settled = [run["settled"] for run in runs]
        rest = [run["at rest"] for run in runs]
        print(f"{label}: settled min/median/max {min(settled):.1f}/{statistics.median(settled):.1f}/"
              f"{max(settled):.1f} MB  ({label}: {', '.join(f'{run:.1f}' for run in settled)} MB; at rest, "
              f"{arguments.wait:g} s before: {', '.join(f'{run:.1f}' for run in rest)} MB)")
        for step in STEPS:
            above = [run[step] - run["settled"] for run in runs]
            print(f"  {arguments.wait:g} s after the {step}: above settled min/median/max {min(above):.1f}/"
                  f"{statistics.median(above):.1f}/{max(above):.1f} MB  ({label}: "
                  f"{', '.join(f'{run[step]:.1f}' for run in runs)} MB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
