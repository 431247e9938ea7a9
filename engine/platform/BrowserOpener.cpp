/*
 * Checks a web address and passes it to the desktop's opener in a process of its own. Open
 * validates first, then takes the first way that applies: the installed test launcher, the
 * environment switch that blocks opening, or Spawn. Check and launch trim the address alike, so
 * what is started is what was checked. Success means that the opener started, not that a page
 * appeared.
 */
#include "engine/platform/BrowserOpener.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/Log.hpp"
#include "engine/net/Url.hpp"

namespace Engine::Platform {

namespace {

BrowserOpener::Launcher& TestLauncher() {
  static BrowserOpener::Launcher launcher;
  return launcher;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Returns false in every case, so a check can refuse and leave in one statement.
bool Refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

// Starts the program with the arguments, detached: a middle child forks the opener and exits at
// once, so the opener is never left as a zombie of ours. A pipe that closes on exec tells whether
// the exec succeeded. Everything the children use is prepared before the first fork.
bool Spawn(const std::vector<std::string>& args, std::string* error) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The pointers borrow the strings in args, which outlive this call. The null added below marks
  // the end for execvp.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int status[2];
  // Setting close-on-exec at creation keeps a program started meanwhile by another thread from
  // inheriting the write end, which would leave the read below waiting.
  if (::pipe2(status, O_CLOEXEC) != 0) {
    *error = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  // Failure is tolerated: the opener then keeps our standard input.
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t middle = ::fork();
  if (middle < 0) {
    *error = std::string("fork failed: ") + std::strerror(errno);
    ::close(status[0]);
    ::close(status[1]);
    if (devNull >= 0) ::close(devNull);
    return false;
  }
  // Both children leave through _exit, so the parent's exit handlers do not run in them and its
  // buffered output is not written twice.
  if (middle == 0) {
    ::close(status[0]);
    const pid_t opener = ::fork();
    if (opener == 0) {
      ::setsid();
      // The copy does not carry close-on-exec, so it survives into the opener. Output and error
      // stay shared with us.
      if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
      ::execvp(argv[0], argv.data());
      // Reached only when execvp fails. The code is saved before write can change errno.
      const int code = errno;
      [[maybe_unused]] ssize_t n = ::write(status[1], &code, sizeof code);
      ::_exit(127);
    }
    // A failed second fork uses the same pipe, so the parent reports it as a failed start.
    if (opener < 0) {
      const int code = errno;
      [[maybe_unused]] ssize_t n = ::write(status[1], &code, sizeof code);
    }
    ::_exit(0);
  }
  ::close(status[1]);
  if (devNull >= 0) ::close(devNull);
  // Reaps the middle child, which exits at once; the loop repeats the wait when a signal
  // interrupts it.
  int waited = 0;
  while (::waitpid(middle, &waited, 0) < 0 && errno == EINTR) {
  }
  // The read ends when the opener reports an error or its exec closes the last write end, which is
  // why the parent closed its own first. No bytes means success; a whole int is the errno.
  int code = 0;
  ssize_t got;
  do {
    got = ::read(status[0], &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  ::close(status[0]);
  if (got == static_cast<ssize_t>(sizeof code)) {
    *error = std::string("cannot start ") + args.front() + ": " + std::strerror(code);
    return false;
  }
  return true;
}

}  // namespace

bool BrowserOpener::IsOpenableAddress(std::string_view address, std::string* why) {
  address = TrimBlanks(address);
  if (address.empty()) return Refuse(why, "the address is empty");
  if (address.size() > kMaxAddressBytes) return Refuse(why, "the address is longer than the limit");
  for (char c : address) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return Refuse(why, "the address holds a blank or a control character");
  }
  const std::string scheme = UrlScheme(address);
  if (scheme != "http" && scheme != "https") return Refuse(why, "only http and https addresses are opened");
  const std::string_view rest = address.substr(scheme.size());
  if (rest.substr(0, 3) != "://") return Refuse(why, "the address has no \"://\"");
  // For "://host/a" the search gives 7, so 4 characters are taken. Without a delimiter the count
  // is huge and substr stops at the end.
  const std::string_view host = rest.substr(3, rest.find_first_of("/?#", 3) - 3);
  if (host.empty()) return Refuse(why, "the address names no host");
  return true;
}

bool BrowserOpener::Open(const std::string& address) {
  std::string why;
  if (!IsOpenableAddress(address, &why)) {
    // A refused address may be very long, so at most its first 200 bytes go to the log.
    Debug::LogWarningFormat("BrowserOpener.Open(): {0}; nothing is opened ({1})", why,
                            UrlForLog(address.substr(0, 200)));
    return false;
  }
  const std::vector<std::string> argv = {kOpenerProgram, std::string(TrimBlanks(address))};
  // Asked before the environment switch, so tests that set ORV_NO_BROWSER still receive the
  // arguments. An empty function counts as false.
  if (const Launcher& launcher = TestLauncher()) return launcher(argv);
  if (std::getenv("ORV_NO_BROWSER")) {
    Debug::LogWarningFormat("BrowserOpener.Open(): the browser is switched off here (ORV_NO_BROWSER); {0} is not opened",
                            UrlForLog(argv[1]));
    return false;
  }
  std::string error;
  if (!Spawn(argv, &error)) {
    Debug::LogErrorFormat("BrowserOpener.Open(): {0}", error);
    return false;
  }
  Debug::LogFormat("BrowserOpener.Open(): {0}", UrlForLog(argv[1]));
  return true;
}

void BrowserOpener::SetLauncherForTests(Launcher launcher) { TestLauncher() = std::move(launcher); }

}  // namespace Engine::Platform
