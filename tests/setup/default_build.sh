#!/usr/bin/env bash
# The default build (what `make` and `make run` build) configures and builds on a machine that
# has only the packages `scripts/ensure-deps run` installs. pkg-config sees only the .pc files
# of those packages and of what they depend on; the test-only modules and CMake packages are
# hidden outright. Nor are dpkg-dev's programs on the PATH (the build then hardens itself from
# its own list, not from dpkg-buildflags): the program built must be hardened all the same.
# Usage: default_build.sh SOURCE_DIR
set -euo pipefail

SOURCE=$(realpath "$1")
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$(dirname "$0")/hardening.sh"

mapfile -t run_packages < <(bash "$SOURCE/scripts/ensure-deps" --list run)
# What installing the run packages brings in: the closure of their dependencies.
mapfile -t installed_with_them < <(
    apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances "${run_packages[@]}" | grep -v '^ ' | sort -u)

# Test-only modules, hidden even should a run package ever pull them in.
test_only='^(gtest|gtest_main|gmock|gmock_main|benchmark|benchmark_main|xdamage|xtst)\.pc$'
mkdir "$SCRATCH/pkgconfig"
while read -r pc; do
    case "$pc" in */pkgconfig/*.pc) ;; *) continue ;; esac
    name=$(basename "$pc")
    [[ $name =~ $test_only ]] || ln -sf "$pc" "$SCRATCH/pkgconfig/$name"
done < <(dpkg-query -L "${installed_with_them[@]}" 2>/dev/null)

# What this machine has and a fresh one would not: the .pc files left out.
hidden=()
IFS=: read -ra pc_path <<<"$(pkg-config --variable pc_path pkg-config)"
for dir in "${pc_path[@]}"; do
    for pc in "$dir"/*.pc; do
        [ -e "$pc" ] && [ ! -e "$SCRATCH/pkgconfig/$(basename "$pc")" ] && hidden+=("$(basename "$pc" .pc)")
    done
done
echo "pkg-config modules visible: $(find "$SCRATCH/pkgconfig" -name '*.pc' | wc -l); hidden: ${hidden[*]:-none}"

# Each folder of the PATH that holds one of dpkg-dev's programs gives way to a copy of it, in
# links, without them (unless a run package brings dpkg-dev in).
cmake=$(command -v cmake)
if [[ " ${installed_with_them[*]} " != *" dpkg-dev "* ]]; then
    declare -A dev_program=()
    while read -r program; do dev_program[$(basename "$program")]=1; done < <(dpkg-query -L dpkg-dev | grep '/bin/')
    IFS=: read -ra path <<<"$PATH"
    for i in "${!path[@]}"; do
        dir=${path[$i]}
        for name in "${!dev_program[@]}"; do
            [ -e "$dir/$name" ] || continue
            copy=$SCRATCH/path/$i
            mkdir -p "$copy"
            for entry in "$dir"/*; do
                [ -n "${dev_program[$(basename "$entry")]:-}" ] || ln -s "$entry" "$copy/"
            done
            path[$i]=$copy
            break
        done
    done
    PATH=$(IFS=:; echo "${path[*]}")
    ! command -v dpkg-buildflags >/dev/null || fail "dpkg-buildflags is still on the PATH: $(command -v dpkg-buildflags)"
fi

unset PKG_CONFIG_PATH
export PKG_CONFIG_LIBDIR=$SCRATCH/pkgconfig
"$cmake" -S "$SOURCE" -B "$SCRATCH/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    >"$SCRATCH/configure.log" 2>&1 || fail "configure failed: $(tail -n 30 "$SCRATCH/configure.log")"
"$cmake" --build "$SCRATCH/build" -j 2 >"$SCRATCH/build.log" 2>&1 ||
    fail "build failed: $(grep -m 20 -iE 'error|fatal' "$SCRATCH/build.log")"

version=$("$SCRATCH/build/barslide" --version) || fail "the barslide built cannot even say its version"
grep -m 1 'Hardening from' "$SCRATCH/configure.log"
check_hardening "$SCRATCH/build/barslide" "$SCRATCH/build"
echo "PASS: the default build configures and builds with the run packages alone, hardened ($version)"
