# shellcheck shell=bash
# Sourced by the setup tests, which define fail. check_hardening BINARY BUILD_DIR fails unless
# hardening-check finds BINARY built as Debian hardens its packages, and prints its report.
#
# Two of its checks cannot say yes for every binary. Stack clash protection it sees only in the
# probe loop of a variable or very large frame, which barslide has none of: "unknown" is then
# the answer, and only "no" fails. Control flow integrity is a note the linker sets only when
# every object linked carries it, the C library's start files among them; where those lack it
# (Debian 12's), no program can say yes, and every object compiled in BUILD_DIR must carry it.
# The check reads x86's notes only.
check_hardening() {
    local binary=$1 build=$2 report check start_files object objects=0
    command -v hardening-check >/dev/null || fail "no hardening-check (scripts/ensure-deps test installs devscripts)"
    report=$(hardening-check "$binary") || true
    echo "$report"
    for check in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
        "Read-only relocations" "Immediate binding"; do
        grep -q "^ $check: yes" <<<"$report" || fail "$binary: $(grep "^ $check:" <<<"$report" || echo "no $check line")"
    done
    ! grep -q "^ Stack clash protection: no" <<<"$report" || fail "$binary has no stack clash protection"

    grep -q "^ Control flow integrity: yes" <<<"$report" && return
    [ "$(uname -m)" = x86_64 ] || return 0
    start_files=$(${CC:-cc} -print-file-name=Scrt1.o)
    ! [[ $(readelf -n "$start_files") == *'x86 feature: IBT, SHSTK'* ]] ||
        fail "$binary has no control flow protection, though the start files ($start_files) have it"
    # What the program is linked from: the archives' members and the executable's own objects
    # (a folder may also hold objects of sources long gone, which nothing links).
    while read -r object; do
        [ -n "$object" ] || continue
        fail "$object is compiled without control flow protection (-fcf-protection)"
    done < <(readelf -n "$build"/*.a $(find "$build/CMakeFiles/barslide.dir" -name '*.o') |
        awk '/^File: / { if (file != "" && !marked) print file; file = $2; marked = 0; objects++ }
             /x86 feature: IBT, SHSTK/ { marked = 1 }
             END { if (file != "" && !marked) print file; print objects > "/dev/stderr" }' 2>"$SCRATCH/objects")
    objects=$(cat "$SCRATCH/objects")
    [ "$objects" -gt 0 ] || fail "no objects in $build"
    echo "Control flow integrity: all $objects objects of $build have it; the C library's start files do not"
}
