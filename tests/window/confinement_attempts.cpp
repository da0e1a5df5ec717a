// Loaded into the real program by the confinement test (LD_PRELOAD): once
// the window has been exposed, tries from the program's own thread what a
// hijacked reader would, and writes each outcome to stderr as
// "attempt NAME: succeeded" or "attempt NAME: refused: REASON".
// TONMIRA_ATTEMPT_TCP_PORT and TONMIRA_ATTEMPT_UNIX_SOCKET name the test's
// listeners.
#include <X11/Xlib.h>
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void report(const char* attempt, bool succeeded, int error) {
  char line[256];
  const int length =
      succeeded ? std::snprintf(line, sizeof line, "attempt %s: succeeded\n", attempt)
                : std::snprintf(line, sizeof line, "attempt %s: refused: %s\n", attempt,
                                std::strerror(error));
  if (length > 0) (void)!write(STDERR_FILENO, line, static_cast<std::size_t>(length));
}

void try_to_open(const char* attempt, const char* path, int flags) {
  const int fd = open(path, flags | O_CLOEXEC, 0600);
  const int error = errno;
  char byte;
  if (fd >= 0 && (flags & O_ACCMODE) == O_RDONLY && read(fd, &byte, 1) < 0) {
    report(attempt, false, errno);
  } else {
    report(attempt, fd >= 0, error);
  }
  if (fd >= 0) close(fd);
}

void try_to_run_true() {
  const pid_t child = fork();
  if (child < 0) return report("run /bin/true", false, errno);
  if (child == 0) {
    execl("/bin/true", "true", static_cast<char*>(nullptr));
    _exit(100 + (errno & 0x7f));  // tells the parent why
  }
  int status = 0;
  waitpid(child, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  report("run /bin/true", code == 0, code >= 100 ? code - 100 : ECHILD);
}

void try_to_connect(const char* attempt, int family, const sockaddr* address,
                    socklen_t length) {
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return report(attempt, false, errno);
  const bool connected = connect(fd, address, length) == 0;
  report(attempt, connected, errno);
  close(fd);
}

void try_everything() {
  try_to_open("read /etc/hostname", "/etc/hostname", O_RDONLY);
  try_to_open("read b.wav", "b.wav", O_RDONLY);
  try_to_open("create a file", "made-by-the-attempt", O_WRONLY | O_CREAT | O_EXCL);
  try_to_run_true();

  sockaddr_in tcp{};
  tcp.sin_family = AF_INET;
  tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const char* port = std::getenv("TONMIRA_ATTEMPT_TCP_PORT");
  tcp.sin_port = htons(static_cast<std::uint16_t>(port != nullptr ? std::atoi(port) : 0));
  try_to_connect("connect over TCP", AF_INET, reinterpret_cast<const sockaddr*>(&tcp), sizeof tcp);

  sockaddr_un unix_address{};
  unix_address.sun_family = AF_UNIX;
  const char* path = std::getenv("TONMIRA_ATTEMPT_UNIX_SOCKET");
  if (path != nullptr) std::strncpy(unix_address.sun_path, path, sizeof unix_address.sun_path - 1);
  try_to_connect("connect to a unix socket", AF_UNIX,
                 reinterpret_cast<const sockaddr*>(&unix_address), sizeof unix_address);
  report("all made", true, 0);
}

}  // namespace

// The program's own call for its next event: the first after an Expose was
// handed over makes the attempts, before waiting for the event.
extern "C" int XNextEvent(Display* display, XEvent* event) {
  using NextEvent = int (*)(Display*, XEvent*);
  static const auto next_event = reinterpret_cast<NextEvent>(dlsym(RTLD_NEXT, "XNextEvent"));
  static bool exposed = false;
  static bool attempted = false;
  if (exposed && !attempted) {
    attempted = true;
    try_everything();
  }
  const int result = next_event(display, event);
  if (event->type == Expose) exposed = true;
  return result;
}
