/*
 * Builds the square carousel at the top of explore, with its cover pages, clips, page marks and
 * automatic advance. Everything is derived from the screen's state on each build; gestures, timers
 * and cover loading write back to that state and so cause the next build. The current page, the
 * interaction token and readiness form one advance key, which restarts both the wait for the next
 * page and the marks' fill, keeping the two in step.
 */
#include "catalog/EditsCatalogStore.h"
#include "catalog/EditsHost.h"
#include "catalog/HeroCoverVideo.h"
#include "explore/ExploreHero.h"
#include "explore/ExploreScreen.h"
#include "explore/ExploreSearch.h"
#include "explore/ExploreStyle.h"
#include "explore/HeroPageIndicator.h"
#include "platform/swiftui/SwiftUI.h"

namespace mirvok {

sui::AnyView ExploreScreen::heroSection(const std::vector<CatalogCuration>& curations) const {
  const auto self = *this;
  const EditMedia m = media();
  const auto requests = hero::coverRequests(curations);
  // Once heroShown is set the hero stays ready, even if the curations change and new covers are
  // still loading.
  const bool ready = s().heroShown || covers->isLoaded(requests);
  const bool allowsVideo = videoConditions->allowsVideo();
  const auto images = covers->images();
  const auto clipPage = hero::clipPageID(s().heroID, curations);
  // A clip plays only with the hero on view: already shown, no page pushed over it and no search
  // open. Otherwise it stays in place, paused.
  const bool clipsPlay = s().heroShown && s().path.empty() && !s().isSearching;
  const std::string advanceKey = hero::advanceKey(s().heroID, s().heroInteractionToken, ready);

  std::vector<sui::AnyView> pages;
  for (const auto& c : curations) {
    const auto request = CatalogImageStore::Request::fromString(c.coverImage);
    // A cover string that gives no request is treated like a cover that hasn't loaded: both end at
    // images.end().
    const auto image = request ? images.find(request->key) : images.end();
    const bool hasCover = image != images.end();
    const size_t count = catalog->editsForCuration(c.id, m).size();
    std::optional<fnd::URL> clip;
    // At most the page chosen by clipPageID gets a clip, and only over a loaded cover, so there is
    // a picture beneath while the video starts.
    if (hasCover && allowsVideo && clipPage == c.id) clip = c.coverVideoURL();

    std::vector<sui::AnyView> layers;
    layers.push_back(hasCover ? pictureView(image->second)
                              : sui::ZStack({sui::Color(ui::Color(0, 0, 0, 0.05)),
                                             pictureView(s().fallbackCover)})
                                    .accessibilityIdentifier("explore.hero.fallback." + c.id));
    // This layer is present even without a clip. The stack stays and only its content comes and
    // goes, which lets the opacity transition run when the clip's URL changes.
    layers.push_back(
        sui::ZStack(clip ? std::vector<sui::AnyView>{sui::ZStack({HeroCoverVideoView(*clip, clipsPlay)})
                                                         .transition(sui::Transition::opacity())
                                                         .allowsHitTesting(false)
                                                         .accessibilityIdentifier(
                                                             clipsPlay ? "explore.hero.clip.playing"
                                                                       : "explore.hero.clip.paused")}
                         : std::vector<sui::AnyView>{})
            .animation(sui::Animation::easeOut(0.3), clip ? clip->absoluteString() : std::string()));
    // The title, count and shade are drawn only over the fallback picture. The title may shrink
    // from 42 to 21 points to stay on one line.
    if (!hasCover) {
      sui::LinearGradient shade;
      shade.colors = {ui::Color::clear(), ui::Color(0, 0, 0, 0.65)};
      shade.locations = {0.35, 1.0};
      layers.push_back(shade);
      layers.push_back(
          sui::VStack(sui::HorizontalAlignment::center, 8.0,
                      {styledText(upperCased(c.title), "InstrumentSerif-Regular", 42,
                                  ui::Color::white(0.9))
                           .lineLimit(1)
                           .minimumScaleFactor(0.5)
                           .accessibilityIdentifier("explore.hero.title." + c.id),
                       styledText(hero::countLine(count), "Geist-Regular", 10,
                                  ui::Color::whiteColor())
                           .accessibilityIdentifier("explore.hero.count." + c.id)})
              .multilineTextAlignment(ui::TextAlignment::center)
              .padding(sui::edges::horizontal, 16)
              .offset(0, 8));
    }
    pages.push_back(sui::ZStack(std::move(layers))
                        .contentShape()
                        .onTapGesture([self, c] {
                          // The page's content is gathered on the tap, from the catalogue and
                          // media as they are then.
                          self.openPage(collectionPage(*self.catalog, c, self.media()));
                        })
                        .accessibilityIdentifier("explore.hero.page." + c.id));
  }

  // These callbacks go through the screen copy and read its current state each time. The end of a
  // drag raises the interaction token, which goes into the advance key, so a page the user has
  // just moved to gets a full wait.
  HeroScrollPhaseTracker tracker{
      [self] { return self.s().isDraggingHero; },
      [self](bool dragging) {
        // Phase changes that leave the flag as it is cause no state update.
        if (dragging != self.s().isDraggingHero)
          self.update([&](ExploreViewState& st) { st.isDraggingHero = dragging; });
      },
      [self] { self.update([](ExploreViewState& st) { ++st.heroInteractionToken; }); }};
  sui::ScrollOptions paging;
  paging.axis = sui::Axis::horizontal;
  paging.showsIndicators = false;
  paging.paging = true;
  // Ties the scroll position to heroID both ways: a swipe stores the new page's ID, and the timer
  // moves the carousel by storing one. A position equal to the stored one is not written again.
  paging.position = sui::Binding<std::optional<std::string>>(
      [self] { return self.s().heroID; },
      [self](std::optional<std::string> id) {
        if (id != self.s().heroID) self.update([&](ExploreViewState& st) { st.heroID = id; });
      });
  paging.onPhaseChange = [tracker](sui::ScrollPhase phase) { tracker.phaseChanged(phase); };

  auto carousel = sui::GeometryReader([pages, paging, curations](const sui::GeometryProxy& proxy) {
    std::vector<sui::AnyView> framed;
    // Pages and curations have the same length and order, one page per curation. The ID set here
    // is what the scroll position matches against heroID, so the two lists must stay aligned.
    for (size_t i = 0; i < pages.size(); ++i)
      framed.push_back(pages[i].frame(proxy.size().width, proxy.size().height).clipped().id(curations[i].id));
    return sui::ScrollView(sui::HStack(sui::VerticalAlignment::center, 0.0, std::move(framed)), paging)
        .accessibilityIdentifier("explore.hero.pages");
  });

  std::vector<sui::AnyView> overlay;
  // A single page has nothing to advance to and gets no marks. With more, the fill runs only while
  // ready, with no drag and no search; the marks ignore touches so that taps reach the page below.
  if (curations.size() >= 2)
    overlay.push_back(sui::AnyView(HeroPageIndicator{int64_t(curations.size()),
                                        int64_t(hero::currentIndex(s().heroID, curations)),
                                        hero::kAdvanceSeconds, advanceKey,
                                        ready && !s().isDraggingHero && !s().isSearching})
                          .padding(sui::edges::bottom, 14)
                          .allowsHitTesting(false));

  const auto results = hero::resultCoverRequests(curations);
  const auto clips = hero::clipURLs(curations);
  const auto prefetchClips = [self, clips] {
    // Asked again on each call, because the closure can run long after this build.
    if (!self.videoConditions->allowsVideo()) return;
    for (const auto& url : clips) self.prefetchClip(url);
  };
  const size_t heroCount = curations.size();
  // The clear square sets the size and the rest is laid over it. Until ready it is transparent but
  // still present, so onAppear can run and start loading the covers it waits for.
  return sui::Color(ui::Color::clear())
      .aspectRatio(1, sui::ContentMode::fit)
      .overlay(carousel)
      .overlay(sui::ZStack(std::move(overlay)), sui::Alignment::bottom())
      .opacity(ready ? 1 : 0)
      .animation(sui::Animation::easeOut(0.45), ready)
      .onAppear([self, requests, results, prefetchClips, ready] {
        // Covers already at hand (a reopened screen): the clip may play at once.
        if (ready && !self.s().heroShown)
          self.update([](ExploreViewState& st) { st.heroShown = true; });
        self.covers->prefetch(requests);
        self.covers->load(results);
        prefetchClips();
        self.makeFallbackCoverIfNeeded();
      })
      .onChange<bool>(allowsVideo, [prefetchClips](const bool&, const bool&) { prefetchClips(); })
      .onChange<std::vector<CatalogImageStore::Request>>(
          requests, [self](const auto&, const auto& now) { self.covers->prefetch(now); })
      .onChange<bool>(ready,
                      [self](const bool&, const bool& now) {
                        // Covers the case where loading finishes after the hero has appeared;
                        // onChange doesn't report the value it starts with, which is why onAppear
                        // checks readiness too.
                        if (now) self.update([](ExploreViewState& st) { st.heroShown = true; });
                        self.makeFallbackCoverIfNeeded();
                      })
      .task(advanceKey,
            [self, ready, heroCount](sui::Task task) {
              // When the hero becomes ready the key changes and the task starts again, so
              // returning here doesn't stop later advances.
              if (!ready || heroCount < 2) return;
              task.sleep(hero::kAdvanceSeconds, [self, task] {
                if (task.isCancelled()) return;
                // A wait that ends during a drag does nothing; the token raised at the end of the
                // drag starts a new one.
                if (self.s().isDraggingHero || self.s().isSearching) return;
                // Fetched again because the catalogue may have changed during the wait.
                const auto list = hero::curations(*self.catalog, self.media());
                const auto next = hero::nextID(self.s().heroID, list);
                sui::withAnimation(sui::Animation::easeInOut(0.5), [&] {
                  // Storing the next ID scrolls the carousel and also changes the advance key,
                  // which starts the wait for the page after it.
                  self.update([&](ExploreViewState& st) { st.heroID = next; });
                });
              });
            })
      .accessibilityIdentifier("explore.hero");
}

}  // namespace mirvok
