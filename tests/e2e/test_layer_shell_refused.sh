#!/usr/bin/env bash
# Where there is no layer shell, --overlay and --background say so in one line and exit with
# status 1, making nothing: on weston, which offers none, with every output or one named, and
# on an X server (the hack options, -root and -window-id, are X11's).
source "$(dirname "$0")/lib.sh" "$@"

# ARGUMENTS...: status 1, one line on stderr holding WHAT (the first argument), nothing on stdout.
refused() {
    local what=$1 status=0
    shift
    timeout 10 "$BARSLIDE" "$@" >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
    [ "$status" -ne 124 ] || fail "barslide $* still ran after 10 s"
    [ "$status" -eq 1 ] || fail "barslide $* on $where: status $status, not 1: $(cat "$SCRATCH/err")"
    [ ! -s "$SCRATCH/out" ] || fail "barslide $* wrote to stdout: $(cat "$SCRATCH/out")"
    [ "$(wc -l <"$SCRATCH/err")" -eq 1 ] && grep -qF -- "$what" "$SCRATCH/err" ||
        fail "barslide $* on $where did not say '$what' in one line: $(cat "$SCRATCH/err")"
}

where=weston
start_weston headless 640x480
for arguments in --overlay --background "--overlay --output=X" "--background --output X"; do
    read -ra argv <<<"$arguments"
    refused "offers no layer shell (zwlr_layer_shell_v1)" "${argv[@]}"
done
end_display

where=Xvfb
start_xvfb 640x480
start_window_watch
for arguments in --overlay "--background --output=X"; do
    read -ra argv <<<"$arguments"
    refused "layer shell: BARSLIDE_BACKEND=x11 has none" "${argv[@]}"
    BARSLIDE_BACKEND= XDG_RUNTIME_DIR=$SCRATCH/none refused "the environment names no compositor" "${argv[@]}"
done
end_window_watch
[ -z "$WINDOWS_CREATED" ] || fail "a refused layer made a window on the X server: $WINDOWS_CREATED"
echo "PASS: on weston, --overlay and --background (every output, or one named) say it offers no layer shell, status 1; on an X server, one line, status 1, and no window"
