#!/usr/bin/env bash
# Stages `cmake --install` into a scratch folder and checks what a desktop needs of it: the
# programs reachable from bin, the media pack beside them (loadable) when the build has one, a
# valid launcher, the .lkbx file type and the icons the launcher and the type name.
# Usage: check-install.sh BUILD_DIR STAGE_DIR PROGRAM_BUILD_DIR
set -euo pipefail
build=$1 stage=$2 built_programs=$3

fail() { echo "FAIL: $*" >&2; exit 1; }
# Reads all its input: a `grep -q` that stops at the first match lets the writer die of
# SIGPIPE, which pipefail then reports as a failure.
has() { grep "$@" >/dev/null; }

rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
usr=$stage/usr
share=$usr/share

program_dir=
for program in arkelo lkbx; do
  link=$usr/bin/$program
  [ -L "$link" ] || fail "$link is not a link"
  target=$(readlink -f "$link")
  [ -x "$target" ] || fail "$link leads to no program ($target)"
  program_dir=$(dirname "$target")
done
"$usr/bin/lkbx" --version | has '^lkbx ' || fail "the installed lkbx does not run"

# lkbx starts without the image and media libraries and hands add and play to lkbx-media.
[ -x "$program_dir/lkbx-media" ] || fail "lkbx-media is not installed beside lkbx"
if ldd "$program_dir/lkbx" | has libQt6Gui; then fail "lkbx loads Qt Gui, which only lkbx-media needs"; fi
"$usr/bin/lkbx" add --help | has -- '--max-photo' || fail "the installed lkbx does not hand add to lkbx-media"
mkdir -p "$stage/alone"
cp "$program_dir/lkbx" "$stage/alone/"
status=0
"$stage/alone/lkbx" add "$stage/none.lkbx" "$stage/none" 2>"$stage/alone/err" || status=$?
[ "$status" = 1 ] && grep -q 'cannot start .*lkbx-media' "$stage/alone/err" ||
  fail "lkbx without lkbx-media beside it gave status $status: $(cat "$stage/alone/err")"

if [ -d "$built_programs/LibAV" ]; then
  (cd "$built_programs/LibAV" && find . -type f) | while read -r file; do
    [ -f "$program_dir/LibAV/$file" ] || fail "media pack file $file not installed"
  done
  pack=$program_dir/LibAV/libarkelo-media.so
  if [ -f "$built_programs/LibAV/libarkelo-media.so" ]; then
    nm -D --defined-only "$pack" | has -w ArkeloMediaPackEntry || fail "$pack exports no pack entry"
    missing=$(ldd "$pack" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$pack needs libraries that are not installed: $missing"
  fi
else
  [ ! -e "$program_dir/LibAV" ] || fail "a media pack folder was installed though the build has none"
fi

launcher=$share/applications/arkelo.desktop
[ -f "$launcher" ] || fail "no $launcher"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$launcher" || fail "desktop-file-validate refuses $launcher"
else
  echo "note: desktop-file-validate not installed, the launcher is checked by hand only"
fi
entry() { sed -n "s/^$1=//p" "$launcher"; }
exec_program=$(entry Exec | cut -d' ' -f1)
[ -L "$usr/bin/$exec_program" ] || fail "Exec names $exec_program, which is not installed"
[ -f "$share/icons/hicolor/scalable/apps/$(entry Icon).svg" ] || fail "no icon named $(entry Icon)"

types=$(entry MimeType | tr ';' ' ')
[ -n "$types" ] || fail "the launcher opens no file type"
for type in $types; do
  grep -q "type=\"$type\"" "$share"/mime/packages/*.xml || fail "$type is not declared"
  [ -f "$share/icons/hicolor/scalable/mimetypes/${type/\//-}.svg" ] || fail "no icon for $type"
done

if command -v update-mime-database >/dev/null; then
  update-mime-database "$share/mime"
  grep -q ":application/x-arkelo-archive:\*\.lkbx" "$share/mime/globs2" || fail "*.lkbx does not map to its type"
else
  grep -q '<glob pattern="\*\.lkbx"/>' "$share"/mime/packages/*.xml || fail "no glob for *.lkbx"
fi

if command -v xmllint >/dev/null; then
  xmllint --noout "$share"/mime/packages/*.xml "$share"/icons/hicolor/scalable/*/*.svg
fi
echo "installed tree checked in $stage"
