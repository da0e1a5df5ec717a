// The process entry on systems without WinMain.
#include <cstdlib>

#include "after_file_open.h"
#include "confinement.h"
#include "display_connection.h"
#include "win32.h"

int main() {
  // Connected before WinMain: without a display the program ends at once,
  // not after analysing a recording nobody would see.
  if (!connect_display()) return EXIT_FAILURE;
  // The recording is the last thing it opens: from then on it works with
  // what it holds (confinement.h).
  run_after_next_file_open(confine_process);
  return WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
}
