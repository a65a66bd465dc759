#!/usr/bin/env bash
# What barslide sends weston, frame by frame: after the start-up's whole screen, each commit
# damages exactly the model's band, in the model's order (as WAYLAND_DEBUG shows the
# requests); and once the animation runs, barslide's own code allocates nothing (the client
# meter counts allocations by the caller, libwayland's own apart). The 640-pixel screen makes
# the bars turn at both edges within three seconds.
source "$(dirname "$0")/lib.sh" "$@"

WIDTH=640 HEIGHT=480 FRAMES=70
start_weston headless ${WIDTH}x${HEIGHT}
WAYLAND_DEBUG=client CLIENT_METER_AFTER_MS=1000 CLIENT_METER_LOG=$SCRATCH/meter.log \
    LD_PRELOAD=$HELPERS/client_meter.so env -u DISPLAY "$BARSLIDE" 2>"$SCRATCH/requests.log" &
PROGRAM_PID=$!
damage() {
    # [ms.us]  -> wl_surface@N.damage_buffer(x, y, w, h), as the damage recorder's lines.
    awk '/-> wl_surface@[0-9]+\.damage_buffer\(/ {
        gsub(/[][(),]/, " "); split($1, t, "."); sub(/.*damage_buffer/, "", $0)
        split($0, r, " "); printf "%d %d %d %d %d %d\n", t[1], t[1] * 1000 + t[2], r[1], r[2], r[3], r[4] }' \
        "$SCRATCH/requests.log"
}
enough() { [ "$(damage | wc -l)" -ge $((8 * FRAMES + 5)) ]; }  # a frame damages up to 8 strips
wait_for 30000 enough || fail "only $(damage | wc -l) damaged areas in 30 s"
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 10000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM ended barslide with status $EXIT_STATUS"
damage >"$SCRATCH/damage.log"
frames order "$SCRATCH/damage.log" $WIDTH $HEIGHT $FRAMES || {
    head -n 10 "$SCRATCH/damage.log" >&2
    fail "the damaged areas are not the model's bands"
}
read -r _ seconds _ ours _ libraries _ copied <"$SCRATCH/meter.log" || fail "the client meter wrote nothing"
[ "$ours" -eq 0 ] || fail "barslide's code allocated $ours times in the last $seconds s"
echo "PASS: no allocation of ours in $seconds s ($libraries by libraries); $copied bytes copied meanwhile"
