/*
 * Runs the container against real SQLite files in a temporary home: where the store lies, how a
 * failed open is reported, how contexts move work between queues, and when change notices go out.
 * Tests of persistence build a second container with load, so the count comes from the file and
 * not from objects in memory. The main run loop is pumped by hand, since main-queue blocks and
 * change notices wait for it.
 */
#include "platform/coredata/PersistentContainer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/coredata/CoreDataError.h"
#include "platform/coredata/testdata/TestModel.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testdata/Waiting.h"

namespace cd {
namespace {

class PersistentContainerTest : public ::testing::Test {
 protected:
  std::shared_ptr<PersistentContainer> load() {
    auto container = PersistentContainer::make("mirvok", testing::makeTestModel());
    // The error object belongs to the handler inside loadPersistentStores, so its text is copied
    // before the callback returns.
    std::string failure;
    container->loadPersistentStores([&](const fnd::Error* error) {
      if (error) failure = error->localizedDescription();
    });
    EXPECT_EQ(failure, "");
    return container;
  }

  // Lives for the whole test, so a second load in the same test finds the same file.
  fnd::TemporaryContainer home_;
};

TEST_F(PersistentContainerTest, StoreLivesUnderApplicationSupport) {
  auto container = load();
  EXPECT_EQ(container->storeURL(), fnd::Container::applicationSupport() / "mirvok.sqlite");
  EXPECT_TRUE(fnd::FileManager::fileExists(container->storeURL()));
  auto context = container->viewContext();
  EXPECT_EQ(context->concurrencyType(), ConcurrencyType::MainQueue);
  context->insertNewObject("Photo")->setString("name", "kept");
  context->save();
  bool again = false;
  container->loadPersistentStores([&](const fnd::Error* error) { again = error == nullptr; });
  EXPECT_TRUE(again);
  container.reset();
  EXPECT_EQ(load()->viewContext()->count(FetchRequest("Photo")), 1u);
}

TEST_F(PersistentContainerTest, FailedLoadIsReportedAndTheFileKept) {
  auto path = fnd::Container::applicationSupport() / "mirvok.sqlite";
  fnd::writeAtomically(path, std::string(8192, 'j'));
  auto container = PersistentContainer::make("mirvok", testing::makeTestModel());
  std::string failure;
  container->loadPersistentStores([&](const fnd::Error* error) {
    if (error) failure = error->localizedDescription();
  });
  EXPECT_NE(failure, "");
  EXPECT_EQ(fnd::readString(path), std::string(8192, 'j'));
  EXPECT_THROW(container->viewContext()->fetch(FetchRequest("Photo")), CoreDataError);
}

TEST_F(PersistentContainerTest, PrivateChildWorksOnItsQueueAndSavesIntoTheViewContext) {
  auto container = load();
  auto view = container->viewContext();
  auto child = ManagedObjectContext::make(ConcurrencyType::PrivateQueue);
  child->setParent(view);
  // onMain starts true, so the later check for false also shows that the block ran.
  std::atomic<bool> done{false}, onMain{true};
  std::string error;
  child->perform([&] {
    onMain = fnd::Thread::isMainThread();
    try {
      for (int i = 0; i < 3; ++i) child->insertNewObject("Photo")->setInteger("grain", i);
      child->save();
      // A blocking perform on the view context from the child's queue runs on the main queue.
      view->performAndWait([&] {
        if (!fnd::Thread::isMainThread()) error = "view context block off the main thread";
        view->save();
      });
    } catch (const fnd::Error& e) {
      error = e.what();
    }
    // Set last, because the main thread reads error once it sees done.
    done = true;
  });
  // Pumps the main run loop instead of blocking, because the child's block is itself waiting for
  // the view context's block to run on the main queue.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return done.load(); }, fnd::test::kWaitBound));
  EXPECT_FALSE(onMain);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(view->hasChanges());
  container.reset();
  view.reset();
  child.reset();
  EXPECT_EQ(load()->viewContext()->count(FetchRequest("Photo")), 3u);
}

TEST_F(PersistentContainerTest, PerformAndWaitNestsAndRethrows) {
  auto container = load();
  auto child = ManagedObjectContext::make(ConcurrencyType::PrivateQueue);
  child->setParent(container->viewContext());
  int depth = 0;
  child->performAndWait([&] {
    ++depth;
    // The nested call must run in place; waiting for its own queue would deadlock.
    child->performAndWait([&] { ++depth; });
  });
  EXPECT_EQ(depth, 2);
  container->viewContext()->performAndWait([&] { ++depth; });
  EXPECT_EQ(depth, 3);
  EXPECT_THROW(child->performAndWait([&] { child->insertNewObject("Nope"); }), CoreDataError);
}

TEST_F(PersistentContainerTest, ChangesAreAnnouncedOncePerTurn) {
  auto container = load();
  auto view = container->viewContext();
  // Drains whatever loading has queued, so the count starts from nothing.
  fnd::RunLoop::main().runUntilIdle();
  int notices = 0;
  auto token = fnd::NotificationCenter::defaultCenter().addObserver(
      ManagedObjectContext::kObjectsDidChangeNotification, view.get(), nullptr,
      [&](const fnd::Notification&) { ++notices; });
  auto photo = view->insertNewObject("Photo");
  photo->setString("name", "a");
  photo->setInteger("grain", 2);
  // The insert and the two property changes are held until the run loop turns, then arrive as one
  // notice.
  EXPECT_EQ(notices, 0);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(notices, 1);
  view->save();
  fnd::RunLoop::main().runUntilIdle();
  // The save adds one notice, and the idle turn after it adds none.
  EXPECT_EQ(notices, 2);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(notices, 2);
  // A child's save changes the parent.
  auto child = ManagedObjectContext::make(ConcurrencyType::PrivateQueue);
  child->setParent(view);
  child->performAndWait([&] {
    child->existingObject(photo->objectID())->setString("name", "b");
    child->save();
  });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(notices, 3);
}

}  // namespace
}  // namespace cd
