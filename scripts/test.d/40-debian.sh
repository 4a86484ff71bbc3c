#!/usr/bin/env bash
# The Debian package: build it from a clean copy of the tree (the files git
# tracks or would track, as they stand now), check the source and binary
# packages with lintian (any error or warning fails), unpack the package
# into a scratch root and run the installed programs from there; the
# packaged programs hold no trace of the tests' fault injection. One check.
# Bound: 45 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
for tool in dpkg-buildpackage dpkg-source dpkg-deb dh lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: install debhelper, dpkg-dev and lintian" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dpkg-buildpackage writes the package into the parent of the source tree,
# hence the tree in a folder of its own.
mkdir "$work/huevox2"
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - | tar -C "$work/huevox2" -xf -

# The source package first, while the tree is pristine.
(cd "$work" && dpkg-source -b huevox2) >"$work/source.log" 2>&1 || {
  cat "$work/source.log"
  exit 1
}
# The unit and end-to-end tests run inside the package build as well: its
# compiler flags are Debian's, not ours. DEB_BUILD_OPTIONS=nocheck skips them.
# Warnings are errors in this build too (debian/rules reads HUEVOX2_WERROR).
# The build and its tests take the jobs of every step; the compiler cache
# (where scripts/test set one up) reads the scratch tree's paths as relative
# to it, so that this build shares it from run to run.
export CCACHE_BASEDIR=$work/huevox2
if ! (cd "$work/huevox2" && HUEVOX2_WERROR=ON dpkg-buildpackage -us -uc -b -j"${HUEVOX2_JOBS:-$(nproc)}") 2>&1 | tee "$work/build.log"; then
  echo "dpkg-buildpackage failed" >&2
  exit 1
fi
inside=$(grep -E -o '[0-9]+ tests? failed out of [0-9]+' "$work/build.log" | tail -n 1 || true)
[[ -z $inside ]] || note "the package build ran ${inside##* } tests"

deb=$work/huevox2_2.0.0_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "no ${deb##*/} built" >&2; exit 1; }
# Informational tags are shown but do not fail the step.
lintian --info --display-info --fail-on error,warning \
  "$work"/huevox2_*.dsc "$work"/huevox2_*.changes

root=$work/root
dpkg-deb -x "$deb" "$root"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
# dh_compress compresses the README once it is larger than 4 kB.
for file in usr/games/huevox2 usr/games/huevox2-map \
  usr/share/man/man6/huevox2.6.gz usr/share/man/man6/huevox2-map.6.gz \
  usr/share/doc/huevox2/README.md* usr/share/doc/huevox2/copyright; do
  matches=("$root"/$file)
  [[ -f ${matches[0]} ]] || { echo "the package has no /$file" >&2; exit 1; }
done

# The manual pages carry the date of the changelog's last entry.
changed=$(date -u -d "$(dpkg-parsechangelog -l "$work/huevox2/debian/changelog" -S Date)" +%Y-%m-%d)
for page in huevox2 huevox2-map; do
  dated=$(zcat "$root/usr/share/man/man6/$page.6.gz" | sed -n 1p)
  grep -qF " 6 \"$changed\" " <<<"$dated" || { echo "$page.6 is not dated $changed: $dated" >&2; exit 1; }
done

version=$("$root/usr/games/huevox2" --version)
echo "$version"
[[ $version == "huevox2 2.0.0" ]] || { echo "unexpected version: $version" >&2; exit 1; }
help=$("$root/usr/games/huevox2-map" --help)
[[ $help == Usage:\ huevox2-map* ]] || { echo "unexpected help text: $help" >&2; exit 1; }
echo "the installed programs answer --version and --help"
for program in usr/games/huevox2 usr/games/huevox2-map; do
  if strings "$root/$program" | grep -q HUEVOX2_FAULT; then
    echo "/$program holds the fault injection (HUEVOX2_FAULT), which only test builds may" >&2
    exit 1
  fi
done
echo "the packaged programs read no HUEVOX2_FAULT variable"
