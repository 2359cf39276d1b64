#include "platform/uikit/Transaction.h"

#include <vector>

namespace ui {
namespace {
// One flag per open transaction; main thread only, like the layers it guards.
std::vector<bool>& openTransactions() {
  static std::vector<bool> stack;
  return stack;
}
}  // namespace

void Transaction::begin() { openTransactions().push_back(false); }

void Transaction::commit() {
  if (!openTransactions().empty()) openTransactions().pop_back();
}

void Transaction::setDisableActions(bool disable) {
  if (!openTransactions().empty()) openTransactions().back() = disable;
}

bool Transaction::disableActions() {
  for (bool d : openTransactions())
    if (d) return true;
  return false;
}

}  // namespace ui
