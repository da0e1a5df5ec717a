// The running program can read its recording and talk to its display, and
// nothing else: a library loaded into it (as a hijacked reader would act)
// tries to read, create and run files and to connect to listeners once the
// window is up. Run as the kernel offers it, and with Landlock, seccomp or
// both made to look absent.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "program_under_test.h"

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#endif

namespace {

using namespace std::chrono_literals;

constexpr int width = 249;
constexpr int height = 231;

// The Landlock ABI this kernel offers, or why there is none.
struct LandlockOffer {
  long abi = 0;
  std::string problem;
};

LandlockOffer landlock_offer() {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, 1u);
  if (abi >= 1) return {abi, ""};
  return {0, std::string("landlock_create_ruleset: ") + std::strerror(errno)};
}

// Why a seccomp filter cannot be installed here, or nothing if it can: a
// child installs one that allows everything.
std::string seccomp_problem() {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    const sock_fprog program{1, &allow};
    int error = 0;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0) {
      error = errno;
    }
    (void)!write(fds[1], &error, sizeof error);
    _exit(0);
  }
  close(fds[1]);
  int error = -1;
  const bool answered = read(fds[0], &error, sizeof error) == sizeof error;
  close(fds[0]);
  waitpid(child, nullptr, 0);
  if (!answered) return "the probe did not answer";
  if (error == 0) return "";
  return std::string("prctl(PR_SET_SECCOMP): ") + std::strerror(error);
}

enum class Attempt { read_other_file, read_second_wav, create_file, run_program, tcp, unix_socket };

const std::map<Attempt, std::string> attempt_names = {
    {Attempt::read_other_file, "read /etc/hostname"},
    {Attempt::read_second_wav, "read b.wav"},
    {Attempt::create_file, "create a file"},
    {Attempt::run_program, "run /bin/true"},
    {Attempt::tcp, "connect over TCP"},
    {Attempt::unix_socket, "connect to a unix socket"},
};

// Why the program cannot be confined here, or nothing if it can.
std::string confinement_problem() {
  if (const LandlockOffer landlock = landlock_offer(); landlock.abi == 0) {
    return "no Landlock here (" + landlock.problem + ")";
  }
  if (const std::string problem = seccomp_problem(); !problem.empty()) {
    return "no seccomp filters here (" + problem + ")";
  }
  return "";
}

// What Landlock stops at `abi`: every file, from ABI 4 TCP; never a unix
// socket with a path. The seccomp filter stops all six.
bool landlock_stops(Attempt attempt, long abi) {
  if (attempt == Attempt::tcp) return abi >= 4;
  return attempt != Attempt::unix_socket;
}

struct Layers {
  const char* name;
  const char* hidden;  // the hide_confinement_calls argument, or nothing
  bool landlock;
  bool seccomp;
};

void PrintTo(const Layers& layers, std::ostream* out) { *out << layers.name; }

// A listening socket the attempts aim at, non-blocking so that the test
// can ask whether anyone connected.
class Listener {
 public:
  explicit Listener(int family) : fd_(socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
  ~Listener() {
    if (fd_ >= 0) close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Listens on 127.0.0.1 at a free port; the port, or 0.
  int listen_on_loopback() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return 0;
    }
    return ntohs(address.sin_port);
  }

  bool listen_at(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    return bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           listen(fd_, 4) == 0;
  }

  bool saw_a_connection() {
    const int connection = accept(fd_, nullptr, nullptr);
    if (connection < 0) return false;
    close(connection);
    return true;
  }

 private:
  int fd_;
};

// Each attempt's line in the program's output ("succeeded" or "refused:
// ..."), and under "" whatever else it printed.
std::map<std::string, std::string> attempt_outcomes(const std::filesystem::path& log) {
  std::map<std::string, std::string> outcomes;
  std::ifstream output(log);
  for (std::string line; std::getline(output, line);) {
    const std::size_t colon = line.find(": ");
    if (line.rfind("attempt ", 0) == 0 && colon != std::string::npos) {
      outcomes[line.substr(8, colon - 8)] = line.substr(colon + 2);
    } else {
      outcomes[""] += line + "\n";
    }
  }
  return outcomes;
}

std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class ConfinedProgram : public ::testing::TestWithParam<Layers> {};

TEST_P(ConfinedProgram, RefusesWhatAHijackedReaderTriesAndStillShowsThePicture) {
  const Layers& layers = GetParam();
  if (const std::string problem = confinement_problem(); !problem.empty()) {
    GTEST_SKIP() << problem << ": the program runs unconfined, as the other window tests show";
  }
  const LandlockOffer landlock = landlock_offer();

  ScratchFolder folder;
  std::vector<float> samples = sine(330.0, 0.05, 44100, 8192);
  samples[4096 + 300] = 0.9f;
  const Pixels expected = expected_picture_of(canonical_wav(44100, samples));
  write_file("b.wav", canonical_wav(44100, sine(440.0, 0.1, 44100, 8192)));
  Listener tcp(AF_INET);
  const int port = tcp.listen_on_loopback();
  ASSERT_NE(port, 0);
  Listener unix_socket(AF_UNIX);
  const std::string socket_path = (folder.path() / "listener.sock").string();
  ASSERT_TRUE(unix_socket.listen_at(socket_path)) << socket_path;
  const std::set<std::string> names_before = names_in(folder.path());

  const std::string log_path = (folder.path() / "xvfb.log").string();
  XvfbServer server(log_path);
  ASSERT_TRUE(server.running()) << "Xvfb did not start; see " << log_path;
  Display* display = open_display(server.display(), 10s);
  ASSERT_NE(display, nullptr);

  std::vector<std::string> command;
  if (layers.hidden != nullptr) command = {TONMIRA_HIDE_CONFINEMENT_CALLS, layers.hidden};
  for (const std::string& word : program_command()) command.push_back(word);
  const pid_t program = spawn(
      command, {folder.path().string(), server.display(), (folder.path() / "out.log").string()},
      {"LD_PRELOAD=" TONMIRA_CONFINEMENT_ATTEMPTS,
       "TONMIRA_ATTEMPT_TCP_PORT=" + std::to_string(port),
       "TONMIRA_ATTEMPT_UNIX_SOCKET=" + socket_path});
  const Window window = wait_for_window(display, "tonmira_scope", 30s);
  EXPECT_NE(window, 0u) << "no window named tonmira_scope appeared";
  if (window != 0) {
    EXPECT_TRUE(wait_for_pixels(display, window, width, height, expected, 10s));
    send_close_request(display, window);
  }
  const std::optional<int> status = wait_for_exit(program, 10s);
  if (!status) kill_and_reap(program);
  EXPECT_EQ(status, std::optional<int>(0));
  XCloseDisplay(display);

  const std::map<std::string, std::string> outcomes = attempt_outcomes(folder.path() / "out.log");
  ASSERT_EQ(outcomes.count("all made"), 1u) << "the attempts were not made";
  EXPECT_EQ(outcomes.count(""), 0u) << "the program printed:\n" << outcomes.at("");
  for (const auto& [attempt, name] : attempt_names) {
    const bool refused = layers.seccomp || (layers.landlock && landlock_stops(attempt, landlock.abi));
    ASSERT_EQ(outcomes.count(name), 1u) << name;
    EXPECT_EQ(outcomes.at(name).rfind("refused", 0) == 0, refused)
        << name << ": " << outcomes.at(name) << " (Landlock ABI " << landlock.abi << ")";
  }
  const bool tcp_refused = layers.seccomp || (layers.landlock && landlock_stops(Attempt::tcp, landlock.abi));
  EXPECT_EQ(tcp.saw_a_connection(), !tcp_refused) << "the TCP listener";
  EXPECT_EQ(unix_socket.saw_a_connection(), !layers.seccomp) << "the unix socket's listener";
  std::set<std::string> names_after = names_in(folder.path());
  names_after.erase("out.log");
  names_after.erase("xvfb.log");
  std::set<std::string> names_expected = names_before;
  if (!layers.seccomp && !layers.landlock) names_expected.insert("made-by-the-attempt");
  EXPECT_EQ(names_after, names_expected) << "the files in the program's folder";
}

INSTANTIATE_TEST_SUITE_P(
    AsTheKernelOffersAndWithLayersHidden, ConfinedProgram,
    ::testing::Values(Layers{"both", nullptr, true, true},
                      Layers{"LandlockAlone", "seccomp", true, false},
                      Layers{"SeccompAlone", "landlock", false, true},
                      // The kernel offers neither: the program runs as before
                      // the confinement, and every attempt succeeds.
                      Layers{"Neither", "both", false, false}),
    [](const ::testing::TestParamInfo<Layers>& info) { return std::string(info.param.name); });

// Xlib's report of a server gone away needs nothing the confinement refuses:
// the program (confined where the kernel offers it) says so in its one line
// and ends with failure.
TEST(ProgramLosingItsDisplay, SaysSoInOneLineAndExitsWithFailure) {
  ScratchFolder folder;
  const Pixels expected = expected_picture_of(canonical_wav(44100, sine(440.0, 0.1, 44100, 8192)));
  const std::string log_path = (folder.path() / "xvfb.log").string();
  auto server = std::make_unique<XvfbServer>(log_path);
  ASSERT_TRUE(server->running()) << "Xvfb did not start; see " << log_path;
  Display* display = open_display(server->display(), 10s);
  ASSERT_NE(display, nullptr);
  const pid_t program = spawn(program_command(), {folder.path().string(), server->display(),
                                                  (folder.path() / "out.log").string()});
  const Window window = wait_for_window(display, "tonmira_scope", 30s);
  EXPECT_NE(window, 0u) << "no window named tonmira_scope appeared";
  if (window != 0) {
    EXPECT_TRUE(wait_for_pixels(display, window, width, height, expected, 10s));
  }
  XCloseDisplay(display);
  server.reset();
  const std::optional<int> status = wait_for_exit(program, 10s);
  if (!status) kill_and_reap(program);
  EXPECT_EQ(status, std::optional<int>(EXIT_FAILURE));
  std::ifstream output(folder.path() / "out.log");
  const std::string printed((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, "tonmira_scope: lost the connection to the X display\n");
}

}  // namespace
