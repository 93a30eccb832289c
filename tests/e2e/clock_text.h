// The clock as the launcher draws it, "%2d/%02d %2d:%02d:%02d": month and
// hour are padded with a blank, so January before ten shows " 1/04  9:05:12".
#pragma once
#include <string>

// The clock's 14 cells.
inline const std::string kClockCells = "[ 1]\\d/[0-3]\\d [ 12]\\d:[0-5]\\d:[0-5]\\d";
// The same without the month's first cell, for a search in what was sent,
// where that cell may have been stepped over when it did not change.
inline const std::string kClockSent = "\\d/[0-3]\\d [ 12]\\d:[0-5]\\d:[0-5]\\d";
