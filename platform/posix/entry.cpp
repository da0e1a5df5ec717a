// The process entry on systems without WinMain.
#include "win32.h"

int main() { return WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT); }
