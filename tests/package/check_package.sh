#!/usr/bin/env bash
# check_package.sh BUILD_DIR VERSION INSTALL_DIR
# Builds the Debian package with cpack, checks its control data and contents, unpacks it into
# a scratch root and runs the unpacked programs there with fresh user folders and nothing that
# points at the build tree; then installs the build under a scratch prefix and checks that the
# administrator's Quillon.ini is read.
set -euo pipefail
build=$1 version=$2 appdir=usr/$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/quillon_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "expected one quillon_*.deb, got: ${debs[*]}"
fi
deb=${debs[0]}

# Control data: dpkg-shlibdeps filled Depends, the SVG plug-in and the font are added by
# hand, and the ini is a conffile so that an administrator's edits survive upgrades. The
# description's lines fit 80 columns.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quillon ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture is $(field Architecture)"
depends=$(field Depends)
tr ',' '\n' <<<"$depends" | awk '{ print $1 }' >"$work/depends"
for dep in libc6 libstdc++6 libpugixml1v5 libqt6widgets6 libqt6dbus6 libqt6svg6 \
    libcups2 fonts-dejavu-core; do
    grep -Fxq "$dep" "$work/depends" || fail "Depends lacks $dep: $depends"
done
dpkg-deb -e "$deb" "$work/control"
if awk '/^ / && length > 80' "$work/control/control" | grep .; then
    fail "description lines too long"
fi
[ "$(cat "$work/control/conffiles")" = /etc/quillon/Quillon.ini ] || fail "conffiles"

# Contents: owned by root, nothing outside /usr and /etc, and every file the program needs.
dpkg-deb -c "$deb" >"$work/contents"
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/contents" ||
    fail "entries not owned by root"
sed -E 's/^([^ ]+ +){5}//' "$work/contents" >"$work/names"
if grep -Ev '^\./((usr|etc)(/.*)?)?$' "$work/names"; then fail "entries outside /usr and /etc"; fi
expected=(
    "./usr/bin/Quillon -> $(realpath -m --relative-to=/usr/bin "/$appdir/Quillon")"
    "./usr/bin/quillon-cli -> $(realpath -m --relative-to=/usr/bin "/$appdir/quillon-cli")"
    "./$appdir/Quillon" "./$appdir/quillon-cli" "./$appdir/libarmat.so"
    "./$appdir/Quillon.ini -> /etc/quillon/Quillon.ini"
    "./$appdir/Models/Nimbar 9.xml" "./$appdir/Models/Tessel 2.xml" "./$appdir/Models/nimbar9.rcc"
    "./$appdir/Sniffers/signature.so" "./$appdir/Help/mainHelp.html"
    ./etc/quillon/Quillon.ini
    ./usr/share/applications/Quillon.desktop ./usr/share/metainfo/org.quillon.Quillon.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/quillon.svg
    ./usr/share/man/man1/quillon-cli.1.gz ./usr/share/man/man1/Quillon.1.gz
    ./usr/lib/systemd/user/quillon-watch.service
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x$size/apps/quillon.png")
done
for name in "${expected[@]}"; do
    grep -Fxq -- "$name" "$work/names" || fail "the package lacks $name"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in "$root/$appdir"/Quillon "$root/$appdir"/quillon-cli "$root/$appdir"/*.so \
    "$root/$appdir"/Sniffers/*.so; do
    if readelf -d "$f" | grep -E 'RPATH|RUNPATH'; then fail "$f has a run path"; fi
done
for size in 16 22 24 32 48 64 128 256; do
    file "$root/usr/share/icons/hicolor/${size}x$size/apps/quillon.png" |
        grep -q "PNG image data, $size x $size," || fail "the ${size}px icon is not ${size}x$size"
done
desktop=$root/usr/share/applications/Quillon.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -L "$root/usr/bin/$exec" ] || fail "the menu entry starts $exec, not a command in /usr/bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon $icon"
metainfo=$root/usr/share/metainfo/org.quillon.Quillon.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "AppStream data"
grep -q '<launchable type="desktop-id">Quillon.desktop</launchable>' "$metainfo" ||
    fail "the AppStream data does not launch Quillon.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream data lacks release $version"
for page in Quillon.1 quillon-cli.1; do
    zcat "$root/usr/share/man/man1/$page.gz" >"$work/$page"
    mandoc -T lint -W warning "$work/$page" || fail "manual page $page"
    grep -q "^\.TH .* \"Quillon $version\"" "$work/$page" || fail "$page is not of version $version"
done

# The unpacked programs, through their links on the PATH, with fresh folders and no variable
# naming the build tree: they must find their own component, models and settings.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
run() {
    env -i PATH="$root/usr/bin:/usr/bin:/bin" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        QT_QPA_PLATFORM=offscreen "$@"
}
[ "$(run quillon-cli --version)" = "quillon-cli $version" ] || fail "quillon-cli --version"
[ "$(run Quillon --version)" = "Quillon $version" ] || fail "Quillon --version"
run quillon-cli models | grep -q "^Nimbar 9	" || fail "quillon-cli models does not list Nimbar 9"
run quillon-cli fields "$root/$appdir/Models/Tessel 2.xml" --version 1.0 | grep -q "^size	" ||
    fail "quillon-cli fields (the component)"
run Quillon --preview "$root/$appdir/Models/Nimbar 9.xml" --dump >"$work/dump" 2>"$work/dump.err" ||
    { cat "$work/dump.err" >&2; fail "Quillon --preview --dump"; }
[ ! -s "$work/dump.err" ] || { cat "$work/dump.err" >&2; fail "Quillon --preview wrote to stderr"; }
head -1 "$work/dump" | grep -q '^# base ' || fail "the dump has no base line"
[ "$(wc -l <"$work/dump")" -gt 10 ] || fail "the dump lists too few controls"
[ -d "$work/home/.local/share/Quillon/Generic/Queues" ] || fail "no user folder Generic"

# Installed under another prefix, the administrator's file is <prefix>/etc/quillon/Quillon.ini,
# linked relatively into the program's folder; the program reads it through the link.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install"
sed -i 's/^Folder=.*/Folder=Site/' "$prefix/etc/quillon/Quillon.ini"
env -i PATH=/usr/bin:/bin HOME="$work/home" "$prefix/bin/quillon-cli" queues >/dev/null
[ -d "$work/home/.local/share/Quillon/Site/Queues" ] ||
    fail "the Folder of etc/quillon/Quillon.ini was not used"
echo "package $(basename "$deb") checked"
