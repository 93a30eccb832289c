#!/usr/bin/env python3
"""The real karvel in an 80 x 25 pty, to its first frame, with a timer state file
of 10 and of 10^5 key lines (8 items, STARTTIME= and ACCEL= by turns under ID=
lines, repeating so that lines get superseded, "change" at the end), runs taken
by turns, median of 11 each. The harness's own start costs about 4 ms of both.

Usage: state_startup_bench.py KARVEL_BINARY WORK_DIR
"""
import fcntl, os, pty, select, signal, statistics, struct, sys, termios, time

KARVEL, WORK = sys.argv[1], sys.argv[2]
RUNS = 11


def write(name, lines):
    path = os.path.join(WORK, name)
    with open(path, "w") as f:
        f.write("\r\n".join(lines) + "\r\n")
    return path


MENU = write("state-startup-menu.bat",
             [":KARVEL_INI", "{ 0}"] + [l for i in range(1, 9) for l in (f"[Item {i}]", f"ID={i}")] +
             [":END_KARVEL_INI"])


def state_lines(n):
    lines = []
    for i in range(n):
        lines.append(f"ID={1 + i % 8}")
        lines.append(f"STARTTIME={i % 24}:{i % 60}" if i % 2 == 0 else f"ACCEL=F{1 + i % 10}")
    return lines + ["change"]


def first_frame_ms(state):
    # The run compacts the state file: each run gets it anew.
    path = write("state-startup-state.txt", state)
    t0 = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm")
        os.execv(KARVEL, [KARVEL, MENU, path])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    out = b""
    while b"Item 8" not in out:
        ready, _, _ = select.select([fd], [], [], 5)
        if not ready:
            break
        data = os.read(fd, 65536)
        out += data
        if b"\033[6n" in data:  # answer the width probe: one-cell box glyphs
            os.write(fd, b"\033[24;3R")
    elapsed = (time.perf_counter() - t0) * 1000
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
    return elapsed


small, large = state_lines(10), state_lines(100000)
t_small, t_large = [], []
for _ in range(RUNS):
    t_small.append(first_frame_ms(small))
    t_large.append(first_frame_ms(large))
print(f"{'key lines':>10} {'first frame ms':>15}")
print(f"{10:>10} {statistics.median(t_small):>15.1f}")
print(f"{100000:>10} {statistics.median(t_large):>15.1f}")
