// Scene "frame": the toolkit's frame under a 27-pixel strip in a 920 × 527 window, over a 920 × 1093
// root panel of test components on the in-memory plug-in. The components are named rectangles:
// some take presses and drags and some do not, two pairs overlap, one adds a child at its first
// idle, two follow parameters, one opens a menu where it is pressed. The window point (400, 300)
// lies on bare background. Two test windows can be shown: "popup", which gives way to any other
// window, and "editor", which does not.
//
// Steps of its own: `remove NAME`, `open-window NAME X Y` (X Y in root-panel coordinates),
// `close-window NAME`. Print words: `scroll` (scroll=N), `pressed` (pressed=NAME or none),
// `repainted` (repainted=L,T,R,B in root-panel coordinates, or none: the area the last draw
// painted), `popup` (popup=L,T,R,B NAME, or none: the open window).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/APanel.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/GuiInterface.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/COptionMenu.h"
#include "tools/korvana-snapshot/StepWords.h"
#include "tools/korvana-snapshot/scenes/InMemoryPluginScene.h"
#include "tools/support/FakeInstrumentInterface.h"
#include "tools/support/FakeVstInstrument.h"
#include "tools/support/TestComponent.h"
#include "tools/support/TestWindow.h"

namespace {

constexpr int kPanelWidth = 920;
constexpr int kPanelHeight = 1093;

std::string rectText(const CRect& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom);
}

// The root panel: bands of two greys behind the components, and a record of what each draw painted.
class FramePanel : public APanel {
 public:
  FramePanel(InstrumentInterface* instrument, GuiInterface* gui) : APanel(instrument, gui) {
    setBounds(0, 0, kPanelWidth, kPanelHeight);
  }

  void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override {
    constexpr int kBand = 100;
    // Panel row of the area's top, and from it the first band to draw.
    const int top = offset.y;
    for (int band = top / kBand * kBand; band < top + area.getHeight(); band += kBand) {
      const CRect rows(area.left, area.top + band - top, area.right, area.top + band - top + kBand);
      context->setFillColor(band / kBand % 2 == 0 ? MakeCColor(208, 208, 200) : MakeCColor(188, 188, 180));
      context->fillRect(CRect(rows).bound(area));
    }
  }
  void update(CDrawContext* context, int x, int y, CRect& painted) override {
    APanel::update(context, x, y, painted);
    lastPainted_ = painted;
  }
  void paintWindow(CDrawContext* context, int x, int y, CRect& painted) override {
    APanel::paintWindow(context, x, y, painted);
    lastPainted_ = painted;
  }

  const CRect& lastPainted() const { return lastPainted_; }
  AComponent* pressedChild() const { return pressed_; }
  AWindow* openWindow() const { return window_; }

 private:
  CRect lastPainted_ = kEmptyRect;
};

class FrameScene : public InMemoryPluginScene {
 public:
  FrameScene() : InMemoryPluginScene(MakeCColor(60, 64, 72)) {}
  ~FrameScene() override { close(); }

  void open(const SceneSession& session, void* parentWindow) override {
    KitScene::open(session, parentWindow);
    // Everything drawn once, so that each step shows only what it changed.
    settle();
  }

  void close() override {
    InMemoryPluginScene::close();
    panel_ = nullptr;
    components_.clear();
  }

  std::vector<std::pair<std::string, CRect>> layout() const override {
    std::vector<std::pair<std::string, CRect>> rects = KitScene::layout();
    if (frameControl_ == nullptr) return rects;
    const int shift = kStrip - frameControl_->getScrollOffset();
    for (const auto& [name, component] : components_) rects.emplace_back(name, component->getRect().offset(0, shift));
    if (const AWindow* window = panel_->openWindow()) {
      rects.emplace_back(nameOf(window), window->getRect().offset(0, shift));
    }
    return rects;
  }

  std::vector<std::string> events() const override { return log_; }

  void addWords(StepWords& words) override {
    words.addStep("remove", [this](StepContext&, const ScriptStep& step) {
      if (step.words.size() != 2) throw StepFailure("write it remove NAME");
      const auto found = components_.find(step.words[1]);
      if (found == components_.end()) throw StepFailure("the scene has no component " + step.words[1]);
      AComponent* component = found->second;
      components_.erase(found);
      if (APanel* holder = component->getParentPanel()) holder->removeComponent(component);
      delete component;
    });
    words.addStep("open-window", [this](StepContext&, const ScriptStep& step) {
      if (step.words.size() != 4) throw StepFailure("write it open-window NAME X Y");
      TestWindow& window = windowNamed(step.words[1]);
      window.setLocation(StepContext::integer(step.words[2]), StepContext::integer(step.words[3]));
      if (!panel_->showWindow(&window)) log_.push_back(window.name() + " refused");
    });
    words.addStep("close-window", [this](StepContext&, const ScriptStep& step) {
      if (step.words.size() != 2) throw StepFailure("write it close-window NAME");
      panel_->hideWindow(&windowNamed(step.words[1]));
    });
    words.addPrint("scroll", [this](StepContext& c, const ScriptStep&) {
      c.out() << "scroll=" << frameControl_->getScrollOffset() << "\n";
    });
    words.addPrint("pressed", [this](StepContext& c, const ScriptStep&) {
      const AComponent* pressed = panel_->pressedChild();
      c.out() << "pressed=" << (pressed != nullptr ? nameOf(pressed) : "none") << "\n";
    });
    words.addPrint("repainted", [this](StepContext& c, const ScriptStep&) {
      const CRect& painted = panel_->lastPainted();
      c.out() << "repainted=" << (painted.isEmpty() ? "none" : rectText(painted)) << "\n";
    });
    words.addPrint("popup", [this](StepContext& c, const ScriptStep&) {
      const AWindow* window = panel_->openWindow();
      c.out() << "popup=" << (window != nullptr ? rectText(window->getRect()) + " " + nameOf(window) : "none")
              << "\n";
    });
  }

 protected:
  InstrumentInterface& instrument() override { return instrument_; }
  GuiInterface& gui() override { return gui_; }
  APanel* makeRoot() override {
    panel_ = new FramePanel(&instrument_, &gui_);
    return panel_;
  }
  void frameClosed() override { dropMenu(); }
  void fillRoot() override {
    name("frame", frameControl_);
    TestComponent::Takes pressesAndDrags{true, true, false, false};
    TestComponent::Takes pressesOnly{true, false, false, false};
    TestComponent::Takes hover{false, false, true, false};
    add("slider", {20, 20, 120, 60}, MakeCColor(200, 60, 60), pressesAndDrags);
    add("knob", {150, 20, 230, 100}, MakeCColor(60, 120, 200), pressesOnly);
    add("label", {260, 20, 400, 60}, MakeCColor(120, 120, 120), hover);
    // Overlapping pairs: the later one is on top; "over" takes nothing, so presses fall through.
    add("under", {20, 150, 160, 250}, MakeCColor(60, 160, 90), pressesOnly);
    add("over", {100, 200, 240, 300}, MakeCColor(220, 180, 60), TestComponent::Takes{});
    add("back", {300, 400, 500, 500}, MakeCColor(150, 80, 160), pressesOnly);
    add("front", {450, 450, 650, 550}, MakeCColor(80, 170, 170), pressesAndDrags);
    add("meter", {500, 150, 600, 250}, MakeCColor(230, 90, 40), TestComponent::Takes{})->follow(gui_, 10);
    add("gauge", {620, 150, 720, 250}, MakeCColor(40, 90, 230), TestComponent::Takes{})->follow(gui_, 11);
    TestComponent* grower = add("grower", {600, 20, 700, 60}, MakeCColor(90, 200, 90), TestComponent::Takes{});
    grower->onIdle = [this](TestComponent& self) {
      if (sprouted_) return;
      sprouted_ = true;
      add("sprout", {710, 20, 760, 60}, MakeCColor(160, 220, 120), TestComponent::Takes{});
    };
    TestComponent* chooser = add("chooser", {20, 700, 220, 740}, MakeCColor(200, 120, 200), pressesOnly);
    chooser->onPress = [this](TestComponent& self, int x, int y, int) { openMenu(self, x, y); };
    add("deep", {300, 900, 500, 1000}, MakeCColor(100, 100, 60), pressesOnly);
    add("bottom", {0, 1053, kPanelWidth, kPanelHeight}, MakeCColor(70, 70, 90), TestComponent::Takes{});
  }

 private:
  TestComponent* add(const std::string& name, const CRect& rect, CColor color, TestComponent::Takes takes) {
    auto* component = new TestComponent(name, rect, color, takes);
    component->setLog(&log_);
    panel_->addComponent(component);
    components_[name] = component;
    return component;
  }

  std::string nameOf(const AComponent* component) const {
    if (const auto* named = dynamic_cast<const TestComponent*>(component)) return named->name();
    if (const auto* window = dynamic_cast<const TestWindow*>(component)) return window->name();
    return "unnamed";
  }

  TestWindow& windowNamed(const std::string& name) {
    if (name == "popup") return popup_;
    if (name == "editor") return editor_;
    throw StepFailure("the scene has no window " + name + " (popup, editor)");
  }

  // A menu at the press point, placed as the choice widget places its menus: at the root-panel
  // position.
  void openMenu(TestComponent& opener, int x, int y) {
    dropMenu();
    const CPoint at(opener.getAbsolutePosX(false) + x, opener.getAbsolutePosY(false) + y);
    menu_ = new COptionMenu(CRect(at, 0, 0), nullptr, 0);
    menu_->addEntry("First");
    menu_->addEntry("Second");
    frameControl_->showMenu(menu_);
  }
  void dropMenu() {
    if (menu_ == nullptr) return;
    if (frameControl_ != nullptr) frameControl_->hideMenu(false);
    menu_->forget();
    menu_ = nullptr;
  }

  FakeInstrumentInterface instrument_{&plugin_};
  GuiInterface gui_;
  TestWindow popup_{"popup", {0, 0, 192, 30}, MakeCColor(224, 208, 160), true};
  TestWindow editor_{"editor", {0, 0, 300, 200}, MakeCColor(90, 110, 140), false};
  FramePanel* panel_ = nullptr;
  COptionMenu* menu_ = nullptr;
  std::map<std::string, TestComponent*> components_;
  std::vector<std::string> log_;
  bool sprouted_ = false;
};

const SceneRegistry::Registrar frame("frame",
                                         "the toolkit's frame: test components on a 920 x 1093 panel, scrolled",
                                         [] { return std::make_unique<FrameScene>(); });

}  // namespace
