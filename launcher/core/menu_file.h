// The reader of the menu definition file (mode 0) and the timer state file (mode 1).
#pragma once
#include <cstdint>
#include <string>

#include "launcher/state/context.h"

namespace karvel {

inline constexpr int kMenuDefinition = 0;
inline constexpr int kTimerState = 1;

// Result codes of read_menu_file.
inline constexpr int16_t kReadOk = 0;
inline constexpr int16_t kCannotOpen = -1;
inline constexpr int16_t kNoEndMarker = -2;
inline constexpr int16_t kIdBeforeItem = -3;
inline constexpr int16_t kIdWithoutNumber = -4;
inline constexpr int16_t kSubBeforeItem = -5;
inline constexpr int16_t kSubWithoutNumber = -6;
inline constexpr int16_t kTooManyItems = -10;

int16_t read_menu_file(Launcher& k, const std::string& path, int mode);

// Caption and hotkey from an item line "[...]".
void parse_item_caption(std::string_view line, MenuItem& item);

}  // namespace karvel
