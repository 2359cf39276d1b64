/*
 * Turns a plain list of kernel names into a manifest. The reader validates names and keeps their
 * file order. The writer puts a header line above them and checks no names itself, so callers
 * should pass it what the reader returned.
 */
#include "tools/KernelManifest.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/foundation/Error.h"

namespace tools {
namespace {

bool isIdentifier(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> readKernelList(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw fnd::Error("kernel list: cannot open " + path);
  std::vector<std::string> names;
  std::set<std::string> seen;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    // Only trailing whitespace has been stripped, so an indented '#' line is not skipped and fails
    // the identifier check.
    if (line.empty() || line[0] == '#') continue;
    if (!isIdentifier(line)) throw fnd::Error("kernel list: bad name \"" + line + "\"");
    if (!seen.insert(line).second) throw fnd::Error("kernel list: \"" + line + "\" twice");
    names.push_back(line);
  }
  return names;
}

void writeKernelManifest(const std::string& path, const std::vector<std::string>& names) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << kKernelManifestHeader << '\n';
    for (const auto& n : names) out << n << '\n';
    // Flushing here brings buffered write errors out before the rename, so a failed write leaves
    // any earlier manifest in place.
    if (!out.flush()) throw fnd::Error("kernel manifest: cannot write " + tmp);
  }
  std::filesystem::rename(tmp, path);
}

}  // namespace tools
