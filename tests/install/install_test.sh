#!/usr/bin/env bash
# Installs the finished build into a temporary prefix and checks what a sysop gets there:
# the programs run, they find their data files, the manual pages render, the documents are
# the sysop's, the bash completion completes, a missing KADEMGR.TVR names the installed
# copy; then builds the Debian package twice, reads its contents and dependencies, and has
# lintian check it (no error, no warning).
set -uo pipefail
build=$(cd "$1" && pwd) || { echo "no build folder $1" >&2; exit 1; }
source=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix="$tmp/pre fix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "install"; }
for f in bin/kademgr bin/kadeext share/kadedoor/KADEMGR.TVR share/kadedoor/KADEHLP.HLP \
         share/kadedoor/EXTRACT.HLP share/man/man1/kademgr.1.gz share/man/man1/kadeext.1.gz \
         share/doc/kadedoor/sysop-guide.md share/doc/kadedoor/import-text.md \
         share/doc/kadedoor/formats/import.md share/doc/kadedoor/formats/kade_cfg.md \
         share/doc/kadedoor/formats/stats_json.md share/doc/kadedoor/copyright share/doc/kadedoor/changelog.gz \
         share/bash-completion/completions/kademgr share/bash-completion/completions/kadeext; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
# The developer's README, whose links point into the source tree, is not the sysop's.
[ -e "$prefix/share/doc/kadedoor/README.md" ] && fail "the developer README is installed"
# Every document the manual page names is installed.
zcat "$prefix/share/man/man1/kademgr.1.gz" | grep -oE '[a-z_-]+/?[a-z_-]*\.md' | sort -u | while read -r doc; do
  [ -f "$prefix/share/doc/kadedoor/$doc" ] || { echo "kademgr(1) names $doc, which is not installed" >&2; exit 1; }
done || fail "documents named by kademgr(1)"

# The completion, as bash runs it for WORDS... (the last one is being typed) in folder DIR.
complete_words() {
  local dir=$1 program=$2
  shift 2
  (cd "$dir" && PATH="$prefix/bin:$PATH" bash -c '
    source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _kade "$1"; printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$prefix/share/bash-completion/completions/$program" "$program" "$@")
}
tables="$tmp/tables"
mkdir -p "$tables/sub"
touch "$tables/DBF001.DBF" "$tables/dbf002.dbf" "$tables/NOTE.TXT"
check_completion() {
  local want=$1 got
  shift
  got=$(complete_words "$@" | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "completing '$*': got '$got', want '$want'"
}
# The command words: each of today's, and nothing but words (a command added later may join).
words=$(complete_words "$tables" kademgr "" | tr '\n' ' ')
for w in --help --version check import list stats; do
  case " $words" in *" $w "*) ;; *) fail "completing 'kademgr ': no $w in '$words'" ;; esac
done
for w in $words; do
  [[ $w =~ ^(--)?[a-z][a-z-]*$ ]] || fail "completing 'kademgr ': '$w' is no command word ($words)"
done
check_completion "--dry-run --help --verbose " "$tables" kademgr import --
check_completion "--help --html --json --verbose " "$tables" kademgr stats --
check_completion "DBF001.DBF dbf002.dbf sub " "$tables" kadeext door ""
check_completion "door " "$tables" kadeext d
"$prefix/bin/kademgr" --version | grep -q . || fail "kademgr --version"
"$prefix/bin/kadeext" --version | grep -q . || fail "kadeext --version"
for p in kademgr kadeext; do
  "$prefix/bin/$p" --help | awk -v p=$p 'length($0) > 80 { print p ": line over 80 columns: " $0; bad = 1 } END { exit bad }' \
    || fail "$p --help wider than 80 columns"
  if command -v man >/dev/null; then
    out=$(MANWIDTH=80 man -l "$prefix/share/man/man1/$p.1.gz" 2>&1 >/dev/null) || fail "man -l $p.1.gz"
    [ -z "$out" ] || fail "man -l $p.1 warns: $out"
  fi
done

# A folder that is not a door's (a crontab without its cd): a batch command refuses it and
# leaves nothing there.
door="$tmp/door"
mkdir "$door"
cd "$door" || fail "cd"
"$prefix/bin/kademgr" list >"$tmp/out" 2>"$tmp/err" && fail "list without KADE.CFG succeeded"
grep -q "no KADE.CFG here: run it in the door's folder" "$tmp/err" || fail "no refusal: $(cat "$tmp/err")"
[ -z "$(ls -A)" ] || fail "list left files in a folder without KADE.CFG: $(ls -A)"

# A door's folder without KADEMGR.TVR: a batch command uses the installed copy and copies
# nothing; the full-screen program names the installed copy, and its command, pasted as it
# is, makes the folder usable for it.
cp "$source/demo/door/KADE.CFG" .
"$prefix/bin/kademgr" list >"$tmp/out" 2>"$tmp/err" || fail "list with the installed KADEMGR.TVR: $(cat "$tmp/err")"
[ -f KADELST.TXT ] || fail "no KADELST.TXT"
[ -e KADEMGR.TVR ] && fail "the batch command copied KADEMGR.TVR"
"$prefix/bin/kademgr" >"$tmp/out" 2>"$tmp/err" </dev/null
grep -q "KADEMGR.TVR not Found" "$tmp/out" || fail "no missing-file message: $(cat "$tmp/out" "$tmp/err")"
hint=$(grep "^Copy the installed one with: " "$tmp/out" | sed 's/^Copy the installed one with: //')
[ -n "$hint" ] || fail "no copy command: $(cat "$tmp/out")"
eval "$hint" || fail "the copy command failed: $hint"
cmp -s KADEMGR.TVR "$prefix/share/kadedoor/KADEMGR.TVR" || fail "copied file differs"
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
         ./usr/share/man/man1/kademgr.1.gz ./usr/share/man/man1/kadeext.1.gz \
         ./usr/share/doc/kadedoor/copyright ./usr/share/doc/kadedoor/changelog.gz; do
  grep -q " $f\$" "$tmp/contents" || fail "package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libncursesw*) ;; *) fail "package does not depend on ncursesw: $depends" ;; esac
# As Debian checks a package: no error and no warning (the notes it gives are left).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 || { cat "$tmp/lintian.log"; fail "lintian"; }
else
  echo "lintian missing: the package's form is not checked"
fi
echo "installed and packaged: $(basename "$deb"), Depends: $depends"
