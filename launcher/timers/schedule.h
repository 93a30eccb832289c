// The schedule keeps only the start time that comes soonest.
#pragma once
#include <cstdint>

#include "launcher/state/context.h"

namespace karvel {

void offer_start_time(Launcher& k, int32_t hour, int32_t minute, int16_t id);
void offer_start_after(Launcher& k, int32_t minutes, int16_t id);
void offer_start_series(Launcher& k, int32_t first_hour, int32_t first_minute, int32_t last_hour,
                        int32_t last_minute, int32_t interval, int16_t id);

}  // namespace karvel
