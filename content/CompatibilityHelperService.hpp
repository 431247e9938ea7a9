#pragma once
// Removal of data that older app versions left in the persistent data folder. Runs once, when the
// global state is created; the per-project files of the current layout are never touched.
namespace Orvanta {

class CompatibilityHelperService {
 public:
  static void TransferDeprecatedData();
};

}  // namespace Orvanta
