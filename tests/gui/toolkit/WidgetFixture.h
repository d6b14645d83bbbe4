#pragma once
// What the widget tests share: the in-memory plug-in echoing every write to the GUI interface at
// once (the GUI thread's path), an instrument interface whose knob mode, learning flag and popup
// wishes the test sets and which records the set-up windows asked for, a root panel over a
// picture of one colour (so that half-transparent shadows can be measured), and pictures made by
// the test: film strips whose frame k has a colour of its own.

#include <cmath>
#include <string>
#include <vector>

#include "gui/toolkit/AAssignableComponent.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/GuiInterface.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/COffscreenContext.h"
#include "tests/support/KitFixture.h"
#include "tools/support/FakeInstrumentInterface.h"
#include "tools/support/FakeVstInstrument.h"

class WidgetTestInterface : public FakeInstrumentInterface {
 public:
  using FakeInstrumentInterface::FakeInstrumentInterface;

  int getKnobMode() override { return knobMode; }
  bool isLearningControl() override { return learning; }
  bool isHoverPopupEnabled() override { return hoverPopups; }
  bool isDragPopupEnabled() override { return dragPopups; }
  // As the editor's facade: the set-up window opens beside the widget and marks it dragged.
  void openLearnWindow(AAssignableComponent* component, int parameter) override {
    learnLog.push_back("open " + std::to_string(parameter));
    component->setDragged(true);
  }
  void startLearningControl(int parameter) override { learnLog.push_back("learn " + std::to_string(parameter)); }

  int knobMode = 2;
  bool learning = false;
  bool hoverPopups = true;
  bool dragPopups = true;
  std::vector<std::string> learnLog;
};

// The root panel of the tests: its background is picture kBackgroundId, drawn at the opacity asked.
class PicturePanel : public APanel {
 public:
  PicturePanel(InstrumentInterface* instrument, GuiInterface* gui) : APanel(instrument, gui) {}
  void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override {
    if (picture == nullptr) return;
    if (alpha == 255) {
      picture->draw(context, area, offset);
    } else {
      picture->drawAlphaBlend(context, area, offset, alpha);
    }
  }
  CBitmap* picture = nullptr;
};

class WidgetFixture : public KitFixture {
 protected:
  static constexpr long kBackgroundId = 100;
  static constexpr CColor kBackground{40, 40, 40, 255};
  static constexpr int kPanelWidth = 920;
  static constexpr int kPanelHeight = 600;

  WidgetFixture() {
    plugin.setEchoTarget([this](int id, float value) { gui.setParameter(id, value); });
    instrument.setGuiInterface(&gui);
    gui.setInstrumentInterface(&instrument);
    addPicture(kBackgroundId, plainImage(kPanelWidth, kPanelHeight, juce::Colour(40, 40, 40)));
    background = new CBitmap(kBackgroundId);
    root.picture = background;
    root.setBounds(0, 0, kPanelWidth, kPanelHeight);
  }
  ~WidgetFixture() override {
    root.removeDeleteAllComponents();
    background->forget();
    for (CBitmap* bitmap : pictures) bitmap->forget();
  }

  // The colour of frame k of the test strips; never pure green.
  static juce::Colour frameColour(int k) { return juce::Colour(static_cast<uint8_t>(10 + 3 * k), 60, 200); }
  static int frameOfColour(const CColor& c) { return (c.red - 10) / 3; }

  // Picture `id`: a strip of `count` frames of width × height, frame k of frameColour(k), with a
  // pure green hole (the key) in the middle of every frame when `hole`.
  CBitmap* strip(long id, int width, int height, int count, bool hole = false) {
    juce::Image image(juce::Image::ARGB, width, height * count, true);
    for (int k = 0; k < count; ++k) {
      image.clear({0, k * height, width, height}, frameColour(k));
      if (hole) image.clear({width / 4, k * height + height / 4, width / 2, height / 2}, juce::Colour(0, 255, 0));
    }
    return picture(id, image);
  }
  // Picture `id` of one colour.
  CBitmap* plain(long id, int width, int height, juce::Colour colour) {
    return picture(id, plainImage(width, height, colour));
  }
  CBitmap* picture(long id, const juce::Image& image) {
    addPicture(id, image);
    auto* bitmap = new CBitmap(id);
    pictures.push_back(bitmap);
    return bitmap;
  }

  // The root panel painted whole on a fresh picture; the pixel at (x, y) of it.
  CColor paintedPixel(int x, int y) {
    COffscreenContext context(kPanelWidth, kPanelHeight, kBlackCColor);
    root.paint(&context, 0, 0);
    return pixel(context.getSurface(), x, y);
  }
  // The calls the plug-in received since the last take, one line each.
  std::vector<std::string> takeCalls() {
    std::vector<std::string> lines;
    for (const auto& call : plugin.takeCalls()) lines.push_back(FakeVstInstrument::describe(call));
    return lines;
  }
  static float rounded(float value, float step = 1e-4f) { return std::round(value / step) * step; }

  FakeVstInstrument plugin;
  WidgetTestInterface instrument{&plugin};
  GuiInterface gui;
  PicturePanel root{&instrument, &gui};
  CBitmap* background = nullptr;
  std::vector<CBitmap*> pictures;
};
