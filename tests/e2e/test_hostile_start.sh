#!/usr/bin/env bash
# Start-up cannot be held up or misled by what it reaches: a server that never answers, or
# answers with garbage, a refusal or a hang-up, a DISPLAY naming a screen it lacks, and an X
# authority file that would block or take seconds to read, each end start-up within the
# deadline (5 s) with status 1 and one line that names what happened, the server's own words
# made printable. A quit signal while the server keeps start-up waiting ends it with status 0.
source "$(dirname "$0")/lib.sh" "$@"

# Serves the fake server's MODE on a display of its own; sets FAKE_PID and FAKE_DISPLAY.
start_fake() {
    rm -f "$SCRATCH/fake.number"
    python3 "$E2E_DIR/fake_xserver.py" "$1" "$SCRATCH/fake.number" 2>"$SCRATCH/fake.err" &
    FAKE_PID=$!
    CLEANUP_PIDS+=("$FAKE_PID")
    wait_for 10000 test -s "$SCRATCH/fake.number" || fail "the fake X server did not start: $(cat "$SCRATCH/fake.err")"
    FAKE_DISPLAY=":$(cat "$SCRATCH/fake.number")"
}

mkfifo "$SCRATCH/fifo"
truncate -s 2G "$SCRATCH/sparse"
mkdir "$SCRATCH/home"
mkfifo "$SCRATCH/home/.Xauthority"
start_xvfb 640x480
xvfb=$DISPLAY

# case | fake server's mode, or xvfb | environment | the line expected, after "barslide: "
# (DISPLAY in it written as @)
cases=(
    "silent|silent||the X server at DISPLAY=@ said nothing for 5 s"
    "huge setup length|huge||the X server at DISPLAY=@ said nothing for 5 s"
    "no replies after the setup|mute||the X server at DISPLAY=@ said nothing for 5 s"
    "garbage|noise||the X server at DISPLAY=@ sent a connection setup that does not hold together: its visuals run past its end"
    "hangs up mid-handshake|close||the X server at DISPLAY=@ ended the connection during the handshake, giving no reason"
    "refuses, no reason|refuse-empty||the X server at DISPLAY=@ ended the connection during the handshake, giving no reason"
    "refuses with escapes|refuse-escapes||the X server at DISPLAY=@ refused the connection: No entry?]0;owned? for you?[2J?31m"
    "XAUTHORITY a FIFO|xvfb|XAUTHORITY=$SCRATCH/fifo|cannot use the X authority file $SCRATCH/fifo: it is a FIFO, not a regular file"
    "XAUTHORITY of 2 GB|xvfb|XAUTHORITY=$SCRATCH/sparse|cannot use the X authority file $SCRATCH/sparse: it is 2147483648 bytes, more than the 1 MiB an authority file may hold"
    "~/.Xauthority a FIFO|xvfb|HOME=$SCRATCH/home|cannot use the X authority file $SCRATCH/home/.Xauthority: it is a FIFO, not a regular file"
    # xcb reads these screen numbers as negative ones.
    "screen -1|xvfb|DISPLAY=$xvfb.-1|cannot open the display: DISPLAY=@.-1 names a screen the server lacks"
    "screen 2147483648|xvfb|DISPLAY=$xvfb.2147483648|cannot open the display: DISPLAY=@.2147483648 names a screen the server lacks"
    "screen 4294967295|xvfb|DISPLAY=$xvfb.4294967295|cannot open the display: DISPLAY=@.4294967295 names a screen the server lacks"
    # and these as screen 0 and 1: 2^32 and 2^32 + 1 wrap.
    "screen 4294967296|xvfb|DISPLAY=$xvfb.4294967296|cannot open the display: DISPLAY=@.4294967296 names a screen the server lacks"
    "screen 4294967297|xvfb|DISPLAY=$xvfb.4294967297|cannot open the display: DISPLAY=@.4294967297 names a screen the server lacks"
    "screen 1 of 1|xvfb|DISPLAY=$xvfb.1|cannot open the display: DISPLAY=@.1 names a screen the server lacks"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name mode setting want <<<"$row"
    if [ "$mode" = xvfb ]; then
        display=$xvfb
    else
        start_fake "$mode"
        display=$FAKE_DISPLAY
    fi
    settings=(-u WAYLAND_DISPLAY -u XAUTHORITY DISPLAY="$display")
    [ -n "$setting" ] && settings+=("$setting")
    start=$(ms_now)
    status=0
    env "${settings[@]}" timeout -k 2 12 "$BARSLIDE" >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
    elapsed=$(($(ms_now) - start))
    [ "$mode" = xvfb ] || end_process "$FAKE_PID"
    [ "$status" -ne 124 ] || fail "$name: still starting 12 s later"
    [ "$status" -eq 1 ] || fail "$name: exit status $status, wanted 1: $(cat -v "$SCRATCH/err")"
    count=$(wc -l <"$SCRATCH/err")
    [ "$count" -eq 1 ] || fail "$name: $count lines on stderr, wanted 1: $(cat -v "$SCRATCH/err")"
    expected="barslide: ${want//@/$display}"
    [ "$(cat "$SCRATCH/err")" = "$expected" ] || fail "$name: the line is
  $(cat -v "$SCRATCH/err"), wanted
  $expected"
    [ ! -s "$SCRATCH/out" ] || fail "$name: barslide wrote to stdout"
    echo "$name: status 1 after $elapsed ms: $(cat "$SCRATCH/err")"
done

# An argument is a line's peer text too: it comes back printable.
status=0
"$BARSLIDE" $'x\e]0;owned\a\e[2J' >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
[ "$status" -eq 2 ] || fail "an unknown argument: exit status $status, wanted 2"
[ "$(cat "$SCRATCH/err")" = "barslide: unknown argument 'x?]0;owned??[2J' (see barslide --help)" ] ||
    fail "an unknown argument comes back as $(cat -v "$SCRATCH/err")"

# Asked to quit while the server keeps start-up waiting.
start_fake silent
env -u WAYLAND_DISPLAY --default-signal=INT DISPLAY="$FAKE_DISPLAY" "$BARSLIDE" >"$SCRATCH/out" 2>"$SCRATCH/err" &
PROGRAM_PID=$!
sleep 1
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 3000
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM during start-up: exit status $EXIT_STATUS, wanted 0: $(cat "$SCRATCH/err")"
[ ! -s "$SCRATCH/err" ] || fail "SIGTERM during start-up: a line on stderr: $(cat "$SCRATCH/err")"
echo "SIGTERM while the server is silent: status 0 after $ELAPSED_MS ms"
echo "PASS: every hostile start ends within the deadline with the line that names its cause"
