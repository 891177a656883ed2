#!/bin/sh
# Does the driver keep ahead of the paper, and what does a page cost it in
# memory? One letter page at 300 and 600 dpi, colour and grey, by each
# transfer mechanism, on the simulated scanner.
#
#   tools/wine-session BUILD sh bench/run.sh     (from the repository)
#
# driver-ms is the scan command's CPU time less the simulator's own time in
# its seam calls, less the command's own writing of the image, less the CPU
# time of an empty session (open, enable, disable and close, no page);
# paper-ms is the page's virtual paper time on the simulated scanner;
# above-KiB is the peak memory above the empty session's. The simulator's
# and the command's times are wall times: on a busy machine they hold waits
# for a processor, and driver-ms comes out low. max-ms takes them at the
# share of the transfer's wall time that the thread ran, which counts the
# driver's own waits against them: it comes out high. Every figure is the
# median of 3 runs. CPU figures of a shared machine are noisy: read them as
# medians only.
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
    sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
field() {
    sed -n "$1" "$log"
}

# The first scan calibrates the simulated scanner when it needs it.
scan --out "$out\\page.bmp"
if grep -q 'cannot be calibrated' "$log"; then
    echo "bench: the simulated scanner could not be calibrated; the pages are not calibrated"
elif grep -q 'the source asks for calibration' "$log"; then
    echo "bench: the first scan calibrated the simulated scanner; every page is calibrated"
else
    echo "bench: every page is calibrated, with the calibration stored in the prefix"
fi

# An empty session right before every page run: the machine's load drifts,
# and each page is measured above its own neighbour.
empty_session() {
    scan --empty
    session_cpu=$(field 's/^twscan: wall [0-9.]* s, cpu \([0-9.]*\) s, .*$/\1/p')
    session_peak=$(field 's/^twscan: wall .* peak memory \([0-9]*\) KiB$/\1/p')
    session_ms=$(echo "$session_cpu * 1000" | bc -l)
    echo "$session_cpu" >> "$out/sessions.txt"
}
: > "$out/sessions.txt"

printf '%-6s %-4s %-7s | %9s %8s %9s %8s | %9s | %10s %10s %10s\n' \
    mode dpi mech driver-ms driver% max-ms max% paper-ms above-KiB image-KiB limit-KiB
rows="$out/rows.txt"
: > "$rows"
for dpi in 300 600; do
    for mode in color gray; do
        for mech in native file memory; do
            drivers= maxes= abovess= paper= bytes=
            for i in $(seq $runs); do
                empty_session
                scan --mode "$mode" --dpi "$dpi" --mech "$mech" --session "$session_ms,$session_peak" \
                    --out "$out\\page.bmp"
                set -- $(field 's/^twscan: driver \([-0-9.]*\) ms, .* (at most \([-0-9.]*\) ms, .* peak \([-0-9]*\) KiB above .*$/\1 \2 \3/p')
                if [ $# -ne 3 ]; then
                    echo "no page figures for $mode $dpi $mech:" >&2
                    cat "$log" >&2
                    exit 1
                fi
                drivers="$drivers $1"
                maxes="$maxes $2"
                abovess="$abovess $3"
                paper=$(field 's/^twscan: page: .* paper \([0-9.]*\) ms, .*$/\1/p')
                bytes=$(field 's/^twscan: page: image \([0-9]*\) bytes, .*$/\1/p')
            done
            driver=$(echo $drivers | tr ' ' '\n' | median)
            max=$(echo $maxes | tr ' ' '\n' | median)
            above=$(echo $abovess | tr ' ' '\n' | median)
            image=$((bytes / 1024))
            if [ "$mech" = native ]; then limit=$((image + 8192)); else limit=8192; fi
            share=$(echo "100 * $driver / $paper" | bc -l)
            maxshare=$(echo "100 * $max / $paper" | bc -l)
            printf '%-6s %-4s %-7s | %9.1f %8.2f %9.1f %8.2f | %9.1f | %10d %10d %10d\n' \
                "$mode" "$dpi" "$mech" "$driver" "$share" "$max" "$maxshare" "$paper" "$above" "$image" "$limit"
            echo "$mode $dpi $mech $share $maxshare $above $limit" >> "$rows"
        done
    done
done

printf '\nempty sessions: median cpu %s s of %d\n' "$(median < "$out/sessions.txt")" "$(wc -l < "$out/sessions.txt")"
# The worst row by the high figure, and the rows over their memory limit.
worst=$(sort -k5 -g -r "$rows" | head -n 1)
over=$(awk '$6 > $7 { printf "%s%s %s %s (%d KiB over)", sep, $1, $2, $3, $6 - $7; sep = ", " }' "$rows")
set -- $worst
printf '\nsummary: worst row %s %s %s, driver %.2f %% of the paper time, at most %.2f %% (target under 5 %%); memory: %s\n' \
    "$1" "$2" "$3" "$4" "$5" "${over:-every row within its limit}"
rm -f "$out/page.bmp" "$log" "$rows" "$out/sessions.txt"
