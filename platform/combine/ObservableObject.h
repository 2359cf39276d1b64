#pragma once

#include "platform/combine/Subject.h"

namespace sui {

// A model whose published properties announce each change before it is stored, through
// objectWillChange; views observing it re-evaluate on the main loop afterwards.
class ObservableObject {
 public:
  virtual ~ObservableObject() = default;
  const PassthroughSubject<Void>& objectWillChange() const { return objectWillChange_; }

 protected:
  ObservableObject() = default;
  ObservableObject(const ObservableObject&) = delete;
  ObservableObject& operator=(const ObservableObject&) = delete;

 private:
  PassthroughSubject<Void> objectWillChange_;
};

}  // namespace sui
