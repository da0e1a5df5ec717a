// The real program as the window tests start it, and the picture its window
// must show.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "analysis.h"
#include "test_support.h"
#include "window_probe.h"

// The command that starts the program: through the build's emulator
// (TONMIRA_SCOPE_LAUNCHER) where it runs on another processor.
inline std::vector<std::string> program_command() {
  std::istringstream launcher(TONMIRA_SCOPE_LAUNCHER);
  std::vector<std::string> command;
  for (std::string word; launcher >> word;) command.push_back(word);
  command.push_back(TONMIRA_SCOPE_PATH);
  return command;
}

// Writes `file` as "a.wav" in the working folder and returns the picture the
// library draws of it without a display: what the window must show.
inline Pixels expected_picture_of(const Bytes& file) {
  write_file("a.wav", file);
  make_headless_picture();
  draw_spectrogram();
  return read_picture();
}
