#!/bin/sh
# Installs what the build and the tests need on a Debian machine; does nothing
# when everything is present already.
set -e

SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"

need=""
for p in wine wine32:i386 g++-mingw-w64-i686 xvfb xauth cmake python3 locales fonts-wine fonts-wqy-zenhei fonts-ipafont-gothic googletest make bc; do
    case "$p" in
        *:*) q="$p" ;;
        *) q="$p" ;;
    esac
    dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
done

if [ -n "$need" ]; then
    echo "setup: installing$need"
    $SUDO dpkg --add-architecture i386
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need >/dev/null
fi

# Wine takes its system language and ANSI code page from the locale, so the
# language tests need these generated.
missing_loc=""
for l in fr_FR ja_JP zh_TW zh_CN en_US; do
    locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$" || missing_loc="$missing_loc $l"
done
if [ -n "$missing_loc" ]; then
    echo "setup: generating locales$missing_loc"
    for l in $missing_loc; do
        $SUDO sed -i "s/^# *\($l.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        grep -q "^$l.UTF-8 UTF-8" /etc/locale.gen || echo "$l.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    done
    $SUDO locale-gen >/dev/null
fi
