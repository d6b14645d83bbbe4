// Scene "kit": the drawing kit's own controls on a 400 × 300 frame, on pictures the scene makes.
#include <stdlib.h>

#include <cstdio>
#include <map>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/CTooltipSupport.h"
#include "platform/gui/Surface.h"
#include "tools/korvana-snapshot/KitScene.h"

namespace {

// The scene size and the background panel's rectangle both come from this, so panel coordinates
// equal frame coordinates.
constexpr CRect kFrameSize{0, 0, 400, 300};
constexpr CColor kTransparentGreen{0, 255, 0, 255};

// Resource ids of the scene's own pictures (outside the editor's).
enum Picture : long {
  // The ids count up from here, so kEditBackground is 95006. Both writePicture() and CBitmap find
  // a picture by this number.
  kBackground = 95000,
  kKickStrip,
  kOnOffStrip,
  kMovieStrip,
  kMenuBackground,
  kMenuPressed,
  kEditBackground,
};

// Control tags, which `set` and `print param` use as parameter ids.
enum Tag : long { kKickTag = 1, kOnOffTag, kMovieTag, kMenuTag, kEditTag, kSubmenuTag };

// The graphics context draws into pixels that `image` shares, so the fill is in the returned
// picture. The `true` clears the pixels first.
juce::Image makeImage(int width, int height, juce::Colour fill) {
  juce::Image image(juce::Image::ARGB, width, height, true);
  juce::Graphics g(image);
  g.fillAll(fill);
  return image;
}

// A framed box with pure-green corners (drawn transparent) in a strip image of `count` rows.
void drawBox(juce::Graphics& g, int top, int width, int height, juce::Colour face) {
  // The dark shade fills the whole row and the face then covers all but a 2 pixel border, so the
  // order makes the frame.
  g.setColour(face.darker(0.6f));
  g.fillRect(0, top, width, height);
  g.setColour(face);
  g.fillRect(2, top + 2, width - 4, height - 4);
  // Must stay the exact colour that build() sets as transparent on the kick strip, or the corners
  // would show green.
  g.setColour(juce::Colour(kTransparentGreen.red, kTransparentGreen.green, kTransparentGreen.blue));
  // Even corners lie left, odd ones right, and the first two on top: in a 48 x 24 box x is 0 or 45
  // and y is top or top + 21.
  for (int corner = 0; corner < 4; ++corner) {
    g.fillRect(corner % 2 == 0 ? 0 : width - 3, top + (corner < 2 ? 0 : height - 3), 3, 3);
  }
}

// Rows are stacked from the top, one per face: two faces of 48 x 24 give a 48 x 48 picture.
juce::Image stripOf(int width, int height, const std::vector<juce::Colour>& faces) {
  juce::Image image = makeImage(width, height * static_cast<int>(faces.size()), juce::Colours::black);
  juce::Graphics g(image);
  for (size_t i = 0; i < faces.size(); ++i) {
    drawBox(g, height * static_cast<int>(i), width, height, faces[i]);
    // A mark per row so the rows can be told apart: i + 1 bars.
    g.setColour(juce::Colours::white);
    // Bars are 3 wide and 5 apart. Row 1 of a 24 pixel strip has them at x = 6 and x = 11, from y
    // = 30, 12 high.
    for (size_t bar = 0; bar <= i; ++bar) g.fillRect(6 + 5 * static_cast<int>(bar), height * static_cast<int>(i) + 6, 3, height - 12);
  }
  return image;
}

juce::Image background() {
  juce::Image image = makeImage(kFrameSize.getWidth(), kFrameSize.getHeight(), juce::Colour(40, 44, 52));
  juce::Graphics g(image);
  for (int x = 0; x < kFrameSize.getWidth(); x += 20) {
    g.setColour(juce::Colour(52, 58, 68));
    g.fillRect(x, 0, 1, kFrameSize.getHeight());
  }
  // Uses the colour left set by the vertical lines, so this loop has to come before the next
  // setColour().
  for (int y = 0; y < kFrameSize.getHeight(); y += 20) g.fillRect(0, y, kFrameSize.getWidth(), 1);
  g.setColour(juce::Colour(90, 70, 40));
  g.fillRect(0, 250, kFrameSize.getWidth(), 50);
  return image;
}

// A bitmap held while the scene hands it to the views that keep it.
class HeldPicture {
 public:
  // Holds the reference that `new` made and gives it back with forget(). A temporary HeldPicture
  // lives to the end of the full expression, so it outlasts the constructor call it is passed to;
  // a view that keeps the bitmap needs its own reference by then.
  explicit HeldPicture(long id) : bitmap_(new CBitmap(id)) {}
  ~HeldPicture() { bitmap_->forget(); }
  // A copy would call forget() a second time for the one reference held.
  HeldPicture(const HeldPicture&) = delete;
  HeldPicture& operator=(const HeldPicture&) = delete;
  operator CBitmap*() const { return bitmap_; }
  CBitmap* operator->() const { return bitmap_; }

 private:
  CBitmap* bitmap_;
};

void writePicture(const std::string& folder, long id, const juce::Image& image) {
  char name[32];
  // The name brings its own slash, so `folder` needs none at its end: id 95001 gives
  // "/bmp95001.png".
  std::snprintf(name, sizeof(name), "/bmp%05ld.png", id);
  korvana::kit::writePng(image, folder + name);
}

// The row sizes and counts here must agree with the control sizes, image heights and image counts
// in build().
void writePictures(const std::string& folder) {
  writePicture(folder, kBackground, background());
  writePicture(folder, kKickStrip, stripOf(48, 24, {juce::Colour(70, 90, 160), juce::Colour(230, 200, 60)}));
  writePicture(folder, kOnOffStrip, stripOf(48, 24, {juce::Colour(90, 90, 90), juce::Colour(60, 190, 90)}));
  writePicture(folder, kMovieStrip,
               stripOf(40, 40, {juce::Colour(150, 40, 40), juce::Colour(150, 110, 40), juce::Colour(60, 150, 40),
                                juce::Colour(40, 120, 150)}));
  writePicture(folder, kMenuBackground, makeImage(120, 20, juce::Colour(30, 30, 30)));
  writePicture(folder, kMenuPressed, makeImage(120, 20, juce::Colour(80, 80, 80)));
  writePicture(folder, kEditBackground, makeImage(160, 20, juce::Colour(10, 20, 10)));
}

// The scene is also the listener of its controls, so a change made in a control comes back to
// valueChanged(). A control's tag doubles as its parameter id, which is how parameter() and echo()
// find it.
class KitTestScene : public KitScene, public CControlListener {
 public:
  KitTestScene() : KitScene(kFrameSize) {}
  // The base destructor could no longer reach this override, so the call is made while the members
  // still exist.
  ~KitTestScene() override { close(); }

  // The tooltip support was made on the frame, so it goes before the base closes. Emptying
  // controls_ keeps parameter() and echo() from using controls of a closed editor.
  void close() override {
    tooltips_.reset();
    controls_.clear();
    KitScene::close();
  }

  void valueChanged(CControl* control) override {
    const std::string name = nameOf(control);
    // In this scene only the CTextEdit carries kEditTag, which is what makes the cast below valid.
    if (control->getTag() == kEditTag) {
      record("valueChanged " + name + " \"" + static_cast<CTextEdit*>(control)->getText() + "\"");
      return;
    }
    char value[32];
    // %g drops trailing zeros: a switch turned on is recorded as "valueChanged onoff 1".
    std::snprintf(value, sizeof(value), "%g", static_cast<double>(control->getValue()));
    record("valueChanged " + name + " " + value);
    // The movie shows the switch: its first image while off, its last while on.
    if (control->getTag() == kOnOffTag) controls_[kMovieTag]->setValue(control->getValue());
  }

  // Ids that match a tag read the control's present value; other ids go to the base.
  std::optional<float> parameter(int id) const override {
    const auto found = controls_.find(id);
    if (found != controls_.end()) return found->second->getValue();
    return KitScene::parameter(id);
  }

 protected:
  void build(CFrame& frame, const SceneSession& session) override {
    // The files and the folder variable must be in place before the first HeldPicture, which makes
    // its bitmap from an id alone. The final 1 replaces the folder set by an earlier open.
    writePictures(session.scratchFolder);
    setenv(CBitmap::kResourceDirVariable, session.scratchFolder.c_str(), 1);

    auto* panel = new CViewContainer(kFrameSize, &frame, HeldPicture(kBackground));
    frame.addView(panel);
    name("panel", panel);

    // Held by name rather than as a temporary because the transparent colour has to be set on the
    // bitmap before the button gets it.
    const HeldPicture kickStrip(kKickStrip);
    kickStrip->setTransparentColor(kTransparentGreen);
    auto* kick = new CKickButton(CRect(20, 20, 68, 44), this, kKickTag, 24, kickStrip);
    kick->setTransparency(true);
    kick->setTooltipText("Kick button");
    add(*panel, "kick", kick);

    auto* onOff = new COnOffButton(CRect(20, 60, 68, 84), this, kOnOffTag, HeldPicture(kOnOffStrip));
    onOff->setTooltipText("On/off button");
    add(*panel, "onoff", onOff);

    // 4 images of 40 pixels match the 40 x 160 strip from writePictures().
    add(*panel, "movie", new CMovieBitmap(CRect(100, 20, 140, 60), this, kMovieTag, 4, 40, HeldPicture(kMovieStrip)));

    auto* menu = new COptionMenu(CRect(20, 110, 140, 130), this, kMenuTag, HeldPicture(kMenuBackground),
                                 HeldPicture(kMenuPressed), kCheckStyle);
    menu->setFontColor(kWhiteCColor);
    auto* submenu = new COptionMenu(CRect(), this, kSubmenuTag, nullptr, nullptr, kMultipleCheckStyle);
    submenu->addEntry("First");
    submenu->addEntry("Second");
    submenu->checkEntry(0, true);
    menu->addEntry("First");
    menu->addEntry("-");
    menu->addEntry(submenu, "Sub");
    menu->addEntry("Last");
    // The submenu hangs on its parent menu and is no view of the panel, so it is registered by
    // hand; add() would also put it into the panel.
    names_[submenu] = "sub";
    controls_[kSubmenuTag] = submenu;
    add(*panel, "menu", menu);

    auto* edit = new CTextEdit(CRect(20, 150, 180, 170), this, kEditTag, "Preset", HeldPicture(kEditBackground));
    edit->setFont(kNormalFontSmall);
    edit->setFontColor(CColor{0, 255, 0, 255});
    add(*panel, "edit", edit);

    tooltips_ = std::make_unique<CTooltipSupport>(&frame, 1000);
  }

  void echo(int id, float value) override {
    if (const auto found = controls_.find(id); found != controls_.end()) found->second->setValue(value);
  }

 private:
  // Both maps only borrow the control. Tags must be unique: a second control with the same tag
  // would replace the first in controls_.
  void add(CViewContainer& panel, const std::string& elementName, CControl* control) {
    panel.addView(control);
    name(elementName, control);
    names_[control] = elementName;
    controls_[control->getTag()] = control;
  }

  // A control without a registered name reads as its tag, such as "tag7".
  std::string nameOf(const CControl* control) const {
    const auto found = names_.find(control);
    return found != names_.end() ? found->second : "tag" + std::to_string(control->getTag());
  }

  std::map<const CControl*, std::string> names_;
  std::map<long, CControl*> controls_;
  std::unique_ptr<CTooltipSupport> tooltips_;
};

// Registered during static initialisation; the scene itself is made only when the lambda is
// called.
const SceneRegistry::Registrar kit("kit", "the kit's controls on a 400 x 300 frame (test pictures)",
                                         [] { return std::make_unique<KitTestScene>(); });

}  // namespace
