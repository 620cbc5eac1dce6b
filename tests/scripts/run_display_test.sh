#!/usr/bin/env bash
# scripts/run's choice of X display, run from a copy of the scripts (its screenshots stay in the
# copy) with a stand-in for the program that records the display it was started on and the size of
# that display's screen, then idles until it is told to quit. Every X server here picks a free
# display number itself, so that the test shares the machine with other X servers.
# Exits 77 (skipped) without Xvfb, xdpyinfo or ImageMagick's import.
set -euo pipefail

for tool in Xvfb xdpyinfo import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
servers=()
cleanup() {
    for pid in "${servers[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/scripts"
cp "$source_root/scripts/run" "$work/scripts/"
cp -R "$source_root/scripts/lib" "$work/scripts/"
build="$work/build/default"
mkdir -p "$build/ZelmarVek.app/Contents/MacOS"
echo 640x480x24 >"$build/run-screen.txt"
cat >"$build/ZelmarVek.app/Contents/MacOS/ZelmarVek" <<'EOF'
#!/usr/bin/env bash
echo "$DISPLAY $(xdpyinfo | awk '/dimensions:/ { print $2 }')" >"$ZELMAR_SEEN"
printf 'ready\nsettled\n' >"$ZELMAR_READY_FILE"
trap 'exit 0' TERM
while :; do sleep 0.1; done
EOF
chmod +x "$build/ZelmarVek.app/Contents/MacOS/ZelmarVek"

# Starts an X server with a 320x240 screen (and the options given) on a free display number that it
# picks itself; sets `number` to it.
start_server() {
    local pipe
    exec {pipe}< <(exec Xvfb -displayfd 1 -screen 0 320x240x24 -nolisten tcp "$@" 2>/dev/null)
    servers+=("$!")
    number=""
    read -r -t 30 -u "$pipe" number || true
    exec {pipe}<&-
    if [ -z "$number" ]; then
        echo "FAIL: Xvfb did not start"
        exit 1
    fi
}

# A display number that no X server holds: no lock file, no socket file and no server answering
# there. It is drawn from far above the numbers the servers of a parallel test run pick (the lowest
# free one), so that none of them takes it before the case uses it.
free_number() {
    local candidate
    for _ in $(seq 50); do
        candidate=$((20000 + RANDOM % 30000))
        if [ ! -e "/tmp/.X$candidate-lock" ] && [ ! -e "/tmp/.X11-unix/X$candidate" ] &&
            ! xdpyinfo -display ":$candidate" >/dev/null 2>&1; then
            number=$candidate
            return
        fi
    done
    echo "FAIL: no free display number found"
    exit 1
}

source "$(dirname "$0")/lib/cases.sh"

# Runs the copy of scripts/run with the environment given (`env` arguments) for a second, without
# a DISPLAY unless one is given; sets `output`, `status` and `seen` (what the stand-in recorded,
# empty when it did not start).
run() {
    rm -f "$work/seen"
    status=0
    # Bounded, so that a step that never ends fails its case with what the script printed.
    output=$(timeout -k 5 80 env -u DISPLAY -u RUN_DISPLAY HOME="$work/home" ZELMAR_BUILD_DIR="$build" \
        ZELMAR_SEEN="$work/seen" RUN_SECONDS=1 "$@" "$work/scripts/run" 2>&1) || status=$?
    seen=$(cat "$work/seen" 2>/dev/null || true)
}

# Expects the stand-in to have run on a virtual screen of the script's own at display :$1.
expect_virtual_screen_on() {
    if [ "$status" -ne 0 ]; then
        fail "the script ended with $status"
    elif [ "$seen" != ":$1 640x480" ]; then
        fail "the program ran on '$seen', not on a virtual screen of its own at :$1"
    fi
}

# Expects the script to have refused with status $1 and a message holding $2, the stand-in unstarted.
expect_refusal() {
    if [ "$status" -ne "$1" ]; then
        fail "the script ended with $status, not $1"
    elif [[ "$output" != *"$2"* ]]; then
        fail "the script did not say '$2'"
    elif [ -n "$seen" ]; then
        fail "the program ran on '$seen'"
    fi
}

case_name="a display number given that no server holds"
free_number
wanted=$number
run RUN_DISPLAY=":$wanted"
expect_virtual_screen_on "$wanted"

case_name="a display number given without its colon, while DISPLAY names a live server"
start_server
live=$number
free_number
wanted=$number
run DISPLAY=":$live" RUN_DISPLAY="$wanted"
expect_virtual_screen_on "$wanted"

case_name="a display number given that a server holds"
start_server
run RUN_DISPLAY=":$number"
expect_refusal 1 "display :$number is taken by another X server"

case_name="a display number given that a server holds whose lock file and socket file are not seen here"
start_server -nolock -nolisten unix
run RUN_DISPLAY=":$number"
expect_refusal 1 "display :$number is taken by another X server"

case_name="a DISPLAY that no server answers"
free_number
run DISPLAY=":$number"
expect_refusal 1 "no X server answers at DISPLAY=:$number"

case_name="a display that is not a number"
run RUN_DISPLAY=":abc"
expect_refusal 2 "RUN_DISPLAY=:abc is not a display number"

end_cases
