#!/usr/bin/env bash
# An X server that shares no memory with its clients (as one reached over the network: no
# MIT-SHM) gets each frame of the bars as fills, one request for each colour: reached through
# a proxy that logs every request, each frame fills exactly the columns the bars leave black
# and those they take white, in two requests of at most 100 bytes together; reached over TCP,
# the server's DAMAGE shows each frame as those fills. Either way the screen shows one frame
# of the bars, and SIGTERM ends the program with status 0.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=800 HEIGHT=600
start_xvfb ${WIDTH}x${HEIGHT} -extension MIT-SHM -listen tcp
[[ $(xdpyinfo) != *MIT-SHM* ]] || fail "the test server still offers MIT-SHM"
REAL=${DISPLAY#:}

# way: the display the program is given, after the proxy is started where it needs one.
for way in proxy tcp; do
    : >"$SCRATCH/$way.damage"
    start_damage_recorder "$SCRATCH/$way.damage"
    recorder=${CLEANUP_PIDS[-1]}
    if [ "$way" = proxy ]; then
        REQUEST_LOG="$SCRATCH/requests.log" python3 "$E2E_DIR/hostile_xproxy.py" log-requests "$REAL" \
            >"$SCRATCH/proxy.out" 2>"$SCRATCH/proxy.err" &
        proxy=$!
        CLEANUP_PIDS+=("$proxy")
        wait_for 10000 test -s "$SCRATCH/proxy.out" || fail "the proxy did not listen: $(cat "$SCRATCH/proxy.err")"
        target=":$(head -n 1 "$SCRATCH/proxy.out")"
    else
        target="localhost:$REAL"
    fi
    DISPLAY=$target env --default-signal=INT "$BARSLIDE" >"$SCRATCH/$way.out" 2>"$SCRATCH/$way.err" &
    PROGRAM_PID=$!
    wait_first_band "$SCRATCH/$way.damage" $WIDTH $HEIGHT
    # Some forty frames.
    sleep 2
    shoot "$way"
    frames shot "$SCRATCH/$way.xwd" >/dev/null || fail "$way: the screen is not black with the bars of one frame"
    # Before the window goes, which shows the root's background.
    end_process "$recorder"
    kill -TERM "$PROGRAM_PID"
    wait_exit "$PROGRAM_PID" 10000
    PROGRAM_PID=
    [ "$EXIT_STATUS" -eq 0 ] || fail "$way: exit status $EXIT_STATUS, wanted 0: $(cat "$SCRATCH/$way.err")"
    frames order "$SCRATCH/$way.damage" $WIDTH $HEIGHT 20 >"$SCRATCH/$way.order" ||
        fail "$way: the screen updates are not the model's frames: $(cat "$SCRATCH/$way.order")"
    if [ "$way" = proxy ]; then
        wait_for 5000 process_gone "$proxy" || fail "the proxy did not end with the program"
        frames requests "$SCRATCH/requests.log" $WIDTH $HEIGHT 2 100 >"$SCRATCH/requests.txt" ||
            fail "the requests are not the model's fills: $(cat "$SCRATCH/requests.txt")"
        echo "$way: $(cat "$SCRATCH/requests.txt")"
    fi
    echo "$way: $(cat "$SCRATCH/$way.order")"
done
echo PASS
