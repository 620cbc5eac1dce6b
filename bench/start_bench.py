#!/usr/bin/env python3
"""Start-to-ready time, time to the first palette window on screen and resident memory of the
program, median of 10 starts: with no settings at all, with the settings file of
bench/store_bench.cpp (20 palettes of 200 items, about 6 MB, no display stored yet: a first start),
and with what that file becomes once one start has stored the screen and completed the first
launch (a later start).

Each start gets fresh settings and cache folders, runs on Qt's offscreen platform and is timed
from launch until it writes "ready" to its ready file (its event loop runs, the settings are
loaded), and until it adds "palette" (the first palette window is on screen and painted; on a
first start that is the first-launch palette, made once its display has stayed attached for the
display watcher's 3-second confirmation); the resident memory is read at "ready". SIGTERM ends it
then, and it must quit with 0 (pending settings written first).

With --distinct-bookmarks every palette item's bookmark differs (the templates still copy their
palettes' items), as real bookmarks do; the benchmark's file otherwise repeats them by position.

With --against another build, the starts of the two builds alternate (first one, then the other,
then the other way round), on the same settings files, and each build's figures are printed: the
machine's load drifts from one block of starts to the next by more than a change moves these
times, so two builds are compared fairly only start by start. The load average is printed at the
start and at the end.

Usage: bench/start_bench.py [--build build/default] [--against build] [--runs 10] [--distinct-bookmarks]
"""

import argparse
import os
import plistlib
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from private_folders import private_folder  # noqa: E402


def resident_kilobytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def start_environment(root, settings_file, identifier):
    """A start's folders in root, with settings_file as its stored settings when given: the
    program's environment, its ready file and where its settings are stored."""
    config = os.path.join(root, "config")
    os.makedirs(os.path.join(config, "zelmarvek"))
    stored = os.path.join(config, "zelmarvek", identifier + ".plist")
    if settings_file:
        shutil.copy(settings_file, stored)
    runtime = os.path.join(root, "runtime")
    os.makedirs(runtime, mode=0o700)
    ready = os.path.join(root, "ready")
    environment = dict(os.environ, XDG_CONFIG_HOME=config, XDG_CACHE_HOME=os.path.join(root, "cache"),
                       XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen", ZELMAR_READY_FILE=ready)
    environment.pop("ZELMAR_SIM_DESKTOP", None)
    return environment, ready, stored


def wait_for_line(process, ready, line, started, limit, poll):
    """Seconds from started until the program wrote line to its ready file."""
    while True:
        if process.poll() is not None:
            raise RuntimeError(f"the program ended early with {process.returncode}")
        try:
            with open(ready) as file:
                if line in file.read().split():
                    return time.monotonic() - started
        except FileNotFoundError:
            pass
        if time.monotonic() - started > limit:
            raise RuntimeError(f"the program did not write {line} within {limit} seconds")
        time.sleep(poll)


def start_once(app, settings_file, identifier, keep_settings=None):
    with private_folder("zelmar-start-bench-") as root:
        environment, ready, stored = start_environment(root, settings_file, identifier)
        started = time.monotonic()
        process = subprocess.Popen([app], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def wait_for(line):
            return wait_for_line(process, ready, line, started, 60, 0.001)

        try:
            elapsed = wait_for("ready")
            rss = resident_kilobytes(process.pid)
            palette = wait_for("palette")
        finally:
            process.send_signal(signal.SIGTERM)
            code = process.wait(timeout=60)
        if code != 0:
            raise RuntimeError(f"the program quit with {code}")
        if keep_settings:
            shutil.copy(stored, keep_settings)
        return elapsed * 1000, rss / 1024, palette * 1000


def program_in(build):
    """The program of a build and its bundle identifier."""
    bundle = os.path.join(build, "ZelmarVek.app", "Contents")
    with open(os.path.join(bundle, "Info.plist"), "rb") as info:
        identifier = plistlib.load(info)["CFBundleIdentifier"]
    return os.path.join(bundle, "MacOS", "ZelmarVek"), identifier


def write_benchmark_settings(build, path, distinct_bookmarks):
    """The store benchmark's settings file (about 5.8 MB) at path."""
    subprocess.run([os.path.join(build, "bench", "store_bench"), "--benchmark_filter=StoreFullLoad",
                    "--benchmark_min_time=0.01"],
                   env=dict(os.environ, ZELMAR_STORE_BENCH_SETTINGS=path,
                            ZELMAR_STORE_BENCH_DISTINCT_BOOKMARKS="1" if distinct_bookmarks else "0"),
                   check=True, stdout=subprocess.DEVNULL)


def load_average():
    with open("/proc/loadavg") as file:
        return " ".join(file.read().split()[:3])


def summary(label, runs):
    times = [run[0] for run in runs]
    memory = [run[1] for run in runs]
    palettes = [run[2] for run in runs]
    return (f"{label}: start to ready median {statistics.median(times):.0f} ms "
            f"(min {min(times):.0f}, max {max(times):.0f}); start to first palette on screen median "
            f"{statistics.median(palettes):.0f} ms (min {min(palettes):.0f}, max {max(palettes):.0f}); "
            f"resident memory median {statistics.median(memory):.1f} MB "
            f"(min {min(memory):.1f}, max {max(memory):.1f})")


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build", "default"))
    parser.add_argument("--against", default=None)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--distinct-bookmarks", action="store_true")
    arguments = parser.parse_args()

    builds = [arguments.build] + ([arguments.against] if arguments.against else [])
    programs = {build: program_in(build) for build in builds}
    print(f"load average at the start: {load_average()}")

    with tempfile.TemporaryDirectory(prefix="zelmar-start-bench-settings-") as folder:
        settings = os.path.join(folder, "settings.plist")
        write_benchmark_settings(arguments.build, settings, arguments.distinct_bookmarks)
        size = os.path.getsize(settings) / (1024 * 1024)
        # What the benchmark file becomes once a first start has stored the screen and completed
        # the first launch: the settings of every later start.
        later = os.path.join(folder, "later.plist")
        app, identifier = programs[arguments.build]
        start_once(app, settings, identifier, keep_settings=later)
        for label, file in (("no settings", None), (f"benchmark settings ({size:.1f} MB), first start", settings),
                            ("benchmark settings, a later start", later)):
            runs = {build: [] for build in builds}
            for run in range(arguments.runs):
                for build in builds if run % 2 == 0 else reversed(builds):
                    app, identifier = programs[build]
                    runs[build].append(start_once(app, file, identifier))
            for build in builds:
                print((f"{build}: " if arguments.against else "") + summary(label, runs[build]))
    print(f"load average at the end: {load_average()}")
    return 0

if __name__ == "__main__":
    sys.exit(main())
