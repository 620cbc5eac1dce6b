#!/usr/bin/env bash
# scripts/with-window-manager on an X server of its own, with stand-ins for openbox first on PATH:
# the command runs only once the window manager has taken the screen, openbox turned away once is
# started again, and the command does not run at all when openbox never takes the screen. Exits 77
# (skipped) without Xvfb or xprop.
set -euo pipefail

for tool in Xvfb xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

here=$(cd "$(dirname "$0")" && pwd)
script="$here/../../scripts/with-window-manager"
work=$(mktemp -d)
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill -TERM "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# An X server on a display number it picks itself.
exec {pipe}< <(exec Xvfb -displayfd 1 -screen 0 320x240x24 -nolisten tcp 2>/dev/null)
server=$!
number=""
read -r -t 30 -u "$pipe" number || true
exec {pipe}<&-
if [ -z "$number" ]; then
    echo "FAIL: Xvfb did not start"
    exit 1
fi

mkdir -p "$work/bin"
# The command: records the window manager it found, and ends with a status of its own.
cat >"$work/command" <<'SCRIPT'
#!/usr/bin/env bash
xprop -root _NET_SUPPORTING_WM_CHECK >"$WITH_WM_SEEN" 2>&1
exit 3
SCRIPT
chmod +x "$work/command"

source "$(dirname "$0")/lib/cases.sh"

# Runs the script with the stand-in openbox `$1` first on PATH; sets `output`, `status` and `seen`
# (what the command found, empty when it did not run).
run_with() {
    cp "$1" "$work/bin/openbox"
    chmod +x "$work/bin/openbox"
    rm -f "$work/seen"
    status=0
    output=$(env PATH="$work/bin:$PATH" DISPLAY=":$number" WITH_WM_SEEN="$work/seen" "$script" "$work/command" 2>&1) ||
        status=$?
    seen=$(cat "$work/seen" 2>/dev/null || true)
}

# The command ran, once openbox had taken the screen, and the script ended with its status.
expect_command_under_window_manager() {
    if [ "$status" -ne 3 ]; then
        fail "the script ended with $status, not the command's 3"
    elif [[ "$seen" != *"window id"* ]]; then
        fail "the command found no window manager: $seen"
    fi
}

case_name="a window manager that always ends without taking the screen"
cat >"$work/ends" <<'SCRIPT'
#!/usr/bin/env bash
echo "Failed to open the display from the DISPLAY environment variable." >&2
exit 1
SCRIPT
run_with "$work/ends"
if [ "$status" -ne 1 ]; then
    fail "the script ended with $status, not 1"
elif [[ "$output" != *"openbox ended 5 times before it took :$number"* ]]; then
    fail "the script did not say that openbox ended"
elif [[ "$output" != *"openbox: Failed to open the display"* ]]; then
    fail "the script did not say what openbox printed"
elif [ -n "$seen" ]; then
    fail "the command ran without a window manager: $seen"
fi

if command -v openbox >/dev/null 2>&1; then
    case_name="openbox itself"
    cat >"$work/real" <<SCRIPT
#!/usr/bin/env bash
exec $(command -v openbox) "\$@"
SCRIPT
    run_with "$work/real"
    expect_command_under_window_manager

    # As the loaded server may do while openbox starts.
    case_name="openbox turned away once"
    cat >"$work/turned_away" <<SCRIPT
#!/usr/bin/env bash
if mkdir "$work/turned_away_once" 2>/dev/null; then
    echo "Failed to open the display from the DISPLAY environment variable." >&2
    exit 1
fi
exec $(command -v openbox) "\$@"
SCRIPT
    run_with "$work/turned_away"
    expect_command_under_window_manager
fi

end_cases
