#!/usr/bin/env bash
# The Wayland module is found from the executable's own location, never from the working
# directory: with /proc hidden (a private mount namespace with an empty /proc over it), a
# barslide started by its absolute name loads its own module and runs on a compositor until
# SIGTERM (status 0); started by a relative name it cannot know where it lies, and says so in
# one line, status 1. Neither loads the modules planted where a path read against the working
# directory would look.
source "$(dirname "$0")/lib.sh" "$@"

unshare -m --propagation private true 2>/dev/null || {
    echo "SKIP: this machine gives no private mount namespace (unshare -m)"
    exit 77
}
plant=$SCRATCH/plant
multiarch=$(gcc -print-multiarch)
mkdir -p "$plant/bin" "$plant/lib/barslide" "$plant/lib/$multiarch/barslide"
cat >"$SCRATCH/planted.c" <<C
#include <stdio.h>
__attribute__((constructor)) static void planted(void) { fclose(fopen("$SCRATCH/planted-ran", "w")); }
C
# Where the module is installed, relative to a working directory taken for the executable's.
cc -shared -fPIC -o "$plant/lib/barslide/wayland-host.so" "$SCRATCH/planted.c"
cp "$plant/lib/barslide/wayland-host.so" "$plant/lib/$multiarch/barslide/"
ln -s "$BARSLIDE" "$plant/bin/barslide"

# case | how barslide is named | status | its stderr
cases=(
    "absolute name|$BARSLIDE|0|"
    "relative name|./barslide|1|barslide: cannot find the Wayland module: /proc/self/exe cannot be read (No such file or directory) and the program was started by the relative name './barslide'"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name program want_status want <<<"$row"
    status=0
    (cd "$plant/bin" && env -u DISPLAY -u WAYLAND_DISPLAY BARSLIDE_BACKEND=wayland \
        unshare -m --propagation private sh -c 'mount -t tmpfs none /proc && exec "$@"' sh \
        python3 "$E2E_DIR/fractional_compositor.py" "$program") >"$SCRATCH/out" 2>"$SCRATCH/err" || status=$?
    [ ! -e "$SCRATCH/planted-ran" ] || fail "$name: a module planted by the working directory was loaded"
    [ "$status" -eq "$want_status" ] || fail "$name: exit status $status, wanted $want_status: $(cat -v "$SCRATCH/err")"
    [ "$(cat "$SCRATCH/err")" = "$want" ] || fail "$name: stderr is
  $(cat -v "$SCRATCH/err"), wanted
  $want"
    echo "$name, /proc hidden: status $status${want:+, $want}"
done
echo "PASS: the module is the executable's own, or none with one line"
