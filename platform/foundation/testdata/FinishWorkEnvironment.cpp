// Built into every test binary: once its tests have run, the worker queues finish their blocks
// before the process's statics are destroyed, as the app's and the tools' entry points do.

#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"

namespace {

class FinishWorkEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { fnd::DispatchQueue::finishWork(); }
};

[[maybe_unused]] const auto* const kFinishWork =
    ::testing::AddGlobalTestEnvironment(new FinishWorkEnvironment);

}  // namespace
