#!/usr/bin/env python3
"""A UTF-8 menu full of emoji beside the same menu in ASCII, in one run.

Both menus hold 60 items laid out alike: each caption has six emoji (plain
ones, a skin tone, a flag, a family joined by ZWJ, a heart with VS16) where
the ASCII one has six pairs of letters, so both take the same cells. First
frames by bench/first_frame (the same harness as karvel beside dialog),
the two menus by turns; bytes per Down key the median of 9 presses, as in
bench/tui_bench.py.

Usage: emoji_bench.py KARVEL_BINARY WORK_DIR [RUNS [CPU]]
"""
import os, statistics, subprocess, sys

from tui_bench import Session

EMOJI = ["🍣", "🍜", "👍🏽", "🇯🇵", "👨‍👩‍👧", "❤️", "🍙", "🎉", "🐱", "🚀", "🌸", "⚽", "🎵", "👩🏻‍💻", "🇫🇷", "🍺"]
ITEMS = 60
DOWN_KEYS = 9


def captions(emoji):
    out = []
    for i in range(ITEMS):
        if emoji:
            e = [EMOJI[(i * 5 + k) % len(EMOJI)] for k in range(6)]
            out.append(f"{e[0]}{e[1]} Item {i + 1:02d} {''.join(e[2:])}")
        else:
            out.append(f"AABB Item {i + 1:02d} CCDDEEFF")
    return out


def write_menu(path, caps):
    lines = [":KARVEL_INI", "{ 0}"]
    for i, c in enumerate(caps, 1):
        lines += [f"[{c}]", f"ID={i}"]
    lines.append(":END_KARVEL_INI")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\r\n".join(lines) + "\r\n")


def bytes_per_down(argv):
    s = Session(argv)
    s.wait_for(b"Item 01")
    s.quiet()
    down = b"\033OB" if s.app_cursor else b"\033[B"
    per_key = []
    for _ in range(DOWN_KEYS):
        os.write(s.fd, down)
        per_key.append(s.quiet())
    s.close()
    return statistics.median(per_key)


def main():
    karvel, work = sys.argv[1], sys.argv[2]
    runs = sys.argv[3] if len(sys.argv) > 3 else "41"
    cpu = sys.argv[4] if len(sys.argv) > 4 else str(os.cpu_count() - 1)
    os.makedirs(work, exist_ok=True)
    menus = {}
    for name, emoji in (("emoji", True), ("ascii", False)):
        menus[name] = os.path.join(work, f"{name}-60-menu.bat")
        write_menu(menus[name], captions(emoji))
    harness = os.path.join(os.path.dirname(os.path.abspath(karvel)), "bench", "first_frame")
    subprocess.run([harness, runs, cpu] + [f"{n}={karvel}|{p}" for n, p in menus.items()], check=True)
    down = {n: bytes_per_down([karvel, p]) for n, p in menus.items()}
    print(f"bytes per Down: ascii {down['ascii']:.0f}, emoji {down['emoji']:.0f}, "
          f"emoji/ascii {down['emoji'] / max(down['ascii'], 1):.2f}")


if __name__ == "__main__":
    main()
