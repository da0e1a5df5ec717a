#include "mono_mix.h"

#include <algorithm>

namespace {

// Frames are read in pieces of about this many samples, so that memory
// holds the mono frames and one piece, however many channels there are.
constexpr std::int64_t samples_per_piece = 64 * 1024;

}  // namespace

std::vector<float> read_mono_frames(const Recording& recording, std::int64_t first_frame,
                                    std::int64_t frame_count) {
  const std::int64_t channels = recording.channels;
  std::vector<float> mono(static_cast<std::size_t>(std::max<std::int64_t>(frame_count, 0)));
  const std::int64_t frames_per_piece = std::max<std::int64_t>(samples_per_piece / channels, 1);
  for (std::int64_t done = 0; done < frame_count; done += frames_per_piece) {
    const std::int64_t frames = std::min(frames_per_piece, frame_count - done);
    const SampleBlock piece = load_samples(recording, first_frame + done, frames);
    const float* sample = piece.data();
    // All of them, as the frames asked for lie inside the recording; never more.
    const auto frames_read = static_cast<std::int64_t>(piece.size()) / channels;
    for (std::int64_t frame = 0; frame < frames_read; ++frame) {
      double sum = 0.0;
      for (std::int64_t channel = 0; channel < channels; ++channel) sum += *sample++;
      mono[static_cast<std::size_t>(done + frame)] =
          static_cast<float>(sum / static_cast<double>(channels));
    }
  }
  return mono;
}
