// Starts a program on what looks like a kernel without Landlock, without
// seccomp filters, or without either: a filter of its own answers their
// system calls with ENOSYS, as an old kernel or a container's filter does.
//   hide_confinement_calls landlock|seccomp|both PROGRAM ARGS...
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#define SYS_landlock_add_rule 445
#define SYS_landlock_restrict_self 446
#endif

namespace {

constexpr std::uint32_t not_implemented = SECCOMP_RET_ERRNO | ENOSYS;

// The low word of a call's first argument.
constexpr std::uint32_t first_argument =
    offsetof(seccomp_data, args) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);

void answer_not_implemented(std::vector<sock_filter>& filter, long call) {
  filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, not_implemented));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 2 ? argv[1] : "";
  const bool landlock = what == "landlock" || what == "both";
  const bool seccomp = what == "seccomp" || what == "both";
  if (!landlock && !seccomp) {
    std::fputs("usage: hide_confinement_calls landlock|seccomp|both PROGRAM ARGS...\n", stderr);
    return 2;
  }
  // Only this build's own calls are looked at; the program is of the same build.
  std::vector<sock_filter> filter = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  if (landlock) {
    for (const long call : {SYS_landlock_create_ruleset, SYS_landlock_add_rule,
                            SYS_landlock_restrict_self}) {
      answer_not_implemented(filter, call);
    }
  }
  if (seccomp) {
    answer_not_implemented(filter, SYS_seccomp);
    // prctl(PR_SET_SECCOMP, ...) and no other prctl.
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_prctl, 0, 3));
    filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, first_argument));
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_SECCOMP, 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, not_implemented));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0) {
    std::perror("hide_confinement_calls: installing the filter");
    return 125;
  }
  execv(argv[2], argv + 2);
  std::perror("hide_confinement_calls: starting the program");
  return 127;
}
