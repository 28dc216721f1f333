#!/usr/bin/env bash
# Builds the Debian package of this build, unpacks it into a scratch root and checks it as a
# user would meet it: the programs run, every file a desktop and a terminal need is in it,
# its dependencies were computed, its manual pages and metainfo are valid, and lintian finds
# no error in it.
# Usage: check-package.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$1 scratch=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
has() { grep "$@" >/dev/null; }

rm -rf "$scratch"
mkdir -p "$scratch"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$scratch/cpack.log")"
debs=("$scratch"/out/arkelo_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single arkelo_*.deb: ${debs[*]}"
deb=${debs[0]}

root=$scratch/root
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/lkbx" --version | has -x "lkbx $(dpkg-deb -f "$deb" Version)" ||
  fail "the packaged lkbx does not name the package's version: $("$root/usr/bin/lkbx" --version)"

# The contents list: each of these, by the path a desktop or a terminal looks in.
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
programs=$(dirname "$(readlink -f "$root/usr/bin/lkbx")")
programs=${programs#"$root"}
for path in \
  /usr/bin/arkelo /usr/bin/lkbx "$programs/arkelo" "$programs/lkbx" "$programs/lkbx-media" \
  /usr/share/applications/arkelo.desktop \
  /usr/share/mime/packages/arkelo.xml \
  /usr/share/icons/hicolor/scalable/apps/arkelo.svg \
  /usr/share/icons/hicolor/scalable/mimetypes/application-x-arkelo-archive.svg \
  /usr/share/metainfo/org.arkelo.arkelo.metainfo.xml \
  /usr/share/man/man1/lkbx.1.gz /usr/share/man/man1/arkelo.1.gz \
  /usr/share/bash-completion/completions/lkbx \
  /usr/share/zsh/vendor-completions/_lkbx \
  /usr/share/doc/arkelo/copyright /usr/share/doc/arkelo/changelog.gz
do
  printf '%s\n' "$contents" | has -x -- "$path" || fail "the package holds no $path"
done
if [ -f "$build/bin/LibAV/libarkelo-media.so" ]; then
  printf '%s\n' "$contents" | has -x -- "$programs/LibAV/libarkelo-media.so" || fail "the package holds no media pack"
fi
# Nothing of the build or of the tests slips in.
if printf '%s\n' "$contents" | grep -E '_tests$|/include/|\.a$|/bench'; then fail "the package holds build files"; fi

# Dependencies computed from the programs and the media pack, never written by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6widgets6 libc6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
if [ -f "$build/bin/LibAV/libarkelo-media.so" ]; then
  [[ $depends == *libavcodec* ]] || fail "Depends lacks the media pack's FFmpeg: $depends"
fi

for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  zcat "$page" | head -5 | has "@PROJECT_VERSION@" && fail "$(basename "$page") kept its version placeholder"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/org.arkelo.arkelo.metainfo.xml" >"$scratch/appstream.log" ||
  fail "appstreamcli refuses the metainfo: $(cat "$scratch/appstream.log")"

# lintian: no error. The warnings that stay are printed for whoever reads the log.
lintian --no-cfg --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || fail "lintian: $(cat "$scratch/lintian.log")"
cat "$scratch/lintian.log"
echo "package $(basename "$deb") checked in $scratch"
