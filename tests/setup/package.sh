#!/usr/bin/env bash
# The Debian package `make package` makes, and `make install` from a build folder: the files
# each holds, the program's hardening in each, stripped and without the compiler's note,
# `make uninstall` taking back all it put, the installed program's overlay on sway
# (installed_overlay.sh), the desktop entry (which starts the installed program
# with an empty PATH), the AppStream metainfo, the manual page, the icon and the changelog.
# (The source package, lintian's verdict and the builds' sameness: source_package.sh.)
# Usage: package.sh BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail

BUILD=$(realpath "$1")
VERSION=$2
SOURCE=$(realpath "$3")
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$(dirname "$0")/hardening.sh"

shared_files=(
    libexec/xscreensaver/barslide
    share/applications/barslide.desktop
    share/doc/barslide/README.md
    share/doc/barslide/changelog.gz
    share/doc/barslide/copyright
    share/icons/hicolor/48x48/apps/barslide.png
    share/icons/hicolor/scalable/apps/barslide.svg
    share/man/man6/barslide.6.gz
    share/metainfo/org.example.barslide.metainfo.xml
    share/xscreensaver/config/barslide.xml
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

# `make install`, the program in bin/, from this build folder as it is (-o all: not built again
# for the install). One folder is there before: `make uninstall` must leave it.
stage=$SCRATCH/staged
mkdir -p "$stage/opt/barslide/share/man"
make_in_build() { make -C "$SOURCE" -o all BUILD="$BUILD" "$@" >>"$SCRATCH/install.log" 2>&1 ||
    fail "make $* failed: $(tail -n 20 "$SCRATCH/install.log")"; }
make_in_build install DESTDIR="$stage" PREFIX=/opt/barslide
same_files "the plain install" "$(files_under "$stage/opt/barslide")" \
    "$(printf '%s\n' bin/barslide "$module" "${shared_files[@]}" | sort)"
finds_module "the plain install" "$stage/opt/barslide/bin/barslide"
for binary in bin/barslide "$module"; do
    [[ $(file -b "$stage/opt/barslide/$binary") == *", stripped"* ]] || fail "make install's $binary is not stripped: $(file -b "$stage/opt/barslide/$binary")"
    ! readelf -S "$stage/opt/barslide/$binary" | grep -q '\.debug_' || fail "make install's $binary holds debugging sections"
done
echo "make install's program: $(stat -c %s "$stage/opt/barslide/bin/barslide") bytes (the build's: $(stat -c %s "$BUILD/barslide"))"

# The package: the program in /usr/games, as Debian keeps games.
make -C "$SOURCE" package BUILD="$SCRATCH/package" JOBS=4 >"$SCRATCH/package.log" 2>&1 ||
    fail "make package failed: $(tail -n 30 "$SCRATCH/package.log")"
deb=$SCRATCH/package/barslide_${VERSION}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); make package made: $(cd "$SCRATCH/package" && ls)"

listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
# And lintian's override of a false match (debian/barslide.lintian-overrides), which it reads there.
same_files "the package" "$listed" \
    "$(printf '%s\n' games/barslide "$module" share/lintian/overrides/barslide "${shared_files[@]}" | sort)"

depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* ]] || fail "Depends does not come from dpkg-shlibdeps: '$depends'"
# The module's own library, which dpkg-shlibdeps sees, and those loaded by name, which it cannot.
for library in libwayland-client0 libfontconfig1 libfreetype6 libsystemd0 libxcb-xrm0 libxkbcommon0 libxkbcommon-x11-0; do
    [[ $depends =~ (^|[ ,])$library([ ,]|$) ]] || fail "Depends does not name $library: '$depends'"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section is '$(dpkg-deb -f "$deb" Section)', not games"

root=$SCRATCH/root
dpkg-deb -x "$deb" "$root"
check_hardening "$SCRATCH/staged/opt/barslide/bin/barslide" "$BUILD"
# The package's objects went with the copy it was built in; the build folder's are compiled alike.
check_hardening "$root/usr/games/barslide" "$BUILD"
for binary in "$stage/opt/barslide/bin/barslide" "$stage/opt/barslide/$module" "$root/usr/games/barslide" "$root/usr/$module"; do
    [[ $(file -b "$binary") == *", stripped"* ]] || fail "$binary is not stripped: $(file -b "$binary")"
    ! readelf -S "$binary" | grep -q '\.comment' || fail "$binary holds the compiler's .comment"
done

# The hack xscreensaver runs by name from the folder it puts first in a hack's PATH.
for hack in "$stage/opt/barslide/libexec/xscreensaver/barslide:$stage/opt/barslide/bin/barslide" \
    "$root/usr/libexec/xscreensaver/barslide:$root/usr/games/barslide"; do
    [ "$(readlink -f "${hack%:*}")" = "${hack#*:}" ] || fail "${hack%:*} leads to $(readlink -f "${hack%:*}"), not ${hack#*:}"
done

# `make uninstall`: no file left, and no folder but the prefix's own and the one there before.
make_in_build uninstall
left=$(cd "$stage" && find . -mindepth 1 | sed 's|^\./||' | sort)
same_files "the stage after make uninstall" "$left" "$(printf '%s\n' opt opt/barslide opt/barslide/share opt/barslide/share/man)"
finds_module "the packaged program" "$root/usr/games/barslide"
# The installed program as swayidle runs it, on a headless sway: this .deb, not one made again.
overlay_status=0
overlay=$(bash "$(dirname "$0")/installed_overlay.sh" "$deb" 2>&1) || overlay_status=$?
[ "$overlay_status" -eq 0 ] || [ "$overlay_status" -eq 77 ] || fail "the installed overlay: $overlay"
echo "$overlay"
share=$root/usr/share

# A menu starts the desktop entry as gio does, whatever PATH holds (root's has no /usr/games):
# the entry names the program by the path it was installed at, quoted where the path needs it.
# Without a display, the program's one line says that it ran.
launched="$SCRATCH/a prefix"
make_in_build install PREFIX="$launched"
env -i PATH= HOME="$SCRATCH" /usr/bin/gio launch "$launched/share/applications/barslide.desktop" \
    2>"$SCRATCH/launched.err" || fail "gio could not launch make install's desktop entry: $(cat "$SCRATCH/launched.err")"
for _ in $(seq 100); do
    ! grep -q "^barslide: no display" "$SCRATCH/launched.err" || break
    sleep 0.1
done
grep -q "^barslide: no display" "$SCRATCH/launched.err" ||
    fail "make install's desktop entry did not start its program: $(cat "$SCRATCH/launched.err")"
make_in_build uninstall
exec_line=$(grep '^Exec=' "$share/applications/barslide.desktop")
[ "$exec_line" = Exec=/usr/games/barslide ] || fail "the package's desktop entry says $exec_line, not Exec=/usr/games/barslide"

# Where a user who has not read the docs looks for how to leave.
grep -q '^Comment=.*Ctrl+Q quits' "$share/applications/barslide.desktop" || fail "the desktop entry's Comment does not say that Ctrl+Q quits"

entry_check=$(desktop-file-validate "$share/applications/barslide.desktop" 2>&1) ||
    fail "desktop-file-validate rejects the desktop entry: $entry_check"
[ -z "$entry_check" ] || fail "desktop-file-validate has remarks: $entry_check"

metainfo=$share/metainfo/org.example.barslide.metainfo.xml
appstream_check=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) ||
    fail "appstreamcli rejects the metainfo: $appstream_check"
echo "appstreamcli validate --pedantic: $appstream_check"
[[ $appstream_check == *"Validation was successful." ]] || fail "appstreamcli has remarks: $appstream_check"
sed -n '/<description>/,/<\/description>/p' "$metainfo" | sed -n '1,/<\/description>/p' | grep -q 'Ctrl+Q quits' ||
    fail "the metainfo's description does not say that Ctrl+Q quits"
grep -q '<launchable type="desktop-id">barslide.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch the installed desktop entry"
# The project has no home yet: the package names none, and the metainfo no site at all.
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "the package names a homepage: $(dpkg-deb -f "$deb" Homepage)"
! grep -Eq '<url|<screenshot|https?://' "$metainfo" || fail "the metainfo points at a site: $(grep -E '<url|<image|https?://' "$metainfo")"

python3 - "$share/xscreensaver/config/barslide.xml" <<'END' || fail "xscreensaver cannot read the hack's description"
import sys, xml.etree.ElementTree as tree
saver = tree.parse(sys.argv[1]).getroot()
assert saver.tag == "screensaver" and saver.get("name") == "barslide", saver.attrib
assert saver.find("command").get("arg") == "--root"
assert saver.find("_description").text.strip()
END

page=$(MANWIDTH=80 man --warnings -l "$share/man/man6/barslide.6.gz" 2>"$SCRATCH/man.err")
[ ! -s "$SCRATCH/man.err" ] || fail "the manual page renders with warnings: $(cat "$SCRATCH/man.err")"
for section in NAME SYNOPSIS DESCRIPTION KEYS 'EXIT STATUS' ENVIRONMENT FILES; do
    grep -qx "$section" <<<"$page" || fail "the manual page has no $section section"
done
grep -q "barslide $VERSION" <<<"$page" || fail "the manual page does not name version $VERSION"
# Every option --help gives, in its usage lines or at the head of a line of its list, is in the
# SYNOPSIS, by its name (one dash or two: the program takes either).
help=$("$root/usr/games/barslide" --help)
options=$({ sed -n -e 's/^ *Usage: *barslide//p' -e 's/^ *barslide //p' <<<"$help"
            sed -n 's/^  *\(-[^ ].*\)/\1/p' <<<"$help" | sed 's/  .*//'; } |
          grep -oE -- '(^|[][ |,])-{1,2}[a-z][a-z-]*' | sed 's/^[^-]*-*//' | sort -u)
[ "$(wc -l <<<"$options")" -ge 4 ] || fail "cannot read the options from --help: $options"
synopsis=$(sed -n '/^SYNOPSIS$/,/^DESCRIPTION$/p' <<<"$page")
for option in $options; do
    grep -qE -- "(^|[][ |])-{1,2}$option([] |=]|\$)" <<<"$synopsis" || fail "the manual page's SYNOPSIS has no $option:
$synopsis"
done
lint=$(mandoc -Tlint "$share/man/man6/barslide.6.gz" 2>&1) || [ -z "$lint" ] || fail "mandoc -Tlint: $lint"
[ -z "$lint" ] || fail "mandoc -Tlint has remarks on the manual page: $lint"

# The PNG is kept in the repository; it must be the SVG's drawing at 48x48.
rsvg-convert -w 48 -h 48 "$share/icons/hicolor/scalable/apps/barslide.svg" -o "$SCRATCH/drawn.png"
differing=$(compare -metric AE "$share/icons/hicolor/48x48/apps/barslide.png" "$SCRATCH/drawn.png" null: 2>&1) ||
    fail "the 48x48 icon is not the SVG's drawing ($differing pixels differ); make it anew with
  rsvg-convert -w 48 -h 48 data/barslide.svg -o data/barslide-48.png"

gunzip -c "$share/doc/barslide/changelog.gz" >"$SCRATCH/changelog"
newest=$(dpkg-parsechangelog -l "$SCRATCH/changelog" -S Version)
[ "$newest" = "$VERSION" ] || fail "the changelog's newest entry is $newest, the project's version $VERSION"
# The metainfo's releases are the changelog's entries, newest first, each on its day.
releases=$(sed -n 's|^ *<release version="\([^"]*\)" date="\([^"]*\)">$|\1 \2|p' "$metainfo")
entries=$(dpkg-parsechangelog -l "$SCRATCH/changelog" --format rfc822 --all | awk '
    /^Version: / { version = $2 } /^Date: / { print version, $3, $4, $5 }' | while read -r version day month year; do
    echo "$version $(date -d "$day $month $year" +%F)"; done)
[ -n "$releases" ] && [ "$releases" = "$entries" ] || fail "the metainfo's releases are not the changelog's:
$(diff <(echo "$entries") <(echo "$releases"))"

echo "Depends: $depends"
echo "PASS: $(basename "$deb") and the plain install hold what they should, their program hardened; lintian reports no error"
