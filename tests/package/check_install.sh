#!/usr/bin/env bash
# Builds the .deb files with CPack, unpacks them into a staging folder, installs the build tree with
# DESTDIR into another, and checks what a Linux desktop expects of an installed program: the
# programs in bin and runnable, the desktop entry, the icon at every size, the AppStream metainfo
# and the manual pages, each passing its validator, package dependencies from the libraries, and
# each package's copyright file and changelog, with lintian's verdict where it is installed.
# Usage: check_install.sh BUILD_DIR CMAKE CPACK VERSION APP_ID
set -uo pipefail
build=$1 cmake=$2 cpack=$3 version=$4 app_id=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/trakeye-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
checks=0
skipped=0
check() { # check DESCRIPTION COMMAND...: runs the command, counts and reports the result
    local what=$1; shift
    checks=$((checks + 1))
    if "$@" >"$work/out" 2>&1; then
        echo "PASS: $what"
    else
        failures=$((failures + 1))
        echo "FAIL: $what"
        sed 's/^/    /' "$work/out" | head -40
    fi
}
skip() {
    skipped=$((skipped + 1))
    echo "SKIP: $1"
}
fatal() {
    echo "FAIL: $1"
    [ -f "$work/out" ] && sed 's/^/    /' "$work/out" | tail -40
    echo "0 passed, 1 failed"
    exit 1
}

# The packages, built from the finished build tree.
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/debs" >"$work/out" 2>&1; then
    fatal "cpack -G DEB"
fi
gui_deb=$(ls "$work"/debs/trakeye-gui_"$version"_*.deb 2>/dev/null)
sim_deb=$(ls "$work"/debs/trakeye-sim_"$version"_*.deb 2>/dev/null)
[ -f "$gui_deb" ] && [ -f "$sim_deb" ] || { ls -R "$work/debs" >"$work/out"; fatal "two packages, trakeye-gui and trakeye-sim"; }

stage=$work/stage
mkdir -p "$stage"
dpkg-deb -x "$gui_deb" "$stage" && dpkg-deb -x "$sim_deb" "$stage" || fatal "dpkg-deb -x"

# The same tree through cmake --install, as a distribution or a user builds it.
destdir=$work/destdir
DESTDIR=$destdir "$cmake" --install "$build" --prefix /usr >"$work/out" 2>&1 || fatal "cmake --install with DESTDIR"

field() { dpkg-deb -f "$1" "$2"; }
depends_on() { # depends_on DEB PACKAGE: the Depends field names the package
    field "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$2"
}
not_depends_on() { ! depends_on "$@"; }

check "trakeye-gui depends on the Qt libraries it links, QCustomPlot, the platform plugins and the libraries it loads when needed" \
    bash -c "$(declare -f field depends_on); for p in libqt6widgets6 libqt6gui6 libqcustomplot2.1-qt6 qt6-qpa-plugins libc6 libstdc++6 libgensio4 libpng16-16; do depends_on '$gui_deb' \$p || { echo \"missing \$p in: \$(field '$gui_deb' Depends)\"; exit 1; }; done"
check "trakeye-sim depends on QtCore and QtGui but not on the widgets" \
    bash -c "$(declare -f field depends_on not_depends_on); depends_on '$sim_deb' libqt6core6 && depends_on '$sim_deb' libqt6gui6 && not_depends_on '$sim_deb' libqt6widgets6 || { field '$sim_deb' Depends; exit 1; }"
check "trakeye-gui recommends Qt's translations" \
    bash -c "dpkg-deb -f '$gui_deb' Recommends | grep -q qt6-translations-l10n"

for root in "$stage" "$destdir"; do
    where=$([ "$root" = "$stage" ] && echo packages || echo DESTDIR)
    for program in trakeye-gui trakeye trakeye-sim; do
        check "$where: usr/bin/$program is an executable" test -x "$root/usr/bin/$program" -a -f "$root/usr/bin/$program"
    done
    check "$where: desktop entry" test -f "$root/usr/share/applications/$app_id.desktop"
    check "$where: metainfo" test -f "$root/usr/share/metainfo/$app_id.metainfo.xml"
    check "$where: scalable icon" test -f "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    for size in 16 22 24 32 48 64 128 256 512; do
        check "$where: ${size}x$size icon is a $size x $size PNG" \
            bash -c "file '$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png' | grep -q 'PNG image data, $size x $size,'"
    done
    for page in trakeye trakeye-gui trakeye-sim; do
        check "$where: manual page $page(1)" test -f "$root/usr/share/man/man1/$page.1.gz"
    done
    check "$where: the manual as HTML, with its sections' anchors" \
        bash -c "grep -q 'name=\"the-disk-page\"' '$root/usr/share/doc/trakeye-gui/manual.html'"
    check "$where: the German manual as HTML, with its sections' anchors" \
        bash -c "grep -q 'name=\"die-seite-karte\"' '$root/usr/share/doc/trakeye-gui/manual.de.html'"
    for package in trakeye-gui trakeye-sim; do
        doc=$root/usr/share/doc/$package
        check "$where: $package's copyright file is DEP-5 and GPL-3.0-or-later" \
            bash -c "head -1 '$doc/copyright' | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' && grep -qx 'License: GPL-3.0+' '$doc/copyright'"
        check "$where: $package's changelog.gz opens with version $version" \
            bash -c "zcat '$doc/changelog.gz' | head -1 | grep -q '^trakeye ($version) '"
    done
done

# Nothing more and nothing less in the packages than cmake --install gives.
(cd "$stage" && find . -type f | sort) >"$work/stage.list"
(cd "$destdir" && find . -type f | sort) >"$work/destdir.list"
check "the packages hold exactly the files of cmake --install" diff -u "$work/destdir.list" "$work/stage.list"
check "the virtual camera's files are in trakeye-sim only" \
    bash -c "dpkg-deb -c '$sim_deb' | grep -q 'usr/bin/trakeye-sim$' && ! dpkg-deb -c '$gui_deb' | grep -q 'trakeye-sim'"

desktop=$stage/usr/share/applications/$app_id.desktop
check "the desktop entry starts trakeye-gui with the installed icon in Development;Electronics;" \
    bash -c "grep -qx 'Exec=trakeye-gui' '$desktop' && grep -qx 'Icon=$app_id' '$desktop' && grep -qx 'Categories=Development;Electronics;' '$desktop'"
if command -v desktop-file-validate >/dev/null; then
    check "desktop-file-validate" bash -c "out=\$(desktop-file-validate '$desktop' 2>&1); echo \"\$out\"; [ -z \"\$out\" ]"
else
    skip "desktop-file-validate is not installed (package desktop-file-utils)"
fi

metainfo=$stage/usr/share/metainfo/$app_id.metainfo.xml
if command -v appstreamcli >/dev/null; then
    check "appstreamcli validate --no-net" appstreamcli validate --no-net "$metainfo"
else
    skip "appstreamcli is not installed (package appstream)"
fi
check "the metainfo's newest release is the package version" grep -q "<release version=\"$version\"" "$metainfo"
check "the metainfo's licence is GPL-3.0-or-later" grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo"

if command -v man >/dev/null; then
    for page in trakeye trakeye-gui trakeye-sim; do
        file=$stage/usr/share/man/man1/$page.1.gz
        check "man --warnings -l $page.1.gz: no warnings, and it names version $version" \
            bash -c "warnings=\$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '$file' 2>&1 >'$work/$page.txt'); echo \"\$warnings\"; [ -z \"\$warnings\" ] && grep -q 'TrakeyeGUI $version' '$work/$page.txt'"
    done
    # Every option of the programs' own help has its entry in the manual page.
    for program in trakeye trakeye-sim; do
        check "$program(1) describes every option of $program --help" bash -c "
            options=\$('$stage/usr/bin/$program' --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
            page=\$(zcat '$stage/usr/share/man/man1/$program.1.gz' | sed 's/\\\\-/-/g')
            for option in \$options; do grep -q -- \"\$option\" <<<\"\$page\" || { echo \"\$option is missing\"; exit 1; }; done"
    done
else
    skip "man is not installed (package man-db)"
fi

# The installed programs start with the system's libraries (no path into the build tree).
for program in trakeye trakeye-gui trakeye-sim; do
    check "the installed $program runs and names version $version" \
        bash -c "'$stage/usr/bin/$program' --version | grep -qx '$program $version'"
done
check "the installed trakeye-sim shows its help" bash -c "'$stage/usr/bin/trakeye-sim' --help >/dev/null"

# Debian's package checker: no errors. The warnings it leaves are explained in README.md.
if command -v lintian >/dev/null; then
    for deb in "$gui_deb" "$sim_deb"; do
        check "lintian $(basename "$deb"): no errors" \
            bash -c "out=\$(lintian --fail-on error --display-info '$deb' 2>&1); status=\$?; grep -v 'running with root privileges' <<<\"\$out\"; exit \$status"
    done
else
    skip "lintian is not installed (package lintian)"
fi
# No installed program looks for a library in the build tree. A sanitizer build names the source
# files of its instrumented globals, generated ones in the build tree among them, for its reports:
# there only the library search path is checked.
check "no installed program searches the build tree for libraries" \
    bash -c "! readelf -d '$stage'/usr/bin/* | grep -E 'R(UN)?PATH' | grep -F '$build'"
if grep -qx 'TRAKEYE_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    check "no installed program keeps a path into the build tree but the sanitizers' source names" \
        bash -c "! strings -a '$stage'/usr/bin/* | grep -F '$build' | grep -vE '\.(cpp|h)(:[0-9]+)*\$'"
else
    check "no installed program keeps a path into the build tree" \
        bash -c "! grep -l '$build' '$stage'/usr/bin/*"
fi

echo "$((checks - failures)) passed, $failures failed, $skipped skipped"
[ "$failures" -eq 0 ]
