// Landlock and a seccomp filter, each as far as the kernel offers it. The
// program reads its recording through the handle it already holds and talks
// to the X server over the socket it already has; everything else a hijacked
// reader might try (other files, commands, the network, other processes)
// the kernel refuses.
#include "confinement.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define TONMIRA_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TONMIRA_LEAK_CHECKED 1
#endif
#ifdef TONMIRA_LEAK_CHECKED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Landlock's interface, spelled here as the kernel defines it so that older
// headers build it too. Its system call numbers are the same on every
// architecture.
#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#endif
#ifndef SYS_landlock_add_rule
#define SYS_landlock_add_rule 445
#endif
#ifndef SYS_landlock_restrict_self
#define SYS_landlock_restrict_self 446
#endif

struct LandlockRuleset {
  std::uint64_t handled_access_fs;
  std::uint64_t handled_access_net;  // from ABI 4
  std::uint64_t scoped;              // from ABI 6
};

constexpr unsigned landlock_ask_version = 1u << 0;

#ifdef TONMIRA_LEAK_CHECKED
struct __attribute__((packed)) LandlockPathBeneath {
  std::uint64_t allowed_access;
  std::int32_t parent_fd;
};
constexpr int landlock_rule_path_beneath = 1;
constexpr std::uint64_t read_file_and_folder = (1u << 2) | (1u << 3);

// The sanitizer build's leak check, at exit, lists the program's threads in
// /proc/PID/task (and then attaches to them, see refused_calls): that folder
// alone stays readable there.
void let_the_leak_check_list_threads(long ruleset_fd) {
  const int task_folder = open("/proc/self/task", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (task_folder < 0) return;
  const LandlockPathBeneath rule{read_file_and_folder, task_folder};
  syscall(SYS_landlock_add_rule, ruleset_fd, landlock_rule_path_beneath, &rule, 0);
  close(task_folder);
}
#endif

// Every filesystem right the ABI knows: ABI 1 has thirteen (execute, read,
// write, remove and make each kind of file); ABI 2 adds linking or renaming
// across folders, ABI 3 truncation, ABI 5 ioctl on devices.
std::uint64_t filesystem_rights(long abi) {
  std::uint64_t rights = (std::uint64_t{1} << 13) - 1;
  if (abi >= 2) rights |= std::uint64_t{1} << 13;
  if (abi >= 3) rights |= std::uint64_t{1} << 14;
  if (abi >= 5) rights |= std::uint64_t{1} << 15;
  return rights;
}

constexpr std::uint64_t tcp_bind_and_connect = 0b11;                // ABI 4
constexpr std::uint64_t abstract_unix_sockets_and_signals = 0b11;   // ABI 6

// Every right handled and none granted: no file can be opened, created,
// removed or executed, no TCP port bound or connected to, no abstract unix
// socket outside the program reached and no signal sent outside it.
void restrict_with_landlock() {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, landlock_ask_version);
  if (abi < 1) return;  // not built into this kernel, or turned off at boot
  const LandlockRuleset ruleset{filesystem_rights(abi), abi >= 4 ? tcp_bind_and_connect : 0,
                                abi >= 6 ? abstract_unix_sockets_and_signals : 0};
  // An older kernel takes only the fields its ABI knows.
  const std::size_t size = abi >= 6   ? sizeof ruleset
                           : abi >= 4 ? offsetof(LandlockRuleset, scoped)
                                      : offsetof(LandlockRuleset, handled_access_net);
  const long ruleset_fd = syscall(SYS_landlock_create_ruleset, &ruleset, size, 0);
  if (ruleset_fd < 0) return;
#ifdef TONMIRA_LEAK_CHECKED
  let_the_leak_check_list_threads(ruleset_fd);
#endif
  syscall(SYS_landlock_restrict_self, ruleset_fd, 0);
  close(static_cast<int>(ruleset_fd));
}

// The architecture whose system call numbers <sys/syscall.h> gives this
// build. A call made through another (a 32-bit call on x86-64) is refused.
#if defined(__x86_64__) && defined(__LP64__)
constexpr std::uint32_t native_architecture = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr std::uint32_t native_architecture = AUDIT_ARCH_I386;
#elif defined(__aarch64__) && !defined(__AARCH64EB__)
constexpr std::uint32_t native_architecture = AUDIT_ARCH_AARCH64;
#elif defined(__arm__) && !defined(__ARMEB__)
constexpr std::uint32_t native_architecture = AUDIT_ARCH_ARM;
#elif defined(__s390x__)
constexpr std::uint32_t native_architecture = AUDIT_ARCH_S390X;
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
constexpr std::uint32_t native_architecture = AUDIT_ARCH_PPC64LE;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr std::uint32_t native_architecture = AUDIT_ARCH_RISCV64;
#else
#define TONMIRA_NO_SECCOMP_ARCHITECTURE 1  // Landlock alone
#endif

#ifndef TONMIRA_NO_SECCOMP_ARCHITECTURE
// The calls refused, where this architecture has them. Opening and creating
// files too, for kernels without Landlock.
constexpr long refused_calls[] = {
    // running other programs
    SYS_execve, SYS_execveat,
    // the network and local sockets: Landlock leaves unix sockets with a
    // path (the session bus) open
    SYS_socket, SYS_socketpair, SYS_connect, SYS_bind, SYS_listen, SYS_accept4,
#ifdef SYS_accept
    SYS_accept,
#endif
#ifdef SYS_socketcall
    SYS_socketcall,
#endif
    // other processes' memory (the sanitizer build's leak check attaches to
    // the program's own threads at exit)
#ifndef TONMIRA_LEAK_CHECKED
    SYS_ptrace,
#endif
    SYS_process_vm_readv, SYS_process_vm_writev,
    // the view of the system
    SYS_mount, SYS_umount2, SYS_unshare, SYS_setns, SYS_fsopen, SYS_fsconfig, SYS_fsmount,
    SYS_fspick, SYS_move_mount, SYS_open_tree,
#ifdef SYS_umount
    SYS_umount,
#endif
    // the kernel's wider interfaces
    SYS_bpf, SYS_perf_event_open, SYS_keyctl, SYS_add_key, SYS_request_key, SYS_personality,
    SYS_open_by_handle_at, SYS_io_uring_setup,
    // opening and creating files
    SYS_openat, SYS_openat2, SYS_mkdirat, SYS_mknodat, SYS_linkat, SYS_symlinkat, SYS_renameat2,
    SYS_unlinkat, SYS_truncate,
#ifdef SYS_open
    SYS_open, SYS_creat, SYS_mkdir, SYS_mknod, SYS_link, SYS_symlink, SYS_rename, SYS_rmdir,
    SYS_unlink,
#endif
#ifdef SYS_renameat
    SYS_renameat,
#endif
#ifdef SYS_uselib
    SYS_uselib,
#endif
};

#ifdef TONMIRA_LEAK_CHECKED
// Lets `call` through where its argument `flags_argument` holds O_DIRECTORY.
void allow_opening_folders(std::vector<sock_filter>& filter, long call, int flags_argument) {
  const std::uint32_t flags = offsetof(seccomp_data, args) +
                              flags_argument * sizeof(std::uint64_t) +
                              (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
  filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 4));
  filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flags));
  filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_DIRECTORY, 0, 1));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
}
#endif

// A filter that answers EPERM to the refused calls and to any call of
// another architecture, and never kills: a C library that turns to another
// call finds an error it already handles, not a crash.
struct CallRun {
  std::uint32_t first;
  std::uint32_t last;
};

// The refused calls in ascending runs of consecutive numbers.
std::vector<CallRun> refused_runs() {
  std::vector<std::uint32_t> calls;
  for (const long call : refused_calls) calls.push_back(static_cast<std::uint32_t>(call));
  std::sort(calls.begin(), calls.end());
  std::vector<CallRun> runs;
  for (const std::uint32_t call : calls) {
    if (!runs.empty() && call <= runs.back().last + 1) {
      runs.back().last = std::max(runs.back().last, call);
    } else {
      runs.push_back({call, call});
    }
  }
#ifdef __x86_64__
  // The x32 calls share the architecture, numbered from bit 30 up.
  runs.push_back({0x40000000u, 0xFFFFFFFFu});
#endif
  return runs;
}

// Installing a filter costs time in proportion to its length, before the
// first paint: the runs are checked in ascending order, two instructions
// each, and a call below a run's end is decided there.
std::vector<sock_filter> refusing_filter() {
  constexpr std::uint32_t refuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, native_architecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, refuse),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
#ifdef TONMIRA_LEAK_CHECKED
  // The sanitizer build opens folders (Landlock decides which): its leak
  // check lists the program's threads at exit.
  allow_opening_folders(filter, SYS_openat, 2);
#ifdef SYS_open
  allow_opening_folders(filter, SYS_open, 1);
#endif
#endif
  // Run i: beyond its last call, on to run i + 1; else from its first call
  // refused, below it allowed. Then "allow" and "refuse" (jumps reach 255
  // instructions: about 120 runs; there are about 30).
  const std::vector<CallRun> runs = refused_runs();
  const auto count = static_cast<std::uint8_t>(runs.size());
  for (std::uint8_t i = 0; i < count; ++i) {
    const auto to_allow = static_cast<std::uint8_t>(2 * (count - i) - 2);
    const auto to_refuse = static_cast<std::uint8_t>(to_allow + 1);
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, runs[i].last, 1, 0));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, runs[i].first, to_refuse, to_allow));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, refuse));
  return filter;
}

void restrict_with_seccomp() {
  std::vector<sock_filter> filter = refusing_filter();
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0);
}
#else
void restrict_with_seccomp() {}
#endif

}  // namespace

void confine_process() {
  // Without no_new_privs an unprivileged process may apply neither; with it,
  // no program it could start would gain rights either.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return;
#ifdef TONMIRA_LEAK_CHECKED
  // The sanitizer runtime reads what it needs of /proc now, while it can.
  __sanitizer_sandbox_on_notify(nullptr);
#endif
  restrict_with_landlock();
  restrict_with_seccomp();
}
