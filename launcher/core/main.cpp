/*
 * Hands the command line to posix_main with a factory for the platform object.
 */
#include <memory>

#include "launcher/core/posix_main.h"
#include "platform/posix/posix_platform.h"

#ifndef KARVEL_WAKEALARM_PATH
// Applies only when the build defines no path itself.
#define KARVEL_WAKEALARM_PATH "/sys/class/rtc/rtc0/wakealarm"
#endif

int main(int argc, char** argv) {
  return karvel::posix_main(argc, argv, [] { return std::make_unique<platform::PosixPlatform>(KARVEL_WAKEALARM_PATH); });
}
