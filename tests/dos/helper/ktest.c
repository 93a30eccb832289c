/* KTEST.COM: runs one program under a key script (see key_script.h).
 * Usage: KTEST SCRIPT
 * It answers the keyboard BIOS from the script, the DOS and BIOS clock with
 * the script's time, records the real-time clock alarm calls, dumps the text
 * buffer on the script's command, and writes the program's exit code to
 * RC.TXT, its alarm calls to ALARMS.TXT (when there were any), and STUCK.TXT
 * the moment the program waits for a key the script does not have (the test
 * runner ends the emulator then). Exits with the program's exit code. */
#include "../key_script.h"
#include "dos_calls.h"

extern unsigned long old_int16, old_int1a, old_int21;
extern unsigned short hook_regs[4];
extern unsigned short hook_flags;
extern void int16_hook(void), int1a_hook(void), int21_hook(void);
extern int dos_exec(const char* path, void* parameter_block);

enum { kZero = 0x40, kCarry = 0x01 };

static struct ks_script script;
static char script_text[4096];
static char alarm_log[512];
static unsigned alarm_log_used;
static int alarm_set;
static int stuck_written;

static unsigned char bcd(int v) { return (unsigned char)((v / 10) << 4 | (v % 10)); }

static void log_text(const char* s) {
  while (*s && alarm_log_used < sizeof alarm_log) alarm_log[alarm_log_used++] = *s++;
}

static void log_bcd(unsigned char b) {
  char t[3] = {(char)('0' + (b >> 4)), (char)('0' + (b & 15)), 0};
  log_text(t);
}

/* The text buffer (80 x 25, character and attribute) and the cursor's
 * column and row, 4002 bytes. The buffer's address comes from INT 10h
 * AH=FEh, which DOS/V answers with its virtual buffer and plain DOS leaves
 * at B800:0000. */
static void dump_screen(const char* name) {
  static char cells[4002];
  char file[16];
  unsigned i = 0;
  unsigned short seg = 0xb800, off = 0;
  struct dos_regs r = {0x0300, 0, 0, 0, 0};
  __asm__ volatile("pushw %%es\n\tmovw %0, %%es\n\tmovb $0xfe, %%ah\n\tint $0x10\n\tmovw %%es, %0\n\tpopw %%es"
                   : "+r"(seg), "+D"(off)
                   :
                   : "ax", "memory", "cc");
  far_read(cells, seg, off, 4000);
  int10(&r);
  cells[4000] = (char)(r.dx & 0xff);
  cells[4001] = (char)(r.dx >> 8);
  while (name[i] && i < 8) {
    file[i] = name[i];
    ++i;
  }
  file[i++] = '.';
  file[i++] = 'S';
  file[i++] = 'C';
  file[i++] = 'R';
  file[i] = 0;
  dos_write_file(file, cells, sizeof cells);
}

static void mark_stuck(void) {
  if (stuck_written) return;
  stuck_written = 1;
  dos_write_file("STUCK.TXT", "the program waits for a key the script does not have\r\n", 54);
}

/* The BIOS tick count, on past midnight (where the BIOS starts again at 0). */
static unsigned long ticks_now(void) {
  static unsigned long last, offset;
  unsigned long t = bios_ticks();
  if (t < last) offset += 0x1800b0UL;
  last = t;
  return t + offset;
}

/* A poll (AH=01h/11h) or a read (AH=00h/10h) of the keyboard. */
static void answer_keyboard(unsigned char ah) {
  int extended = (ah & 0x10) != 0;
  int read = (ah & 0x0f) == 0;
  for (;;) {
    unsigned short ax = 0;
    int what = ks_poll(&script, ticks_now(), &ax);
    if (what == KS_DUMP) {
      dump_screen(script.cmd[script.pos].name);
      ks_dumped(&script);
      continue;
    }
    if (what == KS_KEY) {
      if (!extended && (ax & 0xff) == 0xe0) ax &= 0xff00;
      if (read) ks_taken(&script);
      hook_regs[0] = ax;
      hook_flags = 0;
      return;
    }
    if (what == KS_END) mark_stuck();
    if (!read) {
      hook_flags = kZero;
      return;
    }
    if (what == KS_END || script.waiting) halt();
  }
}

static void answer_bios_clock(unsigned char ah) {
  long s = ks_second(&script);
  unsigned long ticks = ks_ticks(&script);
  hook_flags = 0;
  switch (ah) {
    case 0x00:  /* tick count */
      hook_regs[0] = 0;
      hook_regs[2] = (unsigned short)(ticks >> 16);
      hook_regs[3] = (unsigned short)ticks;
      break;
    case 0x02:  /* real-time clock time */
      hook_regs[2] = (unsigned short)(bcd((int)(s / 3600)) << 8 | bcd((int)(s / 60 % 60)));
      hook_regs[3] = (unsigned short)(bcd((int)(s % 60)) << 8);
      break;
    case 0x04:  /* real-time clock date */
      hook_regs[2] = (unsigned short)(bcd(script.year / 100) << 8 | bcd(script.year % 100));
      hook_regs[3] = (unsigned short)(bcd(script.month) << 8 | bcd(script.day));
      break;
    case 0x06: {  /* set the alarm: refused while one is set */
      unsigned short cx = hook_regs[2], dx = hook_regs[3];
      log_text(alarm_set ? "refused " : "set ");
      log_bcd((unsigned char)(cx >> 8));
      log_text(":");
      log_bcd((unsigned char)cx);
      log_text(":");
      log_bcd((unsigned char)(dx >> 8));
      log_text("\r\n");
      if (alarm_set) hook_flags = kCarry;
      alarm_set = 1;
      break;
    }
    case 0x07:  /* cancel the alarm */
      log_text("cancel\r\n");
      alarm_set = 0;
      break;
    default:  /* the rest is the BIOS's; nothing the programs use */
      hook_flags = kCarry;
      break;
  }
}

static void answer_dos_clock(unsigned char ah) {
  long s = ks_second(&script);
  if (ah == 0x2c) {
    hook_regs[2] = (unsigned short)((s / 3600) << 8 | (s / 60 % 60));
    hook_regs[3] = (unsigned short)((s % 60) << 8);
  } else {
    hook_regs[0] = (unsigned short)(0x2a00 | ks_weekday(script.year, script.month, script.day));
    hook_regs[2] = (unsigned short)script.year;
    hook_regs[3] = (unsigned short)(script.month << 8 | script.day);
  }
}

void hook_dispatch(int which) {
  unsigned char ah = (unsigned char)(hook_regs[0] >> 8);
  if (which == 0x16) answer_keyboard(ah);
  if (which == 0x1a) answer_bios_clock(ah);
  if (which == 0x21) answer_dos_clock(ah);
}

static void say(const char* s) {
  unsigned n = 0;
  while (s[n]) ++n;
  dos_write(2, s, n);
}

static void write_exit_code(int code, int how) {
  char text[40];
  unsigned n = format_number(text, code);
  static const char* const ways[] = {"", " (Ctrl-C)", " (critical error)", " (stayed resident)"};
  const char* w = ways[how & 3];
  while (*w) text[n++] = *w++;
  text[n++] = '\r';
  text[n++] = '\n';
  dos_write_file("RC.TXT", text, n);
}

static unsigned long far_pointer(void (*f)(void)) {
  return (unsigned long)our_segment() << 16 | (unsigned short)(unsigned long)f;
}

extern char __image_paragraphs[];

int dos_main(void) {
  char name[80];
  unsigned char tail_length;
  char path[KS_RUN_LENGTH + 1];
  static char tail[KS_RUN_LENGTH + 3];
  static unsigned short block[7];
  struct dos_regs r;
  int h, n, i = 0, j = 0, error, code;

  /* The script's name from the command tail. */
  far_read(&tail_length, our_segment(), 0x80, 1);
  far_read(name, our_segment(), 0x81, tail_length < 79 ? tail_length : 79);
  name[tail_length < 79 ? tail_length : 79] = 0;
  while (name[i] == ' ') ++i;
  while (name[i] && name[i] != ' ' && name[i] != '\r') name[j++] = name[i++];
  name[j] = 0;
  if (j == 0) {
    say("usage: KTEST SCRIPT\r\n");
    return 255;
  }
  h = dos_open(name);
  if (h < 0) {
    say("KTEST: cannot open the script\r\n");
    return 255;
  }
  n = dos_read(h, script_text, sizeof script_text);
  dos_close(h);
  if (n < 0 || n == (int)sizeof script_text) {
    say("KTEST: the script cannot be read whole (4 KiB at most)\r\n");
    return 255;
  }
  if (!ks_parse(&script, script_text, n)) {
    char line[8];
    say("KTEST: the script does not parse, line ");
    line[format_number(line, script.error_line)] = 0;
    say(line);
    say("\r\n");
    return 255;
  }

  /* The program and its command tail ("length, text, CR"). */
  for (i = 0; script.run[i] && script.run[i] != ' '; ++i) path[i] = script.run[i];
  path[i] = 0;
  for (j = 0; script.run[i]; ++i) tail[1 + j++] = script.run[i];
  tail[0] = (char)j;
  tail[1 + j] = '\r';

  /* Only this image stays ours; the rest of memory is the program's. */
  r.ax = 0x4a00;
  r.bx = (unsigned short)(unsigned long)__image_paragraphs;
  int21(&r);

  old_int16 = dos_get_vector(0x16);
  old_int1a = dos_get_vector(0x1a);
  old_int21 = dos_get_vector(0x21);
  dos_set_vector(0x16, far_pointer(int16_hook));
  dos_set_vector(0x1a, far_pointer(int1a_hook));
  dos_set_vector(0x21, far_pointer(int21_hook));

  block[0] = 0; /* the environment is ours */
  block[1] = (unsigned short)(unsigned long)tail;
  block[2] = our_segment();
  block[3] = 0x5c;
  block[4] = our_segment();
  block[5] = 0x6c;
  block[6] = our_segment();
  error = dos_exec(path, block);

  /* Dumps left at the end show the screen the program left behind. */
  while (script.pos < script.count && script.cmd[script.pos].kind == KS_DUMP) {
    dump_screen(script.cmd[script.pos].name);
    ks_dumped(&script);
  }
  dos_set_vector(0x21, old_int21);
  dos_set_vector(0x1a, old_int1a);
  dos_set_vector(0x16, old_int16);

  if (alarm_log_used) dos_write_file("ALARMS.TXT", alarm_log, alarm_log_used);
  if (error) {
    char t[40] = "cannot run the program: DOS error ";
    unsigned k = 34;
    k += format_number(t + k, error);
    t[k++] = '\r';
    t[k++] = '\n';
    dos_write_file("RC.TXT", t, k);
    return 255;
  }
  r.ax = 0x4d00;
  int21(&r);
  code = r.ax & 0xff;
  write_exit_code(code, r.ax >> 8);
  return code;
}
