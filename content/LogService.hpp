#pragma once
// The log switch. A store install logs errors only, unless the file "EnableLog.txt" in the
// persistent data folder holds "true"; and the dictionary log of the start-up environment.
#include <string>
#include <string_view>

#include <tsl/ordered_map.h>

namespace Orvanta {

class LogService {
 public:
  using LogDict = tsl::ordered_map<std::string, std::string>;

  // Applies the log switch for this platform and install; run once by the application at start.
  static void SetLogAvailability();
  static void SetLogToErrorOnly();
  static void SetLogDisable();
  // Logs "{head}: \r\n" then one "{key} = {value} \r\n" per entry, in order.
  static void PrintDictLog(std::string_view logHead, const LogDict& logOutputDict);
};

}  // namespace Orvanta
