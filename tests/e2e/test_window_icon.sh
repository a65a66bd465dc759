#!/usr/bin/env bash
# The window carries the program's icon for the desktop's task list: _NET_WM_ICON is 32x32,
# four white bars on black, exactly as the program's resource file draws it.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 640x480
start_program
read -r window _ < <("$HELPERS/xprobe" window "$PROGRAM_PID")
icon() { xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON; }
icon_set() { icon | grep -q ' = '; }
wait_for 5000 icon_set || fail "the window has no _NET_WM_ICON: $(icon 2>&1)"
got=$(icon | sed 's/^[^=]*= //')
# Bars 4 wide, 3 apart, from column 3 and row 4 to row 27; opaque white on opaque black.
wanted=$(python3 -c '
pixels = [4294967295 if 3 <= x < 29 and (x - 3) % 7 < 4 and 4 <= y < 28 else 4278190080
          for y in range(32) for x in range(32)]
print(", ".join(map(str, [32, 32] + pixels)))')
[ "$got" = "$wanted" ] || fail "the icon is not the four bars: $(icon | cut -c1-200)"
echo "PASS: _NET_WM_ICON is the four white bars on black, 32x32"
