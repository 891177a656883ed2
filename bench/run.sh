#!/bin/sh
# Does the driver keep ahead of the paper, and what does a page cost it in
# memory? One letter page at 300 and 600 dpi, colour and grey, by each
# transfer mechanism, on the simulated scanner.
#
#   tools/wine-session BUILD sh bench/run.sh     (from the repository)
#
# driver-ms is the scan command's CPU time less the simulator's own time in
# its seam calls, less the command's own writing of the image, less the CPU
# time of an empty session (open and close, no page); paper-ms is the
# page's virtual paper time on the simulated scanner; above-KiB is the peak
# memory above the empty session's. Every figure is the median of 3 runs.
# CPU figures of a shared machine are noisy: read them as medians only.
#
# Targets: driver under 5 % of the paper time on every row; peak above the
# empty session at most 8 MiB for file and memory transfers, and the image
# plus 8 MiB for the native one (the DIB handed over).
set -e
out=bench-results
runs=3
mkdir -p "$out"
log="$out/last.log"

scan() {
    # Wine's console ends lines with CR LF.
    ./wine-run bin/twscan.exe "$@" 2>&1 | tr -d '\r' > "$log"
}
median() {
    sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}
field() {
    sed -n "$1" "$log"
}

# The first scan calibrates the simulated scanner when it needs it.
scan --out "$out\\page.bmp"

cpus= peaks=
for i in $(seq $runs); do
    scan --empty
    cpus="$cpus $(field 's/^twscan: wall [0-9.]* s, cpu \([0-9.]*\) s, .*$/\1/p')"
    peaks="$peaks $(field 's/^twscan: wall .* peak memory \([0-9]*\) KiB$/\1/p')"
done
session_cpu=$(echo $cpus | tr ' ' '\n' | median)
session_peak=$(echo $peaks | tr ' ' '\n' | median)
session_ms=$(echo "$session_cpu * 1000" | bc -l)
printf 'empty session: cpu %s s, peak memory %s KiB (medians of %d)\n\n' "$session_cpu" "$session_peak" $runs

printf '%-6s %-4s %-7s | %9s %9s %8s | %10s %10s %10s\n' \
    mode dpi mech driver-ms paper-ms driver% above-KiB image-KiB limit-KiB
rows="$out/rows.txt"
: > "$rows"
for dpi in 300 600; do
    for mode in color gray; do
        for mech in native file memory; do
            drivers= abovess= paper= bytes=
            for i in $(seq $runs); do
                scan --mode "$mode" --dpi "$dpi" --mech "$mech" --session "$session_ms,$session_peak" \
                    --out "$out\\page.bmp"
                set -- $(field 's/^twscan: driver \([-0-9.]*\) ms, .* peak \([-0-9]*\) KiB above .*$/\1 \2/p')
                if [ $# -ne 2 ]; then
                    echo "no page figures for $mode $dpi $mech:" >&2
                    cat "$log" >&2
                    exit 1
                fi
                drivers="$drivers $1"
                abovess="$abovess $2"
                paper=$(field 's/^twscan: page: .* paper \([0-9.]*\) ms, .*$/\1/p')
                bytes=$(field 's/^twscan: page: image \([0-9]*\) bytes, .*$/\1/p')
            done
            driver=$(echo $drivers | tr ' ' '\n' | median)
            above=$(echo $abovess | tr ' ' '\n' | median)
            image=$((bytes / 1024))
            if [ "$mech" = native ]; then limit=$((image + 8192)); else limit=8192; fi
            share=$(echo "100 * $driver / $paper" | bc -l)
            printf '%-6s %-4s %-7s | %9.1f %9.1f %8.2f | %10d %10d %10d\n' \
                "$mode" "$dpi" "$mech" "$driver" "$paper" "$share" "$above" "$image" "$limit"
            echo "$mode $dpi $mech $share $above $limit" >> "$rows"
        done
    done
done

# The worst row by time, and the rows over their memory limit.
worst=$(sort -k4 -g -r "$rows" | head -n 1)
over=$(awk '$5 > $6 { printf "%s%s %s %s (%d KiB over)", sep, $1, $2, $3, $5 - $6; sep = ", " }' "$rows")
set -- $worst
printf '\nsummary: worst row %s %s %s, driver %.2f %% of the paper time (target under 5 %%); memory: %s\n' \
    "$1" "$2" "$3" "$4" "${over:-every row within its limit}"
rm -f "$out/page.bmp" "$log" "$rows"
