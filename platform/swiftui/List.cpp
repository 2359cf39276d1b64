/*
 * Builds a scrolling column of rows and, in edit mode, lets a handle drag a row to a new place.
 * The body keeps two pieces of state, the index of the lifted row and its vertical offset, which
 * the handle's gesture writes and the next body reads to shift that row. On release the drop index
 * is worked out from the laid-out rows and passed to onMove. The list never reorders the rows
 * itself: the owner must do so and supply them again.
 */
#include "platform/swiftui/List.h"

#include "platform/swiftui/Context.h"
#include "platform/swiftui/Gestures.h"
#include "platform/swiftui/ScrollView.h"
#include "platform/swiftui/Shapes.h"
#include "platform/swiftui/Stacks.h"

namespace sui {

namespace {

constexpr double kHandleWidth = 22;

AnyView defaultHandle() {
  const ui::Color c = *ui::Color::named("secondaryLabel");
  return VStack(HorizontalAlignment::center, 3.0,
                {Capsule().fill(c).frame(kHandleWidth, 2), Capsule().fill(c).frame(kHandleWidth, 2),
                 Capsule().fill(c).frame(kHandleWidth, 2)});
}

// Searches depth first and returns the first match, or null. Row ids must therefore be unique in
// the list, also against ids used inside the rows' contents.
const Node* findKey(const Node& n, const std::string& key) {
  for (const auto& c : n.children()) {
    if (c->key() == key) return c.get();
    if (const Node* f = findKey(*c, key)) return f;
  }
  return nullptr;
}

struct ListView {
  std::vector<ListRow> rows;
  ListOptions o;

  // Where the dragged row lands: the index of the row it goes before, in the rows as they were.
  static std::optional<size_t> destination(const Node& list, const std::vector<ListRow>& rows,
                                           size_t from, double dy) {
    const Node* dragged = findKey(list, "=" + rows[from].id);
    if (!dragged) return std::nullopt;
    // Rows are compared by their centres. With four rows 40 high, dragging row 0 by 65 puts its
    // centre at 20 + 65 = 85, past the 60 of row 1 but short of the 100 of row 2, so `above`
    // becomes 1.
    const double centre = dragged->frameIn(list).midY() + dy;
    size_t above = 0;
    for (size_t j = 0; j < rows.size(); ++j) {
      if (j == from) continue;
      const Node* r = findKey(list, "=" + rows[j].id);
      if (r && r->frameIn(list).midY() < centre) ++above;
    }
    // `above` leaves out the dragged row, so from its old place on the index is one higher: 1
    // becomes 2, meaning before row 2.
    const size_t to = above >= from ? above + 1 : above;
    // Going before itself or before its next neighbour leaves the order as it is, so no move is
    // reported.
    if (to == from || to == from + 1) return std::nullopt;
    return to;
  }

  AnyView body(Context& ctx) const {
    auto dragging = ctx.state(std::optional<size_t>());
    auto offset = ctx.state(0.0);
    // Held weakly so that the drag handlers do not keep the list's node alive.
    std::weak_ptr<Node> list = ctx.node().weak_from_this();
    std::vector<AnyView> lines;
    for (size_t i = 0; i < rows.size(); ++i) {
      const ListRow& row = rows[i];
      std::vector<AnyView> parts = {row.content, Spacer()};
      if (o.editing && !o.hidesDragHandles && !row.moveDisabled) {
        // The content shape lets the gaps between the bars start a drag too.
        AnyView handle = (o.dragHandle ? o.dragHandle() : defaultHandle()).contentShape();
        DragGesture drag;
        drag.onChanged = [dragging, offset, i, onLift = o.onLift](const DragValue& v) {
          // True only for the first change of a drag, so onLift runs once per lift.
          if (dragging() != i) {
            dragging.set(i);
            if (onLift) onLift(i);
          }
          offset.set(v.translation.dy);
        };
        drag.onEnded = [dragging, offset, i, list, rows = rows, onMove = o.onMove](const DragValue& v) {
          auto node = list.lock();
          // The target is found and the drag state cleared before onMove runs, so the owner
          // changes its rows with nothing lifted. If the node is gone, the drop is ignored.
          const auto to = node ? destination(*node, rows, i, v.translation.dy) : std::nullopt;
          dragging.set(std::nullopt);
          offset.set(0);
          if (to && onMove) onMove(i, *to);
        };
        parts.push_back(gesture(handle, std::move(drag)).accessibilityIdentifier("dragHandle-" + row.id));
      }
      AnyView line = HStack(std::move(parts)).padding(row.insets);
      if (row.background) line = line.background(Color(*row.background));
      // The same shape whether dragged or not, so the handle's gesture survives the lift.
      const bool lifted = dragging() == i;
      line = line.offset(0, lifted ? offset() : 0).shadow(ui::Color(0, 0, 0, lifted ? 0.2 : 0), 8);
      // The id ties a node to its row rather than to its position, and it is the key that
      // `destination` looks up.
      lines.push_back(line.id(row.id));
      if (o.separators && i + 1 < rows.size())
        lines.push_back(Rectangle().fill(*ui::Color::named("separator")).frame(std::nullopt, 0.5)
                            .padding(edges::leading, row.insets.leading));
    }
    return ScrollView(VStack(HorizontalAlignment::leading, 0.0, std::move(lines)));
  }
};

}  // namespace

AnyView List(std::vector<ListRow> rows, ListOptions options) {
  return ListView{std::move(rows), std::move(options)};
}

}  // namespace sui
