#!/usr/bin/env python3
"""Side-by-side table of the blits and transitions against their peers (pixman, SDL2).

Runs the comparing benchmarks with five repetitions and prints, for each case, the medians of our
rate, the best peer's rate and their ratio (above 1: ours is faster).

    bench/compare_table.py [BUILD_BENCH_FOLDER] [--repetitions N] [--filter REGEX]

The folder defaults to build/release/bench beside this script's tree. The SDL drivers are set to
dummy, as the benchmarks need no screen.
"""
import argparse
import json
import os
import subprocess
import sys

# Program and the benchmarks of it that compare with a peer: every blit and transition, and the
# GDI bit-block transfers between the depths.
SUITES = [
    ("blit_bench", "BM_(Copy|Blend128|AlphaPlane|AlphaToAlpha|Stretch|Rotate|Mosaic)/"),
    ("compose_bench", "BM_(CrossFade|Rule)/"),
    ("gdi_bench", "BM_BitBlt/"),
]


def run(program, pattern, repetitions):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    out = subprocess.run(
        [program, "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % repetitions,
         "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05", "--benchmark_format=json"],
        env=env, check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default=os.path.join(here, "..", "build", "release", "bench"))
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--filter", default="", help="only the cases whose name contains this")
    args = parser.parse_args()

    print("%-44s %12s %-7s %12s %7s" % ("case", "ours MPix/s", "peer", "peer MPix/s", "ratio"))
    behind = []
    for program, pattern in SUITES:
        path = os.path.join(args.folder, program)
        if not os.path.exists(path):
            print("missing " + path, file=sys.stderr)
            continue
        for b in run(path, pattern, args.repetitions):
            if b.get("aggregate_name") != "median" or args.filter not in b["name"]:
                continue
            name = b["run_name"] if "run_name" in b else b["name"].rsplit("_", 1)[0]
            ours = b.get("MPix/s", 0.0)
            peer = b.get("best_peer_MPix/s", 0.0)
            ratio = b.get("ratio_vs_best_peer", 0.0)
            label = b.get("label", "").replace("best peer: ", "") or "-"
            print("%-44s %12.1f %-7s %12.1f %7.2f" % (name, ours, label, peer, ratio))
            if ratio and ratio < 1.5:
                behind.append((name, ratio))
    if behind:
        print("\nbelow 1.5x the best peer:")
        for name, ratio in behind:
            print("  %-44s %5.2f" % (name, ratio))


if __name__ == "__main__":
    main()
