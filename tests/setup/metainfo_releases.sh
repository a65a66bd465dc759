#!/usr/bin/env bash
# The metainfo's releases come from the changelog whatever its items hold: brackets (which
# CMake's lists keep together), semicolons (which split them), and what XML must escape.
# Usage: metainfo_releases.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cat >"$scratch/changelog" <<'CHANGES'
barslide (0.2.0) unstable; urgency=medium

  * Fixes [#12 where it crashed; and <b> & more
  * Second item,
    continued

 -- A Maintainer <a@example.org>  Tue, 22 Dec 2026 10:00:00 +0000

barslide (0.1.0) unstable; urgency=medium

  * First]

 -- A Maintainer <a@example.org>  Mon, 1 Jun 2026 10:00:00 +0000
CHANGES
echo '@BARSLIDE_RELEASES@' >"$scratch/in.xml"
cmake -DCHANGELOG="$scratch/changelog" -DMETAINFO_IN="$scratch/in.xml" -DOUTPUT="$scratch/out.xml" \
    -P "$source_dir/cmake/Metainfo.cmake"

fail() { echo "FAIL: $1" >&2; cat "$scratch/out.xml" >&2; exit 1; }
# release, then its items, in order
wanted='0.2.0 2026-12-22
Fixes [#12 where it crashed; and &lt;b&gt; &amp; more
Second item, continued
0.1.0 2026-06-01
First]'
got=$(sed -n -e 's|.*<release version="\([^"]*\)" date="\([^"]*\)">|\1 \2|p' -e 's|.*<li>\(.*\)</li>|\1|p' "$scratch/out.xml")
[ "$got" = "$wanted" ] || fail "the releases are not the changelog's: got
$got"
echo "PASS: the releases are the changelog's, brackets, semicolons and all"
