/*
 * Keeps the process-wide short-link resolver behind a mutex and checks a code's form.
 */
#include "export/ShortLinkResolving.h"

#include <algorithm>
#include <mutex>

namespace mirvok {
namespace {

std::mutex resolverMutex;
std::shared_ptr<ShortLinkResolving> resolver;

}  // namespace

void ShortLinkResolving::install(std::shared_ptr<ShortLinkResolving> r) {
  std::lock_guard lock(resolverMutex);
  resolver = std::move(r);
}

std::shared_ptr<ShortLinkResolving> ShortLinkResolving::installed() {
  std::lock_guard lock(resolverMutex);
  // Returns a copy of the pointer, so a caller's resolver outlives a later install.
  return resolver;
}

bool isShortLinkCode(const std::string& code) {
  // For example, "abc-de" has six characters but fails on the dash.
  return code.size() == 6 && std::all_of(code.begin(), code.end(), [](unsigned char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

}  // namespace mirvok
