#!/usr/bin/env bash
# Installs the finished build into a temporary prefix and checks what a sysop gets there:
# the programs run, they find their data files, the manual pages render, a missing
# KADEMGR.TVR names the installed copy; then builds the Debian package twice and reads its
# contents and dependencies.
set -uo pipefail
build=$(cd "$1" && pwd) || { echo "no build folder $1" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix="$tmp/pre fix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "install"; }
for f in bin/kademgr bin/kadeext share/kadedoor/KADEMGR.TVR share/kadedoor/KADEHLP.HLP \
         share/kadedoor/EXTRACT.HLP share/man/man1/kademgr.1 share/man/man1/kadeext.1 \
         share/doc/kadedoor/sysop-guide.md share/doc/kadedoor/import-text.md; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
"$prefix/bin/kademgr" --version | grep -q . || fail "kademgr --version"
"$prefix/bin/kadeext" --version | grep -q . || fail "kadeext --version"
for p in kademgr kadeext; do
  "$prefix/bin/$p" --help | awk -v p=$p 'length($0) > 80 { print p ": line over 80 columns: " $0; bad = 1 } END { exit bad }' \
    || fail "$p --help wider than 80 columns"
  if command -v man >/dev/null; then
    out=$(MANWIDTH=80 man -l "$prefix/share/man/man1/$p.1" 2>&1 >/dev/null) || fail "man -l $p.1"
    [ -z "$out" ] || fail "man -l $p.1 warns: $out"
  fi
done

# A door folder without KADEMGR.TVR: the message names the installed copy, and its
# command, pasted as it is, makes the folder usable.
door="$tmp/door"
mkdir "$door"
cd "$door" || fail "cd"
"$prefix/bin/kademgr" list >"$tmp/out" 2>"$tmp/err" && fail "list without KADEMGR.TVR succeeded"
grep -q "KADEMGR.TVR not Found" "$tmp/err" || fail "no missing-file message: $(cat "$tmp/err")"
hint=$(grep "^Copy the installed one with: " "$tmp/err" | sed 's/^Copy the installed one with: //')
[ -n "$hint" ] || fail "no copy command: $(cat "$tmp/err")"
eval "$hint" || fail "the copy command failed: $hint"
cmp -s KADEMGR.TVR "$prefix/share/kadedoor/KADEMGR.TVR" || fail "copied file differs"
"$prefix/bin/kademgr" list >"$tmp/out" 2>"$tmp/err" || fail "list after the copy: $(cat "$tmp/err")"
[ -f KADELST.TXT ] || fail "no KADELST.TXT"
cd "$tmp" || fail "cd"

# An install into a place that cannot be written fails loudly.
if cmake --install "$build" --prefix /proc/kadedoor-cannot-be-here >"$tmp/bad.log" 2>&1; then
  fail "install into an unwritable prefix reported success"
fi

# The package, built twice into the same folder.
if ! command -v cpack >/dev/null || ! command -v dpkg-deb >/dev/null; then
  echo "SKIPPED: cpack or dpkg-deb missing, the package is not checked"
  exit 77
fi
for run in 1 2; do
  (cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack run $run"; }
done
deb=$(ls "$tmp"/pkg/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb"
dpkg-deb -c "$deb" >"$tmp/contents" || fail "dpkg-deb -c"
for f in ./usr/bin/kademgr ./usr/bin/kadeext ./usr/share/kadedoor/KADEMGR.TVR \
         ./usr/share/kadedoor/KADEHLP.HLP ./usr/share/kadedoor/EXTRACT.HLP \
         ./usr/share/man/man1/kademgr.1 ./usr/share/man/man1/kadeext.1; do
  grep -q " $f\$" "$tmp/contents" || fail "package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libncursesw*) ;; *) fail "package does not depend on ncursesw: $depends" ;; esac
echo "installed and packaged: $(basename "$deb"), Depends: $depends"
