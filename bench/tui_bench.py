#!/usr/bin/env python3
"""karvel beside dialog and whiptail in the same pseudo-terminal harness.

For each program, the same 8-item menu in an 80 x 25 pty: CPU per second and
wake-ups per second while idle (karvel with its clock on), bytes written per
Down key, and the program's own peak memory. First frames are measured by
bench/first_frame.c, which adds next to nothing of its own.

Usage: tui_bench.py KARVEL_BINARY WORK_DIR
"""
import os, pty, select, signal, statistics, struct, sys, time, fcntl, termios

ITEMS = [f"Item {i}" for i in range(1, 9)]
IDLE_SECONDS = 5
DOWN_KEYS = 9


def karvel_menu(KARVEL, WORK):
    path = os.path.join(WORK, "bench-menu.bat")
    lines = [":KARVEL_INI", "currenttimedisp=on", "{ 0}"]
    for i, item in enumerate(ITEMS, 1):
        lines += [f"[{item}]", f"ID={i}"]
    lines.append(":END_KARVEL_INI")
    with open(path, "w") as f:
        f.write("\r\n".join(lines) + "\r\n")
    return [KARVEL, path]


def menu_args(tool):
    args = [tool, "--menu", "Pick one", "20", "50", "8"]
    for i, item in enumerate(ITEMS, 1):
        args += [str(i), item]
    return args


def proc_status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    # The scheduler's own count, in nanoseconds: clock ticks are too coarse
    # for a program that sleeps nearly all the time.
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e9


class Session:
    def __init__(self, argv):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm")
            os.execv(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.out = b""
        self.app_cursor = False

    def read(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if not r:
            return b""
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return b""
        self.out += data
        if b"\033[6n" in data:  # answer a cursor position report: one-cell box glyphs
            os.write(self.fd, b"\033[24;3R")
        if b"\033[?1h" in data:
            self.app_cursor = True
        return data

    def wait_for(self, needle, timeout=5.0):
        end = time.perf_counter() + timeout
        while needle not in self.out and time.perf_counter() < end:
            self.read(0.05)
        return needle in self.out

    def quiet(self, gap=0.15):
        n = 0
        while True:
            data = self.read(gap)
            if not data:
                return n
            n += len(data)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def measure(name, argv):
    s = Session(argv)
    s.wait_for(ITEMS[-1].encode())
    s.quiet()
    cpu0, sw0, t1 = cpu_seconds(s.pid), proc_status(s.pid, "voluntary_ctxt_switches"), time.perf_counter()
    end = t1 + IDLE_SECONDS
    while time.perf_counter() < end:
        s.read(0.2)
    dt = time.perf_counter() - t1
    cpu_ms = (cpu_seconds(s.pid) - cpu0) * 1000 / dt
    wakeups = (proc_status(s.pid, "voluntary_ctxt_switches") - sw0) / dt
    down = b"\033OB" if s.app_cursor else b"\033[B"
    per_key = []
    for _ in range(DOWN_KEYS):
        os.write(s.fd, down)
        per_key.append(s.quiet())
    peak = proc_status(s.pid, "VmHWM")
    s.close()
    return name, cpu_ms, wakeups, statistics.median(per_key), peak


def main():
    karvel, work = sys.argv[1], sys.argv[2]
    rows = [measure("karvel", karvel_menu(karvel, work)),
            measure("dialog", menu_args("/usr/bin/dialog")),
            measure("whiptail", menu_args("/usr/bin/whiptail"))]
    print(f"{'program':<9} {'idle CPU ms/s':>13} {'wake-ups/s':>10} {'bytes/Down':>10} {'peak KiB':>9}")
    for name, cpu, wk, b, peak in rows:
        print(f"{name:<9} {cpu:>13.3f} {wk:>10.2f} {b:>10.0f} {peak:>9}")
    k, d, w = rows
    print(f"ratios to karvel: bytes per Down whiptail/karvel {w[3] / max(k[3], 1):.2f}, "
          f"peak memory dialog/karvel {d[4] / k[4]:.2f}")


if __name__ == "__main__":
    main()
