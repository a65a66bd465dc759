#!/usr/bin/env bash
# The host contract: what every display host must show, one row a behaviour and one column a
# host. A row is a function of the host; each cell runs in a bash of its own, with its own
# display server, scratch folder and clean-up, so that a cell that fails leaves the others as
# they were. A cell that cannot run on a host skips with its reason (status 77). A third host
# is a new column: a case in lib.sh's start_display and its helpers, and its name in HOSTS.
# The headless host is no column: it has no server to stop, lose or resize from outside, and
# tests/unit runs on it what of this it has: the first band and the model's frames
# (AnimationTest), a screen change (AnimationTest, ScreenChangeTest), the quit signals and the
# quit event (QuitSignalsTest, ProgramTest), the alert (AlertTest).
#
#   test_host_contract.sh BARSLIDE HELPER_DIR [ROW [HOST]]   the table, or one row, or one cell
source "$(dirname "$0")/lib.sh" "$1" "$2"

HOSTS="x11 wayland"
ROWS="first_band bars_follow_model stopped_display_resumed quit_while_stopped quit_requests display_lost
screen_change cursor_hidden about_alert held_buffers"
RESOURCES=$E2E_DIR/../../resources/barslide.json

skip() {
    echo "SKIP: $*"
    exit 77
}

# Ends the program with SIGTERM: status 0 within ten seconds, nothing said but the protocol log.
quit_cleanly() {
    kill -TERM "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 10000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS, not 0: $(program_said)"
    [ -z "$(program_said)" ] || fail "barslide wrote to stderr: $(program_said)"
}

# The program's first frame reaches the screen: the window's map, then a band (X11), and the
# screenshot shows the bars of one frame of the model and nothing else.
row_first_band() {
    start_display "$1" 640x480
    # The check must be able to fail: the bare screen is not bars on black.
    if display_shows_bars >/dev/null 2>&1; then fail "the bare screen already passes for black with bars"; fi
    start_program_on_display
    i=$(display_shows_bars) || fail "the screen is not one frame of the bars: $(frames shot "$SCRATCH/bars.img" 2>&1)"
    echo "first band presented; the screen shows the bars at i = $i"
}

# Each frame presented is what the model's next frame changes, one after the other, in its order
# (after start-up's whole screen), and the screen shows the bars at a new place. The 640-pixel screen makes the
# bars turn at both edges within three seconds. On X11, where the DAMAGE record has the times,
# about twenty a second too.
row_bars_follow_model() {
    local frames=70
    start_display "$1" 640x480
    start_program_on_display
    first=$(display_shows_bars) || fail "no bars on the screen"
    moved() { now=$(display_shows_bars) && [ "$now" != "$first" ]; }
    wait_for 5000 moved || fail "the bars stayed at i = $first"
    # Start-up's few updates, then the frames: generous bound for a busy machine.
    enough() { [ "$(frames_presented)" -ge $((frames + 10)) ]; }
    wait_for 30000 enough || fail "only $(frames_presented) frames presented in 30 s"
    presented_areas >"$SCRATCH/areas.log"
    # Well into the animation, where each frame's buffer was brought up to date from the last
    # one's, every picture is one frame's and nothing else: no strip left from an older one.
    for shot in 1 2 3; do
        display_shows_bars >/dev/null || fail "picture $shot of the running animation is not one frame of the bars:" \
            "$(frames shot "$SCRATCH/bars.img" 2>&1)"
    done
    if [ "$1" = x11 ]; then check=bands; else check=order; fi
    frames "$check" "$SCRATCH/areas.log" 640 480 $frames || {
        head -n 20 "$SCRATCH/areas.log" >&2
        fail "the frames presented are not what the model's frames change"
    }
    quit_cleanly
    echo "$(wc -l <"$SCRATCH/areas.log") areas presented as the model's frames change; the bars moved from i = $first to $now"
}

# A display server stopped (SIGSTOP) for a second, which holds every frame's pixels, and then
# continued: the program is still there, ten frames more come within two seconds, and the bars
# move on the screen.
row_stopped_display_resumed() {
    start_display "$1" 640x480
    start_program_on_display
    signal_display STOP
    sleep 1
    signal_display CONT
    ! process_gone "$PROGRAM_PID" || fail "barslide ended while the server was stopped: $(program_said)"
    before=$(frames_presented)
    # Twenty frames a second: ten more within a generous two seconds.
    more() { [ "$(frames_presented)" -ge $((before + 10)) ]; }
    wait_for 2000 more || fail "no frames after the server went on: $(($(frames_presented) - before)) presented"
    first=$(display_shows_bars) || fail "no bars on the screen once the server went on"
    moved() { now=$(display_shows_bars) && [ "$now" != "$first" ]; }
    wait_for 2000 moved || fail "the bars stayed at i = $first once the server went on"
    quit_cleanly
    echo "after the stop, $(($(frames_presented) - before)) frames; the bars moved from i = $first to $now"
}

# A quit signal while the display server is stopped ends the program with status 0 at once,
# saying nothing: by then the frame that came due waits for the server to let go of its pixels
# (X11: the pixmap's IdleNotify; Wayland: all three copies held), and nothing is waited for
# on the way out. A hang is seconds, so the bound is 100 ms; where a busy machine may take a
# round past it now and then, the best of three rounds counts, and every one must end with 0.
row_quit_while_stopped() {
    start_display "$1" 640x480
    for signal in TERM INT HUP; do
        best=
        for round in 1 2 3; do
            start_program_on_display
            signal_display STOP
            # Ten frames' time: the copies of the port's pixels run out after three.
            sleep 0.5
            kill -"$signal" "$PROGRAM_PID"
            wait_exit "$PROGRAM_PID" 5000
            PROGRAM_PID=
            signal_display CONT
            [ "$EXIT_STATUS" -eq 0 ] || fail "SIG$signal, round $round: status $EXIT_STATUS after $ELAPSED_MS ms, wanted 0"
            [ -z "$(program_said)" ] || fail "SIG$signal: barslide wrote to stderr: $(program_said)"
            if [ -z "$best" ] || [ "$ELAPSED_MS" -lt "$best" ]; then best=$ELAPSED_MS; fi
            [ "$best" -gt 100 ] || break
        done
        [ "$best" -le 100 ] || fail "SIG$signal with the server stopped took $best ms at best, more than 100 ms"
        echo "SIG$signal with the server stopped: status 0 after $best ms (best of $round)"
    done
}

# Every request to quit ends the program within a second with status 0 and nothing said: from
# outside (SIGTERM, SIGINT, the window's close: X11 the window manager's WM_DELETE_WINDOW,
# Wayland xdg_toplevel.close, which weston does not send, so a compositor of our own does) and
# from the keyboard (Ctrl+Q, and the Quit Now command's Ctrl+.).
row_quit_requests() {
    start_display "$1" --seat 640x480
    for request in TERM INT close ctrl+q ctrl+period; do
        if [ "$request" = close ] && [ "$1" = wayland ]; then
            local status=0
            WAYLAND_DEBUG=client python3 "$E2E_DIR/resizing_compositor.py" close "$BARSLIDE" \
                >"$SCRATCH/closed" 2>"$SCRATCH/program.err" || status=$?
            EXIT_STATUS=$status ELAPSED_MS=$(cat "$SCRATCH/closed")
        else
            start_program_on_display
            case $request in
            TERM | INT) kill -"$request" "$PROGRAM_PID" ;;
            close) "$HELPERS/xprobe" close "$PROGRAM_PID" || fail "could not send the window manager's close" ;;
            *) xdotool key "$request" ;;
            esac
            wait_exit "$PROGRAM_PID" 10000
            PROGRAM_PID=
        fi
        [ "$EXIT_STATUS" -eq 0 ] || fail "$request: exit status $EXIT_STATUS, wanted 0: $(program_said)"
        [ "$ELAPSED_MS" -le 1000 ] || fail "$request: ended after $ELAPSED_MS ms, wanted within 1000"
        [ -z "$(program_said)" ] || fail "$request: barslide wrote to stderr: $(program_said)"
        echo "$request: status 0 after $ELAPSED_MS ms"
    done
}

# The display server going away (killed, or asked to end) while the program runs ends it with
# status 1 and one line that names the display lost. The X server takes its time to end; its
# bound only tells a hang from an exit.
row_display_lost() {
    local says within
    case $1 in
    x11) says="lost the connection to the X server" within=5000 ;;
    wayland) says="lost the connection to the Wayland compositor" within=1000 ;;
    esac
    for signal in KILL TERM; do
        start_display "$1" 640x480
        start_program_on_display
        signal_display "$signal"
        wait_exit "$PROGRAM_PID" 10000
        PROGRAM_PID=
        [ "$EXIT_STATUS" -eq 1 ] || fail "server SIG$signal: exit status $EXIT_STATUS, wanted 1"
        [ "$ELAPSED_MS" -le "$within" ] || fail "server SIG$signal: ended after $ELAPSED_MS ms, wanted within $within"
        [ "$(program_said | wc -l)" -eq 1 ] && program_said | grep -qF "$says" ||
            fail "server SIG$signal: stderr is not the one line wanted: $(program_said)"
        echo "server SIG$signal: status 1 after $ELAPSED_MS ms: $(program_said)"
        end_display
    done
}

# The screen changes size while the program runs, and its picture follows. X11: RandR shrinks
# the screen to 800x600 and grows it back; each time the window covers exactly the new screen,
# which shows nothing but full-height bars on black (-retro: the root shows the server's grey
# weave, so that a part left uncovered shows). Wayland: weston's outputs keep their size
# (its X11 backend's window resized leaves the output as it was), so a compositor of our own
# configures the toplevel 640x480 after ten frames at 800x600 (at scale 1.5): the buffers
# committed after it are of the new size. Either way SIGTERM then ends the program with 0.
row_screen_change() {
    if [ "$1" = wayland ]; then
        local status=0
        unset DISPLAY
        export BARSLIDE_BACKEND=wayland
        WAYLAND_DEBUG=client python3 "$E2E_DIR/resizing_compositor.py" resize "$BARSLIDE" \
            2>"$SCRATCH/program.err" || status=$?
        [ "$status" -eq 0 ] || fail "barslide ended with status $status: $(program_said)"
        [ -z "$(program_said)" ] || fail "barslide wrote to stderr: $(program_said)"
        shown=$(python3 "$E2E_DIR/wayland_log.py" buffers "$SCRATCH/program.err")
        # A frame already on its way when the size changes is of the size before.
        kinds=$(sed 's/: [0-9]*$//' <<<"$shown")
        wanted="1200x900 buffer scale 1 viewport 800x600
960x720 buffer scale 1 viewport 640x480"
        [ "$kinds" = "$wanted" ] || fail "commits were, in order first seen, $shown; not $wanted"
        echo "the commits followed the configured size: $(tr '\n' ';' <<<"$shown")"
        return
    fi
    start_display x11 1024x768 -retro
    xrandr --newmode 800x600 40 800 840 968 1056 600 601 605 628
    xrandr --addmode screen 800x600
    start_program_on_display
    for mode in 1024x768 800x600 1024x768; do
        # The first is the screen the program started on.
        [ -z "${resized:-}" ] || xrandr --output screen --mode "$mode"
        resized=1
        local width=${mode%x*} height=${mode#*x}
        wait_window_at "$PROGRAM_PID" 5000 "0 0 $width $height"
        bars_shown() { shoot_display "$SCRATCH/screen.img" && frames bars "$SCRATCH/screen.img" 0 0 "$width" "$height"; }
        wait_for 3000 bars_shown ||
            fail "at $mode the screen does not show the bars: $(frames bars "$SCRATCH/screen.img" 0 0 "$width" "$height" 2>&1)"
        ! process_gone "$PROGRAM_PID" || fail "barslide ended at $mode: $(program_said)"
        echo "screen $mode: window $("$HELPERS/xprobe" window "$PROGRAM_PID"), bars at $(frames bars "$SCRATCH/screen.img" 0 0 "$width" "$height")"
    done
    quit_cleanly
}

# The cursor is hidden over the program's window. X11: from the moment the window is mapped,
# and while the pointer moves across it; the probe must first find the bare server's cursor
# visible. Wayland: each time the pointer enters the surface (weston's window on a larger X
# screen, so that the pointer can leave it), the program sets no cursor image for that enter's
# serial (wl_pointer.set_cursor with a null surface).
row_cursor_hidden() {
    if [ "$1" = x11 ]; then
        start_display x11 1024x768
        # Not --sync: the pointer may be there already, and then no motion ever comes.
        xdotool mousemove 512 384
        if "$HELPERS/xprobe" cursor >/dev/null; then fail "the probe finds the bare server's cursor invisible"; fi
        # The cursor asked for the moment the server reports the window mapped.
        "$HELPERS/xprobe" mapped-cursor >"$SCRATCH/mapped" 2>&1 &
        local probe=$!
        CLEANUP_PIDS+=("$probe")
        wait_for 10000 grep -qx ready "$SCRATCH/mapped" || fail "the map probe did not start: $(cat "$SCRATCH/mapped")"
        start_program_on_display
        wait_exit "$probe" 5000
        read -r window _ < <("$HELPERS/xprobe" window "$PROGRAM_PID")
        read -r mapped size visible < <(sed -n 2p "$SCRATCH/mapped")
        [ "$mapped" = "$window" ] || fail "the first window mapped was $mapped, not barslide's $window"
        [ "$EXIT_STATUS" -eq 0 ] || fail "the cursor shows as the window appears: $size with $visible visible pixels"
        for at in "10 10" "1000 700" "300 500"; do
            xdotool mousemove --sync $at
            "$HELPERS/xprobe" cursor >/dev/null || fail "the cursor shows again at $at: $("$HELPERS/xprobe" cursor)"
        done
        echo "hidden from the window's map on ($size, $visible visible pixels then) and as the pointer moves"
        return
    fi
    start_display wayland --seat 640x480
    start_program_on_display
    count() { grep -c "wl_pointer@[0-9]*\.$1(" "$SCRATCH/program.err" || true; }
    enters() { sed -n 's/.*wl_pointer@[0-9]*\.enter(\([0-9]*\),.*/\1/p' "$SCRATCH/program.err"; }
    at_least() { [ "$(count "$1")" -ge "$2" ]; }
    xdotool mousemove 100 100
    wait_for 5000 at_least enter 1 || fail "the pointer never entered the surface"
    # Out of weston's window and back in, twice: weston tells of the leave as the pointer comes
    # back.
    for round in 1 2; do
        entered=$(count enter)
        xdotool mousemove --sync 900 700
        xdotool mousemove --sync $((100 * round)) 300
        wait_for 5000 at_least enter $((entered + 1)) || fail "round $round: the pointer did not enter again"
    done
    for serial in $(enters); do
        grep -q -- "-> wl_pointer@[0-9]*\.set_cursor($serial, nil" "$SCRATCH/program.err" ||
            fail "no null cursor was set for the enter with serial $serial"
    done
    echo "a null cursor for each of $(enters | wc -l) enters"
}

# The About command's key shows the alert over the moving bars, centred, which the bars do not
# touch; Return dismisses it and the bars alone show again; the program runs on until SIGTERM
# ends it with status 0. BARSLIDE_E2E_SHOTS=dir keeps the screenshots.
row_about_alert() {
    local about_key
    about_key=$(python3 -c '
import json, sys
menus = {m["id"]: m for m in json.load(open(sys.argv[1]))["menus"]}
print(menus[128]["items"][0]["key"].lower())' "$RESOURCES")
    start_display "$1" --seat 1024x768
    start_program_on_display
    shoot_display "$SCRATCH/before.img"
    xdotool key "ctrl+$about_key"
    shown() { shoot_display "$SCRATCH/during1.img" && frames alert "$SCRATCH/during1.img" "$RESOURCES"; }
    wait_for 5000 shown || fail "$(shown 2>&1 | tail -n 1)"
    held() {
        shoot_display "$SCRATCH/during2.img" &&
            frames alert-held "$SCRATCH/before.img" "$SCRATCH/during1.img" "$SCRATCH/during2.img" "$RESOURCES"
    }
    wait_for 5000 held || fail "$(held 2>&1 | tail -n 1)"
    echo "alert shown: $(shown)"
    ! process_gone "$PROGRAM_PID" || fail "barslide ended with the alert up: $(program_said)"
    xdotool key Return
    wait_for 5000 display_shows_bars ||
        fail "after Return the screen is not the bars alone: $(frames shot "$SCRATCH/bars.img" 2>&1)"
    ! process_gone "$PROGRAM_PID" || fail "barslide ended when the alert was dismissed: $(program_said)"
    if [ -n "${BARSLIDE_E2E_SHOTS:-}" ]; then
        mkdir -p "$BARSLIDE_E2E_SHOTS"
        for shot in before during1 during2 bars; do convert "$SCRATCH/$shot.img" "$BARSLIDE_E2E_SHOTS/about-$1-$shot.png"; done
    fi
    quit_cleanly
    echo "Return dismissed it: the bars alone"
}

# The display holds every buffer of the program's for 3 s, then lets them go: drawing does not
# wait for one meanwhile, so the event loop keeps turning: the program's timer, every 50 ms, runs
# through the hold (the bars' place after it shows how often: of the 60 times, at least half
# counts), and a SIGTERM halfway through the hold ends the program promptly with status 0 (a
# hang is seconds: the bound is 1 s). After the hold the frames are the model's again, one after
# the other. Wayland: a compositor of our own holds every buffer and says nothing at all, and
# reads the frames off the screen as each commit's damage leaves it (what frames skipped owed
# must come with a later one). X11: the proxy holds Present's IdleNotify and CompleteNotify (all
# its second connection carries), and screenshots show the frames.
row_held_buffers() {
    local hold=3 ticks ms
    if [ "$1" = wayland ]; then
        unset DISPLAY
        export BARSLIDE_BACKEND=wayland
        local status=0 summary
        summary=$(python3 "$E2E_DIR/holding_compositor.py" frames $hold "$BARSLIDE" 2>"$SCRATCH/program.err") ||
            status=$?
        [ "$status" -eq 0 ] || fail "frames: status $status: $(program_said)"
        [[ "$summary" =~ ^ticks\ ([0-9]+)\ commits\ ([0-9]+)\ after\ ([0-9]+)$ ]] || fail "no summary: $summary"
        ticks=${BASH_REMATCH[1]}
        ((BASH_REMATCH[3] >= 20)) || fail "after the hold, only ${BASH_REMATCH[3]} frames: $summary"
        status=0
        ms=$(python3 "$E2E_DIR/holding_compositor.py" quit $hold "$BARSLIDE" 2>"$SCRATCH/program.err") || status=$?
        [ "$status" -eq 0 ] || fail "SIGTERM during the hold: status $status: $(program_said)"
        [ -z "$(program_said)" ] || fail "barslide wrote to stderr: $(program_said)"
    else
        # Wide, so that the bars' place tells the timer's 60 times from a whole cycle and more.
        local width=1920 before after shot
        start_xvfb ${width}x400
        DISPLAY_HOST=x11
        start_program_through_proxy present-events-held-${hold}s "${DISPLAY#:}"
        wait_for 15000 grep -qx holding "$SCRATCH/proxy.out" || fail "the proxy never held: $(cat "$SCRATCH/proxy.err")"
        # A second into the hold. (Frames may reach the screen all the same: past its patience
        # with a pixmap held, the host goes on without it.)
        sleep 1
        shoot_display "$SCRATCH/before.img"
        before=$(frames shot "$SCRATCH/before.img") || fail "no frame of the model on the screen during the hold"
        sleep $((hold - 1))
        moved() { shoot_display "$SCRATCH/after.img" && after=$(frames shot "$SCRATCH/after.img") && [ "$after" != "$before" ]; }
        wait_for 2000 moved || fail "the bars did not move on after the hold (i = $before)"
        ticks=$(frames ticks $width "$before" "$after")
        # Each picture after the hold is one frame of the model's and nothing else.
        for shot in 1 2 3; do
            shoot_display "$SCRATCH/shot.img"
            frames shot "$SCRATCH/shot.img" >/dev/null ||
                fail "picture $shot after the hold is not one frame of the bars: $(frames shot "$SCRATCH/shot.img" 2>&1)"
        done
        quit_cleanly
        wait_exit "$PROXY_PID" 10000
        start_program_through_proxy present-events-held-${hold}s "${DISPLAY#:}"
        wait_for 15000 grep -qx holding "$SCRATCH/proxy.out" || fail "the proxy never held: $(cat "$SCRATCH/proxy.err")"
        sleep "$(bc <<<"$hold / 2")"
        kill -TERM "$PROGRAM_PID"
        wait_exit "$PROGRAM_PID" 10000
        PROGRAM_PID=
        [ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM during the hold: status $EXIT_STATUS: $(program_said)"
        ms=$ELAPSED_MS
    fi
    ((ticks >= hold * 20 / 2)) || fail "the timer ran $ticks times between the frames shown in and after the ${hold} s hold, not at least $((hold * 10))"
    ((ms <= 1000)) || fail "SIGTERM during the hold ended barslide after $ms ms, not within 1000"
    echo "the timer ran $ticks times between the frames shown in and after the ${hold} s hold; SIGTERM during it: status 0 after $ms ms"
}

# One cell, in this process.
if [ $# -eq 4 ]; then
    "row_$3" "$4"
    exit 0
fi

only_rows=${3:-$ROWS} only_hosts=${4:-$HOSTS}
declare -A result=()
failed=0
for row in $only_rows; do
    for host in $only_hosts; do
        status=0 start=$(ms_now)
        bash "$0" "$BARSLIDE" "$HELPERS" "$row" "$host" >"$SCRATCH/cell.log" 2>&1 || status=$?
        case $status in
        0) result[$row.$host]=pass ;;
        77) result[$row.$host]=skip ;;
        *) result[$row.$host]=FAIL failed=1 ;;
        esac
        sed "s/^/$row, $host: /" "$SCRATCH/cell.log"
        echo "$row, $host: ${result[$row.$host]} in $(($(ms_now) - start)) ms"
    done
done
echo
printf '%-26s' "" $only_hosts
echo
for row in $only_rows; do
    printf '%-26s' "$row"
    for host in $only_hosts; do printf '%-26s' "${result[$row.$host]}"; done
    echo
done
[ "$failed" -eq 0 ] || fail "the host contract does not hold on every host"
echo "PASS: every row of the host contract on every host (skipped cells say why above)"
