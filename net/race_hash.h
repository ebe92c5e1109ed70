// SPDX-License-Identifier: GPL-3.0-or-later
// Hashes both sides compare: what the race starts from, and the race state after a pass.
#pragma once
#include <cstdint>

// The pictures loaded and the track the race starts on (grid, start cells, checkpoints,
// waypoints and the cars placed), after the set-up. Equal on two machines whose pictures and
// default track are the same and who were given the same answers, seeds and named track.
std::uint64_t startHash();
// The cars, the random seed and the pass: equal on both sides as long as their races agree.
std::uint64_t stateHash(std::int64_t pass);
