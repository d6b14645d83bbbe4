#pragma once
// The cables of an editor on the in-memory plug-in: a 920 × 527 window with the 27-pixel strip,
// the frame over a 920 × 1093 cable panel of one plain colour, and the synthesizer panel at its
// place in it, empty until a test adds jacks of its layout rows. Test pictures stand for the
// modulation inputs' ring strip (frame k is one colour whose red is 4 k) and the plug picture (a
// magenta square in a ring of the green key). Writes are echoed at once, on the test's thread.

#include <string>
#include <vector>

#include "gui/editor/ACableInput.h"
#include "gui/editor/ACableOutput.h"
#include "gui/editor/ACablePanel.h"
#include "gui/editor/AModulationInput.h"
#include "gui/editor/Cable.h"
#include "gui/editor/CableSetView.h"
#include "gui/editor/KorvanaConnectionManager.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaJackFactory.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/Surface.h"
#include "tests/support/KitFixture.h"
#include "tools/support/FakeInstrumentInterface.h"
#include "tools/support/FakeVstInstrument.h"

class CableEditorTest : public KitFixture {
 protected:
  static constexpr int kStrip = EditorLayout::kToolbarHeight;
  static constexpr CColor kBackground = MakeCColor(30, 60, 90);
  static constexpr CColor kPlugColor = MakeCColor(255, 0, 255);
  static constexpr int kRingFrames = 64;
  static constexpr int kRingSize = 20;

  // The cable panel over a plain background.
  class Root : public ACablePanel {
   public:
    using ACablePanel::ACablePanel;
    void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override {
      context->setFillColor(kBackground);
      context->fillRect(area);
    }
  };

  CableEditorTest() {
    addPicture(9002, ringStrip());
    addPicture(9000, plugPicture());
    BitmapManager::regist();
    plugin.setEchoTarget([this](int id, float value) { gui.setParameter(id, value); });
    instrument.setGuiInterface(&gui);
    gui.setInstrumentInterface(&instrument);
    instrument.setConnectionManager(&manager);
    editor = new CFrame(CRect(0, 0, 920, 527), nullptr, nullptr);
    frame = new AFrame(CRect(0, kStrip, 920, 527), nullptr, 0, nullptr, CPoint(0, 0), editor, &instrument, &gui);
    editor->addView(frame);
    root = new Root(&instrument, &gui, &manager);
    root->setBounds(0, 0, 920, 1093);
    gui.setRootPanel(root);
    frame->setContentPanel(root);
    frame->enableScroll(true);
    const EditorLayout::Rect synthBounds = EditorLayout::panelBounds(EditorLayout::PanelId::Synthesizer);
    synth = new APanel(&instrument, &gui);
    synth->setBounds(synthBounds.x, synthBounds.y, synthBounds.width, synthBounds.height);
    root->addComponent(synth);
  }
  ~CableEditorTest() override {
    frame->close();
    editor->forget();
    BitmapManager::unregist();
  }

  // The jack of a synthesizer-panel row.
  ACable* jack(EditorLayout::Kind kind, int id) {
    const EditorLayout::WidgetRow* row = EditorLayout::findRow(EditorLayout::PanelId::Synthesizer, kind, id);
    if (row == nullptr) return nullptr;
    auto* made = static_cast<ACable*>(jacks.makeJack(*synth, *row));
    synth->addComponent(made);
    return made;
  }
  ACableOutput* out(int id) { return static_cast<ACableOutput*>(jack(EditorLayout::Kind::Output, id)); }
  ACableInput* in(int id) { return static_cast<ACableInput*>(jack(EditorLayout::Kind::Input, id)); }
  AModulationInput* mod(int id) {
    return static_cast<AModulationInput*>(jack(EditorLayout::Kind::ModulationInput, id));
  }

  CableSetView& cables() { return root->getCableSet(); }
  float param(int id) { return plugin.storedValue(id); }
  void set(int id, float value) { plugin.setParameterAutomated(id, value); }

  // Mouse and keys at root-panel points, the view not scrolled unless the test scrolls it.
  CPoint window(CPoint at) const { return CPoint(at.x, at.y + kStrip - frame->getScrollOffset()); }
  void press(CPoint at, long buttons = kLButton) {
    CPoint where = window(at);
    editor->onMouseDown(where, buttons);
  }
  void drag(CPoint at, long buttons = kLButton) {
    CPoint where = window(at);
    editor->onMouseMoved(where, buttons);
  }
  void release(CPoint at, long buttons = kLButton) {
    CPoint where = window(at);
    editor->onMouseUp(where, buttons);
  }
  void click(CPoint at, long buttons = kLButton) {
    press(at, buttons);
    release(at, buttons);
  }
  bool key(unsigned char virtualKey) {
    VstKeyCode code{0, virtualKey, 0};
    return frame->keyDown(code);
  }
  // One host idle: the panels idle and the kit draws what changed.
  void idle() {
    CPoint mouse;
    editor->getCurrentMouseLocation(mouse);
    frame->idle(mouse.x, mouse.y);
    editor->idle();
  }
  // `millis` of time with a host idle every 10 ms.
  void pass(int millis) {
    for (int left = millis; left > 0; left -= 10) {
      clock_.advance(10);
      idle();
    }
  }
  // Five seconds in five idles (each steps the cables at most a second): the cables come to rest.
  void settle() {
    for (int second = 0; second < 5; ++second) {
      clock_.advance(1000);
      idle();
    }
  }
  CColor pixel(CPoint at) const {
    const CPoint where = window(at);
    return editor->getSurface().pixel(where.x, where.y);
  }
  // The cable of an input, or null.
  Cable* cableOf(const ACableInput* input) {
    for (int i = 0; i < cables().getCount(); ++i) {
      if (cables().getCable(i)->getData() == input && cables().getCable(i) != manager.getDragCable()) {
        return cables().getCable(i);
      }
    }
    return nullptr;
  }
  static CPoint rounded(const CableNode& node) {
    return CPoint(static_cast<int>(node.getX() + 0.5), static_cast<int>(node.getY() + 0.5));
  }
  // A point on the middle of a cable, where a press selects it.
  static CPoint middleOf(const Cable& cable) { return rounded(cable.getNode(Cable::kNodeCount / 2)); }

  FakeVstInstrument plugin;
  FakeInstrumentInterface instrument{&plugin};
  KorvanaGuiInterface gui;
  KorvanaConnectionManager manager{&instrument, &gui};
  CFrame* editor = nullptr;
  AFrame* frame = nullptr;
  Root* root = nullptr;
  APanel* synth = nullptr;
  KorvanaJackFactory jacks;

 private:
  static juce::Image ringStrip() {
    juce::Image image(juce::Image::ARGB, kRingSize, kRingSize * kRingFrames, true);
    for (int k = 0; k < kRingFrames; ++k) {
      image.clear(juce::Rectangle<int>(0, k * kRingSize, kRingSize, kRingSize), juce::Colour::fromRGB(4 * k, 100, 200));
    }
    return image;
  }
  static juce::Image plugPicture() {
    juce::Image image = plainImage(19, 19, juce::Colour::fromRGB(0, 255, 0));
    image.clear(juce::Rectangle<int>(4, 4, 11, 11), juce::Colour::fromRGB(255, 0, 255));
    return image;
  }
};
