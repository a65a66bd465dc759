#!/usr/bin/env bash
# The Debian package made from a build folder, and a plain install from it: the files each
# holds, lintian's verdict (no E: line), the program's hardening in each, the desktop entry, the
# manual page, the icon and the changelog. Usage: package.sh BUILD_DIR VERSION
set -euo pipefail

BUILD=$(realpath "$1")
VERSION=$2
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$(dirname "$0")/hardening.sh"

shared_files=(
    share/applications/barslide.desktop
    share/doc/barslide/README.md
    share/doc/barslide/changelog.gz
    share/doc/barslide/copyright
    share/icons/hicolor/48x48/apps/barslide.png
    share/icons/hicolor/scalable/apps/barslide.svg
    share/man/man6/barslide.6.gz
)

# The Wayland host's module, where the program looks for it beside bin/ or games/.
module=lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/barslide/wayland-host.so

# Fails unless PROGRAM finds its Wayland host's module: on a compositor that is not there it
# says it cannot reach it, not that it cannot load the module.
finds_module() {
    local what=$1 program=$2 said
    said=$(env -u WAYLAND_SOCKET XDG_RUNTIME_DIR="$SCRATCH" WAYLAND_DISPLAY=none BARSLIDE_BACKEND=wayland \
        "$program" 2>&1 </dev/null) && fail "$what started without a compositor"
    [[ $said == *"cannot reach the Wayland compositor"* ]] || fail "$what did not load its Wayland module: $said"
}

# Prints the sorted list of what is not a folder under ROOT, as paths relative to it.
files_under() { (cd "$1" && find . ! -type d | sed 's|^\./||' | sort); }

# Fails unless the file list ACTUAL is EXPECTED (one a line, sorted).
same_files() {
    local what=$1 actual=$2 expected=$3
    [ "$actual" = "$expected" ] || fail "$what holds other files than it should:
$(diff <(echo "$expected") <(echo "$actual") | grep '^[<>]')"
}

# A plain install: the program in bin/.
DESTDIR="$SCRATCH/staged" cmake --install "$BUILD" --prefix /opt/barslide >"$SCRATCH/install.log" ||
    fail "cmake --install failed: $(cat "$SCRATCH/install.log")"
same_files "the plain install" "$(files_under "$SCRATCH/staged/opt/barslide")" \
    "$(printf '%s\n' bin/barslide "$module" "${shared_files[@]}" | sort)"
finds_module "the plain install" "$SCRATCH/staged/opt/barslide/bin/barslide"

# The package: the program in /usr/games, as Debian keeps games.
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$SCRATCH" >"$SCRATCH/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$SCRATCH/cpack.log")"
deb=$SCRATCH/barslide_${VERSION}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(cd "$SCRATCH" && ls ./*.deb 2>/dev/null)"

listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
same_files "the package" "$listed" "$(printf '%s\n' games/barslide "$module" "${shared_files[@]}" | sort)"

depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* ]] || fail "Depends does not come from dpkg-shlibdeps: '$depends'"
# The module's own library, which dpkg-shlibdeps sees, and those loaded by name, which it cannot.
for library in libwayland-client0 libfontconfig1 libfreetype6 libsystemd0 libxkbcommon0 libxkbcommon-x11-0; do
    [[ $depends == *"$library "* ]] || fail "Depends does not name $library: '$depends'"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section is '$(dpkg-deb -f "$deb" Section)', not games"

lintian "$deb" >"$SCRATCH/lintian.log" 2>&1 || true
echo "lintian says:"
cat "$SCRATCH/lintian.log"
! grep -q '^E:' "$SCRATCH/lintian.log" || fail "lintian reports errors"

root=$SCRATCH/root
dpkg-deb -x "$deb" "$root"
check_hardening "$SCRATCH/staged/opt/barslide/bin/barslide" "$BUILD"
check_hardening "$root/usr/games/barslide" "$BUILD"
finds_module "the packaged program" "$root/usr/games/barslide"
share=$root/usr/share

entry_check=$(desktop-file-validate "$share/applications/barslide.desktop" 2>&1) ||
    fail "desktop-file-validate rejects the desktop entry: $entry_check"
[ -z "$entry_check" ] || fail "desktop-file-validate has remarks: $entry_check"

page=$(MANWIDTH=80 man --warnings -l "$share/man/man6/barslide.6.gz" 2>"$SCRATCH/man.err")
[ ! -s "$SCRATCH/man.err" ] || fail "the manual page renders with warnings: $(cat "$SCRATCH/man.err")"
for section in NAME SYNOPSIS DESCRIPTION KEYS 'EXIT STATUS' ENVIRONMENT FILES; do
    grep -qx "$section" <<<"$page" || fail "the manual page has no $section section"
done
grep -q "barslide $VERSION" <<<"$page" || fail "the manual page does not name version $VERSION"

# The PNG is kept in the repository; it must be the SVG's drawing at 48x48.
rsvg-convert -w 48 -h 48 "$share/icons/hicolor/scalable/apps/barslide.svg" -o "$SCRATCH/drawn.png"
differing=$(compare -metric AE "$share/icons/hicolor/48x48/apps/barslide.png" "$SCRATCH/drawn.png" null: 2>&1) ||
    fail "the 48x48 icon is not the SVG's drawing ($differing pixels differ); make it anew with
  rsvg-convert -w 48 -h 48 data/barslide.svg -o data/barslide-48.png"

gunzip -c "$share/doc/barslide/changelog.gz" >"$SCRATCH/changelog"
newest=$(dpkg-parsechangelog -l "$SCRATCH/changelog" -S Version)
[ "$newest" = "$VERSION" ] || fail "the changelog's newest entry is $newest, the project's version $VERSION"

echo "Depends: $depends"
echo "PASS: $(basename "$deb") and the plain install hold what they should, their program hardened; lintian reports no error"
