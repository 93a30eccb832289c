/*
 * Runs the digest with the local time, stdout and stderr.
 */
#include "digest/digest.h"

int main(int argc, char** argv) {
  platform::StdoutConsole out;
  platform::StdoutConsole err(stderr);
  return digest::run_tobrin(argc, argv, platform::read_local_time(), out, err);
}
