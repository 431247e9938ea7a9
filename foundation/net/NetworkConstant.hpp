#pragma once
// Switches and names shared by the network code.

namespace ZemkoLib {

class NetworkConstant {
 public:
  // Adds the answer text to the completion log line of every API exchange.
  static inline bool SETTING_LOG_RESPONSE = false;
};

}  // namespace ZemkoLib
