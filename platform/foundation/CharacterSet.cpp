/*
 * Builds the character sets that percent-encoding consults, one bit per ASCII character. The
 * shared sets are made on first use and handed out by reference, while subtracting() and unioned()
 * return changed copies. "%" is in none of the shared sets.
 */
#include "platform/foundation/CharacterSet.h"

namespace fnd {
namespace {
constexpr std::string_view kAlnum =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

CharacterSet alnumAnd(std::string_view extra) {
  return CharacterSet(kAlnum).unioned(CharacterSet(extra));
}
}  // namespace

CharacterSet::CharacterSet(std::string_view characters) {
  // Read as unsigned, the bytes of a non-ASCII character are 128 or more and are skipped;
  // bitset::set would throw for them.
  for (unsigned char c : characters)
    if (c < 128) bits_.set(c);
}

const CharacterSet& CharacterSet::alphanumerics() {
  static const CharacterSet set(kAlnum);
  return set;
}

const CharacterSet& CharacterSet::urlUnreserved() {
  static const CharacterSet set = alnumAnd("-._~");
  return set;
}

const CharacterSet& CharacterSet::urlQueryAllowed() {
  static const CharacterSet set = alnumAnd("!$&'()*+,-./:;=?@_~");
  return set;
}

// The query set without ";" and "?".
const CharacterSet& CharacterSet::urlPathAllowed() {
  static const CharacterSet set = alnumAnd("!$&'()*+,-./:=@_~");
  return set;
}

// Unlike the path set, this leaves out "/", ":" and "@", which delimit a host within a URL.
const CharacterSet& CharacterSet::urlHostAllowed() {
  static const CharacterSet set = alnumAnd("!$&'()*+,-.;=_~");
  return set;
}

const CharacterSet& CharacterSet::urlUserAllowed() {
  static const CharacterSet set = alnumAnd("!$&'()*+,-.;=_~:");
  return set;
}

const CharacterSet& CharacterSet::urlFragmentAllowed() { return urlQueryAllowed(); }

CharacterSet CharacterSet::subtracting(std::string_view characters) const {
  CharacterSet out = *this;
  for (unsigned char c : characters)
    if (c < 128) out.bits_.reset(c);
  return out;
}

CharacterSet CharacterSet::unioned(const CharacterSet& other) const {
  CharacterSet out = *this;
  out.bits_ |= other.bits_;
  return out;
}

}  // namespace fnd
