#!/bin/sh
# The scan command's cost per page on the simulated scanner: one letter page
# at 300 and 600 dpi, colour and grey, by each transfer mechanism, beside a
# baseline run that writes the same number of bytes to a BMP file in one
# call. The ratios say what the driver's own work costs.
#
#   tools/wine-session BUILD sh bench/run.sh     (from the repository)
#
# Times and memory are the scan command's own (its process from start to
# end, Wine's start included, as in the baseline).
set -e
out=bench-results
mkdir -p "$out"
run() {
    # Wine's console ends lines with CR LF.
    ./wine-run bin/twscan.exe "$@" 2>&1 | tr -d '\r' > "$out/last.log"
    sed -n 's/^twscan: wall \([0-9.]*\) s, cpu \([0-9.]*\) s, peak memory \([0-9]*\) KiB$/\1 \2 \3/p' "$out/last.log"
}
printf '%-6s %-5s %-7s %11s | %8s %8s %9s | %8s %8s %9s | %6s %6s %6s\n' \
    mode dpi mech bytes wall cpu peakKiB base-wall base-cpu base-KiB xwall xcpu xmem
for dpi in 300 600; do
    for mode in color gray; do
        for mech in native file memory; do
            set -- $(run --mode "$mode" --dpi "$dpi" --mech "$mech" --out "$out\\page.bmp")
            wall=$1 cpu=$2 mem=$3
            bytes=$(sed -n 's/.*wrote .* (\([0-9]*\) bytes)$/\1/p' "$out/last.log")
            set -- $(run --baseline "$bytes" --out "$out\\baseline.bmp")
            printf '%-6s %-5s %-7s %11s | %8s %8s %9s | %8s %8s %9s | %6.2f %6.2f %6.2f\n' \
                "$mode" "$dpi" "$mech" "$bytes" "$wall" "$cpu" "$mem" "$1" "$2" "$3" \
                "$(echo "$wall / $1" | bc -l)" "$(echo "$cpu / $2" | bc -l)" "$(echo "$mem / $3" | bc -l)"
        done
    done
done
rm -f "$out/page.bmp" "$out/baseline.bmp" "$out/last.log"
