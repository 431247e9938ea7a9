#pragma once
// The system browser: opens a web address with the desktop's opener ("xdg-open"), started through
// fork and exec with an argument vector, so no shell ever reads the address. Only http and https
// addresses of a sane length without blanks or control characters are handed over; anything else
// opens nothing and logs why.
//
// Tests install a launcher (SetLauncherForTests) that records the argument vector instead of
// starting a process. While the environment variable ORV_NO_BROWSER is set (the test programs set
// it) and no launcher is installed, nothing is started either.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Platform {

class BrowserOpener {
 public:
  // Longer addresses are refused: no browser needs them, and they are a way to flood a command line.
  static constexpr std::size_t kMaxAddressBytes = 8192;
  static constexpr const char* kOpenerProgram = "xdg-open";

  // True for an address the browser may open: scheme http or https (any case), "://", a host, at
  // most kMaxAddressBytes bytes, no blank or control character. Otherwise false and the reason.
  static bool IsOpenableAddress(std::string_view address, std::string* why = nullptr);

  // Hands the address to the opener. True when the opener was started (or the test launcher took
  // it); false, with a log line, when the address is refused or the opener cannot be started.
  static bool Open(const std::string& address);

  // Receives the argument vector (program first) in place of a started process; its result is
  // Open's. An empty function restores the real opener.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
  static void SetLauncherForTests(Launcher launcher);
};

}  // namespace Engine::Platform
