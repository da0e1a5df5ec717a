#include "display_connection.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "desktop_scale.h"
#include "x_connection.h"

namespace {

XConnection connection;
const char* connect_problem = nullptr;  // the first connection's, once it failed
XErrorHandler default_error_handler = nullptr;

int report_lost_display(Display*) {
  std::fputs("tonmira_scope: lost the connection to the X display\n", stderr);
  std::_Exit(EXIT_FAILURE);
}

// Another client may destroy our window while requests to it are on their
// way; they fail, and the DestroyNotify already queued ends the window. Our
// requests name only our windows, so these are the only errors they can
// meet that way. Any other error is fatal, as by default.
int ignore_requests_to_gone_windows(Display* d, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return default_error_handler(d, error);
}

// Nullptr when connected, else why not, in a few words.
const char* open_connection() {
  connection.display = XOpenDisplay(nullptr);
  if (connection.display == nullptr) return "cannot open the X display (is DISPLAY set?)";
  XSetIOErrorHandler(report_lost_display);
  default_error_handler = XSetErrorHandler(ignore_requests_to_gone_windows);
  if (!choose_visual(connection.display, connection.visual)) {
    XCloseDisplay(connection.display);
    connection.display = nullptr;
    return "the X display offers no TrueColor visual";
  }
  // Xlib read the root window's RESOURCE_MANAGER when it connected.
  connection.desktop_scale =
      desktop_scale(XResourceManagerString(connection.display), std::getenv("GDK_SCALE"));
  char* names[] = {const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_DELETE_WINDOW"),
                   const_cast<char*>("_NET_WM_NAME"), const_cast<char*>("_NET_WM_PID"),
                   const_cast<char*>("UTF8_STRING")};
  Atom atoms[std::size(names)] = {};
  XInternAtoms(connection.display, names, static_cast<int>(std::size(names)), False, atoms);
  connection.atoms = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]};
  return nullptr;
}

}  // namespace

const XConnection& x_connection() { return connection; }

bool connect_display() {
  if (connection.display == nullptr && connect_problem == nullptr) {
    connect_problem = open_connection();
  }
  if (connect_problem == nullptr) return true;
  std::fprintf(stderr, "tonmira_scope: %s\n", connect_problem);
  return false;
}
