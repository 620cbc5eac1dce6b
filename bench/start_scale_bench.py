#!/usr/bin/env python3
"""How the start grows with the stored palettes and items: a later start with 30, 100, 1,000 and
10,000 stored palettes of 4 application items each, and with one palette of 100,000 items.

Each start gets a virtual screen of its own (Xvfb, 1440x900, with xcompmgr, as bench/sweep_bench.py
sets it up) and fresh folders. The settings file is that of bench/sweep_driver.cpp's user (first
launch completed, one display record for the screen), its first palette copied as many times as
asked, each copy with an identifier, a name and items of its own, the copies spread over the bottom,
left, right and top edges. The program starts without the simulated desktop, with
ZELMAR_TURN_MONITOR=1, and is asked for its longest main-thread turn (SIGUSR1, "turn N" in its ready
file) every half second from its start. For each start it prints:
- first palette: the time from launch until the program reports its first palette window on
  screen and painted ("palette" in its ready file);
- start done: the time until the program is at rest ("rest") and has used less than a tenth of a
  processor over the last second: every palette window it makes is made by then;
- longest turn: the longest turn of the main thread's event loop from its first turn to the end
  of the start, as the program measures it (a turn still running when an ask comes answers late:
  the ask's delay is counted too, as the figure "answer" gives);
- peak memory: the program's peak resident memory (VmHWM) at the end of the start;
- frames: the palette frames painted by then, as the program counts them;
- palettes on screen: the palette windows on screen by then ("shown N" in its ready file), at the
  limit when the start is not done within it;
- quit: the time from SIGTERM until the process has ended, with its exit status (0: clean; 70: the
  quit watchdog ended it);
- quit during the start (--quit-early): a second start of the same file, sent SIGTERM as soon as
  its first palette shows, timed the same way.
With --perf, perf records each start's samples and call stacks (its figures then include perf's
cost). A start that shows no palette within --limit seconds is reported so and ended with SIGKILL, its
peak memory read then; so is one whose resident memory passes --memory-cap MB (4096 by default, as
others share the machine).

Usage: bench/start_scale_bench.py [--build build/default] [--counts 30,100,1000,10000]
                                  [--items 4] [--big-palette 100000] [--limit 90] [--quit-early]
                                  [--memory-cap MB] [--perf FOLDER]
                                  [--displays FIRST-LAST]
"""

import argparse
import copy
import glob
import os
import plistlib
import signal
import subprocess
import sys
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweep_bench  # noqa: E402
from private_folders import private_folder  # noqa: E402

EDGES = ["bottom", "left", "right", "top"]
APPLICATIONS = ["Notes", "Music", "Photos", "Mail", "Browser"]


class Screen:
    screen = "1440x900x24"


def write_settings(driver, bundle, root, environment, palettes, items):
    """The sweep driver's settings in root, its first palette copied into `palettes` palettes of
    `items` application items each."""
    subprocess.run([driver, "settings", bundle, root, "1"], env=environment, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    path = glob.glob(os.path.join(root, "config", "zelmarvek", "*.plist"))[0]
    with open(path, "rb") as file:
        settings = plistlib.load(file)
    model = next(iter(settings["palettes"].values()))
    item_model = model["items"][0]
    applications = os.path.dirname(item_model["path"])
    stored = {}
    for number in range(palettes):
        palette = copy.deepcopy(model)
        identifier = str(uuid.uuid4()).upper()
        palette["id"] = identifier
        palette["name"] = f"Palette {number + 1}"
        palette["edge"] = EDGES[number % len(EDGES)]
        palette["items"] = []
        for index in range(items):
            item = dict(item_model)
            item["id"] = str(uuid.uuid4()).upper()
            item["path"] = os.path.join(applications, APPLICATIONS[index % len(APPLICATIONS)] + ".app")
            palette["items"].append(item)
        stored[identifier] = palette
    settings["palettes"] = stored
    with open(path, "wb") as file:
        plistlib.dump(settings, file, fmt=plistlib.FMT_BINARY)
    return os.path.getsize(path)


def status_kilobytes(pid, field):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return 0


class Start:
    """One start of the program, its ready file read and its longest turns asked for as it goes."""

    def __init__(self, app, root, environment, memory_cap_mb, profile=None):
        self.memory_cap_kb = memory_cap_mb * 1024
        self.capped = False
        self.peak_kb = None
        self.ready = os.path.join(root, "ready")
        environment = dict(environment, ZELMAR_READY_FILE=self.ready, QT_QPA_PLATFORM="xcb",
                           ZELMAR_TURN_MONITOR="1")
        environment.pop("ZELMAR_SIM_DESKTOP", None)
        self.log = open(os.path.join(root, "program.log"), "wb")
        self.started = time.monotonic()
        self.process = subprocess.Popen([app], env=environment, stdout=self.log, stderr=subprocess.STDOUT)
        self.recorder = None
        if profile:
            self.recorder = subprocess.Popen(["perf", "record", "-q", "-F", "500", "--call-graph", "dwarf,16384",
                                              "-p", str(self.process.pid), "-o", profile], stdout=subprocess.DEVNULL)
        self.longest_turn_us = 0
        self.slowest_answer = 0.0
        self.asked = None
        self.answers = 0
        self.frames = 0
        self.shown = None

    def lines(self):
        try:
            with open(self.ready) as file:
                return file.read().split()
        except FileNotFoundError:
            return []

    def elapsed(self):
        return time.monotonic() - self.started

    def poll_turns(self):
        """Reads the answer to the last ask and asks again once it came."""
        lines = self.lines()
        answered = lines.count("turn")
        if self.asked is not None and answered > self.answers:
            self.answers = answered
            turns = [int(lines[index + 1]) for index, line in enumerate(lines) if line == "turn"]
            self.longest_turn_us = max(self.longest_turn_us, max(turns))
            self.frames = int(lines[len(lines) - 1 - lines[::-1].index("frames") + 1])
            if "shown" in lines:
                self.shown = int(lines[len(lines) - 1 - lines[::-1].index("shown") + 1])
            self.slowest_answer = max(self.slowest_answer, time.monotonic() - self.asked)
            self.asked = None
        if self.asked is None and self.process.poll() is None:
            self.asked = time.monotonic()
            self.process.send_signal(signal.SIGUSR1)
        elif self.asked is not None:
            self.slowest_answer = max(self.slowest_answer, time.monotonic() - self.asked)

    def wait_for(self, condition, limit):
        """Seconds from launch until condition holds, asking for turns meanwhile; None past the limit
        or once the program's resident memory passes the cap (it is ended then)."""
        next_ask = 0.0
        while self.elapsed() < limit and not self.capped:
            if self.process.poll() is not None:
                raise RuntimeError(f"the program ended early with {self.process.returncode}")
            if status_kilobytes(self.process.pid, "VmRSS") > self.memory_cap_kb:
                self.capped = True
                self.peak_kb = status_kilobytes(self.process.pid, "VmHWM")
                self.kill()
                return None
            if condition():
                return self.elapsed()
            if self.elapsed() >= next_ask and "ready" in self.lines():
                self.poll_turns()
                next_ask = self.elapsed() + 0.5
            time.sleep(0.01)
        return None

    def cpu_seconds(self):
        return sweep_bench.cpu_ticks(self.process.pid) / sweep_bench.TICKS_PER_SECOND

    def wait_until_done(self, limit):
        """Seconds until the program is at rest and idle for a second; None past the limit."""
        samples = []

        def idle():
            now = self.elapsed()
            samples.append((now, self.cpu_seconds()))
            # The oldest sample kept is the last one at least a second old.
            while len(samples) > 1 and samples[1][0] <= now - 1:
                samples.pop(0)
            past = samples[0]
            if now - past[0] < 1 or "rest" not in self.lines():
                return False
            return (samples[-1][1] - past[1]) / (now - past[0]) < 0.1

        return self.wait_for(idle, limit)

    def last_turn(self, limit):
        """The longest turn since the last ask, once the program answers."""
        before = self.answers
        deadline = self.elapsed() + limit
        while self.elapsed() < deadline and self.answers == before:
            self.poll_turns()
            time.sleep(0.02)

    def quit(self, limit):
        """Seconds from SIGTERM until the process ended and its exit status; SIGKILL after the limit."""
        sent = time.monotonic()
        self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait()
            return None, code
        return time.monotonic() - sent, code

    def kill(self):
        if self.recorder:
            self.recorder.send_signal(signal.SIGINT)
            self.recorder.wait()
            self.recorder = None
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if not self.log.closed:
            self.log.close()


def start_once(arguments, app, bundle, driver, palettes, items, quit_early):
    figures = {}
    with private_folder("zelmar-start-scale-") as root, sweep_bench.virtual_screen(Screen, root) as environment:
        figures["file MB"] = write_settings(driver, bundle, root, environment, palettes, items) / 1e6
        profile = (os.path.join(arguments.perf, f"{palettes}x{items}{'-quit' if quit_early else ''}.data")
                   if arguments.perf else None)
        start = Start(app, root, environment, arguments.memory_cap, profile)
        try:
            figures["first palette"] = start.wait_for(lambda: "palette" in start.lines(), arguments.limit)
            if quit_early:
                if figures["first palette"] is not None:
                    figures["quit"] = start.quit(arguments.limit)
                return figures
            if figures["first palette"] is not None:
                figures["done"] = start.wait_until_done(arguments.limit)
                start.last_turn(arguments.limit)
            figures["longest turn ms"] = start.longest_turn_us / 1000
            figures["answer s"] = start.slowest_answer
            figures["frames"] = start.frames
            figures["shown"] = start.shown
            figures["peak MB"] = (start.peak_kb if start.capped else status_kilobytes(start.process.pid, "VmHWM")) / 1024
            figures["capped"] = start.capped
            if figures["first palette"] is not None and not start.capped:
                figures["quit"] = start.quit(arguments.limit)
        finally:
            start.kill()
    return figures


def seconds(value):
    return "none within the limit" if value is None else f"{value:.2f} s"


def report(label, figures, quit_early):
    parts = [f"{label} ({figures['file MB']:.1f} MB file)", f"first palette {seconds(figures['first palette'])}"]
    if not quit_early:
        parts.append(f"start done {seconds(figures.get('done'))}")
        parts.append(f"longest turn {figures['longest turn ms']:.1f} ms (slowest answer {figures['answer s']:.2f} s)")
        parts.append(f"{figures['frames']} palette frames painted")
        if figures.get("shown") is not None:
            parts.append(f"{figures['shown']} palettes on screen at the end")
        parts.append(f"peak memory {figures['peak MB']:.0f} MB" +
                     (" (ended there: past the memory cap)" if figures.get("capped") else ""))
    if "quit" in figures:
        taken, code = figures["quit"]
        parts.append(f"{'quit during the start' if quit_early else 'quit'} {seconds(taken)} (status {code})")
    print("; ".join(parts), flush=True)


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build", "default"))
    parser.add_argument("--counts", default="30,100,1000,10000")
    parser.add_argument("--items", type=int, default=4, help="application items per palette")
    parser.add_argument("--big-palette", type=int, default=100000, help="items of the one-palette start (0: none)")
    parser.add_argument("--limit", type=float, default=90, help="seconds each stage may take")
    parser.add_argument("--memory-cap", type=int, default=4096,
                        help="MB of resident memory past which a start is ended, on a machine others share")
    parser.add_argument("--perf", metavar="FOLDER", help="record each start's samples and call stacks with perf")
    parser.add_argument("--quit-early", action="store_true", help="also time a quit asked as the first palette shows")
    sweep_bench.add_displays_argument(parser)
    arguments = parser.parse_args()
    sweep_bench.use_displays(arguments)
    bundle = os.path.join(arguments.build, "ZelmarVek.app")
    app = os.path.join(bundle, "Contents", "MacOS", "ZelmarVek")
    driver = os.path.join(arguments.build, "bench", "sweep_driver")

    starts = [(f"{count} palettes of {arguments.items} items", count, arguments.items)
              for count in (int(text) for text in arguments.counts.split(",") if text)]
    if arguments.big_palette:
        starts.append((f"1 palette of {arguments.big_palette} items", 1, arguments.big_palette))
    print(f"load average at the start: {os.getloadavg()[0]:.1f}", flush=True)
    for label, palettes, items in starts:
        report(label, start_once(arguments, app, bundle, driver, palettes, items, False), False)
        if arguments.quit_early:
            report(label, start_once(arguments, app, bundle, driver, palettes, items, True), True)
    print(f"load average at the end: {os.getloadavg()[0]:.1f}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
