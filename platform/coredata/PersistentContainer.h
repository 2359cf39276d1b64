#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/ManagedObjectModel.h"
#include "platform/coredata/PersistentStoreCoordinator.h"

namespace fnd {
class Error;
}

namespace cd {

// A named model with its SQLite store "<name>.sqlite" under Application Support, and the
// main-queue view context over it.
class PersistentContainer {
 public:
  static std::shared_ptr<PersistentContainer> make(std::string name,
                                                   std::shared_ptr<const ManagedObjectModel> model);
  PersistentContainer(const PersistentContainer&) = delete;
  PersistentContainer& operator=(const PersistentContainer&) = delete;

  const std::string& name() const { return name_; }
  const ManagedObjectModel& managedObjectModel() const { return *model_; }
  std::filesystem::path storeURL() const;

  // Opens the store (once; later calls report success at once) and calls `completion` with
  // nullptr, or with the error when the store cannot be opened. The caller decides what a
  // failure means.
  void loadPersistentStores(const std::function<void(const fnd::Error* error)>& completion);

  const std::shared_ptr<PersistentStoreCoordinator>& persistentStoreCoordinator() const {
    return coordinator_;
  }
  const std::shared_ptr<ManagedObjectContext>& viewContext() const { return viewContext_; }

 private:
  PersistentContainer(std::string name, std::shared_ptr<const ManagedObjectModel> model);

  std::string name_;
  std::shared_ptr<const ManagedObjectModel> model_;
  std::shared_ptr<PersistentStoreCoordinator> coordinator_;
  std::shared_ptr<ManagedObjectContext> viewContext_;
};

}  // namespace cd
