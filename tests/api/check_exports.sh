#!/bin/sh
# Usage: check_exports.sh objdump library expected-list
# The library exports exactly the names of the list, undecorated, and
# carries resources (its version information).
set -e
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$1" -p "$2" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort > "$actual"
if ! sort "$3" | diff - "$actual"; then
    echo "the exports of $2 differ from $3 (< missing, > unexpected)"
    exit 1
fi
"$1" -h "$2" | grep -q '\.rsrc' || { echo "$2 has no resources"; exit 1; }
