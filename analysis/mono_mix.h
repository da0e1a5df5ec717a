// The signal the sweep analyses: one value per frame.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis.h"

// For frames first_frame .. first_frame + frame_count - 1 (all inside the
// recording): the mean of each frame's channels, summed in double in
// channel order, divided by the channel count and rounded to float. One
// channel gives exactly its samples.
std::vector<float> read_mono_frames(const Recording& recording, std::int64_t first_frame,
                                    std::int64_t frame_count);
