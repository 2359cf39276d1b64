#pragma once

#include <functional>

#include "app/WhatsNewContent.h"
#include "platform/combine/Publisher.h"
#include "platform/foundation/Date.h"
#include "platform/swiftui/AnyView.h"

namespace sui {
class Context;
}

namespace mirvok {

// A full-screen announcement over a dimmed backdrop: a carousel of pictures, a title, a short
// description, one action and a close button. Each tick of `timer` shows the next picture.
struct WhatsNewOverlayView {
  WhatsNewContent content;
  std::function<void()> onDismiss;
  std::function<void(const WhatsNewButtonAction&)> onButton;
  sui::Publisher<fnd::Date> timer;

  sui::AnyView body(sui::Context& ctx) const;
};

// The carousel's next index: unchanged with fewer than two pictures.
int64_t nextWhatsNewSlide(int64_t index, size_t count);

}  // namespace mirvok
