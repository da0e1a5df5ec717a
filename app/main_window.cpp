// The program's entry and its only window: the picture is drawn once,
// before the window appears, and copied to the window on every paint.
#include "analysis.h"
#include "picture.h"
#include "win32.h"
#include "window_size.h"

namespace {

constexpr wchar_t window_name[] = L"tonmira_scope";

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC paint_dc = BeginPaint(window, &paint);
      copy_to_window(paint_dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, w_param, l_param);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int show_command) {
  WNDCLASSW window_class{};
  window_class.style = 0;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = window_name;
  RegisterClassW(&window_class);

  HWND window = CreateWindowExW(0, window_name, window_name, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, window_width, window_height, nullptr, nullptr,
                                instance, nullptr);
  create_picture(window);
  draw_spectrogram();
  ShowWindow(window, show_command);
  UpdateWindow(window);

  MSG message{};
  // GetMessageW gives -1 on error: that ends the loop too.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
