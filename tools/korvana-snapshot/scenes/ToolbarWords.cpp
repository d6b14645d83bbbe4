// The editor window's toolbar in the editor scene.
//
// Names: `t<TAG>` for every control of the strip, the preset menus (t256, t257, t258, t5009) and
// the learn controls (t99000, t99001) included.
//
// Steps: `map X Y` clicks the Sound MAP window's content at (X, Y) of the browser's pixels (640 x
// 542, the map's view from row 30 down, as korvana-soundmap render takes points): a marker loads
// its preset, the empty map between markers morphs the four nearest.
//
// Print words: `names` (bank=, subbank=, preset=: the three name fields as they show, the "* " mark
// included), `menu TAG` (the whole menu of that control, named t256 or 256, as `print menu` prints
// the last one popped up; `print menu` alone keeps that meaning), `led` (led=on|off: the MIDI
// activity light),
// `browser` (shown or hidden: whether the sound-map window exists and is visible), `markers` (one
// line "ID LEFT TOP SIZE" per visible marker of the Sound MAP, in the browser's pixels as `map`
// takes them; a marker scrolled out of the map's view lies outside 0,30 - 512,542).

#include <functional>
#include <string>

#include "gui/editor/KorvanaToolbar.h"
#include "gui/editor/KorvanavEditor.h"
#include "platform/gui/COptionMenu.h"
#include "soundmap/CPresetBrowserWindow.h"
#include "tools/korvana-snapshot/SnapshotRunner.h"
#include "tools/korvana-snapshot/StepWords.h"
#include "tools/korvana-snapshot/scenes/EditorScene.h"
#include "tools/support/ComponentPointer.h"

namespace {

KorvanaToolbar& toolbarOf(const EditorScene& scene) {
  KorvanaToolbar* toolbar = scene.editor() != nullptr ? scene.editor()->getToolbar() : nullptr;
  if (toolbar == nullptr) throw StepFailure("the editor has no toolbar");
  return *toolbar;
}

void addNames(const EditorScene& scene, EditorScene::Names& names) {
  // Only the window shows the strip.
  if (scene.view() != EditorScene::View::Window || scene.editor() == nullptr) return;
  const KorvanaToolbar* toolbar = scene.editor()->getToolbar();
  if (toolbar == nullptr) return;
  const CRect strip = toolbar->getViewSize();
  for (int i = 0; i < toolbar->getNbViews(); ++i) {
    const auto* control = dynamic_cast<const CControl*>(toolbar->getView(i));
    if (control == nullptr) continue;
    CRect inWindow = control->getViewSize();
    inWindow.offset(strip.left, strip.top);
    names.emplace_back("t" + std::to_string(control->getTag()), scene.windowToPicture(inWindow));
  }
}

CPresetBrowser& browserOf(const EditorScene& scene) {
  CPresetBrowserWindow* window = toolbarOf(scene).getPresetBrowserWindow();
  if (window == nullptr || !window->isVisible()) throw StepFailure("the Sound MAP window is not open (click @t278)");
  return window->browser();
}

void addWords(EditorScene& scene, StepWords& words) {
  words.addStep("map", [&scene](StepContext&, const ScriptStep& step) {
    if (step.words.size() != 3) throw StepFailure("write it map X Y");
    const juce::Point<int> at(StepContext::integer(step.words[1]), StepContext::integer(step.words[2]));
    ComponentPointer pointer(browserOf(scene));
    pointer.press(at, juce::ModifierKeys::leftButtonModifier);
    pointer.release(at);
  });
  words.addPrint("markers", [&scene](StepContext& c, const ScriptStep& step) {
    if (step.words.size() != 2) throw StepFailure("write it print markers");
    CPresetBrowser& browser = browserOf(scene);
    for (const auto& marker : browser.mapView().markers()) {
      if (!marker->isVisible()) continue;
      const juce::Rectangle<int> shown = browser.getLocalArea(marker.get(), marker->getLocalBounds());
      c.out() << marker->entry()->id << " " << shown.getX() << " " << shown.getY() << " " << shown.getWidth() << "\n";
    }
  });
  words.addPrint("names", [&scene](StepContext& c, const ScriptStep& step) {
    if (step.words.size() != 2) throw StepFailure("write it print names");
    const KorvanaToolbar& toolbar = toolbarOf(scene);
    c.out() << "bank=" << toolbar.shownName(KorvanaToolbar::kBankNameTag) << "\n"
            << "subbank=" << toolbar.shownName(KorvanaToolbar::kSubBankNameTag) << "\n"
            << "preset=" << toolbar.shownName(KorvanaToolbar::kPresetNameTag) << "\n";
  });
  words.addPrint("menu", [&scene, lastMenu = words.printHandler("menu")](StepContext& c, const ScriptStep& step) {
    if (step.words.size() == 2 && lastMenu) return lastMenu(c, step);
    if (step.words.size() != 3) throw StepFailure("write it print menu [TAG]");
    // The control's name (t256) or its bare tag (256).
    const std::string& tag = step.words[2];
    const int number = StepContext::integer(tag.starts_with('t') ? tag.substr(1) : tag);
    const auto* menu = dynamic_cast<const COptionMenu*>(toolbarOf(scene).findControl(number));
    if (menu == nullptr) throw StepFailure("the toolbar has no menu " + step.words[2]);
    SnapshotRunner::printMenu(c.out(), menu->popupModel());
  });
  words.addPrint("led", [&scene](StepContext& c, const ScriptStep& step) {
    if (step.words.size() != 2) throw StepFailure("write it print led");
    c.out() << "led=" << (toolbarOf(scene).isLedLit() ? "on" : "off") << "\n";
  });
  words.addPrint("browser", [&scene](StepContext& c, const ScriptStep& step) {
    if (step.words.size() != 2) throw StepFailure("write it print browser");
    const CPresetBrowserWindow* window = toolbarOf(scene).getPresetBrowserWindow();
    c.out() << (window != nullptr && window->isVisible() ? "shown" : "hidden") << "\n";
  });
}

const EditorScene::Extension::Registrar kToolbarWords({addWords, addNames});

}  // namespace
