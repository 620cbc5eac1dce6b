#!/usr/bin/env python3
"""Start to first window on a virtual screen, the program and Plank side by side.

Each start gets a virtual screen of its own (Xvfb with the compositing manager, as the sweep
benchmark sets it up) and fresh folders. The program starts without the simulated desktop, with the sweep benchmark's settings
(three palettes of 20 application items, or --items and --folders as there, first launch completed), started once before the timed
start so that what it stores of its items is stored already: a later start with stored settings;
Plank with 20 launchers (and the folders') and its zoom on, started once before. The settings as the sweep benchmark
writes them lack what the program learns of its items on its first start (each application's file
identity), and a start on them saves every item, at once, as it resolves; --unsettled times that
start instead, without the starts before. A watcher on the screen (sweep_driver
first-window) follows the top-level windows before either starts, and the start is timed until the
first window of the program's class, or of Plank's, larger than 20 x 20 is mapped. For the program,
the time until it reports its first palette painted ("palette" in its ready file) is given too.
Starts alternate (the program, Plank, then the other way round), so that the load's drift falls
on both alike; min, median and max, and the load average at the start and at the end.

With --against another build, that build's program takes Plank's place: the starts of the two
builds alternate the same way, each on screens and folders of its own, and each build's figures are
printed, so that a change to the start is judged start by start against the load's drift; with --plank
as well, Plank's starts alternate with both, and each build's ratio to Plank is printed.

Usage: bench/first_window_bench.py [--build build/default] [--against build [--plank]] [--runs 10] [--items 20] [--folders 0]
       [--screen 1440x900x24]
       [--unsettled] [--displays FIRST-LAST]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweep_bench  # noqa: E402
from private_folders import private_folder  # noqa: E402


def watch(driver, environment, window_class):
    watcher = subprocess.Popen([driver, "first-window", window_class], env=environment, stdout=subprocess.PIPE,
                               text=True)
    if watcher.stdout.readline().strip() != "watching":
        raise RuntimeError("the window watcher did not start")
    return watcher


def mapped_after(watcher, started):
    if watcher.stdout.readline().strip() != "mapped":
        raise RuntimeError("the window watcher ended without a window")
    return time.monotonic() - started


def settle_program(app, root, environment):
    """Starts the program until it is at rest and quits it: that start saves its items as it learns
    their identities."""
    program = sweep_bench.Program(app, root, environment, {}, desktop=False)
    try:
        sweep_bench.wait_until(lambda: "rest" in program.lines(), 60, "the settling start's rest")
    finally:
        program.quit()
    os.unlink(program.ready)


def start_program(arguments, app, bundle, driver):
    with private_folder("zelmar-first-window-") as root, \
            sweep_bench.virtual_screen(arguments, root) as environment:
        subprocess.run(sweep_bench.settings_command(driver, bundle, root, arguments), env=environment, check=True)
        if not arguments.unsettled:
            settle_program(app, root, environment)
        watcher = watch(driver, environment, "ZelmarVek")
        started = time.monotonic()
        # Without the simulated desktop, whose window would be the program's first.
        program = sweep_bench.Program(app, root, environment, {}, desktop=False)
        try:
            mapped = mapped_after(watcher, started)
            sweep_bench.wait_until(lambda: "palette" in program.lines(), 60, "the first palette")
            painted = time.monotonic() - started
        finally:
            watcher.kill()
            watcher.wait()
            program.quit()
        return mapped * 1000, painted * 1000


def start_plank(arguments, driver):
    with private_folder("zelmar-first-window-plank-") as root, \
            sweep_bench.virtual_screen(arguments, root) as environment:
        environment = sweep_bench.plank_environment(root, environment, arguments.items, arguments.folders, driver)
        if not arguments.unsettled:
            watcher = watch(driver, environment, "plank")
            with sweep_bench.plank_session(environment, root):
                try:
                    mapped_after(watcher, time.monotonic())
                finally:
                    watcher.kill()
                    watcher.wait()
        watcher = watch(driver, environment, "plank")
        started = time.monotonic()
        with sweep_bench.plank_session(environment, root):
            try:
                return mapped_after(watcher, started) * 1000
            finally:
                watcher.kill()
                watcher.wait()


def spread(times):
    return f"min {min(times):.0f}, median {statistics.median(times):.0f}, max {max(times):.0f} ms"


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build", "default"))
    parser.add_argument("--against", default=None)
    parser.add_argument("--plank", action="store_true", help="with --against, Plank's starts alternate with both")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--items", type=int, default=20)
    parser.add_argument("--folders", type=int, default=0, help="folder items per palette, after the applications")
    parser.add_argument("--screen", default="1440x900x24")
    parser.add_argument("--unsettled", action="store_true")
    sweep_bench.add_displays_argument(parser)
    arguments = parser.parse_args()
    sweep_bench.use_displays(arguments)
    driver = os.path.join(arguments.build, "bench", "sweep_driver")

    def program_in(build):
        bundle = os.path.join(build, "ZelmarVek.app")
        return os.path.join(bundle, "Contents", "MacOS", "ZelmarVek"), bundle

    print(f"load average at the start: {os.getloadavg()[0]:.1f}; {arguments.items} applications"
          f"{f' and {arguments.folders} folders' if arguments.folders else ''} per palette")
    builds = [arguments.build] + ([arguments.against] if arguments.against else [])
    windows = {build: [] for build in builds}
    palettes = {build: [] for build in builds}
    planks = []
    for run in range(arguments.runs):
        order = builds + (["plank"] if not arguments.against or arguments.plank else [])
        for which in order if run % 2 == 0 else reversed(order):
            if which == "plank":
                planks.append(start_plank(arguments, driver))
            else:
                mapped, painted = start_program(arguments, *program_in(which), driver)
                windows[which].append(mapped)
                palettes[which].append(painted)
    for build in builds:
        print((f"{build}: " if arguments.against else "") +
              f"ZelmarVek, start to first window mapped: {spread(windows[build])}; to its first palette painted: "
              f"{spread(palettes[build])}")
    if planks:
        print(f"Plank, start to first window mapped: {spread(planks)}")
        for build in builds:
            print(f"ratio of the medians, ZelmarVek{f' ({build})' if arguments.against else ''} / Plank, first window: "
                  f"{statistics.median(windows[build]) / statistics.median(planks):.2f}")
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
