// The window calls a build without a display (TONMIRA_HEADLESS_ONLY: riscv64,
// which has no X11 to link) needs for the headless picture: windows that are
// made and measured, never shown. Their client area is the window less the
// frame window.cpp takes off too (window_frame.h), so the picture has the
// same size.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi_objects.h"
#include "utf8.h"
#include "win32.h"
#include "window_classes.h"
#include "window_frame.h"

namespace {

struct HeadlessWindow {
  WNDPROC procedure;
  RECT client;
  DeviceContext dc;
};

std::vector<std::unique_ptr<HeadlessWindow>> windows;

HeadlessWindow* window_of(HWND handle) { return reinterpret_cast<HeadlessWindow*>(handle); }

}  // namespace

HWND CreateWindowExW(DWORD /*ex_style*/, LPCWSTR class_name, LPCWSTR /*window_name*/,
                     DWORD /*style*/, int /*x*/, int /*y*/, int width, int height,
                     HWND /*parent*/, HMENU /*menu*/, HINSTANCE /*instance*/, LPVOID /*param*/) {
  const WindowClass* found = find_window_class(to_utf8(class_name));
  if (found == nullptr) return nullptr;
  auto& window = windows.emplace_back(new HeadlessWindow{
      found->procedure,
      {0, 0, client_side(width, 2 * frame_side), client_side(height, frame_top + frame_bottom)},
      {}});
  window->dc.is_window_dc = true;
  return reinterpret_cast<HWND>(window.get());
}

LRESULT DefWindowProcW(HWND /*handle*/, UINT /*message*/, WPARAM /*w_param*/,
                       LPARAM /*l_param*/) {
  return 0;
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
  if (handle == nullptr || rect == nullptr) return FALSE;
  *rect = window_of(handle)->client;
  return TRUE;
}

HDC GetDC(HWND handle) {
  return handle != nullptr ? reinterpret_cast<HDC>(&window_of(handle)->dc) : nullptr;
}

// Nothing is shown: what was copied to the window's DC is forgotten.
int ReleaseDC(HWND handle, HDC /*dc*/) {
  if (handle != nullptr) window_of(handle)->dc.window_copies.clear();
  return 1;
}
