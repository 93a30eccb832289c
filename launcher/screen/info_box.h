// The information box: the lines of the info= file in a frame beside the top menu.
#pragma once
#include <string>

#include "launcher/state/context.h"

namespace karvel {

// Reads the file once and lays the box out (lay_out_info_box).
void load_info_text(Launcher& k, const std::string& path,
                    platform::NameText form = platform::NameText::kShiftJis);
// The lines read, cut to the room beside the window drawn last (the top
// menu's) at the present size; the box's column is fixed again at the next
// drawing. At start-up and after every change of size.
void lay_out_info_box(Launcher& k);
void draw_info_box(Launcher& k);

}  // namespace karvel
