// What confining the program costs before its first paint: confine_process()
// timed in RUNS fresh processes (each can be confined once; each is this
// program started again, not a fork, whose first writes would copy pages),
// median and quartiles in microseconds. Started through tests/window's
// hide_confinement_calls, it times the layers the kernel seems to offer.
// Usage: confinement_cost [RUNS]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "confinement.h"

extern char** environ;

namespace {

// One run in this process: the time on stdout.
int time_once() {
  const auto start = std::chrono::steady_clock::now();
  confine_process();
  const auto end = std::chrono::steady_clock::now();
  std::printf("%.3f\n", std::chrono::duration<double, std::micro>(end - start).count());
  return 0;
}

// Starts this program with --once; its time, or a negative number.
double time_in_fresh_process() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  char self[] = "/proc/self/exe";
  char once[] = "--once";
  char* argv[] = {self, once, nullptr};
  pid_t child = -1;
  const int status = posix_spawn(&child, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string output;
  char buffer[64];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
  close(fds[0]);
  if (status != 0) return -1;
  waitpid(child, nullptr, 0);
  return output.empty() ? -1 : std::atof(output.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--once") == 0) return time_once();
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
  std::vector<double> times_us;
  for (int run = 0; run < runs; ++run) {
    const double us = time_in_fresh_process();
    if (us < 0) return 1;
    times_us.push_back(us);
  }
  std::printf("confine_process, %d fresh processes: median %.1f us [%.1f .. %.1f]\n", runs,
              quantile(times_us, 0.5), quantile(times_us, 0.25), quantile(times_us, 0.75));
  return 0;
}
