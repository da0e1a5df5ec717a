// Pictures as files: an uncompressed 8-bit RGB PNG of 0x00BBGGRR pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Pixels = std::vector<std::uint32_t>;  // 0x00BBGGRR, row by row

bool write_png(const std::string& path, int width, int height, const Pixels& pixels);
