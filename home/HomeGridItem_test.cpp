/*
 * Checks the order that merged gives to photos and videos and the keys that thumbnailCacheKey
 * builds for them. The fixture's context supplies real records, which the photo and video helpers
 * create with or without a date. Order cases are compared as short labels made by names, while the
 * key cases compare whole strings, so a change to the key format fails here.
 */
#include "home/HomeGridItem.h"

#include <gtest/gtest.h>

#include "Model/KivImage.h"
#include "Model/MirvokVideo.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/UUID.h"

namespace mirvok {
namespace {

class HomeGridItemTest : public test::StoreFixture {
 protected:
  // Passing nullopt leaves created_at unset, which is how the undated cases reach the distant-past
  // fallback.
  std::shared_ptr<KivImage> photo(std::optional<double> date) {
    auto p = KivImage::make(context());
    if (date) p->setCreated_at(fnd::Date(*date));
    return p;
  }
  std::shared_ptr<MirvokVideo> video(std::optional<double> date) {
    auto v = MirvokVideo::make(context());
    if (date) v->setCreated_at(fnd::Date(*date));
    return v;
  }
  // "p0", "v1" … naming each item by kind and its index in the inputs.
  static std::vector<std::string> names(const std::vector<HomeGridItem>& items,
                                        const std::vector<std::shared_ptr<KivImage>>& photos,
                                        const std::vector<std::shared_ptr<MirvokVideo>>& videos) {
    std::vector<std::string> out;
    for (const auto& item : items) {
      // The search compares shared pointers, so items with equal dates are still told apart. A
      // record that is not in the inputs would get the input's size as its index, such as p2 for
      // two photos.
      if (const auto* p = item.photo())
        out.push_back("p" + std::to_string(std::find(photos.begin(), photos.end(), *p) -
                                           photos.begin()));
      else
        out.push_back("v" + std::to_string(std::find(videos.begin(), videos.end(),
                                                     *item.videoRecord()) -
                                           videos.begin()));
    }
    return out;
  }
};

TEST_F(HomeGridItemTest, MergeOrder) {
  using D = std::optional<double>;
  // Dates are seconds from the reference date, and order lists input positions in output order. In
  // the last case photos 40, 20 and videos 30, 10 merge to 40, 30, 20, 10, hence p0, v0, p1, v1.
  // The date -1e9 is long past but still later than kDistantPast, so that video precedes an
  // undated photo.
  struct Case {
    const char* name;
    std::vector<D> photos, videos;
    std::vector<std::string> order;
  } cases[] = {
      {"empty", {}, {}, {}},
      {"photos newest first", {D(30), D(20), D(10)}, {}, {"p0", "p1", "p2"}},
      {"photos oldest first", {D(10), D(20), D(30)}, {}, {"p2", "p1", "p0"}},
      {"equal date: photo first", {D(5)}, {D(5)}, {"p0", "v0"}},
      {"equal photos keep order", {D(5), D(5)}, {}, {"p0", "p1"}},
      {"undated photo after any video", {D{}}, {D(-1e9)}, {"v0", "p0"}},
      {"undated: photos then videos", {D{}, D{}}, {D{}}, {"p0", "p1", "v0"}},
      {"interleaved", {D(40), D(20)}, {D(30), D(10)}, {"p0", "v0", "p1", "v1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<KivImage>> photos;
    std::vector<std::shared_ptr<MirvokVideo>> videos;
    for (auto d : c.photos) photos.push_back(photo(d));
    for (auto d : c.videos) videos.push_back(video(d));
    EXPECT_EQ(names(HomeGridItem::merged(photos, videos), photos, videos), c.order);
  }
}

TEST_F(HomeGridItemTest, PageOfPhotosBeforeOlderVideos) {
  std::vector<std::shared_ptr<KivImage>> photos;
  // Dates run from 1000 down to 801, all newer than the videos' 3, 2 and 1, so the photos fill
  // indices 0 to 199 and the videos 200 to 202.
  for (int i = 0; i < 200; ++i) photos.push_back(photo(1000 - i));
  std::vector<std::shared_ptr<MirvokVideo>> videos{video(3), video(2), video(1)};
  const auto items = HomeGridItem::merged(photos, videos);
  ASSERT_EQ(items.size(), 203u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(*items[size_t(i)].photo(), photos[size_t(i)]);
  EXPECT_EQ(*items[200].videoRecord(), videos[0]);
  EXPECT_EQ(*items[202].videoRecord(), videos[2]);
}

TEST_F(HomeGridItemTest, ThumbnailKeys) {
  const std::string folder = fnd::UUID().uuidString();
  auto withFile = photo(1);
  withFile->setFolderName(folder);
  withFile->setThumbnailFileName("thumb-a.heic");
  auto noFile = photo(2);
  auto badFolder = photo(3);
  badFolder->setFolderName("../elsewhere");
  badFolder->setThumbnailFileName("thumb-a.heic");
  auto badFile = photo(4);
  badFile->setFolderName(folder);
  badFile->setThumbnailFileName("a/../../b.heic");
  auto clip = video(5);
  context()->save();

  const auto key = [](const auto& item, cg::Size size) { return thumbnailCacheKey(item, size); };
  // Sides are truncated, not rounded: 240.9 gives 240.
  EXPECT_EQ(key(HomeGridItem::image(withFile), {240.9, 320.2}), folder + "/thumb-a.heic@240x320");
  const std::string uri = HomeGridItem::image(noFile).objectURI();
  EXPECT_EQ(key(HomeGridItem::image(noFile), {10, 20}), uri + "@10x20");
  // The folder is not a UUID, so the valid file name beside it is not used either.
  EXPECT_EQ(key(HomeGridItem::image(badFolder), {10, 20}),
            HomeGridItem::image(badFolder).objectURI() + "@10x20");
  // Here the folder is valid and the slashes in the file name alone cause the fallback to the
  // record's URI.
  EXPECT_EQ(key(HomeGridItem::image(badFile), {10, 20}),
            HomeGridItem::image(badFile).objectURI() + "@10x20");
  EXPECT_FALSE(previewFile(*badFile));
  EXPECT_FALSE(key(HomeGridItem::image(withFile), {0, 20}));
  // The width passes the above-0 test and is refused only after truncation to 0.
  EXPECT_FALSE(key(HomeGridItem::image(withFile), {0.5, 20}));

  const auto clipItem = HomeGridItem::video(clip);
  const auto before = key(clipItem, {10, 10});
  ASSERT_TRUE(before);
  EXPECT_EQ(*before, clipItem.objectURI() + "#0.000000@10x10");
  // The quarter second is exact in binary, so the six printed decimals are 250000. The item was
  // made before this change and still yields the new stamp, because it holds the record itself and
  // not a copy of its date.
  clip->setThumbnailUpdatedAt(fnd::Date::fromTimeIntervalSince1970(1700000000.25));
  EXPECT_EQ(*key(clipItem, {10, 10}), clipItem.objectURI() + "#1700000000.250000@10x10");
}

}  // namespace
}  // namespace mirvok
