// The override store's first way of finding what a line supersedes: a walk
// over every entry, each stored line. Slow, plainly right: the index is
// compared with it.
#pragma once
#include <cstdint>
#include <string_view>

#include "launcher/state/context.h"

namespace karvel_oracle {

// Put into OverrideStore::walk.
void walk_and_mark(karvel::OverrideStore& store, bool item_line, int16_t id, std::string_view line);

}  // namespace karvel_oracle

namespace karvel_oracle {

// Everything reading the two files leaves behind, as text: both results,
// the store's bytes, the write-back's bytes, the settings, the schedule,
// the items' keys and what was printed. walk null: the index.
std::string read_outcome(const std::string& menu_path, const std::string& state_path, int hour, int minute,
                         karvel::SupersedeWalk walk);

}  // namespace karvel_oracle

namespace karvel_oracle {

// What a run takes from the two files at a fixed clock, as text: the
// reader's results, the settings, the schedule and the items' keys.
std::string run_outcome(const std::string& menu_path, const std::string& state_path, int hour, int minute);
// The state file as the rewrite writes it after that run.
std::string rewritten(const std::string& menu_path, const std::string& state_path, int hour, int minute);

}  // namespace karvel_oracle

namespace karvel_oracle {

// What a run takes from the two files and the state file the rewrite would
// write, with the store compacted as it fills or (compacts false) keeping
// every entry to the end.
std::string kept_outcome(const std::string& menu_path, const std::string& state_path, int hour, int minute,
                         bool compacts);

}  // namespace karvel_oracle
