#!/usr/bin/env bash
# barslide over a slow link (hostile_xproxy.py holding everything the server sends for a
# while before it passes it on): with every answer 300 ms late, its frames still reach the
# screen about twenty a second, as the real server's DAMAGE shows; with every answer 1.5 s
# late, start-up waits as long as the server keeps answering.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=640 HEIGHT=480
start_xvfb ${WIDTH}x${HEIGHT}
REAL=${DISPLAY#:}
start_damage_recorder "$SCRATCH/damage.log"

end_case() {
    quit_with_sigterm
    wait_exit "$PROXY_PID" 10000
}

# Every answer 300 ms late: the frames over four seconds, once the bars move.
start_program_through_proxy delay-300ms "$REAL"
from=$(wc -l <"$SCRATCH/damage.log")
wait_for 30000 "$HELPERS/xprobe" window "$PROGRAM_PID" || fail "300 ms: no window within 30 s: $(cat "$SCRATCH/program.err")"
wait_first_band "$SCRATCH/damage.log" $WIDTH $HEIGHT "$from"
sleep 1
before=$(count_frames "$SCRATCH/damage.log")
sleep 4
frames=$(($(count_frames "$SCRATCH/damage.log") - before))
echo "answers 300 ms late: $frames frames in 4 s"
# Twenty a second would be 80; one frame in flight at a time made about 15.
((frames >= 60)) || fail "answers 300 ms late: only $frames frames in 4 s"
end_case

# Every answer 1.5 s late: start-up's round trips take many seconds, each answered. (Past
# start-up the frames' waits for the server, about a second each, run out and go the ways that
# need no answer.)
start_program_through_proxy delay-1500ms "$REAL"
started=$(ms_now)
made() { process_gone "$PROGRAM_PID" || "$HELPERS/xprobe" window "$PROGRAM_PID"; }
wait_for 60000 made || fail "answers 1.5 s late: no window within 60 s"
process_gone "$PROGRAM_PID" && fail "answers 1.5 s late: start-up failed: $(cat "$SCRATCH/program.err")"
echo "answers 1.5 s late: the window after $(($(ms_now) - started)) ms"
# Start-up's questions go on after the window is made: well past the 5 s of silence it allows.
sleep 8
process_gone "$PROGRAM_PID" && fail "answers 1.5 s late: start-up failed: $(cat "$SCRATCH/program.err")"
end_case
echo "PASS: frames kept their pace over a slow link, and start-up waited for its answers"
