/*
 * Ties a model, a store coordinator and a main-queue context together. The context is attached to
 * the coordinator at construction, before the file is opened, so loading must succeed before the
 * context can read or save.
 */
#include "platform/coredata/PersistentContainer.h"

#include "platform/coredata/CoreDataError.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"

namespace cd {

std::shared_ptr<PersistentContainer> PersistentContainer::make(
    std::string name, std::shared_ptr<const ManagedObjectModel> model) {
  // The constructor is private, which rules out make_shared here.
  return std::shared_ptr<PersistentContainer>(
      new PersistentContainer(std::move(name), std::move(model)));
}

PersistentContainer::PersistentContainer(std::string name,
                                         std::shared_ptr<const ManagedObjectModel> model)
    : name_(std::move(name)),
      model_(std::move(model)),
      coordinator_(std::make_shared<PersistentStoreCoordinator>(model_)),
      viewContext_(ManagedObjectContext::make(ConcurrencyType::MainQueue)) {
  viewContext_->setPersistentStoreCoordinator(coordinator_);
}

std::filesystem::path PersistentContainer::storeURL() const {
  return fnd::safeJoin(fnd::Container::applicationSupport(), name_ + ".sqlite");
}

void PersistentContainer::loadPersistentStores(
    const std::function<void(const fnd::Error* error)>& completion) {
  try {
    // addPersistentStore throws when a store is already loaded, so a repeated call skips it.
    if (!coordinator_->hasStore()) coordinator_->addPersistentStore(storeURL().string());
  } catch (const fnd::Error& error) {
    completion(&error);
    return;
  }
  // Sits outside the try, so an error thrown by the callback is not handed back to it as a failed
  // load.
  completion(nullptr);
}

}  // namespace cd
