# Sourced by scripts that show windows on a virtual X server (Xvfb). Xvfb has no compositing
# manager, so translucent windows (a palette's drawing envelope, tooltips, markers) would only cut
# their clear parts out, with hard edges; xcompmgr blends them over what lies beneath, as a desktop
# does.
#
# start_compositor: starts xcompmgr on $DISPLAY unless a compositing manager already runs there,
# and waits until it has taken the display's compositing selection (its "xcompmgr" window), so
# that programs started afterwards find it. Sets compositor_pid; warns and returns 1 when xcompmgr
# is missing or did not come up.
# stop_compositor: ends the xcompmgr that start_compositor started.

compositor_pid=""

compositor_window_exists() {
    xwininfo -root -children 2>/dev/null | grep -q '"xcompmgr"'
}

start_compositor() {
    if compositor_window_exists; then
        return 0
    fi
    if ! command -v xcompmgr >/dev/null 2>&1; then
        echo "compositor: xcompmgr is not installed; translucent windows show black (scripts/install-deps)" >&2
        return 1
    fi
    local log
    log="$(mktemp "${TMPDIR:-/tmp}/compositor.XXXXXX")"
    # Ours ends at once when another compositing manager took the selection first (one started
    # beside it on the same display): that one's window serves as well, so the wait goes on. One
    # that ended without a window is started again, a few times: on a machine loaded by a parallel
    # test run the server may turn it away while it starts. The bound is generous: there xcompmgr
    # may take seconds.
    local starts=0
    for _ in $(seq 1 600); do
        if compositor_window_exists; then
            rm -f "$log"
            return 0
        fi
        if [ "$starts" -lt 5 ] && { [ -z "$compositor_pid" ] || ! kill -0 "$compositor_pid" 2>/dev/null; }; then
            starts=$((starts + 1))
            xcompmgr >/dev/null 2>>"$log" &
            compositor_pid=$!
            continue
        fi
        sleep 0.05
    done
    echo "compositor: xcompmgr did not start on $DISPLAY (started $starts times)" >&2
    sed 's/^/compositor: xcompmgr: /' "$log" >&2
    rm -f "$log"
    stop_compositor
    return 1
}

stop_compositor() {
    if [ -n "$compositor_pid" ]; then
        kill -TERM "$compositor_pid" 2>/dev/null && wait "$compositor_pid" 2>/dev/null || true
        compositor_pid=""
    fi
}
