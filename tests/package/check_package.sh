#!/usr/bin/env bash
# check_package.sh CPACK_CONFIG VERSION BUILT_BATCH_TOOL
# Builds torvik_VERSION_amd64.deb from the build tree and checks it: lintian finds no
# error or warning, the package holds the installed files, and the programs unpacked into a scratch
# root run there, with the equation file type known to the MIME database.
set -euo pipefail
config=$1 version=$2 built_batch=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$config" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb=$scratch/out/torvik_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb"

# Errors and warnings fail (README lists the notes that are left); notes are not shown.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>/dev/null ||
  fail "lintian reports errors or warnings"

dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$scratch/contents"
id=org.torvik.Torvik
for path in /usr/bin/Torvik /usr/bin/TorvikDos /usr/bin/torvik-batch \
  /usr/share/torvik/skins/Golden/skin.qss /usr/share/torvik/display.drv \
  /usr/share/applications/$id.desktop \
  /usr/share/icons/hicolor/{32x32,64x64,128x128,256x256}/apps/$id.png \
  /usr/share/icons/hicolor/scalable/apps/$id.svg \
  /usr/share/mime/packages/$id.xml /usr/share/metainfo/$id.metainfo.xml \
  /usr/share/man/man1/{Torvik,TorvikDos,torvik-batch}.1.gz \
  /usr/share/doc/torvik/copyright /usr/share/doc/torvik/changelog.gz \
  /usr/share/torvik/examples/{oscillator,damped_oscillator,step_response,order10}.edf; do
  grep -qx "$path" "$scratch/contents" || fail "the package lacks $path"
done
if grep -q '^/usr/bin/.*\.drv$' "$scratch/contents"; then fail "a data file in /usr/bin"; fi

root=$scratch/root
dpkg -x "$deb" "$root"
share=$root/usr/share
desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"
[ "$(gzip -dc "$share/doc/torvik/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
  fail "the changelog's last version is not $version"

# The installed tools run from the scratch root, without a display, and the batch tool
# gives on an installed example what the built one gives.
version_line=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/Torvik" --version) ||
  fail "Torvik --version"
[ "$version_line" = "Torvik $version" ] || fail "Torvik --version printed '$version_line'"
example=$share/torvik/examples/oscillator.edf
installed_labels=$(LC_ALL=C.UTF-8 "$root/usr/bin/torvik-batch" "$example" --steps 2000) ||
  fail "installed torvik-batch on $example"
built_labels=$(LC_ALL=C.UTF-8 "$built_batch" "$example" --steps 2000)
[ "$installed_labels" = "$built_labels" ] || fail "installed and built torvik-batch differ"

# TorvikDos from the scratch root, with the installed driver file switched to a picture,
# as README tells a user without a display: x'' = -x over its 100000 steps.
mkdir "$scratch/driver"
sed 's/^device=window$/device=image\nfile=curve.bmp/' "$share/torvik/display.drv" \
  >"$scratch/driver/display.drv"
printf '0.0001\n1\n0\n0\n0\n1\n%s\n\n' "$scratch/driver" |
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$root/usr/bin/TorvikDos" >"$scratch/dos.log" 2>&1 ||
  { cat "$scratch/dos.log" >&2; fail "installed TorvikDos"; }
[ -s "$scratch/driver/curve.bmp" ] || fail "installed TorvikDos wrote no picture"

# The file type, by its name and, for a file without the extension, by its signature.
update-mime-database "$share/mime"
cp "$example" "$scratch/no-extension"
for file in "$example" "$scratch/no-extension"; do
  type=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION \
    -u GNOME_DESKTOP_SESSION_ID XDG_DATA_DIRS="$share" XDG_DATA_HOME="$scratch/home" \
    xdg-mime query filetype "$file")
  [ "$type" = application/x-torvik-equation ] || fail "xdg-mime names $file '$type'"
done
echo "package $(basename "$deb") checked"
