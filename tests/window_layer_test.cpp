// The window layer in this process, on a private Xvfb server, with a second
// connection acting as the window manager: it decides when our window is
// mapped, so paints before that moment would show up as lost paints.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "picture.h"
#include "test_support.h"
#include "window_probe.h"

namespace {

using namespace std::chrono_literals;

int paints = 0;
int destroys = 0;

LRESULT CALLBACK counting_proc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_PAINT: {
      ++paints;
      PAINTSTRUCT paint;
      copy_to_window(BeginPaint(window, &paint));
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      ++destroys;
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcW(window, message, w_param, l_param);
  }
}

// The next event of this type the window manager connection receives.
XEvent next_event_of_type(Display* display, int type) {
  XEvent event;
  do XNextEvent(display, &event);
  while (event.type != type);
  return event;
}

TEST(WindowLayer, PaintsOnlyOnceViewableUpdateWindowPaintsAtOnceAndADestroyEndsTheLoop) {
  ScratchFolder folder;
  XvfbServer server((folder.path() / "xvfb.log").string());
  ASSERT_TRUE(server.running());
  Display* manager = open_display(server.display(), 10s);
  ASSERT_NE(manager, nullptr);
  XSelectInput(manager, DefaultRootWindow(manager), SubstructureRedirectMask);
  XSync(manager, False);
  setenv("DISPLAY", server.display().c_str(), 1);

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = counting_proc;
  window_class.lpszClassName = L"layer_test";
  RegisterClassW(&window_class);
  HWND window = CreateWindowExW(0, L"layer_test", L"layer_test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 265, 270, nullptr, nullptr, nullptr, nullptr);
  create_picture(window);
  SetDCPenColor(g_picture_dc, RGB(200, 30, 60));
  for (int y = 10; y < 200; y += 7) draw_row_segment(5, y, 240);
  const Pixels expected = read_picture();

  ShowWindow(window, SW_SHOWDEFAULT);
  const Window x_window = next_event_of_type(manager, MapRequest).xmaprequest.window;
  UpdateWindow(window);
  EXPECT_EQ(paints, 0) << "painted a window the server has not mapped";

  // The manager maps it: the first Expose brings exactly one paint.
  XMapWindow(manager, x_window);
  XSync(manager, False);
  MSG message{};
  while (paints == 0 && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  EXPECT_EQ(paints, 1);
  EXPECT_TRUE(wait_for_pixels(manager, x_window, 249, 231, expected, 10s));
  UpdateWindow(window);
  EXPECT_EQ(paints, 1) << "UpdateWindow painted a window that needed no paint";

  // An expose that has arrived: UpdateWindow paints before it returns.
  send_exposes(manager, x_window, 3);
  XSync(manager, False);
  // The server writes the exposes to our connection in the same pass as the
  // reply above, but maybe just after it: give the writes time to land.
  std::this_thread::sleep_for(50ms);
  UpdateWindow(window);
  EXPECT_EQ(paints, 2);

  // Another client destroys the window: WM_DESTROY, then the quit message.
  XDestroyWindow(manager, x_window);
  XSync(manager, False);
  BOOL result = TRUE;
  while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) DispatchMessageW(&message);
  EXPECT_EQ(result, FALSE);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 0u);
  EXPECT_EQ(destroys, 1);
  XCloseDisplay(manager);
}

}  // namespace
