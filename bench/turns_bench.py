#!/usr/bin/env python3
"""The longest turn of the program's main thread (one pass of its event loop, from the end of one
wait to the start of the next: while it lasts, nothing else the thread owns can run) during a
minimize flight, a restore flight, the opening of the palettes editor and a switch of its tab, with
min, median and max over several runs and the machine's load.

Each run starts a virtual screen (Xvfb, 1440x900, with xcompmgr, as bench/sweep_bench.py does),
writes the settings of a user with three palettes of 8 application items (or --items), the bottom one
listing the minimized windows and flying them in and out with the genie, starts the program there
with the simulated desktop and ZELMAR_TURN_MONITOR=1 and waits until it is at rest (the "rest" line
of its ready file). The program then writes the longest turn since the last ask ("turn N", in
microseconds) with its frame count on each SIGUSR1. For each step, the bench asks once before (to
start the count anew), acts through the X test extension, waits for the state the step ends in and
asks again:
- minimize flight: a click on the minimize button of the simulated browser window (its frame is
  the simulated Mac's default scenario's); ends when the bottom palette's window has grown by the
  window's cell, and the genie's flight has had its time to land;
- restore flight: a click on that cell, at the right end of the palette, once the pointer has
  come to it and the palette has magnified (not counted), the pointer leaving at once; ends when the palette's
  window is back to its width before the minimize, and the flight back has landed;
- editor opening: a click on the program's menu bar icon, then on "Palettes…" in its menu; ends when
  the editor window ("Palettes") is mapped and has had its time to show its first content;
- tab switch: a click on the editor's General tab (it opens on another); ends after its time to
  show the tab.
The flights last their animation and the program reports no end of them, nor of a tab switch: those
steps wait a settle time (--settle) once their state is reached, with nothing else going on. The
places clicked are those of the 1440x900 screen's layout: the menu bar icon left of the clock, the
menu's fourth item, the editor's first tab.

Usage: bench/turns_bench.py [--build build/default] [--runs 5] [--items 8] [--settle 1.5]
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import sweep_bench

SCREEN = "1440x900x24"
STEPS = ["minimize flight", "restore flight", "editor opening", "tab switch"]
# The program's menu bar icon on a 1440-wide screen, and the offsets in its menu and in the editor
# window of what is clicked (the menu's "Palettes…", the editor's General tab).
MENU_ICON = (1267, 12)
PALETTES_ITEM = (50, 89)
GENERAL_TAB = (33, 28)


def top_windows(environment):
    """{(name, x, y, width, height)} of the root window's children, as xwininfo lists them."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=environment, capture_output=True,
                          text=True, check=True).stdout
    windows = []
    for line in tree.splitlines():
        line = line.strip()
        if not line.startswith("0x") or '"' not in line:
            continue
        name = line.split('"')[1]
        geometry = line.split()[-2]
        size, x, y = geometry.replace("+-", "+~").split("+")[:3]
        width, height = (int(value) for value in size.split("x"))
        windows.append((name, int(x.replace("~", "-")), int(y.replace("~", "-")), width, height))
    return windows


def bottom_palette(environment, screen_height):
    """The frame of the bottom palette's plate window (the program's low window at the screen's
    bottom), or None while it is not there as such (mid-flight)."""
    for name, x, y, width, height in top_windows(environment):
        if name == "ZelmarVek" and y + height == screen_height and 40 < height < 200:
            return x, y, width, height
    return None


def palette_width(environment, screen_height):
    frame = bottom_palette(environment, screen_height)
    return frame[2] if frame else None


def run_once(arguments, app, bundle, driver):
    width, height = (int(value) for value in SCREEN.split("x")[:2])
    with open(os.path.join(bundle, "Contents", "Resources", "sim", "default.json")) as scenario:
        browser = json.load(scenario)["windows"][0]["frame"]

    class Screen:
        screen = SCREEN

    with tempfile.TemporaryDirectory(prefix="zelmar-turns-bench-") as root, \
            sweep_bench.virtual_screen(Screen, root) as environment:
        subprocess.run([driver, "settings", bundle, root, str(arguments.items), "minimized"], env=environment,
                       check=True)
        program = sweep_bench.Program(app, root, environment, {"ZELMAR_TURN_MONITOR": "1"})

        def longest_turn_ms():
            before = len(program.lines())
            program.process.send_signal(signal.SIGUSR1)
            sweep_bench.wait_until(lambda: len(program.lines()) >= before + 2, 10, "the longest turn")
            lines = program.lines()
            if lines[-4] != "turn":
                raise RuntimeError(f"the ready file ends with {lines[-4:]}, not a turn and a frame count")
            return int(lines[-3]) / 1000

        def drive(*command):
            subprocess.run([driver, *map(str, command)], env=environment, check=True)

        def settle():
            time.sleep(arguments.settle)

        turns = {}
        try:
            sweep_bench.wait_until(lambda: {"settled", "palette", "rest"} <= set(program.lines()), 60,
                                   "the program's start")
            at_rest = bottom_palette(environment, height)
            if not at_rest:
                raise RuntimeError("no bottom palette window")

            longest_turn_ms()
            drive("minimize", *browser)
            sweep_bench.wait_until(lambda: (palette_width(environment, height) or 0) > at_rest[2], 10,
                                   "the minimized window's cell")
            settle()
            turns["minimize flight"] = longest_turn_ms()

            # The cell is the palette's last, in what the palette's window grew by. Magnification
            # under the pointer pushes the cells right of the pointer to the right (the palette keeps
            # its left end), so the click goes to the right part of the cell at rest.
            x, y, rest_width, rest_height = at_rest
            grown = palette_width(environment, height) - rest_width
            cell = (x + rest_width + grown // 3, y + rest_height * 43 // 100)
            # The palette takes a click once the pointer has come to it and it has magnified: the
            # hover is not part of the restore.
            drive("move", *cell)
            settle()
            longest_turn_ms()
            # The pointer leaves at once, so that the palette settles back unmagnified.
            drive("click", *cell, width // 2, height // 2)
            sweep_bench.wait_until(lambda: palette_width(environment, height) == at_rest[2], 10,
                                   "the restore")
            settle()
            turns["restore flight"] = longest_turn_ms()

            longest_turn_ms()
            drive("click", *MENU_ICON)
            sweep_bench.wait_until(lambda: any(name == "ZelmarVek" and y < 40 and x > width // 2
                                               for name, x, y, _, _ in top_windows(environment)), 10,
                                   "the menu")
            menu = next((x, y) for name, x, y, _, _ in top_windows(environment)
                        if name == "ZelmarVek" and y < 40 and x > width // 2)
            drive("click", menu[0] + PALETTES_ITEM[0], menu[1] + PALETTES_ITEM[1])
            sweep_bench.wait_until(lambda: any(name == "Palettes" for name, *_ in top_windows(environment)), 10,
                                   "the editor window")
            settle()
            turns["editor opening"] = longest_turn_ms()

            editor = next((x, y) for name, x, y, _, _ in top_windows(environment) if name == "Palettes")
            longest_turn_ms()
            drive("click", editor[0] + GENERAL_TAB[0], editor[1] + GENERAL_TAB[1])
            settle()
            turns["tab switch"] = longest_turn_ms()
            return turns
        finally:
            program.quit()


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build", "default"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--items", type=int, default=8, help="application items per palette")
    parser.add_argument("--settle", type=float, default=1.5,
                        help="seconds a step is given to end once its state is reached")
    arguments = parser.parse_args()
    bundle = os.path.join(arguments.build, "ZelmarVek.app")
    app = os.path.join(bundle, "Contents", "MacOS", "ZelmarVek")
    driver = os.path.join(arguments.build, "bench", "sweep_driver")

    runs = [run_once(arguments, app, bundle, driver) for _ in range(arguments.runs)]
    print(f"load average {os.getloadavg()[0]:.1f}, {len(runs)} runs")
    for step in STEPS:
        turns = [run[step] for run in runs]
        print(f"{step}: longest main-thread turn min/median/max {min(turns):.1f}/{statistics.median(turns):.1f}/"
              f"{max(turns):.1f} ms  (runs: {', '.join(f'{turn:.1f}' for turn in turns)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
