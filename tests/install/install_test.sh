#!/bin/sh
# install_test.sh LAYOUT TEST BIN HOST ROOT
# Lays out a fresh Wine prefix under ROOT as the README's "Installing on
# Windows" says, from the build outputs in BIN and nothing else, then runs
# TEST of the host program HOST in it, under a wineserver of its own.
#   system   the simulator's library as VX_210.dll in the system folder
#   profile  the library under its own name beside the source, named in the
#            profile's "Drivers" section
#   beside   the library as VX_210.dll beside the source only
# The prefix is removed when the test passes.
set -e
layout=$1 test=$2 bin=$3 host=$4 root=$5
for f in "$bin/PELTRADS.ds" "$bin/VX_310sim.dll" "$bin/scansim.dll" "$host"; do
    if [ ! -f "$f" ]; then
        echo "missing build output: $f"
        exit 1
    fi
done

rm -rf "$root"
mkdir -p "$root/work"
export WINEPREFIX="$root/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine wineboot -i >/dev/null 2>&1 </dev/null
wineserver -w

drive="$WINEPREFIX/drive_c"
windows="$drive/windows"
# On 64-bit Windows the system folder of 32-bit programs is SysWOW64.
system="$windows/system32"
if [ -d "$windows/syswow64" ]; then
    system="$windows/syswow64"
fi
source="$windows/twain_32/Norvale"
mkdir -p "$source" "$drive/dravik/scanner"
cp "$bin/PELTRADS.ds" "$source/PELTRADS.ds"
cp "$bin/scansim.dll" "$system/scansim.dll"
case $layout in
system)
    cp "$bin/VX_310sim.dll" "$system/VX_210.dll" ;;
profile)
    cp "$bin/VX_310sim.dll" "$source/VX_310sim.dll"
    printf '[Drivers]\r\nDriver00=C:\\Windows\\twain_32\\Norvale\\VX_310sim.dll\r\n' \
        >"$drive/dravik/scanner/VX_210.INI" ;;
beside)
    cp "$bin/VX_310sim.dll" "$source/VX_210.dll" ;;
*)
    echo "unknown layout: $layout"
    exit 1 ;;
esac

# The host runs from a folder of its own, neither the source's nor the
# system folder.
wineserver -p
cd "$root/work"
rc=0
wine "$host" --gtest_filter="InstalledSource.$test" >"$root/host.log" 2>&1 </dev/null || rc=$?
cat "$root/host.log"
wineserver -k >/dev/null 2>&1 || true
wineserver -w || true
trap - EXIT
# A filter that matches nothing would pass as well.
if [ $rc -ne 0 ] || ! grep -q '^\[  PASSED  \] 1 test' "$root/host.log"; then
    echo "the test failed; the prefix stays in $WINEPREFIX"
    exit 1
fi
rm -rf "$root"
