/* Time to the first frame of terminal menu programs, side by side.
 *
 * Each program runs in an 80 x 25 pseudo-terminal (openpty, fork, login_tty,
 * exec), the harness and the program pinned to one processor. Cursor
 * position requests are answered as soon as they are read, as a terminal
 * does. The first frame is there when its last part arrives: the arrival of
 * the last output before the program falls quiet (the quiet period itself,
 * QUIET_MS, is not counted). The programs take turns, the order rotating
 * each round, and each figure is the median of its runs.
 *
 * Usage: first_frame RUNS CPU NAME=COMMAND [NAME=COMMAND ...]
 *   COMMAND's arguments are separated by '|', so that one may hold spaces.
 *   A NAME that ends in '-mute' runs in a terminal that never answers.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

enum { QUIET_MS = 150, MAX_PROGRAMS = 8, MAX_ARGS = 64, MAX_RUNS = 1001, GIVE_UP_MS = 5000 };

struct program {
  const char* name;
  int mute;  /* the terminal never answers */
  char* argv[MAX_ARGS];
  double ms[MAX_RUNS];
  long bytes;
};

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* Answers each "\033[6n" in the chunk; the cursor is reported where a
 * terminal with one-cell box characters would have it. Good enough for
 * timing: the answer's content does not change what is drawn. */
static void answer_position_requests(int master, const char* buf, ssize_t n) {
  for (ssize_t i = 0; i + 3 < n; ++i)
    if (memcmp(buf + i, "\033[6n", 4) == 0 && write(master, "\033[24;3R", 7) < 0) return;
}

/* One run: milliseconds from fork to the last part of the first frame, or
 * a negative value when the program wrote nothing. */
static double one_run(struct program* p) {
  struct winsize ws = {25, 80, 0, 0};
  int master, slave;
  if (openpty(&master, &slave, NULL, NULL, &ws) != 0) return -1;
  double t0 = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    if (login_tty(slave) != 0) _exit(126);
    execv(p->argv[0], p->argv);
    _exit(127);
  }
  close(slave);
  double last = -1;
  long bytes = 0;
  char buf[65536];
  for (;;) {
    struct pollfd fd = {master, POLLIN, 0};
    int wait = last < 0 ? GIVE_UP_MS : QUIET_MS;
    int r = poll(&fd, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    last = now_ms();
    bytes += n;
    if (!p->mute) answer_position_requests(master, buf, n);
  }
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
  close(master);
  p->bytes = bytes;
  return last < 0 ? -1 : last - t0;
}

static int by_value(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double quantile(double* sorted, int n, double q) { return sorted[(int)(q * (n - 1) + 0.5)]; }

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s RUNS CPU NAME=COMMAND...\n", argv[0]);
    return 2;
  }
  int runs = atoi(argv[1]);
  int cpu = atoi(argv[2]);
  if (runs < 1 || runs > MAX_RUNS) runs = 41;
  int count = argc - 3;
  if (count > MAX_PROGRAMS) count = MAX_PROGRAMS;
  struct program programs[MAX_PROGRAMS];
  memset(programs, 0, sizeof programs);
  for (int i = 0; i < count; ++i) {
    char* entry = argv[3 + i];
    char* eq = strchr(entry, '=');
    if (!eq) {
      fprintf(stderr, "not NAME=COMMAND: %s\n", entry);
      return 2;
    }
    *eq = 0;
    programs[i].name = entry;
    programs[i].mute = strlen(entry) > 5 && strcmp(entry + strlen(entry) - 5, "-mute") == 0;
    int a = 0;
    for (char* tok = strtok(eq + 1, "|"); tok && a < MAX_ARGS - 1; tok = strtok(NULL, "|")) programs[i].argv[a++] = tok;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0) perror("sched_setaffinity (unpinned)");
  setenv("LANG", "C.UTF-8", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("TERM", "xterm", 1);

  for (int r = 0; r < runs; ++r)
    for (int j = 0; j < count; ++j) {
      struct program* p = &programs[(r + j) % count];
      p->ms[r] = one_run(p);
    }

  printf("%-9s %9s %9s %9s %7s\n", "program", "median ms", "p25 ms", "p75 ms", "bytes");
  double medians[MAX_PROGRAMS];
  for (int i = 0; i < count; ++i) {
    qsort(programs[i].ms, (size_t)runs, sizeof(double), by_value);
    medians[i] = quantile(programs[i].ms, runs, 0.5);
    printf("%-9s %9.3f %9.3f %9.3f %7ld\n", programs[i].name, medians[i], quantile(programs[i].ms, runs, 0.25),
           quantile(programs[i].ms, runs, 0.75), programs[i].bytes);
  }
  for (int i = 1; i < count; ++i)
    printf("first frame %s/%s: %.2f\n", programs[0].name, programs[i].name, medians[0] / medians[i]);
  printf("(%d runs each, interleaved, on processor %d)\n", runs, cpu);
  return 0;
}
