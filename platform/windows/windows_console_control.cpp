#include "platform/windows/windows_console_control.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {

std::atomic<uint32_t> g_pending{0};
std::atomic<bool> g_ctrl_c{false};
HANDLE g_wake = nullptr;      // set by the handler, waited on by the key loop
HANDLE g_wound_up = nullptr;  // set once the console is restored

// Runs on a thread of its own. For a closing console the system ends the
// process as soon as this returns, so it waits until the run is wound up.
BOOL WINAPI on_console_control(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      g_ctrl_c = true;
      SetEvent(g_wake);
      return TRUE;
    case CTRL_BREAK_EVENT:
      g_pending = CTRL_BREAK_EVENT;
      SetEvent(g_wake);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_pending = event;
      SetEvent(g_wake);
      WaitForSingleObject(g_wound_up, 4000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void install_console_control() {
  if (g_wake) return;
  g_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_wound_up = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_control, TRUE);
}

void* console_control_event() { return g_wake; }

uint32_t pending_console_control() { return g_pending; }

bool take_console_ctrl_c() {
  if (!g_ctrl_c.exchange(false)) return false;
  if (g_pending == 0) ResetEvent(g_wake);
  return true;
}

void end_by_console_control() {
  if (g_wound_up) SetEvent(g_wound_up);
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace platform
