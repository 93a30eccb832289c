// The information box: the lines of the info= file in a frame beside the top menu.
#pragma once
#include <string>

#include "launcher/state/context.h"

namespace karvel {

// Reads the file once, cut to the room beside the top menu's window.
void load_info_text(Launcher& k, const std::string& path,
                    platform::NameText form = platform::NameText::kShiftJis);
void draw_info_box(Launcher& k);

}  // namespace karvel
