/*
 * Turns the keyboard section's layout rows into child components and shows the About box when a
 * hit zone is clicked. The keyboard view and the zones are made here, because they need this
 * panel's own pointers, and the other kinds go to addRowChild. A click comes back through
 * ClicInZone, which joins the stored suffix to the title.
 */
#include "gui/editor/KorvanaKeyboardPanel.h"

#include <cstdio>

#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaKeyboardComponent.h"
#include "gui/editor/KorvanaPanelRows.h"
#include "gui/toolkit/AHitZone.h"
#include "platform/gui/UiService.h"

namespace L = EditorLayout;

KorvanaKeyboardPanel::KorvanaKeyboardPanel(InstrumentInterface* instrument, KorvanaGuiInterface* gui,
                                           KorvanaJackFactory* jacks, std::string editionSuffix)
    : APanel(instrument, gui), editionSuffix_(std::move(editionSuffix)) {
  for (const L::WidgetRow& row : L::panelRows(L::PanelId::Keyboard)) {
    const L::Rect& b = row.bounds;
    if (row.kind == L::Kind::KeyboardView) {
      keyboard_ = new KorvanaKeyboardComponent(instrument, gui);
      keyboard_->setBounds(b.x, b.y, b.width, b.height);
      addComponent(keyboard_);
    } else if (row.kind == L::Kind::HitZone) {
      // The panel passes itself as the listener, which is how a click reaches ClicInZone.
      auto* zone = new AHitZone(row.id, this);
      zone->setBounds(b.x, b.y, b.width, b.height);
      addComponent(zone);
    } else {
      addRowChild(*this, row, jacks);
    }
  }
}

std::string KorvanaKeyboardPanel::aboutTitle(const std::string& editionSuffix) { return "KORVANA V2" + editionSuffix; }

std::string KorvanaKeyboardPanel::aboutMessage() {
  char text[256];
  // snprintf stops at 255 characters and the terminator, so a long build tag shortens the message.
  std::snprintf(text, sizeof text, "%s   %s\n%s\n(%s / %s)", KORVANA_VERSION, "64-bit", KORVANA_BUILD_TAG, __DATE__,
                __TIME__);
  return text;
}

void KorvanaKeyboardPanel::ClicInZone(int) {
  UiService::current().showMessage(UiService::Icon::Info, aboutTitle(editionSuffix_), aboutMessage());
}
