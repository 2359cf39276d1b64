#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"

namespace svc {

// A point in time as the document database keeps it: whole seconds since 1970 and nanoseconds.
struct Timestamp {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;  // 0 … 999 999 999

  static Timestamp fromDate(fnd::Date date);
  fnd::Date dateValue() const;
  auto operator<=>(const Timestamp&) const = default;
};

// One value of a document field. Types are kept apart: true is not 1, 1 is not 1.0, and a
// float widens to the double with exactly its value.
class FieldValue {
 public:
  using Array = std::vector<FieldValue>;
  using Map = std::map<std::string, FieldValue>;
  struct Null {
    bool operator==(const Null&) const = default;
  };
  // Stands for the time the engine writes the document; never stored as such.
  struct ServerTimestamp {
    bool operator==(const ServerTimestamp&) const = default;
  };
  // In a merge, removes the field it is written to; never stored as such.
  struct DeleteField {
    bool operator==(const DeleteField&) const = default;
  };
  using Storage = std::variant<Null, bool, std::int64_t, double, std::string, Timestamp, Array, Map,
                               ServerTimestamp, DeleteField>;

  FieldValue() = default;
  FieldValue(std::nullptr_t) {}
  FieldValue(bool v) : storage_(v) {}
  FieldValue(int v) : storage_(std::int64_t{v}) {}
  FieldValue(std::int64_t v) : storage_(v) {}
  FieldValue(double v) : storage_(v) {}
  FieldValue(float v) : storage_(double{v}) {}
  FieldValue(const char* v) : storage_(std::string(v)) {}
  FieldValue(std::string v) : storage_(std::move(v)) {}
  FieldValue(Timestamp v) : storage_(v) {}
  FieldValue(Array v) : storage_(std::move(v)) {}
  FieldValue(Map v) : storage_(std::move(v)) {}

  // The marker the engine replaces by its clock's time at write.
  static FieldValue serverTimestamp() { return FieldValue(ServerTimestamp{}); }
  // The marker a merge removes its field by.
  static FieldValue deleteField() { return FieldValue(DeleteField{}); }

  template <class T>
  const T* as() const {
    return std::get_if<T>(&storage_);
  }
  bool isNull() const { return std::holds_alternative<Null>(storage_); }
  const Storage& storage() const { return storage_; }

  bool operator==(const FieldValue&) const = default;

 private:
  explicit FieldValue(ServerTimestamp v) : storage_(v) {}
  explicit FieldValue(DeleteField v) : storage_(v) {}
  Storage storage_;
};

// The fields of one document.
using DocumentData = FieldValue::Map;

}  // namespace svc
