#include "window_classes.h"

#include <cstddef>
#include <vector>

#include "utf8.h"

namespace {

// Class atoms are 0xC000 .. 0xFFFF, as Windows numbers registered classes.
constexpr unsigned first_class_atom = 0xC000;
constexpr std::size_t max_classes = 0x10000 - first_class_atom;

std::vector<WindowClass> classes;

}  // namespace

const WindowClass* find_window_class(const std::string& name) {
  for (const WindowClass& window_class : classes) {
    if (window_class.name == name) return &window_class;
  }
  return nullptr;
}

ATOM RegisterClassW(const WNDCLASSW* window_class) {
  if (window_class == nullptr || window_class->lpfnWndProc == nullptr ||
      window_class->lpszClassName == nullptr || classes.size() == max_classes) {
    return 0;
  }
  std::string name = to_utf8(window_class->lpszClassName);
  if (find_window_class(name) != nullptr) return 0;
  classes.push_back({std::move(name), window_class->lpfnWndProc, window_class->hCursor});
  return static_cast<ATOM>(first_class_atom + classes.size() - 1);
}
