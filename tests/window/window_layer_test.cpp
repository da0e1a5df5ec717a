// The window layer in this process, on a private Xvfb server, with a second
// connection acting as the window manager: it decides when our window is
// mapped, so paints before that moment would show up as lost paints.
#include <X11/cursorfont.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "picture.h"
#include "test_support.h"
#include "window_probe.h"
#include "window_size.h"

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

// The layer keeps one display connection for the process: every test here
// uses the same server, which DISPLAY names.
const XvfbServer& server() {
  static const XvfbServer shared((std::filesystem::temp_directory_path() /
                                  ("window_layer_test_xvfb_" + std::to_string(getpid()) + ".log"))
                                     .string());
  setenv("DISPLAY", shared.display().c_str(), 1);
  return shared;
}

// The next event of this type the window manager connection receives.
XEvent next_event_of_type(Display* display, int type) {
  XEvent event;
  do XNextEvent(display, &event);
  while (event.type != type);
  return event;
}

TEST(WindowLayer, PaintsOnlyOnceViewableUpdateWindowPaintsAtOnceAndADestroyEndsTheLoop) {
  ASSERT_TRUE(server().running());
  Display* manager = open_display(server().display(), 10s);
  ASSERT_NE(manager, nullptr);
  XSelectInput(manager, DefaultRootWindow(manager), SubstructureRedirectMask);
  XSync(manager, False);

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

  // Copies to a DC from GetDC show when ReleaseDC hands it back, not before.
  SetDCPenColor(g_picture_dc, RGB(20, 140, 90));
  for (int y = 12; y < 200; y += 7) draw_row_segment(5, y, 240);
  const Pixels redrawn = read_picture();
  HDC dc = GetDC(window);
  copy_to_window(dc);
  XSync(manager, False);
  EXPECT_EQ(read_window(manager, x_window, 249, 231), expected) << "shown before ReleaseDC";
  ReleaseDC(window, dc);
  EXPECT_TRUE(wait_for_pixels(manager, x_window, 249, 231, redrawn, 10s));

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

LRESULT CALLBACK default_proc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message == WM_PAINT) ++paints;
  return DefWindowProcW(window, message, w_param, l_param);
}

// A 265 x 270 window of a class of its own (named and titled `class_name`),
// shown and pumped until its first paint.
HWND show_until_painted(const wchar_t* class_name, HCURSOR cursor) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = default_proc;
  window_class.hCursor = cursor;
  window_class.lpszClassName = class_name;
  RegisterClassW(&window_class);
  HWND window = CreateWindowExW(0, class_name, class_name, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 265, 270, nullptr, nullptr, nullptr, nullptr);
  const int paints_before = paints;
  ShowWindow(window, SW_SHOWDEFAULT);
  UpdateWindow(window);
  MSG message{};
  while (paints == paints_before && GetMessageW(&message, nullptr, 0, 0) > 0)
    DispatchMessageW(&message);
  return window;
}

// The client area is the window less its frame (8 pixels each side and at
// the bottom, 31 at the top), and empty when the frame takes it all. The
// layer has no default size: CW_USEDEFAULT (INT_MIN) gets an empty one.
// The program's window, at the size it states, has the picture's size as
// its client area, as on a 96-DPI Windows desktop.
TEST(WindowLayer, ClientAreaIsTheWindowLessItsFrame) {
  struct Case {
    const char* name;
    int width;
    int height;
    LONG client_width;
    LONG client_height;
  };
  const Case cases[] = {{"the program's window", 265, 270, 249, 231},
                        {"the program's window as it states it", window_width, window_height,
                         picture_width, picture_height},
                        {"just the frame", 16, 39, 0, 0},
                        {"smaller than the frame", 10, 20, 0, 0},
                        {"CW_USEDEFAULT size", CW_USEDEFAULT, CW_USEDEFAULT, 0, 0}};
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = default_proc;
  window_class.lpszClassName = L"client_area_class";
  RegisterClassW(&window_class);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = CreateWindowExW(0, L"client_area_class", L"client_area_class",
                                  WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, c.width,
                                  c.height, nullptr, nullptr, nullptr, nullptr);
    RECT client{-1, -1, -1, -1};
    ASSERT_EQ(GetClientRect(window, &client), TRUE);
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, c.client_width);
    EXPECT_EQ(client.bottom, c.client_height);
    DefWindowProcW(window, WM_CLOSE, 0, 0);
  }
}

TEST(WindowLayer, AWindowShowsItsClassCursorOrLeavesThePointerAlone) {
  ASSERT_TRUE(server().running());
  Display* probe = open_display(server().display(), 10s);
  ASSERT_NE(probe, nullptr);
  // Our windows appear at (0, 0) and are smaller than this.
  const Window root = DefaultRootWindow(probe);
  const CursorLook root_cursor = cursor_at(probe, root, 600, 400);
  ASSERT_FALSE(root_cursor.pixels.empty());
  // An arrow the probe makes itself, read the same way: on the root for a moment.
  const Cursor probe_arrow = XCreateFontCursor(probe, XC_left_ptr);
  XDefineCursor(probe, root, probe_arrow);
  const CursorLook arrow_cursor = cursor_at(probe, root, 600, 400);
  XUndefineCursor(probe, root);
  XFreeCursor(probe, probe_arrow);
  ASSERT_NE(arrow_cursor, root_cursor);

  struct Case {
    const wchar_t* class_name;
    const char* title;
    HCURSOR cursor;
    const CursorLook& expected;
  };
  const Case cases[] = {
      {L"arrow_class", "arrow_class", LoadCursorW(nullptr, IDC_ARROW), arrow_cursor},
      {L"no_cursor_class", "no_cursor_class", nullptr, root_cursor}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    HWND window = show_until_painted(c.class_name, c.cursor);
    const Window x_window = wait_for_window(probe, c.title, 10s);
    ASSERT_NE(x_window, 0u);

    // The arrow, or the root's when the class has no cursor.
    EXPECT_EQ(cursor_at(probe, x_window, 100, 100), c.expected);
    DefWindowProcW(window, WM_CLOSE, 0, 0);
  }
  XCloseDisplay(probe);
}

TEST(WindowLayer, AWindowNamesItsProcessAndHost) {
  ASSERT_TRUE(server().running());
  Display* probe = open_display(server().display(), 10s);
  ASSERT_NE(probe, nullptr);
  HWND window = show_until_painted(L"process_class", nullptr);
  const Window x_window = wait_for_window(probe, "process_class", 10s);
  ASSERT_NE(x_window, 0u);

  EXPECT_EQ(window_pid(probe, x_window), std::optional<long>(getpid()));
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(window_client_machine(probe, x_window), std::optional<std::string>(host));
  DefWindowProcW(window, WM_CLOSE, 0, 0);
  XCloseDisplay(probe);
}

}  // namespace
