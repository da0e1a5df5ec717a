// The process's window classes, one registry for the X11 windows and the
// headless ones: RegisterClassW records a class, CreateWindowExW finds it
// by name. As on Windows, a name is registered once: the first class of a
// name is kept, and RegisterClassW refuses another of that name (0).
#pragma once

#include <string>

#include "win32.h"

struct WindowClass {
  std::string name;  // UTF-8
  WNDPROC procedure;
  HCURSOR cursor;
};

// The class registered under `name` (UTF-8), or nullptr.
const WindowClass* find_window_class(const std::string& name);
