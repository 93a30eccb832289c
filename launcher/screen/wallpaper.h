// The background: a repeated text pattern or what a command prints; it also
// erases closed windows. And the Next Timer text on row 0.
#pragma once
#include <string>

#include "launcher/state/context.h"

namespace karvel {

// Splits an inline pattern from wallpaper= (which is then emptied), or
// keeps it as the wallpaper command.
void prepare_wallpaper(Launcher& k);
// Runs the wallpaper command if there is one (1), else 0; shows Next Timer.
int run_wallpaper_command(Launcher& k);
void show_next_timer(Launcher& k);
// The background as start-up paints it: the command's, the pattern, or with
// neither only the Next Timer text.
void paint_background(Launcher& k);
void paint_wallpaper(Launcher& k);
void repaint_wallpaper_rect(Launcher& k, int left, int top, int height, int width);
std::string wallpaper_row_text(const Launcher& k, int row);
void paint_wallpaper_span(Launcher& k, int x, int row, int w);

}  // namespace karvel
