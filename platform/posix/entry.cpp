// The process entry on systems without WinMain.
#include <cstdio>
#include <cstdlib>

#include "posix/x11_display.h"
#include "win32.h"

int main() {
  // Connected before WinMain: without a display the program ends at once,
  // not after analysing a recording nobody would see.
  if (const char* problem = x11_connect()) {
    std::fprintf(stderr, "tonmira_scope: %s\n", problem);
    return EXIT_FAILURE;
  }
  return WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
}
