#!/usr/bin/env bash
# Application-audio benchmarks: the analyzer's cost per frame (FFTW against a plain radix-2
# FFT) and the click-to-levels latency of a capture (our record buffer attributes against the
# sound server's defaults), each pair measured in the same run.
# Usage: bench/audio_app/run.sh [clicks]   (PRISMOTRON_BUILD_DIR picks the build, default build/)
set -euo pipefail
cd "$(dirname "$0")/../.."
dir="${PRISMOTRON_BUILD_DIR:-build}"
if [ ! -x "$dir/bench/audio_app/bench_analisador" ] || [ ! -x "$dir/bench/audio_app/sonda_latencia" ]; then
  cmake -S . -B "$dir" -G Ninja -DPRISMOTRON_BENCH=ON > /dev/null
  cmake --build "$dir" --target bench_analisador sonda_latencia --parallel 2
fi
if [ -z "${PULSE_SERVER:-}" ]; then source scripts/test-env.sh; fi

echo "-- analyzer, one 1024-sample frame (46.875 frames/s of audio)"
json=$(mktemp)
"$dir/bench/audio_app/bench_analisador" --benchmark_format=json --benchmark_out="$json" \
  --benchmark_out_format=json --benchmark_repetitions=5 --benchmark_report_aggregates_only=true > /dev/null
"$dir/bench/audio_app/bench_analisador" --benchmark_filter=NONE 2>/dev/null | head -1
python3 - "$json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
rows = {b["run_name"]: b for b in d["benchmarks"] if b.get("aggregate_name") == "median"}
unit = {"ns": 1, "us": 1e3, "ms": 1e6}
print(f"{'':15s} {'cpu':>10s} {'wall':>10s}   share of one core at 46.875 frames/s (cpu time)")
for name in ("quadro/fftw", "quadro/radix2", "fft/fftw", "fft/radix2"):
    b = rows[name]
    cpu = b["cpu_time"] * unit[b["time_unit"]]
    wall = b["real_time"] * unit[b["time_unit"]]
    line = f"{name:15s} {cpu/1000:7.2f} us {wall/1000:7.2f} us"
    if name.startswith("quadro"):
        line += f"   {cpu * 1e-9 * 46.875 * 100:.4f} %"
    print(line)
q = {n: rows[n]["cpu_time"] for n in ("quadro/fftw", "quadro/radix2")}
print(f"radix-2 frame / FFTW frame (cpu): {q['quadro/radix2'] / q['quadro/fftw']:.2f}x")
PY
rm -f "$json"

echo "-- latency, click written into the sound server -> audio_niveis shows it"
"$dir/bench/audio_app/sonda_latencia" "${1:-50}"
