#!/usr/bin/env python3
"""tobrin's throughput beside `wc -l` on the same file, and its peak memory.

Usage: digest_bench.py BUILD_DIR
"""
import os, resource, statistics, subprocess, sys, time

build = sys.argv[1]
work = os.path.join(build, "bench")
os.makedirs(work, exist_ok=True)
RUNS = 11


def ensure_log(mb):
    path = os.path.join(work, f"capture_{mb}mb.log")
    if not os.path.exists(path):
        subprocess.run([os.path.join(build, "bench", "gen_capture_log"), str(mb), path], check=True)
    return path


def timed(cmd):
    t = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, check=False)
    return time.perf_counter() - t


def peak_kib(cmd):
    # GNU time's own fork is small, so its maximum resident size is the program's.
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    return int(r.stderr.strip().splitlines()[-1])


tobrin = os.path.join(build, "tobrin")
rows = []
for mb in (20, 200):
    log = ensure_log(mb)
    size = os.path.getsize(log) / 1e6
    timed(["cat", log])  # into the page cache
    t_tob, t_wc = [], []
    for _ in range(RUNS):  # interleaved, so both see the same machine
        t_tob.append(timed([tobrin, log]))
        t_wc.append(timed(["wc", "-l", log]))
    mt, mw = statistics.median(t_tob), statistics.median(t_wc)
    rows.append((mb, size / mt, size / mw, (size / mt) / (size / mw), peak_kib([tobrin, log]), peak_kib(["wc", "-l", log])))

print(f"{'log':>7} {'tobrin MB/s':>12} {'wc -l MB/s':>11} {'ratio':>6} {'tobrin peak KiB':>16} {'wc peak KiB':>12}")
for mb, a, b, r, pt, pw in rows:
    print(f"{mb:>5}MB {a:>12.0f} {b:>11.0f} {r:>6.2f} {pt:>16} {pw:>12}")
