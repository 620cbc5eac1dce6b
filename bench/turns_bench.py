#!/usr/bin/env python3
"""The longest turn of the program's main thread (one pass of its event loop, from the end of one
wait to the start of the next: while it lasts, nothing else the thread owns can run) during a
minimize flight, a restore flight, the opening of the palettes editor and a switch of its tab, with
min, median and max over several runs and the machine's load.

Each run starts a virtual screen (Xvfb, 1440x900, with xcompmgr, as bench/sweep_bench.py does),
writes the settings of a user with three palettes of 8 application items (or --items; with --folders N,
followed by N folder items, as bench/sweep_bench.py writes them), the bottom one
listing the minimized windows and flying them in and out with the genie, starts the program there
with the simulated desktop and ZELMAR_TURN_MONITOR=1 and waits until it is at rest (the "rest" line
of its ready file). The program then writes the longest turn since the last ask ("turn N", in
microseconds) with its frame count on each SIGUSR1. For each step, the bench asks once before (to
start the count anew), acts through the X test extension, waits for the state the step ends in and
asks again:
- minimize flight: a click on the minimize button of the simulated browser window (its frame is
  the simulated Mac's default scenario's); ends when the program reports the window's cell in the
  bottom palette ("minimized 1" in its ready file) and the palette's window has changed its width for
  it (grown by the cell, or, where the palette already spans the screen, its cells drawn smaller), and
  the genie's flight has had its time to land;
- restore flight: a click on that cell, at the right end of the palette, once the pointer has
  come to it and the palette has magnified (not counted), the pointer leaving at once; ends when the palette's
  window is back to its width before the minimize, and the flight back has landed;
- editor opening: a click on the program's menu bar icon, then on "Palettes…" in its menu; ends when
  the editor window ("Palettes") is mapped and has had its time to show its first content;
- tab switch: a click on the editor's General tab (it opens on another); ends after its time to
  show the tab;
- first hover at rest: the editor is closed and the program left to give back at rest (which lets
  go of what only a magnified palette draws from: icons at its size, faces of its plate, the
  material's treatment of the strip it reads), then the pointer comes onto the middle of the
  bottom palette; ends after the settle time, the palette magnified.
The flights last their animation and the program reports no end of them, nor of a tab switch: those
steps wait a settle time (--settle) once their state is reached, with nothing else going on. The
places clicked are those of the 1440x900 screen's layout: the menu bar icon left of the clock, the
menu's fourth item, the editor's first tab.

Usage: bench/turns_bench.py [--build build/default] [--runs 5] [--items 8] [--folders 0] [--settle 1.5]
                            [--displays FIRST-LAST]
"""

import argparse
import contextlib
import json
import os
import signal
import statistics
import subprocess
import sys
import time

import sweep_bench

SCREEN = "1440x900x24"
STEPS = ["minimize flight", "restore flight", "editor opening", "tab switch", "first hover at rest"]
# The program's menu bar icon on a 1440-wide screen, and the offsets in its menu and in the editor
# window of what is clicked (the menu's "Palettes…", the editor's General tab).
MENU_ICON = (1267, 12)
# Longer than the program waits, once its windows and palettes are still, before it gives back.
REST_AFTER_STILL = 2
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


class Session:
    """The program started on a virtual screen with the settings of a user whose bottom palette lists
    the minimized windows, at rest, and the steps it is driven through: each returns once its state
    is reached (and, where the program reports no end, its settle time has passed)."""

    def __init__(self, program, environment, driver, browser, settle):
        self.program = program
        self.environment = environment
        self.driver = driver
        self.browser = browser
        self.settle_seconds = settle
        self.width, self.height = (int(value) for value in SCREEN.split("x")[:2])
        sweep_bench.wait_until(lambda: {"settled", "palette", "rest"} <= set(program.lines()), 60,
                               "the program's start")
        self.at_rest = bottom_palette(environment, self.height)
        if not self.at_rest:
            raise RuntimeError("no bottom palette window")

    def longest_turn_ms(self):
        before = len(self.program.lines())
        self.program.process.send_signal(signal.SIGUSR1)
        sweep_bench.wait_until(lambda: len(self.program.lines()) >= before + 2, 10, "the longest turn")
        lines = self.program.lines()
        if lines[-4] != "turn":
            raise RuntimeError(f"the ready file ends with {lines[-4:]}, not a turn and a frame count")
        return int(lines[-3]) / 1000

    def drive(self, *command):
        subprocess.run([self.driver, *map(str, command)], env=self.environment, check=True)

    def settle(self):
        time.sleep(self.settle_seconds)

    def width_now(self):
        return palette_width(self.environment, self.height)

    def minimized_cells(self):
        """The minimized windows' cells the program last reported ("minimized N" in its ready file)."""
        lines = self.program.lines()
        reported = [int(count) for name, count in zip(lines, lines[1:]) if name == "minimized"]
        return reported[-1] if reported else 0

    def minimize(self):
        self.drive("minimize", *self.browser)
        sweep_bench.wait_until(lambda: self.minimized_cells() > 0 and self.width_now() not in (None, self.at_rest[2]),
                               10, "the minimized window's cell")
        self.settle()

    def hover_minimized_cell(self):
        """The pointer on the minimized window's cell, the palette magnified: where a restore clicks."""
        x, y, rest_width, rest_height = self.at_rest
        grown = self.width_now() - rest_width
        if grown > 0:
            # The cell is the palette's last, in what the palette's window grew by. Magnification
            # under the pointer pushes the cells right of the pointer to the right (the palette keeps
            # its left end), so the click goes to the right part of the cell at rest.
            cell = (x + rest_width + grown // 3, y + rest_height * 43 // 100)
        else:
            # A palette that spans the screen draws its cells smaller instead: the cell is its last,
            # its middle about half a window's height in from the window's right end.
            cell = (x + rest_width + grown - rest_height * 55 // 100, y + rest_height * 43 // 100)
        # The palette takes a click once the pointer has come to it and it has magnified: the
        # hover is not part of the restore.
        self.drive("move", *cell)
        self.settle()
        return cell

    def restore(self, cell):
        # The pointer leaves at once, so that the palette settles back unmagnified.
        self.drive("click", *cell, self.width // 2, self.height // 2)
        sweep_bench.wait_until(lambda: self.width_now() == self.at_rest[2], 10, "the restore")
        self.settle()

    def menu_window(self, before):
        """Where the menu opened: a window of the program under the menu bar in the right half of the
        screen that was not there `before` (a side palette's window can stand that high too)."""
        return next(((x, y) for name, x, y, width, height in top_windows(self.environment)
                     if name == "ZelmarVek" and y < 40 and x > self.width // 2 and
                     (name, x, y, width, height) not in before), None)

    def open_editor(self):
        before = top_windows(self.environment)
        self.drive("click", *MENU_ICON)
        sweep_bench.wait_until(lambda: self.menu_window(before) is not None, 10, "the menu")
        menu = self.menu_window(before)
        self.drive("click", menu[0] + PALETTES_ITEM[0], menu[1] + PALETTES_ITEM[1])
        sweep_bench.wait_until(lambda: self.editor_window() is not None, 10, "the editor window")
        self.settle()

    def editor_window(self):
        return next(((x, y) for name, x, y, _, _ in top_windows(self.environment) if name == "Palettes"), None)

    def switch_tab(self):
        editor = self.editor_window()
        self.drive("click", editor[0] + GENERAL_TAB[0], editor[1] + GENERAL_TAB[1])
        self.settle()

    def hover_palette(self):
        """The pointer on the middle of the bottom palette, once it has magnified."""
        x, y, width, height = self.at_rest
        self.drive("move", x + width // 2, y + height // 2)
        self.settle()

    def close_editor(self):
        self.drive("close", "Palettes")
        sweep_bench.wait_until(lambda: self.editor_window() is None, 10, "the editor's closing")
        self.settle()


@contextlib.contextmanager
def session(arguments, app, bundle, driver):
    """A Session of the program on a virtual screen of its own, ended with the program."""
    # The scenario is built into the program; its source stays in the repository.
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(root, "resources", "sim", "default.json")) as scenario:
        browser = json.load(scenario)["windows"][0]["frame"]

    class Screen:
        screen = SCREEN

    with sweep_bench.private_folder("zelmar-turns-bench-") as root, \
            sweep_bench.virtual_screen(Screen, root) as environment:
        subprocess.run(sweep_bench.settings_command(driver, bundle, root, arguments, "minimized"), env=environment,
                       check=True)
        program = sweep_bench.Program(app, root, environment, {"ZELMAR_TURN_MONITOR": "1"})
        try:
            yield Session(program, environment, driver, browser, arguments.settle)
        finally:
            program.quit()


def run_once(arguments, app, bundle, driver):
    turns = {}
    with session(arguments, app, bundle, driver) as program:
        program.longest_turn_ms()
        program.minimize()
        turns["minimize flight"] = program.longest_turn_ms()

        cell = program.hover_minimized_cell()
        program.longest_turn_ms()
        program.restore(cell)
        turns["restore flight"] = program.longest_turn_ms()

        program.longest_turn_ms()
        program.open_editor()
        turns["editor opening"] = program.longest_turn_ms()

        program.longest_turn_ms()
        program.switch_tab()
        turns["tab switch"] = program.longest_turn_ms()

        # The editor's closing is followed by the give-back at rest, which lets go of what only a
        # magnified palette draws from: the first hover after it makes that again.
        program.close_editor()
        time.sleep(REST_AFTER_STILL)
        program.longest_turn_ms()
        program.hover_palette()
        turns["first hover at rest"] = program.longest_turn_ms()
    return turns


def session_parser(runs):
    """The options of a benchmark that drives Sessions: --build, --runs (`runs` by default),
    --items, --folders, --settle and --displays (see build_parts)."""
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build", "default"))
    parser.add_argument("--runs", type=int, default=runs)
    parser.add_argument("--items", type=int, default=8, help="application items per palette")
    parser.add_argument("--folders", type=int, default=0, help="folder items per palette, after the applications")
    parser.add_argument("--settle", type=float, default=1.5,
                        help="seconds a step is given to end once its state is reached")
    sweep_bench.add_displays_argument(parser)
    return parser


def build_parts(arguments):
    """The bundle, the program and the driver of the build the arguments name; the virtual screens
    keep to the --displays range from then on."""
    sweep_bench.use_displays(arguments)
    bundle = os.path.join(arguments.build, "ZelmarVek.app")
    return (bundle, os.path.join(bundle, "Contents", "MacOS", "ZelmarVek"),
            os.path.join(arguments.build, "bench", "sweep_driver"))


def main():
    arguments = session_parser(5).parse_args()
    bundle, app, driver = build_parts(arguments)

    runs = [run_once(arguments, app, bundle, driver) for _ in range(arguments.runs)]
    print(f"load average {os.getloadavg()[0]:.1f}, {len(runs)} runs, {arguments.items} applications"
          f"{f' and {arguments.folders} folders' if arguments.folders else ''} per palette")
    for step in STEPS:
        turns = [run[step] for run in runs]
        print(f"{step}: longest main-thread turn min/median/max {min(turns):.1f}/{statistics.median(turns):.1f}/"
              f"{max(turns):.1f} ms  (runs: {', '.join(f'{turn:.1f}' for turn in turns)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
