#!/usr/bin/env python3
"""What the program costs while the pointer sweeps along a palette, while it idles, and in memory,
median of 5 runs.

Each run starts a virtual screen (Xvfb, 1440x900 by default) with a compositing manager (xcompmgr,
as scripts/run does), writes the settings of a user with three palettes of 20 application items
(60 in all; bottom, left and right edges; bench/sweep_driver.cpp), or with --folders N, N folder items
after the applications of each (the same N folders, with a few files in each; --items 8 --folders 12 is
the set-up of a user whose palettes hold folders too), starts the program there without the
simulated desktop, as Plank runs beside no desktop either, and waits until its displays have settled, a
palette window is painted and the program has given back what only its start needed (the "rest" line of
its ready file), then:
- sweep: moves the X pointer back and forth along the bottom palette at 60 moves per second (or
  --moves-per-second) for 10 s through the X test extension, then jumps it to the middle of the
  screen, where no window of the program is (the palette must see the pointer leave all the same),
  and reports the program's CPU time
  per second of sweep, CPU time per painted palette frame, frames painted and context switches per
  second (all threads), with the context switches and CPU time of each thread, and per painted
  frame the main thread's CPU time and the device pixels its paints covered: figures the machine's
  load moves less than time per second;
- after the sweep: the wake-ups of each thread from the end of the sweep until the idle period
  starts (--after-seconds, 30 by default): what the action costs once, its last animation and the
  give-backs that follow it. Each is reported raw, by thread name as the thread was called then,
  with the seconds after the sweep at which the watch saw it (to a quarter of a second);
- idle: from then (the action's after-effects are over), 60 s with nothing changing, and reports
  the palette frames painted, the CPU ticks used and the wake-ups (context switches) of each thread
  that woke, by thread name, when they were seen as above, with the threads that started and ended
  meanwhile;
- memory: resident memory once settled (at rest after that give-back, before the sweep), 2 s,
  10 s and 30 s after the sweep (all before the program is asked for its frame count again) and at
  the end of the idle period, and the threads, by name, then.
Context switches are counted per thread from a watch of /proc that looks four times a second, so a
thread that ends within a period still counts what it did up to its last look (a thread that wakes
only to end counts at least that one wake-up), and one that starts counts from zero. The program is
asked for nothing between the sweep's end and the idle period, so no wake-up there is the bench's.
The program counts its painted palette frames and the device pixels they covered and writes both
to its ready file on SIGUSR1. With --perf, perf records the program's samples with their call
stacks during each sweep.
The goals are set at 60 moves per second. Faster sweeps leave less time between frames, so each
frame finds more of what the last one used still in the processor's caches: on a machine shared
with other work, comparing rates shows how much of a frame's cost that return to memory is.

With --peer plank, each run of the program is followed by a run of Plank on a screen of its own,
set up alike (the same compositing manager, 20 launchers (or --items) at the bottom edge, followed by
launchers of the --folders folders, Plank's
default settings but for its zoom, on as the program's magnification, its own session bus), swept and left idle the same way; Plank's CPU
time, context switches, wake-ups, threads and resident memory are those of its own process, and
the ratios of the medians are printed last. Plank paints no count of its frames, so none is given.
With --displays FIRST-LAST the virtual screens take the first free display number of that range, where
others on the machine keep to ranges of their own; by default the X server picks a free one itself.
With --end-paths, each run's sweep ends by leaving the bottom palette along one of the paths given
(run N takes the Nth, starting again after the last), instead of the jump from where the sweep
stopped: from over an icon, from the gap between two magnified icons or from the clear part just
above them (icon, gap, clear), after resting a second on the palette and half a second there, by a
jump to the middle of the screen or upward in steps of 20 pixels 16 ms apart (jump, walk); "all" is
each of the six once (icon-jump, icon-walk, gap-jump, gap-walk, clear-jump, clear-walk); the sweep's
figures then include those rests. Each run then says how long the palette took to settle back at rest (nothing magnified, no name shown), read
from the screen within the 2 s before the first memory figure, and the benchmark fails when a
palette stays magnified for that long.

Usage: bench/sweep_bench.py [--build build/default] [--runs 5] [--sweep-seconds 10]
                            [--moves-per-second 60] [--after-seconds 30] [--idle-seconds 60]
                            [--items 20] [--folders 0]
                            [--screen 1440x900x24] [--program-env NAME=VALUE ...] [--smaps FOLDER]
                            [--perf FOLDER]
                            [--peer plank] [--displays FIRST-LAST] [--end-paths all|END,...]
"""

import argparse
import collections
import contextlib
import glob
import os
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from private_folders import private_folder, session_bus_configuration  # noqa: E402

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
END_PATHS = ["icon-jump", "icon-walk", "gap-jump", "gap-walk", "clear-jump", "clear-walk"]


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.01)
    raise RuntimeError(f"{what} did not happen within {seconds} s")


DISPLAYS = None


def start_x_server(screen):
    """Xvfb on a display number it picks itself (free, without a race with other servers), or on the
    first free one of --displays."""
    for wanted in DISPLAYS or [None]:
        reading, writing = os.pipe()
        # Without -noreset the server resets when its last client leaves, and a client connecting then is refused.
        server = subprocess.Popen(["Xvfb"] + ([f":{wanted}"] if wanted is not None else []) +
                                  ["-displayfd", str(writing), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
                                  pass_fds=(writing,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writing)
        with os.fdopen(reading) as announced:
            number = announced.readline().strip()
        if number:
            return server, f":{number}"
        server.kill()
        server.wait()
    raise RuntimeError("Xvfb did not start")


def add_displays_argument(parser):
    parser.add_argument("--displays", metavar="FIRST-LAST",
                        help="the display numbers the virtual screens may take, where others share the machine")


def use_displays(arguments):
    """Keeps the virtual screens to the --displays range, where one was given."""
    if arguments.displays:
        global DISPLAYS
        first, last = (int(number) for number in arguments.displays.split("-"))
        DISPLAYS = list(range(first, last + 1))


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of the whole line: they include the threads that ended.
    return int(fields[11]) + int(fields[12])


def thread_switches(pid):
    """Context switches and CPU ticks per live thread: {tid: (name, voluntary + involuntary, ticks)}."""
    switches = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as comm:
                name = comm.read().strip()
            count = 0
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        count += int(line.split()[1])
            with open(f"/proc/{pid}/task/{tid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            switches[tid] = (name, count, int(fields[11]) + int(fields[12]))
        except FileNotFoundError:
            pass
    return switches


def keep_smaps(pid, folder, moment):
    """The program's smaps and smaps_rollup as <run>.<moment>.smaps and .smaps_rollup in folder."""
    run = sum(name.endswith(".settled.smaps") for name in os.listdir(folder))
    if moment == "settled":
        run += 1
    for view in ("smaps", "smaps_rollup"):
        shutil.copyfile(f"/proc/{pid}/{view}", os.path.join(folder, f"{run}.{moment}.{view}"))


def resident_megabytes(pid, kind="VmRSS"):
    """The resident memory of the process, or with kind "RssAnon" only its anonymous part (what
    its heap and stacks hold, without the pages mapped from files: code, fonts, caches)."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(f"{kind}:"):
                return int(line.split()[1]) / 1024
    return 0


class ThreadWatch:
    """The context switches and CPU time of every thread of a process over a period, threads that
    end within it included (up to their last look): a reader thread of ours looks at /proc four
    times a second (reading /proc wakes none of the program's threads)."""

    def __init__(self, pid, since=None):
        """With `since` (a time.monotonic() instant), each look that finds a thread's count risen
        is kept too: (seconds since then, the thread's name at that look, by how much)."""
        self.pid = pid
        self.since = since
        self.timeline = []
        self.first = thread_switches(pid)
        self.last = dict(self.first)
        self.stopping = threading.Event()
        self.reader = threading.Thread(target=self.watch, daemon=True)
        self.reader.start()

    def watch(self):
        while not self.stopping.wait(0.25):
            self.look()

    def look(self):
        try:
            seen = thread_switches(self.pid)
        except FileNotFoundError:
            return
        if self.since is not None:
            at = time.monotonic() - self.since
            for tid, (name, count, _) in seen.items():
                risen = count - (self.last[tid][1] if tid in self.last else 0)
                if risen:
                    self.timeline.append((at, name, risen))
        self.last.update(seen)

    def stop(self):
        """{name: context switches} of the threads that switched, the threads started and ended, and
        {name: CPU ticks} of the threads that used any."""
        self.stopping.set()
        self.reader.join()
        self.look()
        alive = thread_switches(self.pid)
        switches = collections.Counter()
        ticks = collections.Counter()
        for tid, (name, count, used) in self.last.items():
            ticks[name] += used - self.first.get(tid, (name, 0, 0))[2]
            woke = count - self.first.get(tid, (name, 0, 0))[1]
            if tid not in alive:
                # A thread that ended woke at least to end, maybe after our last look.
                woke = max(woke, 1)
            if woke:
                switches[name] += woke
        started = sum(1 for tid in self.last if tid not in self.first)
        ended = sum(1 for tid in self.last if tid not in alive)
        return switches, started, ended, +ticks


class Program:
    def __init__(self, app, root, environment, extra, desktop=True):
        self.ready = os.path.join(root, "ready")
        environment = dict(environment, ZELMAR_READY_FILE=self.ready, QT_QPA_PLATFORM="xcb", **extra)
        if desktop:
            environment["ZELMAR_SIM_DESKTOP"] = "1"
        self.process = subprocess.Popen([app], env=environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.pid = self.process.pid

    def lines(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"the program ended early with {self.process.returncode}")
        try:
            with open(self.ready) as file:
                return file.read().split()
        except FileNotFoundError:
            return []

    def frames(self):
        """The palette frames painted so far, as the program counts them, and the device pixels
        their paints covered (None from a program that does not say)."""
        before = len(self.lines())
        self.process.send_signal(signal.SIGUSR1)
        wait_until(lambda: len(self.lines()) >= before + 2, 10, "the frame count")
        lines = self.lines()
        if lines[-2] != "frames":
            raise RuntimeError(f"the ready file ends with {lines[-2:]}, not a frame count")
        written = lines[before:]
        pixels = int(written[written.index("pixels") + 1]) if "pixels" in written else None
        return int(lines[-1]), pixels

    def quit(self):
        self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(timeout=60)
        if code != 0:
            raise RuntimeError(f"the program quit with {code}")


@contextlib.contextmanager
def virtual_screen(arguments, root):
    """The environment of a client of a new virtual screen with the compositing manager."""
    runtime = os.path.join(root, "runtime")
    os.makedirs(runtime, mode=0o700)
    xvfb, display = start_x_server(arguments.screen)
    compositor = None
    try:
        environment = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime,
                           XDG_CONFIG_HOME=os.path.join(root, "config"),
                           XDG_CACHE_HOME=os.path.join(root, "cache"))
        environment.pop("ZELMAR_READY_FILE", None)
        if shutil.which("xcompmgr"):
            compositor = subprocess.Popen(["xcompmgr"], env=environment, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
            wait_until(lambda: b'"xcompmgr"' in subprocess.run(["xwininfo", "-root", "-children"],
                                                               env=environment, capture_output=True).stdout,
                       10, "the compositing manager's start")
        yield environment
    finally:
        if compositor:
            compositor.terminate()
            compositor.wait()
        xvfb.terminate()
        xvfb.wait()


def measure(arguments, pid, environment, driver, frames=None, profile=None, end=None):
    """Sweeps and idles the process `pid`: the sweep, idle and memory figures. `frames` counts the
    palette frames painted so far, where the process can say; `profile`, where given, is the file
    perf records the sweep's samples and call stacks in; `end`, where given, is the sweep's end path
    and the file the screen at rest is kept in, and the sweep's figures then say how the palette
    settled (the driver's line)."""
    settled_mb = resident_megabytes(pid)
    with open(f"/proc/{pid}/comm") as comm:
        main_thread = comm.read().strip()
    if arguments.smaps and frames:
        keep_smaps(pid, arguments.smaps, "settled")
    recorder = None
    if profile:
        recorder = subprocess.Popen(["perf", "record", "-q", "-F", "4000", "--call-graph", "dwarf,16384",
                                     "-p", str(pid), "-o", profile], stdout=subprocess.DEVNULL)
        # Attached before the sweep's figures start: what perf costs the program to attach is not counted.
        time.sleep(1)
    painted, pixels = frames() if frames else (0, None)
    ticks = cpu_ticks(pid)
    watch = ThreadWatch(pid)
    started = time.monotonic()
    subprocess.run([driver, "sweep", str(arguments.sweep_seconds), str(arguments.moves_per_second)] +
                   (list(end) if end else []), env=environment, check=True)
    elapsed = time.monotonic() - started
    left = time.monotonic()
    if recorder:
        recorder.send_signal(signal.SIGINT)
        recorder.wait(timeout=120)
    swept_ticks = cpu_ticks(pid) - ticks
    swept_by_thread, _, _, swept_ticks_by_thread = watch.stop()
    swept_frames, swept_pixels = frames() if frames else (0, None)
    # What the action costs once: from here nothing is asked of the program until the idle period.
    after_watch = ThreadWatch(pid, since=left)
    swept_frames -= painted
    swept_pixels = swept_pixels - pixels if swept_pixels is not None and pixels is not None else None
    cpu_ms = swept_ticks * 1000 / TICKS_PER_SECOND
    main_ms = swept_ticks_by_thread.get(main_thread, 0) * 1000 / TICKS_PER_SECOND
    sweep = {
        "cpu ms per s": cpu_ms / elapsed,
        "cpu ms per frame": cpu_ms / swept_frames if swept_frames else float("nan"),
        "main thread ms per frame": main_ms / swept_frames if swept_frames else float("nan"),
        "pixels per frame": swept_pixels / swept_frames if swept_frames and swept_pixels is not None else float("nan"),
        "frames": swept_frames,
        "context switches per s": sum(swept_by_thread.values()) / elapsed,
        "by thread": {name: count / elapsed for name, count in swept_by_thread.items()},
        "cpu by thread": {name: used * 1000 / TICKS_PER_SECOND / elapsed
                          for name, used in swept_ticks_by_thread.items()},
    }

    # The pointer leaves; the palette settles back. Both figures are read before the frame
    # count is asked for again: answering it runs code that nothing gives back until the
    # palettes next paint. Whether the palette settles is read from the screen meanwhile, which
    # asks nothing of the program.
    if end:
        sweep["end path"] = end[0]
        sweep["settled"] = subprocess.run([driver, "settled", end[1], "1.5"], env=environment,
                                          capture_output=True, text=True).stdout.strip()
    # Reading the resident memory asks nothing of the process.
    readings = {}
    for seconds in sorted({2, 10, 30, arguments.after_seconds}):
        time.sleep(max(0.0, seconds - (time.monotonic() - left)))
        if seconds == arguments.after_seconds:
            after_wakeups, after_started, after_ended, _ = after_watch.stop()
        readings[seconds] = resident_megabytes(pid)
    after = {
        "wake-ups": sum(after_wakeups.values()),
        "by thread": dict(after_wakeups),
        "timeline": after_watch.timeline,
        "threads started": after_started,
        "threads ended": after_ended,
    }
    painted = frames()[0] if frames else 0
    ticks = cpu_ticks(pid)
    watch = ThreadWatch(pid, since=left)
    time.sleep(arguments.idle_seconds)
    wakeups, threads_started, threads_ended, _ = watch.stop()
    idle_ticks = cpu_ticks(pid) - ticks
    names = collections.Counter(name for name, _, _ in thread_switches(pid).values())
    memory = {"resident MB": resident_megabytes(pid), "settled MB": settled_mb,
              "2 s after MB": readings[2], "10 s after MB": readings[10], "30 s after MB": readings[30],
              "threads": sum(names.values()),
              "by name": dict(names)}
    if arguments.smaps and frames:
        keep_smaps(pid, arguments.smaps, "end")
    idle = {
        "frames": frames()[0] - painted if frames else 0,
        "cpu ticks": idle_ticks,
        "wake-ups": sum(wakeups.values()),
        "by thread": dict(wakeups),
        "threads started": threads_started,
        "threads ended": threads_ended,
        "timeline": watch.timeline,
        "after the sweep": after,
    }
    return sweep, idle, memory


def settings_command(driver, bundle, root, arguments, *options):
    """The driver's command that writes the program's settings for the arguments' set-up: --items
    applications and --folders folders per palette, with the driver's `options` ("minimized")."""
    folders = getattr(arguments, "folders", 0)
    return ([driver, "settings", bundle, root, str(arguments.items), *options] +
            (["folders", str(folders)] if folders else []))


def run_once(arguments, app, bundle, driver, run=1):
    with private_folder("zelmar-sweep-bench-") as root, \
            virtual_screen(arguments, root) as environment:
        subprocess.run(settings_command(driver, bundle, root, arguments), env=environment, check=True)
        program = Program(app, root, environment, dict(setting.split("=", 1) for setting in arguments.program_env),
                          desktop=False)
        try:
            # The program is at rest once it has given back what only its start needed: measured
            # earlier, the figure holds code and heap it is about to let go of.
            wait_until(lambda: {"settled", "palette", "rest"} <= set(program.lines()), 60,
                       "the program's start")
            profile = os.path.join(arguments.perf, f"run{run}.data") if arguments.perf else None
            end = None
            if arguments.end_paths:
                end = (arguments.end_paths[(run - 1) % len(arguments.end_paths)], os.path.join(root, "rest.png"))
            return measure(arguments, program.pid, environment, driver, program.frames, profile, end)
        finally:
            program.quit()


def child_named(parent, name):
    """The pid of a descendant process of `parent` called `name`, or None."""
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as file:
                text = file.read()
        except (FileNotFoundError, ProcessLookupError):
            continue
        comm = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        pid = int(stat.split("/")[2])
        if comm == name:
            ancestor = int(fields[1])
            while ancestor > 1 and ancestor != parent:
                try:
                    with open(f"/proc/{ancestor}/stat") as file:
                        ancestor = int(file.read().rsplit(")", 1)[1].split()[1])
                except FileNotFoundError:
                    break
            if ancestor == parent:
                return pid
    return None


def plank_environment(root, environment, items, folders=0, driver=None):
    """Plank's settings in root for a client of the screen: `items` launchers, then one of each of
    `folders` folders (made by the driver as for the program), its defaults but for its zoom, on as
    the program's palettes magnify."""
    launchers = os.path.join(root, "config", "plank", "dock1", "launchers")
    os.makedirs(launchers)
    applications = ["file://" + application for application in sorted(glob.glob("/usr/share/applications/*.desktop"))[:items]]
    if folders:
        made = subprocess.run([driver, "folders", root, str(folders)], check=True, capture_output=True, text=True)
        applications += ["file://" + folder for folder in made.stdout.splitlines()]
    for number, application in enumerate(applications, 1):
        with open(os.path.join(launchers, f"item{number}.dockitem"), "w") as item:
            item.write(f"[PlankDockItemPreferences]\nLauncher={application}\n")
    keyfile = os.path.join(root, "config", "glib-2.0", "settings", "keyfile")
    os.makedirs(os.path.dirname(keyfile))
    with open(keyfile, "w") as settings:
        settings.write("[net/launchpad/plank/docks/dock1]\nzoom-enabled=true\n")
    return dict(environment, GSETTINGS_BACKEND="keyfile")


@contextlib.contextmanager
def plank_session(environment, root):
    """Plank started with a session bus of its own, which starts no desktop portal (its document
    portal would mount itself in the runtime folder); the session's process, ended with Plank."""
    session = subprocess.Popen(["dbus-run-session", f"--config-file={session_bus_configuration(root)}", "--", "plank"],
                               env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        yield session
    finally:
        # Plank lets a SIGTERM go by, and the session's process ends without it: what is left of the
        # group is killed once the session's process has ended.
        os.killpg(session.pid, signal.SIGTERM)
        session.wait(timeout=30)
        try:
            os.killpg(session.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def run_plank_once(arguments, driver):
    with private_folder("zelmar-sweep-bench-plank-") as root, \
            virtual_screen(arguments, root) as environment:
        environment = plank_environment(root, environment, arguments.items, arguments.folders, driver)
        with plank_session(environment, root) as session:
            wait_until(lambda: child_named(session.pid, "plank") is not None, 30, "Plank's start")
            pid = child_named(session.pid, "plank")
            # Its dock window is mapped and wide enough for the launchers: it has loaded them.
            def dock_shown():
                tree = subprocess.run(["xwininfo", "-root", "-tree"], env=environment, capture_output=True,
                                      text=True).stdout
                return any('"plank"' in line and
                           int(line.split(")")[-1].split("x")[0].split()[-1]) > 40 * (arguments.items + arguments.folders)
                           for line in tree.splitlines() if '"plank":' in line)
            wait_until(dock_shown, 30, "Plank's dock")
            # What its start still does settles within a few seconds; nothing reports it.
            time.sleep(5)
            return measure(arguments, pid, environment, driver)


def median(runs, key):
    return statistics.median(run[key] for run in runs)


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build", "default"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sweep-seconds", type=float, default=10)
    parser.add_argument("--moves-per-second", type=float, default=60)
    parser.add_argument("--after-seconds", type=float, default=30,
                        help="seconds after the sweep that the idle period starts at, once its after-effects are over")
    parser.add_argument("--idle-seconds", type=float, default=60)
    parser.add_argument("--items", type=int, default=20, help="application items per palette")
    parser.add_argument("--folders", type=int, default=0, help="folder items per palette, after the applications")
    parser.add_argument("--screen", default="1440x900x24")
    parser.add_argument("--program-env", action="append", default=[], metavar="NAME=VALUE",
                        help="set for the program only, such as a heap profiler's LD_PRELOAD")
    parser.add_argument("--peer", choices=["plank"], help="run Plank after each run of the program, alike")
    parser.add_argument("--perf", metavar="FOLDER",
                        help="record the program's samples during each sweep with perf, call stacks by DWARF, in "
                             "FOLDER/runN.data")
    parser.add_argument("--smaps", metavar="FOLDER",
                        help="keep the program's smaps and smaps_rollup of each run once settled and at its end in FOLDER")
    parser.add_argument("--end-paths", metavar="all|END,...",
                        help="end the sweeps by leaving along these paths in turn: all, or some of " +
                             ", ".join(END_PATHS))
    add_displays_argument(parser)
    arguments = parser.parse_args()
    if arguments.after_seconds < 30:
        parser.error("--after-seconds must be at least 30: the memory 30 s after the sweep is read before the idle period")
    use_displays(arguments)
    if arguments.end_paths:
        arguments.end_paths = END_PATHS if arguments.end_paths == "all" else arguments.end_paths.split(",")
        unknown = [path for path in arguments.end_paths if path not in END_PATHS]
        if unknown:
            parser.error(f"no such end path: {', '.join(unknown)}")

    bundle = os.path.join(arguments.build, "ZelmarVek.app")
    app = os.path.join(bundle, "Contents", "MacOS", "ZelmarVek")
    driver = os.path.join(arguments.build, "bench", "sweep_driver")
    if arguments.smaps:
        os.makedirs(arguments.smaps, exist_ok=True)
    if arguments.perf:
        os.makedirs(arguments.perf, exist_ok=True)

    results = []
    peers = []
    for run in range(1, arguments.runs + 1):
        results.append(run_once(arguments, app, bundle, driver, run))
        if arguments.peer:
            peers.append(run_plank_once(arguments, driver))
    print(f"load average {os.getloadavg()[0]:.1f}; {arguments.items} applications"
          f"{f' and {arguments.folders} folders' if arguments.folders else ''} per palette")
    report("ZelmarVek", arguments, results)
    if peers:
        report("Plank", arguments, peers)
        ours = [result[0] for result in results]
        theirs = [result[0] for result in peers]
        print(f"ratios of the medians, ZelmarVek / Plank: sweep CPU "
              f"{median(ours, 'cpu ms per s') / median(theirs, 'cpu ms per s'):.2f}, context switches "
              f"{median(ours, 'context switches per s') / max(median(theirs, 'context switches per s'), 1e-9):.2f}, "
              f"resident once settled "
              f"{median([r[2] for r in results], 'settled MB') / median([r[2] for r in peers], 'settled MB'):.2f}, "
              f"10 s after the sweep "
              f"{median([r[2] for r in results], '10 s after MB') / median([r[2] for r in peers], '10 s after MB'):.2f}")
    stayed = [sweep["end path"] for sweep, _, _ in results
              if "end path" in sweep and not sweep["settled"].startswith("settled")]
    if stayed:
        print(f"the palette stayed magnified after the pointer left by {', '.join(stayed)}")
        return 1
    return 0


def timeline_text(period):
    """Each thread's wake-ups in a period, by its name when they were seen, with the seconds after
    the sweep they were seen at."""
    by_name = collections.defaultdict(list)
    counts = collections.Counter()
    for at, name, risen in period["timeline"]:
        by_name[name].append(f"{at:.2f} s" + (f" x{risen}" if risen > 1 else ""))
        counts[name] += risen
    text = "; ".join(f"{name} {counts[name]} at {', '.join(times)}" for name, times in sorted(by_name.items()))
    # Threads that ended after the last look, and the wake that ended them.
    unseen = sum(period["by thread"].values()) - sum(counts.values())
    if unseen > 0:
        text += f"{'; ' if text else ''}{unseen} by threads that ended unseen"
    return text or "none"


def report(label, arguments, results):
    sweeps = [result[0] for result in results]
    idles = [result[1] for result in results]
    memories = [result[2] for result in results]
    cpu = [sweep["cpu ms per s"] for sweep in sweeps]
    print(f"{label}: sweep CPU ms per s over {len(cpu)} runs: min {min(cpu):.0f}, median {statistics.median(cpu):.0f}, "
          f"max {max(cpu):.0f}")
    print(f"sweep at {arguments.moves_per_second:g} moves/s for {arguments.sweep_seconds:g} s, "
          f"median of {arguments.runs}: "
          f"CPU {median(sweeps, 'cpu ms per s'):.0f} ms per s, {median(sweeps, 'cpu ms per frame'):.2f} ms per "
          f"painted frame, {median(sweeps, 'frames'):.0f} frames painted, "
          f"{median(sweeps, 'context switches per s'):.0f} context switches per s")
    print(f"  per painted frame, median: main thread CPU {median(sweeps, 'main thread ms per frame'):.3f} ms, "
          f"{median(sweeps, 'pixels per frame'):.0f} device pixels painted")
    for number, sweep in enumerate(sweeps, 1):
        if "end path" in sweep:
            print(f"  run {number}: left by {sweep['end path']}: {sweep['settled'] or 'nothing read from the screen'}")
        threads = ", ".join(f"{name} {rate:.0f}" for name, rate in sorted(sweep["by thread"].items())) or "none"
        print(f"  run {number}: context switches per s by thread: {threads}")
        cpu = ", ".join(f"{name} {rate:.0f}" for name, rate in sorted(sweep["cpu by thread"].items())) or "none"
        print(f"  run {number}: CPU ms per s by thread: {cpu}")
    afters = [idle["after the sweep"] for idle in idles]
    print(f"after the sweep, until the idle period {arguments.after_seconds:g} s after it, median: "
          f"{median(afters, 'wake-ups'):.0f} wake-ups, each once per sweep")
    for number, after in enumerate(afters, 1):
        print(f"  run {number}: wake-ups after the sweep by thread: {timeline_text(after)}; threads started: "
              f"{after['threads started']}, ended: {after['threads ended']}")
    print(f"idle for {arguments.idle_seconds:g} s from {arguments.after_seconds:g} s after the sweep, median: "
          f"{median(idles, 'frames'):.0f} palette frames painted, "
          f"{median(idles, 'cpu ticks'):.0f} CPU ticks, {median(idles, 'wake-ups'):.0f} wake-ups")
    for number, idle in enumerate(idles, 1):
        print(f"  run {number}: wake-ups by thread: {timeline_text(idle)}; threads started: "
              f"{idle['threads started']}, ended: {idle['threads ended']}")
    print(f"memory, median: {median(memories, 'settled MB'):.1f} MB resident once settled (before the sweep), "
          f"{median(memories, '2 s after MB'):.1f} MB 2 s after the sweep, "
          f"{median(memories, '10 s after MB'):.1f} MB 10 s after, "
          f"{median(memories, '30 s after MB'):.1f} MB 30 s after, "
          f"{median(memories, 'resident MB'):.1f} MB at the end of the idle period, "
          f"{median(memories, 'threads'):.0f} threads")
    for number, memory in enumerate(memories, 1):
        threads = ", ".join(f"{name} {count}" if count > 1 else name for name, count in sorted(memory["by name"].items()))
        print(f"  run {number}: threads: {threads}")


if __name__ == "__main__":
    sys.exit(main())
