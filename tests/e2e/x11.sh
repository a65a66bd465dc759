# What the end-to-end scripts share: a scratch folder, an X server of their own, barslide
# started on it, and cleaning up after. Source it; it sets $work, $DISPLAY, $app.
work=$(mktemp -d)
xvfb=
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -s "$work/stderr" ] && sed 's/^/  barslide: /' "$work/stderr"; exit 1; }

# A display of its own, on a number the X server picks (BARSLIDE_E2E_DISPLAY names one instead).
start_xvfb() {
    if [ -n "${BARSLIDE_E2E_DISPLAY:-}" ]; then
        Xvfb "$BARSLIDE_E2E_DISPLAY" -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
        xvfb=$!
        echo "${BARSLIDE_E2E_DISPLAY#:}" >"$work/display"
    else
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
        xvfb=$!
    fi
    for _ in $(seq 100); do [ -s "$work/display" ] && xdpyinfo -display ":$(cat "$work/display")" >/dev/null 2>&1 && break; sleep 0.05; done
    export DISPLAY=":$(cat "$work/display")"
    xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
}

# barslide, its stderr kept, once its window is there.
start_barslide() {
    "$1" 2>"$work/stderr" &
    app=$!
    for _ in $(seq 100); do xdotool search --name '^barslide$' >/dev/null 2>&1 && break; sleep 0.05; done
    xdotool search --name '^barslide$' >/dev/null 2>&1 || fail "no barslide window"
    sleep 0.3
}
