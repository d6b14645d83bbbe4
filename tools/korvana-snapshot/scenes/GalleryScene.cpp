// Scenes "gallery" and "learn-window": one widget of every editor style on the real pictures, on
// the in-memory plug-in, under a 27-pixel strip holding a toolbar text edit and an option menu,
// in a 920 × 527 window. Knob style s follows parameter s, slider style s parameter 20 + s, switch
// style s parameter 40 + s and kick button style s parameter 60 + s; the lamps of switch styles 1
// and 2 show LEDs 1 and 2. `knob7` lies at (600, 300) of the window. In "learn-window" a press on
// a knob, slider, switch or kick button while learning opens the MIDI control set-up window, on a
// learn interface that keeps its map in memory.
//
// Steps of their own: `led N STATE`; in learn-window also `learn on|off` and
// `assign PARAM cc N | nrpn ID | none` (the binding a learn from MIDI leaves). Print words:
// `lamp N` (lamp N=STATE), `edits` (the begins and ends of automated edits since the last print);
// in learn-window also `learn` (what the set-up window shows) and `learn-calls` (the changes it
// asked of the map since the last print). The set-up window's parts are named learn.cc, learn.msb,
// learn.lsb, learn.nrpn, learn.clear, learn.min, learn.max and learn.close.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/editor/layout/EditorLayout.h"
#include "gui/learn/AMidiLearnPanel.h"
#include "gui/learn/AMidiLearnWindow.h"
#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AButtonStyle.h"
#include "gui/toolkit/AChoice.h"
#include "gui/toolkit/AChoiceListener.h"
#include "gui/toolkit/AChoiceStyle.h"
#include "gui/toolkit/ADisplay.h"
#include "gui/toolkit/ADisplayStyle.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/AKickButton.h"
#include "gui/toolkit/AKnob.h"
#include "gui/toolkit/AKnobStyle.h"
#include "gui/toolkit/ALamp.h"
#include "gui/toolkit/AOptionMenu.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/ASlider.h"
#include "gui/toolkit/ASliderStyle.h"
#include "gui/toolkit/ASwitch.h"
#include "gui/toolkit/ASwitchStyle.h"
#include "gui/toolkit/BitmapManager.h"
#include "gui/toolkit/GuiInterface.h"
#include "gui/toolkit/ToolbarTextEdit.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CViewContainer.h"
#include "platform/gui/Painter.h"
#include "tools/korvana-snapshot/SnapshotRunner.h"
#include "tools/korvana-snapshot/StepWords.h"
#include "tools/korvana-snapshot/scenes/InMemoryPluginScene.h"
#include "tools/support/FakeLearnInterface.h"
#include "tools/support/FakeVstInstrument.h"

namespace {

namespace L = EditorLayout;

// Aliases of the base scene's constants, so the panel below is sized from the same window and
// strip: 527 - 27 leaves it 500 pixels high.
constexpr CRect kWindow = InMemoryPluginScene::kWindow;
constexpr int kStrip = InMemoryPluginScene::kStrip;
// Knobs take the parameters from 0, so the ranges stay apart only while the knob, slider and
// switch tables hold at most 20 rows each: 0 to 19, 20 to 39, 40 to 59.
constexpr int kFirstSliderParam = 20;
constexpr int kFirstSwitchParam = 40;
constexpr int kFirstKickParam = 60;
// Rows of the switch style table, not positions in the row of kick buttons: these two follow
// parameters 60 and 69.
constexpr int kKickStyles[] = {0, 9};
constexpr int kLampStyles[] = {1, 2};  // lamp of switch style s shows LED s
// In root-panel coordinates, hence the strip's height taken off: y is 273 here, and layout() adds
// the 27 back to give 300 in the window while nothing is scrolled.
constexpr CPoint kKnob7{600, 300 - kStrip};
constexpr int kNameFieldBackground = 134;

// Turns the layout's "no picture" id into a null pointer, so optional pictures such as overlays
// need no test at each call. Other ids go to the bitmap manager, which open() registers with
// before the scene is built.
CBitmap* pictureOf(int id) { return id == L::kNoBitmap ? nullptr : BitmapManager::getBitmap(id); }

// The editor's style tables, filled from the layout rows.
class GalleryStyles : public GuiInterface {
 public:
  // Styles are added in the order of the layout rows, because fillRoot() uses one index both as
  // the style number and to read the row's width. Skipping or reordering rows here would pair
  // widgets with the wrong widths.
  void CreateKnobStyles() override {
    for (const L::KnobStyle& s : L::knobStyles()) {
      AKnobStyle& style = knobStyles().emplace(pictureOf(s.filmStrip), s.frameWidth, s.frameHeight, s.frameCount, true,
                                               pictureOf(s.overlay));
      style.springBack = s.springBack;
      style.circularAllowed = s.circularAllowed;
      style.reverseFrames = s.reverseFrames;
      style.stepOnClick = s.stepOnClick;
    }
  }
  void CreateSliderStyles() override {
    // The slider has no background picture (the first argument is null); only the cursor and the
    // optional overlay are drawn from bitmaps.
    for (const L::SliderStyle& s : L::sliderStyles()) {
      ASliderStyle& style = sliderStyles().emplace(nullptr, pictureOf(s.cursor), s.width, s.height, s.cursorX1,
                                                   s.cursorY1, s.cursorX2, s.cursorY2, s.travel, s.steps,
                                                   pictureOf(s.overlay));
      style.horizontal = s.horizontal;
      style.clickSteps = s.clickSteps;
    }
  }
  void CreateSwitchStyles() override {
    for (const L::SwitchStyle& s : L::switchStyles()) {
      // emplace returns the style it has just stored, so reverse is set on the stored style and
      // not on a copy.
      switchStyles().emplace(pictureOf(s.filmStrip), s.width, s.height, s.positions, true, pictureOf(s.overlay)).reverse =
          s.reverse;
    }
  }
  void CreateButtonStyles() override {
    for (const L::ButtonStyle& s : L::buttonStyles()) {
      buttonStyles().emplace(pictureOf(s.bitmap), s.width, s.height, nullptr, pictureOf(s.disabledBitmap));
    }
  }
};

// The root panel: a plain background, laid at the opacity asked (half over the shadows of
// overlays), so that every widget stands out.
class GalleryPanel : public APanel {
 public:
  GalleryPanel(InstrumentInterface* instrument, GuiInterface* gui) : APanel(instrument, gui) {
    // Exactly the area under the strip, so the panel is as large as the frame that holds it.
    setBounds(0, 0, kWindow.getWidth(), kWindow.getHeight() - kStrip);
  }
  // The offset is not used, since a single flat colour looks the same wherever the panel is
  // scrolled. A background with a pattern would have to take it into account.
  void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override {
    // The kit's fills are opaque: a background at half opacity is laid with JUCE's graphics.
    const CPoint origin = context->getOffset();
    juce::Graphics& g = context->getPainter().graphics;
    // JUCE wants opacity from 0 to 1, so the byte is divided by 255: 255 gives 1.0, 128 gives
    // about 0.5.
    g.setColour(kBackground.withAlpha(static_cast<float>(alpha) / 255.0f));
    // The JUCE call bypasses the context's own fills, so the context's offset has to be added by
    // hand.
    g.fillRect(area.left + origin.x, area.top + origin.y, area.getWidth(), area.getHeight());
  }

 private:
  static inline const juce::Colour kBackground{52, 56, 64};
};

std::string formatted(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Both scenes in one class, told apart by learnWindow_. open() registers the pictures, the base
// scene's build() calls buildStrip(), makeRoot() and fillRoot() in that order, and close() undoes
// it all. The scene listens to its own strip controls and choice and turns their calls into log
// lines, while widgets_ and lamps_ let layout() and the print words find widgets by name or LED.
class GalleryScene : public InMemoryPluginScene, public AChoiceListener, public CControlListener {
 public:
  explicit GalleryScene(bool learnWindow) : InMemoryPluginScene(MakeCColor(36, 38, 44)), learnWindow_(learnWindow) {
    // The two interfaces refer to each other, so they are linked here, once both members have been
    // constructed.
    instrument_.setGuiInterface(&gui_);
    gui_.setInstrumentInterface(&instrument_);
  }
  // Closes while the styles, interfaces and log are still alive, since members are destroyed only
  // after this body. It also cleans up when open() has thrown and nobody called close().
  ~GalleryScene() override { close(); }

  void open(const SceneSession& session, void* parentWindow) override {
    BitmapManager::regist();
    // Set at once, before anything below can throw, so that close() always balances the
    // registration.
    registered_ = true;
    instrument_.setKnobMode(session.knobMode);
    KitScene::open(session, parentWindow);
    // The set-up window's pictures too, so that every picture the scene may show is checked now
    // (loaded apart from the cache, which keeps the transparent colour of whoever loads an id first).
    if (learnWindow_) {
      for (int id : L::learnBitmaps()) (new CBitmap(id))->forget();
    }
    // Read only after the scene and the set-up window's pictures have been loaded, so the list
    // covers both. The message names just the first missing id.
    const std::vector<long> missing = CBitmap::missingIds();
    if (!missing.empty()) {
      throw ToolFailure("the gallery misses the picture bmp" + std::to_string(missing.front()) +
                        ".png: build the artwork (korvana-artgen) or name a folder holding it in " +
                        CBitmap::kResourceDirVariable);
    }
    settle();
  }

  void close() override {
    // The set-up window goes first, while the root panel that may be showing it still exists. The
    // frame and editor follow, then the pointers to their widgets are dropped, and the bitmap
    // manager is left last because the widgets draw with its pictures.
    instrument_.closeLearnWindow();
    InMemoryPluginScene::close();
    root_ = nullptr;
    widgets_.clear();
    lamps_.clear();
    // The flag keeps the count right when close() runs again from the destructor: unregist is
    // called once for each regist.
    if (registered_) BitmapManager::unregist();
    registered_ = false;
  }

  std::vector<std::pair<std::string, CRect>> layout() const override {
    std::vector<std::pair<std::string, CRect>> rects = KitScene::layout();
    // No frame before the scene is built or after close(), and then the panel and widgets must not
    // be touched either.
    if (frameControl_ == nullptr) return rects;
    // From root-panel to window coordinates: down by the strip, up by the scrolling. A widget at y
    // 273 is reported at 300 unscrolled and at 200 when scrolled by 100.
    const int shift = kStrip - frameControl_->getScrollOffset();
    for (const auto& [name, widget] : widgets_) rects.emplace_back(name, widget->getRect().offset(0, shift));
    if (const AMidiLearnWindow* window = shownLearnWindow()) {
      const AMidiLearnPanel& panel = window->getPanel();
      const std::pair<const char*, const AComponent*> parts[] = {
          {"learn.cc", &panel.controllerChoice()}, {"learn.msb", &panel.msbChoice()},
          {"learn.lsb", &panel.lsbChoice()},       {"learn.nrpn", &panel.nrpnButton()},
          {"learn.clear", &panel.clearButton()},   {"learn.min", &panel.minSlider()},
          {"learn.max", &panel.maxSlider()},       {"learn.close", &window->getCloseButton()}};
      rects.emplace_back("learn", window->getRect().offset(0, shift));
      for (const auto& [name, part] : parts) {
        // No shift here, unlike the window's own rectangle above: the parts sit inside nested
        // panels, and their absolute position is asked for directly. Adding the shift as well
        // would count it twice.
        rects.emplace_back(name, CRect(CPoint(part->getAbsolutePosX(true), part->getAbsolutePosY(true)),
                                       part->getWidth(), part->getHeight()));
      }
    }
    return rects;
  }

  std::vector<std::string> events() const override { return log_; }

  void addWords(StepWords& words) override {
    words.addStep("led", [this](StepContext&, const ScriptStep& step) {
      // The count includes the step's own name, so the arguments start at words[1].
      if (step.words.size() != 3) throw StepFailure("write it led N STATE");
      plugin_.setLed(StepContext::integer(step.words[1]), StepContext::integer(step.words[2]));
    });
    words.addPrint("lamp", [this](StepContext& c, const ScriptStep& step) {
      // For a print, words[0] is "print" and words[1] the print word, so the LED number is
      // words[2].
      if (step.words.size() != 3) throw StepFailure("write it print lamp N");
      const int led = StepContext::integer(step.words[2]);
      // Looked up by LED number, not by the lamp's place in the row; an LED without a lamp is a
      // failure of the step, not an empty line.
      const auto found = lamps_.find(led);
      if (found == lamps_.end()) throw StepFailure("the scene has no lamp showing LED " + step.words[2]);
      c.out() << "lamp " << led << "=" << found->second->getState() << "\n";
    });
    words.addPrint("edits", [this](StepContext& c, const ScriptStep& step) {
      if (step.words.size() != 2) throw StepFailure("write it print edits");
      const std::vector<FakeVstInstrument::Call> calls = plugin_.calls();
      bool any = false;
      // Starts where the last print stopped: with 5 calls seen then and 8 now, it looks at indexes
      // 5, 6 and 7. This relies on the plug-in's call list only growing.
      for (size_t i = editsPrinted_; i < calls.size(); ++i) {
        const auto kind = calls[i].kind;
        if (kind != FakeVstInstrument::CallKind::BeginEdit && kind != FakeVstInstrument::CallKind::EndEdit) continue;
        c.out() << FakeVstInstrument::describe(calls[i]) << "\n";
        any = true;
      }
      if (!any) c.out() << "edits none\n";
      // Moves past every call looked at, including the other kinds, so nothing is reported twice
      // and a print without new edits says "edits none".
      editsPrinted_ = calls.size();
    });
    if (learnWindow_) addLearnWords(words);
  }

  void choiceChanged(AChoice* choice, int index) override { log_.push_back("choice " + std::to_string(index)); }
  // One listener serves both strip controls, so the pointer tells which one changed; other
  // controls are ignored. The results reach the script through events().
  void valueChanged(CControl* control) override {
    if (control == textEdit_) {
      log_.push_back("text \"" + textEdit_->getText() + "\"");
    } else if (control == menu_) {
      // The control's value is the entry's index as a float. The number logged is the one the
      // entry carries, so choosing "Osc 2" logs "menu Osc 2 value 20".
      const int entry = static_cast<int>(menu_->getValue());
      log_.push_back("menu " + menu_->getEntry(entry) + " value " + std::to_string(menu_->getParameter(entry)));
    }
  }

 protected:
  InstrumentInterface& instrument() override { return instrument_; }
  GuiInterface& gui() override { return gui_; }
  // The strip above the frame: a toolbar name field and an option menu whose entries carry values.
  void buildStrip(CViewContainer& strip) override {
    // The scene passes itself as listener to this control and to the menu below, which is how
    // their changes arrive in valueChanged().
    textEdit_ = new ToolbarTextEdit(CRect(20, 5, 107, 22), this, 5003, "Preset", pictureOf(kNameFieldBackground));
    textEdit_->setFont(kNormalFontSmall);
    textEdit_->setFontColor(MakeCColor(0, 255, 0));
    strip.addView(textEdit_);
    name("text", textEdit_);
    menu_ = new AOptionMenu(CRect(130, 5, 230, 22), 7, this);
    for (const auto& [entry, value] : std::vector<std::pair<const char*, int>>{{"Osc 1", 10}, {"Osc 2", 20}, {"LFO", 30}}) {
      menu_->addParamEntry(entry, value);
    }
    menu_->setFont(kNormalFontSmall);
    menu_->setFontColor(kWhiteCColor);
    menu_->setBackColor(MakeCColor(60, 64, 72));
    strip.addView(menu_);
    name("menu", menu_);
  }
  APanel* makeRoot() override {
    // Kept as a raw pointer for fillRoot() and shownLearnWindow(); the scene never deletes it and
    // only forgets it in close().
    root_ = new GalleryPanel(&instrument_, &gui_);
    return root_;
  }
  // Each kind of widget has its own row, and x advances by the width of the widget just placed
  // plus a gap, so new table rows push later widgets to the right without further changes.
  void fillRoot() override {
    int x = 20;
    for (int s = 0; s < static_cast<int>(L::knobStyles().size()); ++s) {
      // Style 7 goes to its fixed place, which scripts can rely on whatever the other widths are.
      // x still advances for it, so its slot in the row stays empty.
      const CPoint at = s == 7 ? kKnob7 : CPoint(x, 12);
      add("knob" + std::to_string(s), root_->CreateKnob(s, s, at.x, at.y));
      x += L::knobStyles()[static_cast<size_t>(s)].frameWidth + 16;
    }
    x = 20;
    for (int s = 0; s < static_cast<int>(L::sliderStyles().size()); ++s) {
      add("slider" + std::to_string(s), root_->CreateSlider(s, kFirstSliderParam + s, x, 100));
      x += L::sliderStyles()[static_cast<size_t>(s)].width + 14;
    }
    x = 20;
    for (int s = 0; s < static_cast<int>(L::switchStyles().size()); ++s) {
      add("switch" + std::to_string(s), root_->CreateSwitch(s, kFirstSwitchParam + s, x, 210));
      x += L::switchStyles()[static_cast<size_t>(s)].width + 18;
    }
    x = 20;
    for (int s : kKickStyles) {
      add("kick" + std::to_string(s), root_->CreateKickButton(s, kFirstKickParam + s, x, 270));
      // Kick buttons and lamps use switch styles, so their widths come from that table.
      x += L::switchStyles()[static_cast<size_t>(s)].width + 18;
    }
    // x is not reset: the lamps continue to the right of the kick buttons.
    for (int s : kLampStyles) {
      // The style number and the LED number are the same, so one s serves for both.
      ALamp* lamp = root_->CreateLamp(s, s, x, 276);
      add("lamp" + std::to_string(s), lamp);
      lamps_[s] = lamp;
      x += L::switchStyles()[static_cast<size_t>(s)].width + 18;
    }
    x = 20;
    for (int s = 0; s < static_cast<int>(L::buttonStyles().size()); ++s) {
      AButton* button = root_->CreateButton(s, x, 330);
      add("button" + std::to_string(s), button);
      // The width is read from the button itself here, not from the layout row.
      x += button->getWidth() + 12;
    }
    // The choice gets a bare pointer to its style, so the scene owns the style and must keep it as
    // long as the widget; the same holds for the display and its style below.
    choiceStyle_ = std::make_unique<AChoiceStyle>(std::vector<std::string>{"First", "Second", "Third"}, kNormalFont,
                                                  10, kNormalFace, kWhiteCColor, kBlackCColor, pictureOf(99006));
    auto* choice = new AChoice(choiceStyle_.get(), this);
    choice->setBounds(20, 380, 91, 21);
    // Built by hand and not by one of the panel's Create calls, so it must be put on the panel
    // explicitly. The scene's own add() only records the name.
    root_->addComponent(choice);
    add("choice", choice);
    displayStyle_ = std::make_unique<ADisplayStyle>(nullptr, 100, 20, 10, kWhiteCColor, kLeftText, kNormalFace);
    auto* display = new ADisplay(displayStyle_.get(), "ASSIGNED", true);
    display->setLocation(130, 380);
    root_->addComponent(display);
    add("display", display);
  }

 private:
  // Records a name for layout() and nothing more: it neither puts the widget on the panel nor
  // takes ownership. Names come out in the order they were added.
  void add(const std::string& name, AComponent* widget) { widgets_.emplace_back(name, widget); }

  // The set-up window if it is the one the root panel is showing now, otherwise null. An existing
  // window is not enough, as it may be hidden; the test of root_ covers a closed scene.
  const AMidiLearnWindow* shownLearnWindow() const {
    const AMidiLearnWindow* window = instrument_.window();
    return window != nullptr && root_ != nullptr && root_->getWindow() == window ? window : nullptr;
  }

  void addLearnWords(StepWords& words) {
    words.addStep("learn", [this](StepContext&, const ScriptStep& step) {
      if (step.words.size() != 2 || (step.words[1] != "on" && step.words[1] != "off")) {
        throw StepFailure("write it learn on or learn off");
      }
      instrument_.setLearning(step.words[1] == "on");
    });
    words.addStep("assign", [this](StepContext&, const ScriptStep& step) {
      // "none" takes no number, so it is valid with three words only, while cc and nrpn need a
      // fourth. Checking the counts first makes the reads of words[2] and words[3] below valid.
      const bool none = step.words.size() == 3 && step.words[2] == "none";
      const bool control = step.words.size() == 4 && (step.words[2] == "cc" || step.words[2] == "nrpn");
      if (!none && !control) throw StepFailure("write it assign PARAM cc N, assign PARAM nrpn ID or assign PARAM none");
      const Type type = none ? Type::none : step.words[2] == "cc" ? Type::cc : Type::nrpn;
      // The id is -1 when nothing is bound. For example, "assign 7 cc 20" passes parameter 7, type
      // cc and id 20.
      instrument_.learnt(StepContext::integer(step.words[1]), type, none ? -1 : StepContext::integer(step.words[3]));
    });
    words.addPrint("learn", [this](StepContext& c, const ScriptStep& step) {
      if (step.words.size() != 2) throw StepFailure("write it print learn");
      const AMidiLearnWindow* window = shownLearnWindow();
      if (window == nullptr) {
        c.out() << "learn none\n";
        return;
      }
      const AMidiLearnPanel& panel = window->getPanel();
      const Type kind = panel.getKind();
      // Prints the panel's own state beside what each of its controls shows, so a script can catch
      // the two disagreeing.
      c.out() << "state=" << (panel.getState() == AMidiLearnPanel::kAssigned ? "ASSIGNED" : "UNASSIGNED")
              << " kind=" << (kind == Type::cc ? "cc" : kind == Type::nrpn ? "nrpn" : "none")
              << " id=" << panel.getControlId() << " cc=" << panel.controllerChoice().getValue()
              << " msb=" << panel.msbChoice().getValue() << " lsb=" << panel.lsbChoice().getValue()
              << " nrpn-button=" << panel.nrpnButton().getStatus() << " min=" << formatted(panel.getMin())
              << " max=" << formatted(panel.getMax()) << "\n";
    });
    words.addPrint("learn-calls", [this](StepContext& c, const ScriptStep& step) {
      if (step.words.size() != 2) throw StepFailure("write it print learn-calls");
      // No index is kept as for edits: taking the calls is what separates one print from the next.
      const std::vector<std::string> calls = instrument_.takeCalls();
      for (const std::string& call : calls) c.out() << call << "\n";
      if (calls.empty()) c.out() << "learn-calls none\n";
    });
  }

  bool learnWindow_;
  // Declared before the interface that is given a pointer to it, and therefore destroyed after it.
  GalleryStyles gui_;
  // Declared after the GUI interface: a set-up window still open leaves its registry when the
  // interface goes.
  FakeLearnInterface instrument_{&plugin_};
  std::unique_ptr<AChoiceStyle> choiceStyle_;
  std::unique_ptr<ADisplayStyle> displayStyle_;
  GalleryPanel* root_ = nullptr;
  ToolbarTextEdit* textEdit_ = nullptr;
  AOptionMenu* menu_ = nullptr;
  // Pointers to widgets the scene does not own, valid only until close() clears them. A vector
  // keeps the order of creation.
  std::vector<std::pair<std::string, AComponent*>> widgets_;
  std::map<int, ALamp*> lamps_;
  std::vector<std::string> log_;
  // Number of plug-in calls already looked at by "print edits", an index into the whole call list.
  size_t editsPrinted_ = 0;
  bool registered_ = false;
};

// The registrars are built at program start and only store a factory; a scene is made when the
// factory is called. The flag is the only difference between the two.
const SceneRegistry::Registrar gallery("gallery",
                                       "one widget of every editor style on the real pictures, with a choice, an "
                                       "option menu, a display and a toolbar text edit",
                                       [] { return std::make_unique<GalleryScene>(false); });
const SceneRegistry::Registrar learnWindow("learn-window",
                                           "the gallery with the MIDI control set-up window, on a learn interface "
                                           "with its map in memory",
                                           [] { return std::make_unique<GalleryScene>(true); });

}  // namespace
