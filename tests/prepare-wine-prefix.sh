#!/bin/sh
# Creates a fresh Wine prefix for the Windows tests at $1, without the z: drive (the host's
# root, which no test may write to), with folder links that Wine shows as junctions, and with
# the fake powershell.exe ($2) in C:\tesvane-fake-powershell. Without $2, a plain prefix: the
# drive of a machine with none of the engine tests' fixtures on it.
set -eu
prefix=$1
fake_powershell=${2:-}
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

rm -rf "$prefix"
wineboot --init >/dev/null 2>&1
wineserver --wait
rm -f "$prefix/dosdevices/z:"
if [ -z "$fake_powershell" ]; then
    echo "Plain Wine prefix ready: $prefix"
    exit 0
fi

fixture="$prefix/drive_c/tesvane-link-fixture"
mkdir -p "$fixture/target"
echo inner > "$fixture/target/inner.txt"
ln -s target "$fixture/link"

# A link inside a scanned location, for the test that it is not entered.
download="$prefix/drive_c/windows/SoftwareDistribution/Download"
mkdir -p "$download"
ln -s ../../../tesvane-link-fixture/target "$download/tesvane-link"
# A profile whose Slack cache is a link, and whose discord folder is one, for the test that the
# scan lists no location reached through a link.
scan_fixture="$prefix/drive_c/tesvane-scan-fixture"
mkdir -p "$scan_fixture/target" "$scan_fixture/discord-target/Cache" "$scan_fixture/Roaming/Slack"
head -c 5000 /dev/zero > "$scan_fixture/target/inner.txt"
head -c 5000 /dev/zero > "$scan_fixture/discord-target/Cache/c.txt"
ln -s ../../target "$scan_fixture/Roaming/Slack/Cache"
ln -s ../discord-target "$scan_fixture/Roaming/discord"

mkdir -p "$prefix/drive_c/tesvane-fake-powershell"
cp "$fake_powershell" "$prefix/drive_c/tesvane-fake-powershell/powershell.exe"
echo "Wine prefix ready: $prefix"
