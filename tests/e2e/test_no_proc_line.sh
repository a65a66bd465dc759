#!/usr/bin/env bash
# With /proc not mounted, barslide's one line still reaches its stderr, whatever that is: a
# pipe, a terminal, a file. It cannot reopen stderr through /proc to write it without
# blocking, so it finds another way; the line it says here is that no server is there.
source "$(dirname "$0")/lib.sh" "$@"

unshare -m sh -c 'mount -t tmpfs none /proc' 2>/dev/null ||
    { echo "SKIP: cannot hide /proc here (unshare -m and a mount of its own need root)"; exit 77; }
display=":$(absent_display)"
wanted="barslide: cannot reach the X server at DISPLAY=$display (is it running?)"
# With /proc hidden, runs barslide with its stderr a pipe, a file or the terminal it was
# given, and prints its status after it.
cat >"$SCRATCH/hidden.sh" <<'END'
mount -t tmpfs none /proc && [ ! -e /proc/self ] || exit 99
run() { env -u WAYLAND_DISPLAY DISPLAY="$ABSENT" timeout 20 "$BARSLIDE"; }
case $1 in
pipe) { run 2>&1; echo "status $?"; } | cat ;;
file) run 2>"$2"; echo "status $?" ;;
terminal) run; echo "status $?" ;;
esac
END
hidden() { env BARSLIDE="$BARSLIDE" ABSENT="$display" unshare -m sh "$SCRATCH/hidden.sh" "$@"; }

said=$(hidden pipe)
[ "$said" = "$wanted"$'\n'"status 1" ] || fail "stderr a pipe: got '$said'"
echo "a pipe: $wanted"

said=$(hidden file "$SCRATCH/err")
[ "$said" = "status 1" ] || fail "stderr a file: got '$said'"
[ "$(cat "$SCRATCH/err")" = "$wanted" ] || fail "stderr a file: it holds '$(cat "$SCRATCH/err")'"
echo "a file: $wanted"

command -v script >/dev/null || { echo "SKIP: no script(1) to give barslide a terminal"; exit 77; }
# script(1) opens the terminal outside: inside, barslide's stdout and stderr are that terminal.
said=$(script -qec "env BARSLIDE='$BARSLIDE' ABSENT='$display' unshare -m sh '$SCRATCH/hidden.sh' terminal" /dev/null </dev/null | tr -d '\r')
[ "$said" = "$wanted"$'\n'"status 1" ] || fail "stderr a terminal: got '$said'"
echo "a terminal: $wanted"
echo "PASS: with /proc hidden, the line reached a pipe, a file and a terminal"
