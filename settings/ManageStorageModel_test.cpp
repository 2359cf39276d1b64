/*
 * Exercises the storage model at two levels: ordering, totals and folder names as plain functions,
 * then loading and deleting against real documents made by the StorageFixture. The model tests
 * depend on timing: the state right after load() or deleteItem() is checked first, then settle()
 * lets the background work and its main-queue result finish before the final state is checked.
 */
#include "settings/ManageStorageModel.h"

#include <gtest/gtest.h>

#include "platform/foundation/Container.h"
#include "settings/testdata/StorageDocuments.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;
using Sort = ManageStorageModel::Sort;

// Items with a size (or none) and a date (or none), named by `tag` in their duration.
StorageItem item(double tag, std::optional<int64_t> bytes, std::optional<double> date) {
  // The duration plays no part in ordering, so it can carry the tag that tags() reads back.
  StorageItem i;
  i.duration = tag;
  i.bytes = bytes;
  if (date) i.date = fnd::Date(*date);
  return i;
}

std::vector<double> tags(const std::vector<StorageItem>& items) {
  std::vector<double> out;
  for (const auto& i : items) out.push_back(i.duration);
  return out;
}

TEST(StorageOrder, Sorts) {
  // Items 3 and 5 have the same size and date, so their order shows that the sort is stable. Under
  // largest, 4 leads with 50 bytes, 3 and 5 beat 1 by date at 10 bytes each, and 2 counts as 0.
  // Item 4 has no date and so ends newest and begins oldest.
  const std::vector<StorageItem> items = {item(1, 10, 100), item(2, std::nullopt, 300),
                                          item(3, 10, 200), item(4, 50, std::nullopt),
                                          item(5, 10, 200)};
  const struct {
    Sort sort;
    std::vector<double> order;
  } cases[] = {{Sort::largest, {4, 3, 5, 1, 2}},
               {Sort::newest, {2, 3, 5, 1, 4}},
               {Sort::oldest, {4, 1, 3, 5, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ManageStorageModel::title(c.sort));
    auto sorted = items;
    orderStorageItems(sorted, c.sort);
    EXPECT_EQ(tags(sorted), c.order);
  }
  // 10 + 10 + 50 + 10, with the unmeasured item adding nothing.
  EXPECT_EQ(storageTotal(items), 80);
  EXPECT_EQ(storageTotal({}), 0);
}

TEST(StorageFolders, OnlyOnePlainNameUnderItsParent) {
  const fs::path parent = "/tmp/container/Documents";
  EXPECT_EQ(documentFolder(parent, "ABC-123"), parent / "ABC-123");
  // Joined to the parent, these would name the parent itself, something above it, a nested path
  // or, for the absolute "/etc", a path that replaces the parent altogether. A folder accepted
  // here is one that may later be measured and deleted.
  for (const char* bad : {"", ".", "..", "a/b", "../Documents", "/etc"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(documentFolder(parent, std::string(bad)));
  }
  EXPECT_FALSE(documentFolder(parent, std::nullopt));
}

class ManageStorageModelTest : public test::StorageFixture {};

TEST_F(ManageStorageModelTest, NoDocuments) {
  const auto model = loadedModel();
  EXPECT_TRUE(model->items.get().empty());
  EXPECT_TRUE(model->isLoaded.get());
  EXPECT_TRUE(model->isMeasured.get());
  EXPECT_EQ(model->totalBytes.get(), 0);
}

TEST_F(ManageStorageModelTest, MeasuresInTheBackgroundThenOrdersBySize) {
  addPhoto("small", 100);
  addPhoto("big", 50, 200000);
  addPhoto("", 300);  // no folder: 0 bytes, no thumbnail
  addVideo("clip", 200, 42, 1, 50000);

  auto model = ManageStorageModel::make();
  model->load();
  // Before the sizes: newest first, as every size counts as 0.
  EXPECT_TRUE(model->isLoaded.get());
  // The sizes arrive through the main queue, which has not run since load(), so this holds however
  // fast the measuring is.
  EXPECT_FALSE(model->isMeasured.get());
  for (const auto& i : model->items.get()) EXPECT_FALSE(i.bytes);
  std::vector<double> dates;
  for (const auto& i : model->items.get()) dates.push_back(i.date->timeIntervalSinceReferenceDate());
  EXPECT_EQ(dates, (std::vector<double>{300, 200, 100, 50}));

  test::StorageFixture::settle(*model);
  ASSERT_TRUE(model->isMeasured.get());
  const auto items = model->items.get();
  ASSERT_EQ(items.size(), 4u);
  // The largest order after measuring: "big" moves from last, as the oldest, to first.
  EXPECT_EQ(items[0].folderURL, KivImageCore::documentsDirectory() / "big");
  EXPECT_TRUE(items[1].isVideo());
  EXPECT_EQ(items[1].duration, 42);
  EXPECT_FALSE(items[1].isLinkedFromPhotos);
  // Measured as 0, which differs from the empty value that an unmeasured item has.
  EXPECT_EQ(items[3].bytes, 0);
  EXPECT_FALSE(items[3].folderURL);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(items[3].thumb));
  // A lower bound, because the space allocated on disk can exceed the length of the file.
  EXPECT_GE(*items[0].bytes, 200000);
  EXPECT_EQ(model->totalBytes.get(), storageTotal(items));
  EXPECT_EQ(model->photoCount(), 3);
  EXPECT_EQ(model->videoCount(), 1);

  model->setSort(Sort::oldest);
  EXPECT_EQ(model->items.get().front().date->timeIntervalSinceReferenceDate(), 50);
}

TEST_F(ManageStorageModelTest, SortChangedWhileMeasuringAppliesAtTheEnd) {
  addPhoto("a", 100, 90000);
  addPhoto("b", 200);
  auto model = ManageStorageModel::make();
  model->load();
  // Comes between the start of measuring and its result, so applySizes has to use the sort in
  // force when the sizes arrive.
  model->setSort(Sort::oldest);
  settle(*model);
  EXPECT_EQ(model->items.get().front().date->timeIntervalSinceReferenceDate(), 100);
}

TEST_F(ManageStorageModelTest, DeleteRemovesTheFolderAndKeepsTheRest) {
  addPhoto("keep", 100, 1000);
  addPhoto("gone", 200, 5000);
  addVideo("clip", 300, 10, 0, 3000);
  const fs::path documents = KivImageCore::documentsDirectory();
  // A loose file beside the document folders, there to show that deleting a document leaves its
  // neighbours alone.
  fnd::writeAtomically(documents / "other.txt", std::string("stays"));
  auto model = loadedModel();
  const int64_t before = model->totalBytes.get();
  auto items = model->items.get();
  const auto gone = *std::find_if(items.begin(), items.end(), [&](const StorageItem& i) {
    return i.folderURL == documents / "gone";
  });
  model->deleteItem(gone);
  EXPECT_EQ(model->items.get().size(), 2u);  // at once
  EXPECT_EQ(model->totalBytes.get(), before - *gone.bytes);
  settle(*model);
  EXPECT_FALSE(fs::exists(documents / "gone"));
  EXPECT_TRUE(fs::exists(documents / "keep"));
  EXPECT_TRUE(fs::exists(documents / "other.txt"));
  EXPECT_EQ(KivImageCore::fetchAllImages().size(), 1u);

  // The clip leads whether or not the two files differ in allocated size: 3000 bytes beat 1000,
  // and a tie goes to its newer date, 300.
  const auto clip = model->items.get().front();
  ASSERT_TRUE(clip.isVideo());
  EXPECT_TRUE(clip.isLinkedFromPhotos);
  model->deleteItem(clip);
  settle(*model);
  EXPECT_FALSE(fs::exists(MirvokVideoCore::videosDirectoryURL() / "clip"));
  EXPECT_TRUE(fs::exists(MirvokVideoCore::videosDirectoryURL()));
  EXPECT_TRUE(MirvokVideoCore::shared()->fetchAll().empty());

  // The last one: nothing left, never a negative total.
  model->deleteItem(model->items.get().front());
  settle(*model);
  EXPECT_TRUE(model->items.get().empty());
  EXPECT_EQ(model->totalBytes.get(), 0);
  EXPECT_TRUE(fs::exists(documents));
}

TEST_F(ManageStorageModelTest, BadFolderNamesDeleteTheRecordOnly) {
  const fs::path documents = KivImageCore::documentsDirectory();
  fnd::writeAtomically(documents / "other.txt", std::string("stays"));
  // The video named "." would resolve to the videos directory itself, so a delete that followed
  // the name would take this folder with it.
  fs::create_directories(MirvokVideoCore::videosDirectoryURL() / "sibling");
  for (const char* name : {".", "..", "a/b"}) addPhoto(std::string(name), 100);
  addVideo(std::string(".."), 100, 5, 1);
  addVideo(std::string("."), 100, 5, 1);
  auto model = loadedModel();
  // Three photos and two videos: a bad name does not keep a record off the list.
  ASSERT_EQ(model->items.get().size(), 5u);
  for (const auto& i : model->items.get()) {
    EXPECT_FALSE(i.folderURL);
    EXPECT_EQ(i.bytes, 0);  // nothing outside the documents is measured
  }
  while (!model->items.get().empty()) {
    model->deleteItem(model->items.get().front());
    // Waits for each delete to finish before the next row is taken from the published list.
    settle(*model);
  }
  EXPECT_TRUE(KivImageCore::fetchAllImages().empty());
  EXPECT_TRUE(MirvokVideoCore::shared()->fetchAll().empty());
  EXPECT_TRUE(fs::exists(documents / "other.txt"));
  EXPECT_TRUE(fs::exists(MirvokVideoCore::videosDirectoryURL() / "sibling"));
}

TEST_F(ManageStorageModelTest, AFailedDeletePutsTheRowAndItsSizeBack) {
  addPhoto("one", 100, 4000);
  addPhoto("two", 200, 1000);
  auto model = loadedModel();
  const auto items = model->items.get();
  const int64_t total = model->totalBytes.get();
  // Makes the store's next save fail, so the delete below is refused after the row has already
  // been taken out.
  poisonNextSave();
  model->deleteItem(items.front());
  EXPECT_EQ(model->items.get().size(), 1u);
  settle(*model);
  ASSERT_EQ(model->items.get().size(), 2u);
  // The restored row is appended at the end, so finding it in front again shows that the list was
  // sorted anew.
  EXPECT_EQ(model->items.get().front().id, items.front().id);
  EXPECT_EQ(model->totalBytes.get(), total);
  EXPECT_TRUE(fs::exists(KivImageCore::documentsDirectory() / "one"));
}

TEST_F(ManageStorageModelTest, AnUnmeasuredDeleteSubtractsNothing) {
  addPhoto("one", 100, 4000);
  auto model = ManageStorageModel::make();
  model->load();
  // Copied before the sizes arrive, so it has no bytes to subtract.
  const auto first = model->items.get().front();
  model->deleteItem(first);
  EXPECT_EQ(model->totalBytes.get(), 0);
  // The measured size still comes in for a row that is gone; it matches nothing, and the total
  // stays 0.
  settle(*model);
  EXPECT_TRUE(model->items.get().empty());
  EXPECT_EQ(model->totalBytes.get(), 0);
}

}  // namespace
}  // namespace mirvok
