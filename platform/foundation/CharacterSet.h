#pragma once

#include <bitset>
#include <string_view>

namespace fnd {

// A set of ASCII characters, as the URL percent-encoding functions use them. Characters outside
// ASCII are never members, so their UTF-8 bytes are always encoded.
class CharacterSet {
 public:
  CharacterSet() = default;
  explicit CharacterSet(std::string_view characters);

  // ASCII letters and digits.
  static const CharacterSet& alphanumerics();
  // RFC 3986 unreserved: ALPHA DIGIT - . _ ~
  static const CharacterSet& urlUnreserved();
  // alphanumerics and !$&'()*+,-./:;=?@_~
  static const CharacterSet& urlQueryAllowed();
  // alphanumerics and !$&'()*+,-./:=@_~
  static const CharacterSet& urlPathAllowed();
  // alphanumerics and !$&'()*+,-.;=_~
  static const CharacterSet& urlHostAllowed();
  // alphanumerics and !$&'()*+,-.;=_~ and :
  static const CharacterSet& urlUserAllowed();
  // alphanumerics and !$&'()*+,-./:;=?@_~ (the same as the query set)
  static const CharacterSet& urlFragmentAllowed();

  bool contains(unsigned char c) const { return c < 128 && bits_[c]; }
  [[nodiscard]] CharacterSet subtracting(std::string_view characters) const;
  [[nodiscard]] CharacterSet unioned(const CharacterSet& other) const;

 private:
  std::bitset<128> bits_;
};

}  // namespace fnd
