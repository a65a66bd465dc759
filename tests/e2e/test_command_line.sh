#!/usr/bin/env bash
# The command line is answered without the display: --help (or -h, the same text) and
# --version print and exit 0, the usage's first lines say that Ctrl+Q quits, any other argument
# is refused in one line on stderr with status 2, and no window is made
# meanwhile. With no argument barslide starts as before, its closed standard descriptors
# opened on /dev/null; the window watch sees its window.
source "$(dirname "$0")/lib.sh" "$@"

VERSION=${BARSLIDE_EXPECTED_VERSION:?the project version, set by ctest}

# arguments; status; a line stdout must hold exactly (empty: stdout is empty); what the line
# on stderr must name (empty: stderr is empty)
cases=(
    "--help;0;Usage: barslide [-h | --help | --version];"
    "--version;0;barslide $VERSION;"
    "--bogus;2;;--bogus"
    "-h;0;Usage: barslide [-h | --help | --version];"
    "-help;2;;-help"
    "-h --help;2;;--help"
    "--help extra;2;;extra"
    "--version --help;2;;--help"
    "-window-id foo;2;;foo"
    "--window-id 0x;2;;0x"
    "-window-id 0;2;;0"
    "-window-id 0x20000000;2;;0x20000000"
    "-window-id 12a;2;;12a"
    "--window-id;2;;--window-id"
    "-root extra;2;;extra"
    "-root --bogus;2;;--bogus"
    "--root -window-id 12 --window-id foo;2;;foo"
    "--window-id=0x;2;;0x"
    "--overlay -root;2;;-root"
    "--overlay --background;2;;--background"
    "--output HDMI-A-1;2;;--output"
    "--overlay --output;2;;--output"
)
help_words=(Ctrl+I Ctrl+Q Ctrl+. Super 'Exit status' DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR BARSLIDE_BACKEND
            --overlay --background --output swayidle 'exec barslide --background' 'cage -- barslide')

start_xvfb 960x540
start_window_watch
for row in "${cases[@]}"; do
    IFS=';' read -r arguments want_status want_line want_named <<<"$row"
    read -ra argv <<<"$arguments"
    status=0
    timeout 10 "$BARSLIDE" "${argv[@]}" >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
    [ "$status" -ne 124 ] || fail "barslide $arguments still ran after 10 s"
    [ "$status" -eq "$want_status" ] || fail "barslide $arguments: status $status, wanted $want_status"
    if [ -n "$want_line" ]; then
        grep -qxF -- "$want_line" "$SCRATCH/out" || fail "barslide $arguments printed no line '$want_line': $(cat "$SCRATCH/out")"
    else
        [ ! -s "$SCRATCH/out" ] || fail "barslide $arguments wrote to stdout: $(cat "$SCRATCH/out")"
    fi
    if [ -n "$want_named" ]; then
        [ "$(wc -l <"$SCRATCH/err")" -eq 1 ] || fail "barslide $arguments: not one line on stderr: $(cat "$SCRATCH/err")"
        grep -qF -- "'$want_named'" "$SCRATCH/err" || fail "barslide $arguments: stderr does not name $want_named: $(cat "$SCRATCH/err")"
        grep -qF -- "--help" "$SCRATCH/err" || fail "barslide $arguments: stderr does not point to --help"
    else
        [ ! -s "$SCRATCH/err" ] || fail "barslide $arguments wrote to stderr: $(cat "$SCRATCH/err")"
    fi
    if [ "$arguments" = --help ]; then
        for word in "${help_words[@]}"; do
            grep -qF -- "$word" "$SCRATCH/out" || fail "the usage text does not mention $word"
        done
        # Where a user who has not read the docs looks first: the usage's first paragraphs.
        sed -n 1,5p "$SCRATCH/out" | grep -qF "Ctrl+Q quits" || fail "the usage's first lines do not say that Ctrl+Q quits"
        cp "$SCRATCH/out" "$SCRATCH/help.out"
    fi
    if [ "$arguments" = -h ]; then
        cmp -s "$SCRATCH/out" "$SCRATCH/help.out" || fail "-h does not print what --help prints:
$(diff "$SCRATCH/help.out" "$SCRATCH/out")"
    fi
done
end_window_watch
[ -z "$WINDOWS_CREATED" ] || fail "windows were made while barslide answered its command line: $WINDOWS_CREATED"

# No argument: the program starts, with nothing open on fds 0, 1 and 2 at first.
start_window_watch
env --default-signal=INT "$BARSLIDE" <&- >&- 2>&- &
PROGRAM_PID=$!
wait_for 15000 "$HELPERS/xprobe" window "$PROGRAM_PID" || fail "barslide with no argument showed no window"
for fd in 0 1 2; do
    target=$(readlink "/proc/$PROGRAM_PID/fd/$fd") || fail "fd $fd of barslide is closed"
    [ "$target" = /dev/null ] || fail "fd $fd of barslide is $target, not /dev/null"
done
end_window_watch
[ -n "$WINDOWS_CREATED" ] || fail "the window watch did not see barslide's window"
kill -TERM "$PROGRAM_PID"
wait_exit "$PROGRAM_PID" 3000
PROGRAM_PID=
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after SIGTERM"
echo "PASS: ${#cases[@]} command lines answered with no window made; with none, barslide started with fds 0-2 on /dev/null"
