#include "digest/digest.h"

int main(int argc, char** argv) {
  platform::StdoutConsole out;
  return digest::run_tobrin(argc, argv, platform::read_local_time(), out);
}
