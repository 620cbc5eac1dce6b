"""The folders of a benchmark's private session (its settings, caches and runtime folder), and the
session bus it gives a peer.

A service of a session may mount a file system in the session's runtime folder: the document
portal mounts its FUSE file system at "doc" when a program of the session asks for it. Once the
service has gone, such a mount answers every look with "Transport endpoint is not connected" until
it is unmounted, and removing the folder through it fails. So:
- `private_folder` is a temporary folder whose removal first detaches every mount below it, and
  which never fails the benchmark: what cannot be removed is named on the standard error;
- `session_bus_configuration` writes a session bus configuration that starts the services a
  standard session would, but for the desktop portal's, for a peer run in a session of its own
  (Plank).

Usage: with private_folder("zelmar-sweep-bench-") as root: ...
"""

import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile


def mounts_below(folder):
    """The mount points at or below folder, deepest first."""
    folder = os.path.realpath(folder)
    points = []
    try:
        with open("/proc/self/mountinfo") as mounts:
            for line in mounts:
                # The fifth field is the mount point, with blanks and backslashes as octal escapes.
                point = re.sub(r"\\([0-7]{3})", lambda escape: chr(int(escape.group(1), 8)), line.split()[4])
                if point == folder or point.startswith(folder + os.sep):
                    points.append(point)
    except OSError:
        pass
    return sorted(points, key=len, reverse=True)


def detach(point):
    """Detaches the mount at point, also while its file system is dying; whether one way did."""
    for command in (["fusermount3", "-u", "-z", point], ["fusermount", "-u", "-z", point], ["umount", "-l", point]):
        if shutil.which(command[0]) and subprocess.run(command, stdout=subprocess.DEVNULL,
                                                       stderr=subprocess.DEVNULL).returncode == 0:
            return True
    return False


def remove_folder(folder):
    """Removes folder and what is in it, mounts detached first; names what stays instead of failing."""
    if not os.path.lexists(folder):
        return
    for point in mounts_below(folder):
        if not detach(point):
            print(f"could not detach the mount at {point}", file=sys.stderr)
    left = []
    shutil.rmtree(folder, onerror=lambda function, path, problem: left.append(f"{path}: {problem[1]}"))
    for what in left:
        print(f"left behind: {what}", file=sys.stderr)


@contextlib.contextmanager
def private_folder(prefix):
    folder = tempfile.mkdtemp(prefix=prefix)
    try:
        yield folder
    finally:
        remove_folder(folder)


# The services of the desktop portal: the document portal among them mounts itself in the runtime folder.
PORTAL_SERVICES = ("org.freedesktop.portal.", "org.freedesktop.impl.portal.")


def service_folders():
    """The folders a standard session bus reads its services from, in its order."""
    data = os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share"
    home = os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"), ".local", "share")
    return [os.path.join(folder, "dbus-1", "services") for folder in [home] + data.split(":") if folder]


def session_bus_configuration(root):
    """The path of a session bus configuration in root that listens as the standard one does and
    starts the services it would start on demand (a peer's helpers: Plank's window matcher), but
    for those of the desktop portal."""
    services = os.path.join(root, "session-services")
    os.makedirs(services, exist_ok=True)
    for folder in service_folders():
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            kept = os.path.join(services, name)
            if name.endswith(".service") and not name.startswith(PORTAL_SERVICES) and not os.path.lexists(kept):
                os.symlink(os.path.join(folder, name), kept)
    path = os.path.join(root, "session-bus.conf")
    with open(path, "w") as configuration:
        configuration.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
    return path
