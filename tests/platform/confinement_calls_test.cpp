// The system calls the confinement refuses, and those the program lives on,
// each made for real in a confined child process with arguments that do no
// harm: a refused call answers EPERM (unconfined, these arguments give
// another error or succeed); an allowed one answers anything but EPERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "confinement.h"

namespace {

struct Call {
  const char* name;
  long number;
  long arguments[6];
};

#define CALL(name, ...) Call{#name, SYS_##name, {__VA_ARGS__}}

// The sanitizer build's leak check attaches to the program's threads at exit.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEAK_CHECKED_BUILD 1
#endif
#endif

const std::vector<Call> refused = {
    CALL(execve, 0, 0, 0),
    CALL(execveat, -1, 0, 0, 0, 0),
    CALL(socket, -1, 0, 0),
    CALL(socketpair, -1, 0, 0, 0),
    CALL(connect, -1, 0, 0),
    CALL(bind, -1, 0, 0),
    CALL(listen, -1, 0),
    CALL(accept4, -1, 0, 0, 0),
#ifndef LEAK_CHECKED_BUILD
    CALL(ptrace, -1, 0, 0, 0),
#endif
    CALL(process_vm_readv, 0, 0, 0, 0, 0, 0),
    CALL(process_vm_writev, 0, 0, 0, 0, 0, 0),
    CALL(mount, 0, 0, 0, 0, 0),
    CALL(umount2, 0, 0),
    CALL(unshare, 0),
    CALL(setns, -1, 0),
    CALL(fsopen, 0, 0),
    CALL(bpf, -1, 0, 0),
    CALL(perf_event_open, 0, 0, -1, -1, 0),
    CALL(keyctl, -1, 0, 0, 0, 0),
    CALL(add_key, 0, 0, 0, 0, 0),
    CALL(request_key, 0, 0, 0, 0),
    CALL(personality, -1),  // 0xffffffff: asks, changes nothing
    CALL(open_by_handle_at, -1, 0, 0),
    CALL(io_uring_setup, 0, 0),
    CALL(openat, AT_FDCWD, reinterpret_cast<long>("/"), O_RDONLY),
    CALL(mkdirat, -1, 0, 0),
    CALL(mknodat, -1, 0, 0, 0),
    CALL(linkat, -1, 0, -1, 0, 0),
    CALL(symlinkat, 0, -1, 0),
    CALL(renameat2, -1, 0, -1, 0, 0),
    CALL(unlinkat, -1, 0, 0),
    CALL(truncate, 0, 0),
#ifdef SYS_open
    CALL(open, reinterpret_cast<long>("/"), O_RDONLY),
    CALL(creat, 0, 0),
    CALL(unlink, 0),
#endif
#ifdef SYS_accept
    CALL(accept, -1, 0, 0),
#endif
#ifdef SYS_socketcall
    CALL(socketcall, -1, 0),
#endif
};

const timespec no_time{};  // a wait that returns at once

const std::vector<Call> allowed = {
    CALL(read, -1, 0, 0),
    CALL(write, -1, 0, 0),
    CALL(writev, -1, 0, 0),
    CALL(pread64, -1, 0, 0, 0),
    CALL(lseek, -1, 0, 0),
    CALL(close, -1),
    CALL(fcntl, -1, F_GETFL),
    CALL(ioctl, -1, 0, 0),
    CALL(ppoll, 0, 0, reinterpret_cast<long>(&no_time), 0, 0),
    CALL(recvmsg, -1, 0, 0),
    CALL(sendmsg, -1, 0, 0),
    CALL(recvfrom, -1, 0, 0, 0, 0, 0),
    CALL(sendto, -1, 0, 0, 0, 0, 0),
    CALL(shutdown, -1, 0),
#ifdef SYS_mmap
    CALL(mmap, 0, 0, 0, 0, -1, 0),
#endif
    CALL(munmap, 0, 0),
    CALL(brk, 0),
    CALL(getpid),
    CALL(prctl, PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0),
    CALL(clock_gettime, -1, 0),
    CALL(rt_sigprocmask, -1, 0, 0, 8),
    CALL(futex, 0, -1, 0, 0, 0, 0),
};

// Why a seccomp filter cannot be installed here, or nothing if it can.
std::string seccomp_problem() {
  const pid_t child = fork();
  if (child == 0) {
    sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    const sock_fprog program{1, &allow};
    const bool installed = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
    _exit(installed ? 0 : errno);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return std::string("prctl(PR_SET_SECCOMP): ") +
         std::strerror(WIFEXITED(status) ? WEXITSTATUS(status) : ECHILD);
}

// Each call made in a confined child: "name: answer" for each whose answer
// is not as `refuse` says; the child's own failure otherwise.
std::string wrong_answers(const std::vector<Call>& calls, bool refuse) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    alarm(10);  // a call that blocks ends the child, and the test fails
    confine_process();
    std::string wrong;
    for (const Call& call : calls) {
      const long* a = call.arguments;
      const long result = syscall(call.number, a[0], a[1], a[2], a[3], a[4], a[5]);
      const bool refused = result == -1 && errno == EPERM;
      if (refused != refuse) {
        wrong += std::string(call.name) + ": " +
                 (result == -1 ? std::strerror(errno) : "returned " + std::to_string(result)) + "\n";
      }
    }
    (void)!write(fds[1], wrong.data(), wrong.size());
    _exit(0);
  }
  close(fds[1]);
  std::string wrong;
  char buffer[256];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) wrong.append(buffer, got);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) wrong += "the child did not exit cleanly\n";
  return wrong;
}

TEST(ConfinementCalls, RefusesEachCallItMustWithEperm) {
  if (const std::string problem = seccomp_problem(); !problem.empty()) {
    GTEST_SKIP() << "no seccomp filters here (" << problem << "): the program runs unconfined";
  }
  EXPECT_EQ(wrong_answers(refused, true), "");
}

TEST(ConfinementCalls, LeavesTheCallsTheProgramLivesOn) {
  if (const std::string problem = seccomp_problem(); !problem.empty()) {
    GTEST_SKIP() << "no seccomp filters here (" << problem << "): the program runs unconfined";
  }
  EXPECT_EQ(wrong_answers(allowed, false), "");
}

// Unconfined, the same arguments meet no EPERM: the refusals above are the
// confinement's. The calls that need privileges the tests may lack are noted
// rather than failed where the kernel refuses them itself.
TEST(ConfinementCalls, TheRefusedCallsArgumentsAloneAreNotRefused) {
  // Where nothing is refused there is nothing to tell apart (and qemu-user
  // answers some of these arguments with EPERM of its own).
  if (const std::string problem = seccomp_problem(); !problem.empty()) {
    GTEST_SKIP() << "no seccomp filters here (" << problem << "): the program runs unconfined";
  }
  const std::string privileged = " mount umount2 setns unshare bpf perf_event_open fsopen "
                                 "open_by_handle_at ";
  std::string refused_anyway;
  std::string noted;
  for (const Call& call : refused) {
    const pid_t child = fork();
    if (child == 0) {
      const long* a = call.arguments;
      const long result = syscall(call.number, a[0], a[1], a[2], a[3], a[4], a[5]);
      _exit(result == -1 && errno == EPERM ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    const bool needs_privilege = privileged.find(" " + std::string(call.name) + " ") != std::string::npos;
    (needs_privilege ? noted : refused_anyway) += std::string(call.name) + " ";
  }
  if (!noted.empty()) {
    std::cout << "note: refused here unconfined too, for want of privileges: " << noted << "\n";
  }
  EXPECT_EQ(refused_anyway, "");
}

}  // namespace
