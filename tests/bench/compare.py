#!/usr/bin/python3
"""Load and save of the benchmark drawing, ours against ezdxf's, in one run on one machine.

Makes the drawing once (make_drawing.py, cached), runs the Google Benchmark figures of kv_bench
on it, times `cadhost --open FILE --save OUT` (each run a child process: wall time and peak
memory) and ezdxf's readfile + saveas on the same file, and prints the ratio of the times and
our peak memory as a multiple of the file's size. Then one tzk_awpath call over the drawings of
make_awpath_drawing.py (1,000 and 4,000 contours, cached too), each as a multiple of its load.
Last getOffsetCurves on the gear of bench_offset.cpp: the time per segment for each n and
direction, and how the time grows with tenfold n.

    compare.py --bench KV_BENCH --cadhost CADHOST --cache DIR [--runs N] [kv_bench args...]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MAKER = os.path.join(HERE, "make_drawing.py")
COUNT, SEED = 100000, 8
AWPATH_MAKER = os.path.join(HERE, "make_awpath_drawing.py")
AWPATH_COUNTS, AWPATH_SEED = (1000, 4000), 8
# Work per contour that does not grow with the drawing keeps the ratio flat; quadratic work
# gives about 4 from 1,000 to 4,000 contours.
AWPATH_GROWTH_TARGET = 1.5
# getOffsetCurves on n segments: n log n work makes tenfold n cost somewhat more than ten times.
OFFSET_COUNTS = (1000, 10000, 100000)
OFFSET_GROWTH_TARGET = 15.0

# Run in a child interpreter, so that ezdxf's memory and start-up are its own.
EZDXF_RUN = """
import sys, time, ezdxf
start = time.perf_counter()
doc = ezdxf.readfile(sys.argv[1])
doc.saveas(sys.argv[2])
print(time.perf_counter() - start)
"""


def drawing(cache):
    """The cached drawing, made again when the maker changed since."""
    os.makedirs(cache, exist_ok=True)
    path = os.path.join(cache, "bench-%d-seed%d.dxf" % (COUNT, SEED))
    if not os.path.exists(path) or os.path.getmtime(path) < os.path.getmtime(MAKER):
        print("compare: making %s with ezdxf (once)..." % os.path.relpath(path, ROOT), file=sys.stderr, flush=True)
        partial = path + ".part"
        subprocess.run([sys.executable, MAKER, partial, "--count", str(COUNT), "--seed", str(SEED)], check=True)
        os.replace(partial, path)
    return path


def awpath_drawings(cache):
    """The folder of the cached awpath-N.dxf drawings, made again when their maker changed."""
    folder = os.path.join(cache, "awpath-seed%d" % AWPATH_SEED)
    os.makedirs(folder, exist_ok=True)
    for count in AWPATH_COUNTS:
        path = os.path.join(folder, "awpath-%d.dxf" % count)
        if not os.path.exists(path) or os.path.getmtime(path) < os.path.getmtime(AWPATH_MAKER):
            print("compare: making %s with ezdxf (once)..." % os.path.relpath(path, ROOT), file=sys.stderr, flush=True)
            partial = path + ".part"
            subprocess.run([sys.executable, AWPATH_MAKER, partial, "--count", str(count), "--seed", str(AWPATH_SEED)],
                           check=True)
            os.replace(partial, path)
    return folder


def run_child(argv):
    """Wall time and peak resident memory (bytes) of one child process."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("compare: %s failed (%d): %s" % (" ".join(argv), child.returncode, err.strip()))
    return elapsed, usage.ru_maxrss * 1024


def ezdxf_time(path, out):
    result = subprocess.run([sys.executable, "-c", EZDXF_RUN, path, out], check=True,
                            stdout=subprocess.PIPE, text=True)
    return float(result.stdout.split()[-1])


def benchmark_figures(bench, path, awpath_dir, extra, json_out):
    env = dict(os.environ, KV_BENCH_DRAWING=path, KV_BENCH_AWPATH_DIR=awpath_dir)
    argv = [bench, "--benchmark_out=" + json_out, "--benchmark_out_format=json"] + extra
    subprocess.run(argv, env=env, check=True)
    with open(json_out) as f:
        report = json.load(f)
    # The fastest repetition of each benchmark, in seconds.
    fastest = {}
    for b in report.get("benchmarks", []):
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        seconds = b["real_time"] / {"ms": 1e3, "us": 1e6, "ns": 1e9, "s": 1.0}[b["time_unit"]]
        name = re.sub(r"/(repeats|iterations):\d+", "", b.get("run_name", b["name"]))
        fastest[name] = min(seconds, fastest.get(name, seconds))
    return fastest


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True)
    parser.add_argument("--cadhost", required=True)
    parser.add_argument("--cache", required=True)
    parser.add_argument("--runs", type=int, default=5, help="cadhost runs (the fastest counts)")
    parser.add_argument("--ezdxf-runs", type=int, default=2, help="ezdxf runs (the fastest counts)")
    args, extra = parser.parse_known_args()

    path = drawing(args.cache)
    awpath_dir = awpath_drawings(args.cache)
    size = os.path.getsize(path)
    with tempfile.TemporaryDirectory(prefix="kv-bench-") as tmp:
        figures = benchmark_figures(args.bench, path, awpath_dir, extra, os.path.join(tmp, "bench.json"))
        out = os.path.join(tmp, "out.dxf")
        cadhost = [run_child([args.cadhost, "--open", path, "--save", out]) for _ in range(args.runs)]
        ez = min(ezdxf_time(path, os.path.join(tmp, "ezdxf.dxf")) for _ in range(args.ezdxf_runs))

    ours = min(t for t, _ in cadhost)
    peak = max(m for _, m in cadhost)
    mb = 1024.0 * 1024.0
    sys.stdout.flush()
    print()
    print("Load and save of %s (%.1f MiB, %d entities)" % (os.path.relpath(path, ROOT), size / mb, COUNT))
    print("  ezdxf readfile + saveas           %8.3f s   (fastest of %d)" % (ez, args.ezdxf_runs))
    seconds = figures.get("BM_FileLoadSave/real_time")
    if seconds:
        print("  loadDxf + saveDxf (kv_bench)      %8.3f s   ezdxf / ours = %5.1f   (fastest repetition)"
              % (seconds, ez / seconds))
    print("  cadhost --open FILE --save OUT    %8.3f s   ezdxf / ours = %5.1f   (fastest of %d)"
          % (ours, ez / ours, args.runs))
    print("  cadhost peak memory               %8.1f MiB = %.2f x the file" % (peak / mb, peak / size))
    print_awpath(figures)
    print_offset(figures)
    print_filefinder(figures)
    print_layers(figures)
    print_cornerpath(figures)
    print_cornerreliefs(figures)
    print_pstr(figures)
    return 0


def print_awpath(figures):
    """tzk_awpath's time over each drawing as a multiple of its load, and how that grows."""
    ratios = {}
    lines = []
    for count in AWPATH_COUNTS:
        load = figures.get("BM_AwPathLoad/%d/real_time" % count)
        run = figures.get("BM_AwPath/%d/real_time" % count)
        if not load or not run:
            continue
        ratios[count] = run / load
        lines.append("  %5d contours: load %8.3f s   tzk_awpath %8.3f s   tzk_awpath / load = %7.1f"
                     % (count, load, run, ratios[count]))
    if not lines:
        return
    print()
    print("tzk_awpath over every contour of make_awpath_drawing.py (one call, fastest repetition)")
    for line in lines:
        print(line)
    small, large = AWPATH_COUNTS
    if small in ratios and large in ratios:
        growth = ratios[large] / ratios[small]
        print("  ratio at %d / ratio at %d      %8.2f     %s (target at most %.1f)"
              % (large, small, growth, "within" if growth <= AWPATH_GROWTH_TARGET else "ABOVE", AWPATH_GROWTH_TARGET))


def print_offset(figures):
    """getOffsetCurves on the gear of bench_offset.cpp: time per segment, and how tenfold n grows."""
    lines = []
    times = {}
    for count in OFFSET_COUNTS:
        row = []
        for direction, label in ((0, "inwards"), (1, "outwards")):
            seconds = figures.get("BM_PolylineOffset/%d/%d/real_time" % (count, direction))
            if seconds:
                times[count, direction] = seconds
                row.append("%s %8.3f ms = %6.2f us a segment" % (label, seconds * 1e3, seconds * 1e6 / count))
        if row:
            lines.append("  %6d segments: %s" % (count, "   ".join(row)))
    if not lines:
        return
    print()
    print("getOffsetCurves on a gear of lines and arcs in turn (bench_offset.cpp, fastest repetition)")
    for line in lines:
        print(line)
    for small, large in zip(OFFSET_COUNTS, OFFSET_COUNTS[1:]):
        for direction, label in ((0, "inwards"), (1, "outwards")):
            if (small, direction) in times and (large, direction) in times:
                growth = times[large, direction] / times[small, direction]
                print("  time at %d / time at %d, %-8s %6.2f     %s (target at most %.0f)"
                      % (large, small, label, growth, "within" if growth <= OFFSET_GROWTH_TARGET else "ABOVE",
                         OFFSET_GROWTH_TARGET))


# The finder's walk over n files (bench_filefinder.cpp): work per path that does not grow with
# the list keeps the time per path flat from 2,000 to 20,000 files.
FINDER_COUNTS = (2000, 20000)
FINDER_GROWTH_TARGET = 2.0


def print_filefinder(figures):
    """The finder's walk: time per path for each tree, and how it grows with tenfold n."""
    per_path = {}
    for count in FINDER_COUNTS:
        seconds = figures.get("BM_FileFinderWalk/%d/real_time" % count)
        if seconds:
            per_path[count] = seconds / count
    if not per_path:
        return
    print()
    print("tzk_openfile's walk, drawing folder then whole drive (bench_filefinder.cpp, fastest repetition)")
    for count, seconds in sorted(per_path.items()):
        print("  %6d files: %8.3f ms = %6.2f us a path" % (count, seconds * count * 1e3, seconds * 1e6))
    small, large = FINDER_COUNTS
    if small in per_path and large in per_path:
        growth = per_path[large] / per_path[small]
        print("  time a path at %d / at %d      %6.2f     %s (target at most %.1f)"
              % (large, small, growth, "within" if growth <= FINDER_GROWTH_TARGET else "ABOVE", FINDER_GROWTH_TARGET))


# tzk_freeze and tzk_chklayer of n names on n layers (bench_layers.cpp): a look-up by name that
# does not walk the table keeps the time per name flat from 1,000 to 10,000.
LAYER_COUNTS = (1000, 10000)
LAYER_GROWTH_TARGET = 2.0


def print_layers(figures):
    """tzk_freeze and tzk_chklayer of n names on n layers: time per name, and how it grows."""
    lines = []
    for bench, label in (("BM_LayerFreezeQuery", "tzk_freeze  "), ("BM_LayerCheck", "tzk_chklayer")):
        per_name = {}
        for count in LAYER_COUNTS:
            seconds = figures.get("%s/%d/real_time" % (bench, count))
            if seconds:
                per_name[count] = seconds / count
                lines.append("  %s %6d names: %8.3f ms = %6.2f us a name"
                             % (label, count, seconds * 1e3, seconds * 1e6 / count))
        small, large = LAYER_COUNTS
        if small in per_name and large in per_name:
            growth = per_name[large] / per_name[small]
            lines.append("  %s time a name at %d / at %d  %6.2f     %s (target at most %.1f)"
                         % (label, large, small, growth, "within" if growth <= LAYER_GROWTH_TARGET else "ABOVE",
                            LAYER_GROWTH_TARGET))
    if not lines:
        return
    print()
    print("Layers by name: n names on a drawing of n layers (bench_layers.cpp, fastest repetition)")
    for line in lines:
        print(line)




# Corner-rounded paths (bench_cornerpath.cpp): quadratic probes make 4 n cost at most 20 x n; the
# marker test grows at most linearly with the drawing; a count of 1e9 costs at most 2 x count 1.
CORNERPATH_GROWTH_TARGET = 20.0
CORNERPATH_RELOCATE_TARGET = 2.0


def print_cornerpath(figures):
    """Builder and re-rounding on the zigzag, the marker test, and the relocation counts."""
    build = {n: figures.get("BM_CornerPathBuildAndReRound/%d/real_time" % n) for n in (250, 1000, 4000)}
    if not any(build.values()):
        return
    print()
    print("Corner-rounded paths (closed zigzag of n corners: builder + re-rounding)")
    for n, seconds in build.items():
        if seconds:
            print("  n = %5d                          %8.3f s" % (n, seconds))
    for small, large in ((250, 1000), (1000, 4000)):
        if build.get(small) and build.get(large):
            growth = build[large] / build[small]
            print("  time(%d) / time(%d)            %8.2f     %s (target at most %.0f)"
                  % (large, small, growth, "ok" if growth <= CORNERPATH_GROWTH_TARGET else "TOO SLOW",
                     CORNERPATH_GROWTH_TARGET))
    block = {k: figures.get("BM_CornerPathBlockAtPoint/%d" % k) for k in (1000, 10000)}
    if block[1000] and block[10000]:
        growth = block[10000] / block[1000]
        print("  marker test, 10,000 / 1,000 others %8.2f     %s (at most linear: 10)"
              % (growth, "ok" if growth <= 10.0 * 1.5 else "TOO SLOW"))
    one = figures.get("BM_CornerPathRelocate/0/real_time")
    huge = figures.get("BM_CornerPathRelocate/1/real_time")
    if one and huge:
        ratio = huge / one
        print("  relocation, count 1e9 / count 1    %8.2f     %s (target at most %.0f)"
              % (ratio, "ok" if ratio <= CORNERPATH_RELOCATE_TARGET else "TOO SLOW", CORNERPATH_RELOCATE_TARGET))


# Corner reliefs along one contour (bench_cornerreliefs.cpp): each relief looks its corner up
# along the path and inserts into it, so 4,000 corners cost at most 120 x 400 (quadratic: 100).
CORNERRELIEF_GROWTH_TARGET = 120.0


def print_cornerreliefs(figures):
    """Arc and V notches at every corner of one contour of 400 and 4,000 corners."""
    lines = []
    for bench, label in (("BM_CornerReliefArcNotch", "arc notches, blended"), ("BM_CornerReliefVNotch", "V notches")):
        small = figures.get("%s/400/real_time" % bench)
        large = figures.get("%s/4000/real_time" % bench)
        if small and large:
            growth = large / small
            lines.append("  %-22s %8.3f ms / %8.3f ms   4,000 / 400 %7.2f     %s (target at most %.0f)"
                         % (label, small * 1e3, large * 1e3, growth,
                            "ok" if growth <= CORNERRELIEF_GROWTH_TARGET else "TOO SLOW", CORNERRELIEF_GROWTH_TARGET))
    if not lines:
        return
    print()
    print("Corner reliefs at every corner of one contour of 400 and 4,000 corners (bench_cornerreliefs.cpp)")
    for line in lines:
        print(line)


# tzk_pstr with V notches over n rectangles (bench_pstr.cpp): one marker pick per corner through
# the spatial index keeps tenfold n within 15 times the time.
PSTR_GROWTH_TARGET = 15.0


def print_pstr(figures):
    """tzk_pstr over 1,000 and 10,000 rectangles."""
    runs = {n: figures.get("BM_PStrVNotches/%d/real_time" % n) for n in (1000, 10000)}
    if not any(runs.values()):
        return
    print()
    print("tzk_pstr (V notches over n rectangles)")
    for n, seconds in runs.items():
        if seconds:
            print("  n = %5d                          %8.3f s" % (n, seconds))
    if runs[1000] and runs[10000]:
        growth = runs[10000] / runs[1000]
        print("  time(10000) / time(1000)           %8.2f     %s (target at most %.0f)"
              % (growth, "ok" if growth <= PSTR_GROWTH_TARGET else "TOO SLOW", PSTR_GROWTH_TARGET))


if __name__ == "__main__":
    sys.exit(main())
