// The window class registry, shared by the X11 windows and the headless
// ones: a name is registered once, and the first class of a name is the one
// its windows get, as on Windows. The registry is the process's: each test
// uses names of its own.
#include <gtest/gtest.h>

#include "win32.h"
#include "window_classes.h"

namespace {

LRESULT first_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(window, message, w, l);
}
LRESULT second_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(window, message, w, l);
}

WNDCLASSW window_class(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSW c{};
  c.lpszClassName = name;
  c.lpfnWndProc = procedure;
  return c;
}

HWND create(const wchar_t* class_name) {
  return CreateWindowExW(0, class_name, L"title", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                         CW_USEDEFAULT, 265, 270, nullptr, nullptr, nullptr, nullptr);
}

TEST(WindowClasses, TheFirstClassOfANameIsKeptAndASecondRefused) {
  const WNDCLASSW first = window_class(L"registry_twice", first_proc);
  const WNDCLASSW second = window_class(L"registry_twice", second_proc);
  const ATOM atom = RegisterClassW(&first);
  EXPECT_NE(atom, 0);
  EXPECT_EQ(RegisterClassW(&second), 0) << "a second class of a registered name";
  const WindowClass* found = find_window_class("registry_twice");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->procedure, &first_proc);
  EXPECT_NE(create(L"registry_twice"), nullptr);

  const WNDCLASSW other = window_class(L"registry_other", second_proc);
  const ATOM other_atom = RegisterClassW(&other);
  EXPECT_NE(other_atom, 0);
  EXPECT_NE(other_atom, atom);
  ASSERT_NE(find_window_class("registry_other"), nullptr);
  EXPECT_EQ(find_window_class("registry_other")->procedure, &second_proc);
}

TEST(WindowClasses, IncompleteClassesAndUnknownNamesAreRefused) {
  const WNDCLASSW no_procedure = window_class(L"registry_no_procedure", nullptr);
  const WNDCLASSW no_name = window_class(nullptr, first_proc);
  EXPECT_EQ(RegisterClassW(nullptr), 0);
  EXPECT_EQ(RegisterClassW(&no_procedure), 0);
  EXPECT_EQ(RegisterClassW(&no_name), 0);
  EXPECT_EQ(find_window_class("registry_no_procedure"), nullptr);
  EXPECT_EQ(create(L"registry_no_procedure"), nullptr);
  EXPECT_EQ(create(L"registry_never_registered"), nullptr);
}

}  // namespace
