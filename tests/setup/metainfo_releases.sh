#!/usr/bin/env bash
# The metainfo's releases come from the changelog whatever its items hold: brackets (which
# CMake's lists keep together), semicolons (which split them), and what XML must escape; each
# release's description is its entry's text, items as a list, lines outside items (an entry with
# no item at all) as paragraphs, and the metainfo made with them passes appstreamcli's pedantic
# validation.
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

  Some words first,
  in two lines.
  * First]

 -- A Maintainer <a@example.org>  Mon, 1 Jun 2026 10:00:00 +0000

barslide (0.0.1) unstable; urgency=medium

  Initial release: no item & no list.

 -- A Maintainer <a@example.org>  Fri, 1 May 2026 10:00:00 +0000
CHANGES
echo '@BARSLIDE_RELEASES@' >"$scratch/in.xml"
cmake -DCHANGELOG="$scratch/changelog" -DMETAINFO_IN="$scratch/in.xml" -DOUTPUT="$scratch/out.xml" \
    -P "$source_dir/cmake/Metainfo.cmake"

fail() { echo "FAIL: $1" >&2; cat "$scratch/out.xml" >&2; exit 1; }
# release, then its description's paragraphs (p) and items (li), in order
wanted='0.2.0 2026-12-22
<ul>
li Fixes [#12 where it crashed; and &lt;b&gt; &amp; more
li Second item, continued
</ul>
0.1.0 2026-06-01
p Some words first, in two lines.
<ul>
li First]
</ul>
0.0.1 2026-05-01
p Initial release: no item &amp; no list.'
got=$(sed -n -e 's|.*<release version="\([^"]*\)" date="\([^"]*\)">|\1 \2|p' -e 's,.*<\(li\|p\)>\(.*\)</\(li\|p\)>,\1 \2,p' \
    -e 's|^ *\(</*ul>\)$|\1|p' "$scratch/out.xml")
[ "$got" = "$wanted" ] || fail "the releases are not the changelog's: got
$got"

# The program's own metainfo with these releases: as the project makes it, naming no site, and as
# a packager who fills in a homepage does, which it then links, with the screenshot there.
command -v appstreamcli >/dev/null || fail "no appstreamcli (scripts/ensure-deps test installs it)"
for homepage in "" https://barslide.test/home; do
    cmake -DCHANGELOG="$scratch/changelog" -DMETAINFO_IN="$source_dir/data/barslide.metainfo.xml.in" \
        -DOUTPUT="$scratch/metainfo.xml" -DHOMEPAGE="$homepage" -P "$source_dir/cmake/Metainfo.cmake"
    said=$(appstreamcli validate --pedantic --no-net "$scratch/metainfo.xml" 2>&1) || fail "appstreamcli rejects it: $said"
    [[ $said == *"Validation was successful." ]] || fail "appstreamcli has remarks: $said"
    links=$({ grep -o 'https\?://[^<"]*' "$scratch/metainfo.xml" || true; } | sort | tr '\n' ' ')
    if [ -z "$homepage" ]; then
        [ -z "$links" ] || fail "without a homepage it still points at $links"
    else
        [ "$links" = "$homepage $homepage/docs/screenshot.png " ] || fail "given $homepage it points at: $links"
        grep -q "<url type=\"homepage\">$homepage</url>" "$scratch/metainfo.xml" || fail "$homepage is not its homepage"
    fi
done
echo "PASS: the releases are the changelog's, brackets, semicolons and all, lists and paragraphs; the metainfo without and with a homepage: $said"
