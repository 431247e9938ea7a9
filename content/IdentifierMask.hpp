#pragma once
// Device codes and other identifiers never reach the log in full.
#include <string>
#include <string_view>

namespace Orvanta {

// The identifier with every character but the last four replaced by "*"; an identifier of four
// characters or fewer is masked whole. "" stays "".
std::string MaskIdentifier(std::string_view identifier);

}  // namespace Orvanta
