#!/usr/bin/env bash
# On a server with Present and MIT-SHM, reached through a proxy that logs every request: each
# frame of the bars goes as fills, exactly the columns the bars leave black and those they take
# white, into a pixmap the frame then presents, in four requests (a fill for each colour, the
# update region, the present); the Present recorder sees each of those presents land on a
# refresh, three refreshes (50 ms) apart. The screen shows one frame of the bars.
source "$(dirname "$0")/lib.sh" "$@"
source "$E2E_DIR/present_lib.sh"

WIDTH=640 HEIGHT=480 FRAMES=60
start_xvfb ${WIDTH}x${HEIGHT}
[[ $(xdpyinfo) == *Present* && $(xdpyinfo) == *MIT-SHM* ]] || fail "the test server lacks Present or MIT-SHM"
REAL=${DISPLAY#:}
REQUEST_LOG="$SCRATCH/requests.log" python3 "$E2E_DIR/hostile_xproxy.py" log-requests "$REAL" \
    >"$SCRATCH/proxy.out" 2>"$SCRATCH/proxy.err" &
proxy=$!
CLEANUP_PIDS+=("$proxy")
wait_for 10000 test -s "$SCRATCH/proxy.out" || fail "the proxy did not listen: $(cat "$SCRATCH/proxy.err")"
DISPLAY=":$(head -n 1 "$SCRATCH/proxy.out")" env --default-signal=INT "$BARSLIDE" \
    >"$SCRATCH/program.out" 2>"$SCRATCH/program.err" &
PROGRAM_PID=$!
wait_for 15000 "$HELPERS/xprobe" window "$PROGRAM_PID" || fail "no window within 15 s: $(cat "$SCRATCH/program.err")"
start_present_recorder "$PROGRAM_PID" "$SCRATCH/present.log"
enough() { [ "$(wc -l <"$SCRATCH/present.log")" -ge $((FRAMES + 1)) ]; }
wait_for 30000 enough || fail "only $(wc -l <"$SCRATCH/present.log") frames completed through Present in 30 s"
end_process "$PRESENT_RECORDER_PID"
shoot bars
frames shot "$SCRATCH/bars.xwd" >/dev/null || fail "the screen is not black with the bars of one frame"
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 10000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS, wanted 0: $(cat "$SCRATCH/program.err")"
wait_for 5000 process_gone "$proxy" || fail "the proxy did not end with the program"

# Two fills of four rectangles (44 bytes each), the region of eight (76), the present (72).
frames requests "$SCRATCH/requests.log" $WIDTH $HEIGHT 4 236 presented >"$SCRATCH/requests.txt" ||
    fail "the requests are not the model's fills, presented: $(cat "$SCRATCH/requests.txt")"
check_cadence "$SCRATCH/present.log" $FRAMES
echo "PASS: $(cat "$SCRATCH/requests.txt"); $(tr '\n' ';' <"$SCRATCH/cadence.txt")"
