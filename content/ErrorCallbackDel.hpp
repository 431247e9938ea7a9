#pragma once
// The failure callback of every asynchronous operation: an error id, a localised message for the
// user (or empty), and a technical message and stack trace for logs and error reports.
#include <functional>
#include <string>

namespace Orvanta {

using ErrorCallbackDel = std::function<void(int errorCode, const std::string& userMessage,
                                            const std::string& techMessage, const std::string& stackTrace)>;

}  // namespace Orvanta
