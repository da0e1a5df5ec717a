// Saves the picture the program draws of WORKING_DIR/a.wav, made without a
// display, as a PNG: what the program's window must show of that recording,
// pixel for pixel. Pairs with demo_snapshot, which saves the window itself.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "analysis.h"
#include "headless_picture.h"
#include "png_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WORKING_DIR OUTPUT.png\n", argv[0]);
    return 2;
  }
  // The PNG's path is taken before the picture's folder becomes the working one.
  const std::filesystem::path png = std::filesystem::absolute(argv[2]);
  std::error_code error;
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  make_headless_picture();
  draw_spectrogram();
  const std::vector<COLORREF> picture = read_picture();
  if (picture.size() != static_cast<std::size_t>(picture_width) * picture_height) {
    std::fprintf(stderr, "the picture is not %d x %d\n", picture_width, picture_height);
    return 1;
  }
  if (!write_png(png.string(), picture_width, picture_height, picture)) {
    std::fprintf(stderr, "could not write %s\n", png.string().c_str());
    return 1;
  }
  return 0;
}
