/*
 * Keeps one process-wide maker and calls it for each tab; without a maker, the result is an empty
 * view.
 */
#include "catalog/EditsTabViewing.h"

namespace mirvok {
namespace {

// Created on first use, so install works even during static initialisation.
EditsTabViewing::Maker& installedMaker() {
  static EditsTabViewing::Maker maker;
  return maker;
}

}  // namespace

void EditsTabViewing::install(Maker maker) { installedMaker() = std::move(maker); }

sui::AnyView EditsTabViewing::make(std::shared_ptr<EditsHost> host, bool applyOnly) {
  if (const auto& maker = installedMaker()) return maker(std::move(host), applyOnly);
  return {};
}

}  // namespace mirvok
