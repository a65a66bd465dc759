#!/usr/bin/env bash
# The Debian source package, built twice by Debian's own tools: once as `make package` builds it
# (scripts/package, from a copy of this tree), once by dpkg-buildpackage -us -uc run in a fresh
# clone of the source package's tree that the plain and the sanitized build folders are in. Each
# build makes the .deb and its -dbgsym; the two give the very same bytes (the package's file
# dates the changelog's, from a folder of another name); lintian --pedantic has nothing to say of
# the .dsc, the .changes or the .debs; nothing shipped keeps the compiler's .comment; and the
# clone is left as git has it, its build folders untouched and out of the source package.
# Usage: source_package.sh SOURCE_DIR VERSION
set -euo pipefail

SOURCE=$(realpath "$1")
VERSION=$2
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
JOBS=4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

arch=$(dpkg --print-architecture)
built=(barslide_${VERSION}.dsc barslide_${VERSION}.tar.xz barslide_${VERSION}_${arch}.deb
       barslide-dbgsym_${VERSION}_${arch}.deb)

# The first build, as make package does it.
start=$(date +%s)
bash "$SOURCE/scripts/package" "$SCRATCH/one" $JOBS >"$SCRATCH/one.log" 2>&1 ||
    fail "scripts/package failed: $(tail -n 30 "$SCRATCH/one.log")"
for file in "${built[@]}" "barslide_${VERSION}_${arch}.changes"; do
    [ -f "$SCRATCH/one/$file" ] || fail "the build made no $file: $(ls "$SCRATCH/one")"
done
[ ! -e "$SCRATCH/one/barslide-$VERSION" ] || fail "scripts/package left its copy of the tree"
echo "make package's build: $(($(date +%s) - start)) s"

# The second: the source package's tree, as a fresh clone has it (with git's .gitignore files,
# which the source package leaves out), built where make and make test have built too.
tree=$SCRATCH/two/barslide-$VERSION
mkdir "$SCRATCH/two"
dpkg-source -x "$SCRATCH/one/barslide_${VERSION}.dsc" "$tree" >/dev/null 2>&1
if git -C "$SOURCE" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$SOURCE" && git ls-files -z -- .gitignore '*/.gitignore') | (cd "$SOURCE" && xargs -0 -r cp --parents -t "$tree")
fi
[ -f "$tree/debian/.gitignore" ] || fail "no debian/.gitignore to keep dpkg-buildpackage's leavings out of git's sight"
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=test -c user.email=test@localhost commit -qm tree
for folder in build build-sanitized; do
    mkdir "$tree/$folder"
    echo "$folder's own" >"$tree/$folder/CMakeCache.txt"
done
start=$(date +%s)
(cd "$tree" && dpkg-buildpackage -us -uc -J$JOBS) >"$SCRATCH/two.log" 2>&1 ||
    fail "dpkg-buildpackage failed in the tree: $(tail -n 30 "$SCRATCH/two.log")"
echo "dpkg-buildpackage in the tree: $(($(date +%s) - start)) s"
left=$(git -C "$tree" status --porcelain --ignored=no)
[ -z "$left" ] || fail "the build leaves the tree unlike git has it: $left"
for folder in build build-sanitized; do
    [ "$(cat "$tree/$folder/CMakeCache.txt")" = "$folder's own" ] || fail "the build touched $folder/"
done
! tar -tJf "$SCRATCH/two/barslide_${VERSION}.tar.xz" | grep -E '^[^/]+/(build|build-sanitized|\.git)(/|$)' ||
    fail "the source package holds the tree's build folders or git's own"

for file in "${built[@]}"; do
    cmp "$SCRATCH/one/$file" "$SCRATCH/two/$file" || fail "the two builds' $file differ"
done
echo "The two builds' ${built[*]}: the same bytes"

# The file dates are the changelog's, not the build's.
epoch=$(dpkg-parsechangelog -l "$SOURCE/debian/changelog" -S Timestamp)
for deb in "$SCRATCH/one"/*.deb; do
    dates=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time | awk '{print $4 " " $5}' | sort -u)
    [ "$dates" = "$(date -u -d "@$epoch" '+%F %T')" ] || fail "$(basename "$deb")'s files are dated $dates, not the changelog's"
done

# Every debugging file is a -dbgsym's, for an ELF file of the package, by its build id.
root=$SCRATCH/root
for deb in "$SCRATCH/one"/*.deb; do dpkg-deb -x "$deb" "$root"; done
elves=("$root/usr/games/barslide" "$root"/usr/lib/*/barslide/wayland-host.so)
for elf in "${elves[@]}"; do
    id=$(readelf -n "$elf" | sed -n 's/^ *Build ID: //p')
    [ -f "$root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "the -dbgsym holds nothing for $elf (build id $id)"
done
mapfile -t debug_files < <(find "$root/usr/lib/debug" -name '*.debug')
for elf in "${elves[@]}" "${debug_files[@]}"; do
    sections=$(readelf -S -W "$elf" 2>/dev/null) || true
    [[ $sections == *"Section Headers:"* ]] || fail "readelf cannot read ${elf#"$root"}'s sections"
    ! grep -q ' \.comment ' <<<"$sections" || fail "${elf#"$root"} holds the compiler's .comment"
done
echo "No .comment in ${#elves[@]} binaries and ${#debug_files[@]} debugging files"

# lintian, pedantic and with its informative and experimental tags, on each; the tree's override
# of a false match is used, or it says so.
(cd "$SCRATCH/one" && lintian --pedantic --display-info --display-experimental \
    "barslide_${VERSION}_${arch}.changes" "${built[0]}" "${built[2]}" "${built[3]}") >"$SCRATCH/lintian.log" 2>&1 || true
said=$(grep -v '^running with root privileges is not recommended!$' "$SCRATCH/lintian.log" || true)
[ -z "$said" ] || fail "lintian says:
$said"
echo "PASS: two builds of the source package, the same bytes; lintian --pedantic silent on all of it"
