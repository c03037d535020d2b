#!/usr/bin/env bash
# scripts/build-qt-mingw --unpack over small archives made here: the right one is put in place, a
# wrong checksum, another key or a cut archive leave nothing in the cache and say so in one line.
set -euo pipefail
script=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/build-qt-mingw
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The folder and archive names this machine wants, from the script itself.
export XDG_CACHE_HOME=$tmp/probe
prefix=$("$script" --prefix || true)
work=$(dirname "$prefix")
name=$(basename "$work").tar.xz

mkdir -p "$tmp/src/prefix/bin"
echo "qt" >"$tmp/src/prefix/bin/Qt5Core.dll"
echo "5.15.8" >"$tmp/src/prefix/.tessaro-complete"
good=$tmp/good.tar.xz
tar -C "$tmp/src" -cJf "$good" prefix
head -c "$(($(stat -c %s "$good") / 2))" "$good" >"$tmp/cut.tar.xz"

# case <label> <archive file> <name in folder> <checksum entry> <expect: in-place|nothing>
case_run() {
    local label=$1 archive=$2 as=$3 sum=$4 expect=$5
    local dir=$tmp/$label/archives cache=$tmp/$label/cache
    mkdir -p "$dir" "$cache"
    cp "$archive" "$dir/$as"
    echo "$sum  $as" >"$dir/SHA256SUMS"
    local out status=0
    out=$(XDG_CACHE_HOME=$cache TESSARO_QT_ARCHIVE_DIR=$dir "$script" --unpack 2>&1) || status=$?
    local in_place=${prefix/#$tmp\/probe/$cache}
    if [ "$expect" = in-place ]; then
        [ $status -eq 0 ] || fail "$label: exit $status ($out)"
        [ -f "$in_place/bin/Qt5Core.dll" ] || fail "$label: the prefix is not in place"
        XDG_CACHE_HOME=$cache "$script" --prefix >/dev/null || fail "$label: --prefix does not report it complete"
        [ -z "$(find "$cache/tessaro" -maxdepth 1 -name '.unpack-*')" ] || fail "$label: unpack folder left"
    else
        [ $status -ne 0 ] || fail "$label: exit 0"
        [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$label: not one line: $out"
        [ ! -e "$in_place" ] || fail "$label: $in_place exists"
        [ -z "$(find "$cache" -mindepth 2 -not -name .unpack.lock)" ] || fail "$label: left $(find "$cache" -mindepth 2)"
    fi
    echo "$label: $out"
}

good_sum=$(sha256sum "$good" | cut -d' ' -f1)
case_run right-checksum "$good" "$name" "$good_sum" in-place
case_run wrong-checksum "$good" "$name" "${good_sum//[0-9]/0}" nothing
case_run other-key "$good" "${name%-*}-0000000000.tar.xz" "$good_sum" nothing
case_run cut-short "$tmp/cut.tar.xz" "$name" "$(sha256sum "$tmp/cut.tar.xz" | cut -d' ' -f1)" nothing

# Taking it again is a no-op.
XDG_CACHE_HOME=$tmp/right-checksum/cache TESSARO_QT_ARCHIVE_DIR=/nonexistent "$script" --unpack ||
    fail "second --unpack over a complete prefix"

if [ $failures -eq 0 ]; then echo "4 passed, 0 failed"; else echo "$((4 - failures)) passed, $failures failed"; exit 1; fi
