#!/usr/bin/env python3
"""tobrin's throughput beside `wc -l` on the same file, and its peak memory.

tobrin as built (a helper thread scans ahead) and on one thread, beside
`wc -l`, on the 20 MB and the 200 MB log, all interleaved in each round so
that every program sees the same machine; medians of RUNS rounds. Before
timing, the digest of every kernel and both reading paths is compared with
the digest of reading every line.

Usage: digest_bench.py BUILD_DIR [RUNS]
"""
import os, statistics, subprocess, sys, time

build = sys.argv[1]
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 11
work = os.path.join(build, "bench")
os.makedirs(work, exist_ok=True)
tobrin = os.path.join(build, "tobrin")
variant = os.path.join(build, "bench", "tobrin_variant")


def ensure_log(mb):
    path = os.path.join(work, f"capture_{mb}mb.log")
    if not os.path.exists(path):
        subprocess.run([os.path.join(build, "bench", "gen_capture_log"), str(mb), path], check=True)
    return path


def output(cmd):
    return subprocess.run(cmd, stdout=subprocess.PIPE, check=False).stdout


def timed(cmd):
    t = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, check=False)
    return time.perf_counter() - t


def peak_kib(cmd):
    # GNU time's own fork is small, so its maximum resident size is the program's.
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    return int(r.stderr.strip().splitlines()[-1])


sizes = (20, 200)
logs = {mb: ensure_log(mb) for mb in sizes}
programs = {
    "tobrin": lambda log: [tobrin, log],
    "tobrin, one thread": lambda log: [variant, "--one-thread", log],
    "wc -l": lambda log: ["wc", "-l", log],
}

# The same digest bytes from every way of reading as from every line read.
kernels = ["avx512", "avx2", "sse2", "portable"]
for mb, log in logs.items():
    expected = output([variant, "--every-line", log])
    ways = [[f"--kernel={k}"] + extra for k in kernels for extra in ([], ["--one-thread"], ["--read"])]
    for way in ways:
        if output([variant] + way + [log]) != expected:
            sys.exit(f"digest differs: {' '.join(way)} on {log}")
    # tobrin itself: the same texts after its header line.
    if output([tobrin, log]).split(b"\n", 1)[1] != expected.split(b"\n", 1)[1]:
        sys.exit(f"tobrin's digest differs on {log}")
print(f"same digest bytes from every kernel and path as from every line read ({len(ways)} ways, both logs)")

for log in logs.values():
    timed(["cat", log])  # into the page cache
times = {(mb, name): [] for mb in sizes for name in programs}
for _ in range(RUNS):
    for mb in sizes:
        for name, cmd in programs.items():
            times[(mb, name)].append(timed(cmd(logs[mb])))

print(f"{'log':>7} {'program':<20} {'MB/s':>6} {'x wc -l':>8} {'peak KiB':>9}")
for mb in sizes:
    size = os.path.getsize(logs[mb]) / 1e6
    wc = statistics.median(times[(mb, "wc -l")])
    for name, cmd in programs.items():
        t = statistics.median(times[(mb, name)])
        print(f"{mb:>5}MB {name:<20} {size / t:>6.0f} {wc / t:>8.2f} {peak_kib(cmd(logs[mb])):>9}")
