/* The key script of the DOS screen tests: one reading of it for the DOS
 * helper (KTEST.COM, 16-bit, no C library) and for the native tool that runs
 * the same script on the in-memory platform, so both feed the same keys at
 * the same moments and take their dumps at the same points.
 *
 * A script is words separated by blanks and line ends; ';' starts a comment.
 *   clock 2026-03-09 10:00:00   the test's date and time at the start
 *   run PROG.EXE ARGS...        the program under test (the rest of the line)
 *   dump NAME                   the text buffer and cursor to NAME.SCR (dumps
 *                               after the last key: the screen left at the end)
 *   wait N                      N seconds of the test's clock pass, in real time
 *   Down Enter S-F2 e E C-c     keys (names below; one character is that key)
 *
 * Order: a key is offered only after the program has once polled and found
 * nothing (so a drop of keys typed early drops nothing of the script), and a
 * dump waits for three empty polls since the last key or clock change, so
 * the program has drawn and flushed what that key or second asked for; after
 * a clock change also for more than a second of ticks, since a program may
 * sit in one idle wait of up to a second before it looks at the clock. */
#ifndef KARVEL_TESTS_DOS_KEY_SCRIPT_H
#define KARVEL_TESTS_DOS_KEY_SCRIPT_H

enum { KS_NONE = 0, KS_KEY = 1, KS_DUMP = 2, KS_WAIT = 3, KS_END = 4 };
enum { KS_MAX_COMMANDS = 240, KS_RUN_LENGTH = 120, KS_NAME_LENGTH = 8 };
enum { KS_QUIET_FOR_KEY = 1, KS_QUIET_FOR_DUMP = 3, KS_SETTLE_TICKS = 20 };

struct ks_command {
  unsigned char kind;   /* KS_KEY, KS_DUMP or KS_WAIT */
  unsigned short value; /* the key as INT 16h AH=10h returns it; seconds to wait */
  char name[KS_NAME_LENGTH + 1]; /* a dump's file name, without .SCR */
};

struct ks_script {
  struct ks_command cmd[KS_MAX_COMMANDS];
  int count;
  char run[KS_RUN_LENGTH + 1];      /* program and arguments */
  int year, month, day;             /* the test's date */
  long start_second;                /* the test's time of day at the start */
  int error_line;                   /* first line that did not parse, 0 if none */
  /* Progress. */
  int pos;                          /* next command */
  int quiet;                        /* empty polls since a key was taken or the clock moved */
  int waiting;                      /* a wait command is running */
  unsigned long wait_start;         /* its first tick */
  long waited;                      /* seconds of finished waits */
  long wait_now;                    /* seconds of the running wait so far */
  unsigned long settle_until;       /* no dump before this tick (after a clock change) */
};

struct ks_key_name {
  const char* name;
  unsigned short ax;
};

/* Keys without a character: E0 in AL for the grey keys (AH=10h's answer). */
static const struct ks_key_name ks_key_names[] = {
    {"Enter", 0x1c0d}, {"Esc", 0x011b},   {"Space", 0x3920}, {"Tab", 0x0f09},    {"Backspace", 0x0e08},
    {"Up", 0x48e0},    {"Down", 0x50e0},  {"Left", 0x4be0},  {"Right", 0x4de0},  {"Home", 0x47e0},
    {"End", 0x4fe0},   {"PgUp", 0x49e0},  {"PgDn", 0x51e0},  {"Ins", 0x52e0},    {"Del", 0x53e0},
    {"S-Tab", 0x0f00}, {"C-Enter", 0x1c0a},
};

/* The scan codes of the letters a..z and of the digits 0..9. */
static const unsigned char ks_letter_scan[26] = {0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                 0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c};
static const unsigned char ks_digit_scan[10] = {0x0b, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a};

static inline int ks_same(const char* a, int n, const char* b) {
  int i = 0;
  for (; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = (char)(x + 32);
    if (y >= 'A' && y <= 'Z') y = (char)(y + 32);
    if (y == 0 || x != y) return 0;
  }
  return b[n] == 0;
}

static inline int ks_number(const char* s, int n, long* out) {
  long v = 0;
  int i = 0;
  if (n <= 0) return 0;
  for (; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return 1;
}

/* F1..F12 with no shift, Shift, Ctrl and Alt. */
static inline unsigned short ks_function_key(int n, char modifier) {
  static const unsigned char low[4] = {0x3b, 0x54, 0x5e, 0x68};  /* F1 of each set */
  static const unsigned char high[4] = {0x85, 0x87, 0x89, 0x8b}; /* F11 of each set */
  int set = modifier == 'S' ? 1 : modifier == 'C' ? 2 : modifier == 'A' ? 3 : 0;
  unsigned scan = n <= 10 ? low[set] + n - 1 : high[set] + n - 11;
  return (unsigned short)(scan << 8);
}

/* The INT 16h AH=10h answer for a key's name, or 0. */
static inline unsigned short ks_key(const char* w, int n) {
  unsigned i;
  char modifier = 0;
  long fn;
  for (i = 0; i < sizeof ks_key_names / sizeof ks_key_names[0]; ++i)
    if (ks_same(w, n, ks_key_names[i].name)) return ks_key_names[i].ax;
  if (n == 1) {
    unsigned char c = (unsigned char)w[0];
    unsigned scan = 0;
    if (c >= 'a' && c <= 'z') scan = ks_letter_scan[c - 'a'];
    if (c >= 'A' && c <= 'Z') scan = ks_letter_scan[c - 'A'];
    if (c >= '0' && c <= '9') scan = ks_digit_scan[c - '0'];
    return (unsigned short)(scan << 8 | c);
  }
  if (n >= 3 && w[1] == '-' && (w[0] == 'S' || w[0] == 'C' || w[0] == 'A')) {
    modifier = w[0];
    w += 2;
    n -= 2;
  }
  if ((w[0] == 'F' || w[0] == 'f') && ks_number(w + 1, n - 1, &fn) && fn >= 1 && fn <= 12)
    return ks_function_key((int)fn, modifier);
  if (modifier == 'C' && n == 1 && w[0] >= 'a' && w[0] <= 'z')
    return (unsigned short)(ks_letter_scan[w[0] - 'a'] << 8 | (w[0] - 'a' + 1));
  return 0;
}

/* The next word of line [*at, end): its start and length, 0 at the end. */
static inline int ks_word(const char* text, int end, int* at, const char** word) {
  int i = *at, n = 0;
  while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < end && text[i] == ';') i = end;
  *word = text + i;
  while (i + n < end && text[i + n] != ' ' && text[i + n] != '\t') ++n;
  *at = i + n;
  return n;
}

static inline int ks_add(struct ks_script* s, unsigned char kind, unsigned short value) {
  if (s->count >= KS_MAX_COMMANDS) return 0;
  s->cmd[s->count].kind = kind;
  s->cmd[s->count].value = value;
  s->cmd[s->count].name[0] = 0;
  ++s->count;
  return 1;
}

/* "2026-03-09" and "10:00:00". */
static inline int ks_clock(struct ks_script* s, const char* d, int dn, const char* t, int tn) {
  long y, mo, da, h, mi, se;
  if (dn != 10 || tn != 8 || d[4] != '-' || d[7] != '-' || t[2] != ':' || t[5] != ':') return 0;
  if (!ks_number(d, 4, &y) || !ks_number(d + 5, 2, &mo) || !ks_number(d + 8, 2, &da)) return 0;
  if (!ks_number(t, 2, &h) || !ks_number(t + 3, 2, &mi) || !ks_number(t + 6, 2, &se)) return 0;
  if (mo < 1 || mo > 12 || da < 1 || da > 31 || h > 23 || mi > 59 || se > 59) return 0;
  s->year = (int)y;
  s->month = (int)mo;
  s->day = (int)da;
  s->start_second = h * 3600 + mi * 60 + se;
  return 1;
}

static inline int ks_line(struct ks_script* s, const char* text, int end) {
  int at = 0, n;
  const char* w;
  long v;
  while ((n = ks_word(text, end, &at, &w)) > 0) {
    if (ks_same(w, n, "run")) {
      int i = 0;
      while (at < end && text[at] == ' ') ++at;
      while (at < end && i < KS_RUN_LENGTH) s->run[i++] = text[at++];
      while (i > 0 && (s->run[i - 1] == ' ' || s->run[i - 1] == '\t')) --i;
      s->run[i] = 0;
      return at == end && i > 0;
    }
    if (ks_same(w, n, "clock")) {
      const char *d, *t;
      int dn = ks_word(text, end, &at, &d);
      int tn = ks_word(text, end, &at, &t);
      if (!ks_clock(s, d, dn, t, tn)) return 0;
    } else if (ks_same(w, n, "dump")) {
      int i;
      n = ks_word(text, end, &at, &w);
      if (n < 1 || n > KS_NAME_LENGTH || !ks_add(s, KS_DUMP, 0)) return 0;
      for (i = 0; i < n; ++i) s->cmd[s->count - 1].name[i] = w[i];
      s->cmd[s->count - 1].name[n] = 0;
    } else if (ks_same(w, n, "wait")) {
      n = ks_word(text, end, &at, &w);
      if (!ks_number(w, n, &v) || v > 3600 || !ks_add(s, KS_WAIT, (unsigned short)v)) return 0;
    } else {
      unsigned short ax = ks_key(w, n);
      if (ax == 0 || !ks_add(s, KS_KEY, ax)) return 0;
    }
  }
  return 1;
}

/* Reads the script's text; 0 when a line does not parse (error_line says which). */
static inline int ks_parse(struct ks_script* s, const char* text, long size) {
  long start = 0, i;
  int line = 1;
  s->year = 2026;
  s->month = 3;
  s->day = 9;
  s->start_second = 12 * 3600L;
  for (i = 0; i <= size; ++i) {
    if (i == size || text[i] == '\n') {
      long end = i;
      if (end > start && text[end - 1] == '\r') --end;
      if (!ks_line(s, text + start, (int)(end - start))) {
        s->error_line = line;
        return 0;
      }
      start = i + 1;
      ++line;
    }
  }
  return s->run[0] != 0;
}

/* What the helper does at a key poll at tick now: offer a key (*ax), take a
 * dump (then ks_dumped), nothing yet, or the script has ended. */
static inline int ks_poll(struct ks_script* s, unsigned long now, unsigned short* ax) {
  for (;;) {
    struct ks_command* c;
    if (s->pos >= s->count) {
      if (s->quiet >= KS_QUIET_FOR_DUMP) return KS_END;
      ++s->quiet;
      return KS_NONE;
    }
    c = &s->cmd[s->pos];
    if (c->kind == KS_WAIT) {
      long seconds;
      if (!s->waiting) {
        s->waiting = 1;
        s->wait_start = now;
        s->wait_now = 0;
      }
      seconds = (long)((now - s->wait_start) * 10 / 182); /* 18.2 ticks a second */
      if (seconds >= (long)c->value) {
        s->waited += c->value;
        s->wait_now = 0;
        s->waiting = 0;
        s->quiet = 0;
        s->settle_until = now + KS_SETTLE_TICKS;
        ++s->pos;
        continue;
      }
      if (seconds != s->wait_now) {
        s->wait_now = seconds;
        s->quiet = 0;
        s->settle_until = now + KS_SETTLE_TICKS;
      } else {
        ++s->quiet;
      }
      return KS_NONE;
    }
    if (s->quiet < (c->kind == KS_KEY ? KS_QUIET_FOR_KEY : KS_QUIET_FOR_DUMP) ||
        (c->kind == KS_DUMP && (long)(now - s->settle_until) < 0)) {
      ++s->quiet;
      return KS_NONE;
    }
    if (c->kind == KS_KEY) *ax = c->value;
    return c->kind;
  }
}

static inline void ks_taken(struct ks_script* s) {
  ++s->pos;
  s->quiet = 0;
}

static inline void ks_dumped(struct ks_script* s) { ++s->pos; }

/* The test's time of day in seconds (it moves only while a wait runs). */
static inline long ks_second(const struct ks_script* s) {
  return (s->start_second + s->waited + s->wait_now) % 86400L;
}

/* Ticks since midnight for that time, as the BIOS counts them. */
static inline unsigned long ks_ticks(const struct ks_script* s) {
  return (unsigned long)ks_second(s) * 182 / 10;
}

/* 0 for Sunday. */
static inline int ks_weekday(int y, int m, int d) {
  static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

#endif
