/* PROBE: the smallest program the DOS screen tests can hold to a golden
 * screen. It shows a title, the test clock and the keys it is given, and
 * ends with a code for each way out. The same logic runs in DOS (PROBE.COM)
 * and in the native tool on the in-memory grid, so a difference between the
 * two pictures is the test machinery's. */
#ifndef KARVEL_TESTS_DOS_PROBE_H
#define KARVEL_TESTS_DOS_PROBE_H

struct probe_io {
  void (*put)(int col, int row, const char* text, int length, unsigned char attr);
  void (*cursor)(int col, int row);
  int (*key_waiting)(void);
  unsigned (*read_key)(void); /* a character, or FF00h + the scan code */
  long (*second)(void);       /* the time of day in seconds */
};

static inline void probe_clock(const struct probe_io* io, long s) {
  char t[8] = {(char)('0' + s / 36000), (char)('0' + s / 3600 % 10), ':', (char)('0' + s / 600 % 6),
               (char)('0' + s / 60 % 10), ':', (char)('0' + s % 60 / 10), (char)('0' + s % 10)};
  io->put(72, 0, t, 8, 0x0a);
}

/* Esc ends with 0, Enter with the number of keys before it, F2 with 2,
 * Shift-F2 with 22, and three seconds without a key with 42. */
static inline int probe_run(const struct probe_io* io) {
  static const char title[] = "probe \x82\xa0\x82\xa2 keys:";  /* two double-byte characters */
  int count = 0;
  long start = io->second(), shown = -1, last_key = start;
  io->put(0, 0, title, (int)sizeof title - 1, 0x1e);
  io->cursor(0, 23);
  for (;;) {
    long now = io->second();
    if (now != shown) probe_clock(io, shown = now);
    if (now - last_key >= 3) return 42;
    if (io->key_waiting()) {
      unsigned key = io->read_key();
      char text[4] = {(char)key, 0, 0, 0};
      int n = 1;
      last_key = io->second();
      if (key == 0x1b) return 0;
      if (key == 0x0d) return count;
      if (key == 0xff3c) return 2;
      if (key == 0xff55) return 22;
      if (key >= 0xff00) {
        static const char hex[] = "0123456789ABCDEF";
        text[0] = '<';
        text[1] = hex[(key >> 4) & 15];
        text[2] = hex[key & 15];
        text[3] = '>';
        n = 4;
      }
      io->put(count * 4, 2, text, n, (unsigned char)(0x70 + count % 8));
      ++count;
      io->cursor(count * 4, 2);
    }
  }
}

#endif
