// Scene "cables": the patch cables of the editor on the in-memory plug-in. Under a 27-pixel strip
// of a 920 × 527 window, the frame shows a 920 × 1093 cable panel painted with the editor's
// background picture; the synthesizer panel lies at its place in it, holding, at their places and
// with their styles, names, categories and flavours, the outputs 1 "Saw" and 3 "Square" (OSC1),
// 16 (ADSR) and 35 "Out 1" (Tracking), the inputs 193 and 194 (VCF) and 223 (Processor), and the
// modulation inputs 231 (amount 66) and 235 (amount 70). The jacks are named out1, in193, … A
// test output (id 62, flavour 1) and a test input (parameter 182), named testout and testin, lie
// on the synthesizer panel's bottom row of sockets with their centres 200 pixels apart.
//
// Cables are rebuilt from the connection parameters every 500 ms from the opening (so the idle
// that brings the clock past 510 ms rebuilds). `set NAME VALUE` writes the parameter of the input
// jack NAME.
//
// Steps of its own: `disable NAME`, `enable NAME` (a jack, as a closed or opened trap door does).
// Print words: `cables` (one line per cable in drawing order: cable in=ID out=ID flavour=F
// selected=0|1 ends=X1,Y1:X2,Y2 middle=X,Y, in pixels of the picture; the cable that follows a
// drag shows in=drag, and out=none where no output feeds it), `cable-nodes NAME` (the 40 node
// positions of the cable of an input), `highlighted` (the highlighted jacks).

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/editor/ACableInput.h"
#include "gui/editor/ACableOutput.h"
#include "gui/editor/ACablePanel.h"
#include "gui/editor/Cable.h"
#include "gui/editor/CableSetView.h"
#include "gui/editor/KorvanaConnectionManager.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaJackFactory.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CBitmap.h"
#include "tools/korvana-snapshot/SnapshotRunner.h"
#include "tools/korvana-snapshot/StepWords.h"
#include "tools/korvana-snapshot/scenes/InMemoryPluginScene.h"
#include "tools/support/FakeInstrumentInterface.h"
#include "tools/support/FakeVstInstrument.h"

namespace {

namespace L = EditorLayout;

constexpr int kTestOutput = 62;
constexpr int kTestInput = 182;
// Over two printed sockets of the synthesizer panel (inputs 196 and 203, not in the scene).
constexpr CPoint kTestOutputPlace{513, 252};
constexpr CPoint kTestInputPlace{713, 252};

struct SceneJack {
  const char* name;
  L::Kind kind;
  int id;
};
constexpr SceneJack kJacks[] = {
    {"out1", L::Kind::Output, 1},           {"out3", L::Kind::Output, 3},
    {"out16", L::Kind::Output, 16},         {"out35", L::Kind::Output, 35},
    {"in193", L::Kind::Input, 193},         {"in194", L::Kind::Input, 194},
    {"in223", L::Kind::Input, 223},         {"in231", L::Kind::ModulationInput, 231},
    {"in235", L::Kind::ModulationInput, 235},
};

std::string pointText(const CPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

CPoint rounded(double x, double y) { return CPoint(static_cast<int>(x + 0.5), static_cast<int>(y + 0.5)); }

// The cable panel over the editor's background picture (row r of the panel is row r + 27 of it).
class CablesPanel : public ACablePanel {
 public:
  CablesPanel(InstrumentInterface* instrument, GuiInterface* gui, CableConnectionManager* manager)
      : ACablePanel(instrument, gui, manager), background_(BitmapManager::getBitmap(L::backgroundBitmap(0))) {
    setBounds(0, 0, L::kRootPanelSize.width, L::kRootPanelSize.height);
  }
  void paintBack(CDrawContext* context, CRect& area, const CPoint& offset, unsigned char alpha) override {
    background_->draw(context, area, CPoint(offset.x, offset.y + L::kToolbarHeight));
  }

 private:
  CBitmap* background_;
};

class CablesScene : public InMemoryPluginScene {
 public:
  CablesScene() : InMemoryPluginScene(MakeCColor(60, 64, 72)) {
    instrument_.setGuiInterface(&gui_);
    gui_.setInstrumentInterface(&instrument_);
    instrument_.setConnectionManager(&manager_);
  }
  ~CablesScene() override { close(); }

  void open(const SceneSession& session, void* parentWindow) override {
    BitmapManager::regist();
    registered_ = true;
    KitScene::open(session, parentWindow);
    const std::vector<long> missing = CBitmap::missingIds();
    if (!missing.empty()) {
      throw ToolFailure("the cables scene misses the picture bmp" + std::to_string(missing.front()) +
                        ".png: build the artwork (korvana-artgen) or name a folder holding it in " +
                        CBitmap::kResourceDirVariable);
    }
    settle();
  }

  void close() override {
    InMemoryPluginScene::close();
    root_ = nullptr;
    jacks_.clear();
    order_.clear();
    if (registered_) BitmapManager::unregist();
    registered_ = false;
  }

  void hostIdle() override {
    // The window stays where it is: only scrolling moves the view.
    if (frameControl_ != nullptr) frameControl_->setCurrentPosition(0, 0);
    InMemoryPluginScene::hostIdle();
  }

  // Keys reach the frame as the editor hands them over.
  void key(VstKeyCode key) override {
    if (frameControl_ != nullptr) frameControl_->keyDown(key);
  }

  std::vector<std::pair<std::string, CRect>> layout() const override {
    std::vector<std::pair<std::string, CRect>> rects = KitScene::layout();
    for (const auto& [elementName, jack] : order_) {
      const CPoint topLeft = picturePoint(jack->getAbsolutePosX(false), jack->getAbsolutePosY(false));
      rects.emplace_back(elementName, CRect(topLeft, jack->getWidth(), jack->getHeight()));
    }
    return rects;
  }

  std::optional<int> parameterOf(const std::string& name) const override {
    const auto found = jacks_.find(name);
    if (found == jacks_.end() || found->second->getComponentType() != ACable::kInputType) return std::nullopt;
    return found->second->getId();
  }

  void addWords(StepWords& words) override {
    for (const auto& [verb, enabled] : {std::pair{"disable", false}, std::pair{"enable", true}}) {
      words.addStep(verb, [this, verb = std::string(verb), enabled = enabled](StepContext&, const ScriptStep& step) {
        if (step.words.size() != 2) throw StepFailure("write it " + verb + " NAME");
        jackNamed(step.words[1]).setEnabled(enabled);
      });
    }
    words.addPrint("cables", [this](StepContext& c, const ScriptStep& step) {
      if (step.words.size() != 2) throw StepFailure("write it print cables");
      const CableSetView& set = root_->getCableSet();
      if (set.getCount() == 0) c.out() << "cables none\n";
      for (int i = 0; i < set.getCount(); ++i) printCable(c.out(), *set.getCable(i));
    });
    words.addPrint("cable-nodes", [this](StepContext& c, const ScriptStep& step) {
      if (step.words.size() != 3) throw StepFailure("write it print cable-nodes NAME");
      const Cable* cable = cableOf(jackNamed(step.words[2]));
      if (cable == nullptr) throw StepFailure(step.words[2] + " has no cable");
      for (int i = 0; i < Cable::kNodeCount; ++i) {
        const CableNode& node = cable->getNode(i);
        char line[64];
        std::snprintf(line, sizeof line, "node %d %.2f,%.2f\n", i, node.getX(),
                      node.getY() + L::kToolbarHeight - frameControl_->getScrollOffset());
        c.out() << line;
      }
    });
    words.addPrint("highlighted", [this](StepContext& c, const ScriptStep& step) {
      if (step.words.size() != 2) throw StepFailure("write it print highlighted");
      std::string lit;
      for (const auto& [name, jack] : order_) {
        if (jack->isHighLighted()) lit += " " + name;
      }
      c.out() << "highlighted" << (lit.empty() ? " none" : lit) << "\n";
    });
  }

 protected:
  InstrumentInterface& instrument() override { return instrument_; }
  GuiInterface& gui() override { return gui_; }
  APanel* makeRoot() override {
    root_ = new CablesPanel(&instrument_, &gui_, &manager_);
    return root_;
  }
  void fillRoot() override {
    name("frame", frameControl_);
    const L::Rect bounds = L::panelBounds(L::PanelId::Synthesizer);
    auto* synth = new APanel(&instrument_, &gui_);
    synth->setBounds(bounds.x, bounds.y, bounds.width, bounds.height);
    root_->addComponent(synth);
    for (const SceneJack& jack : kJacks) {
      const L::WidgetRow& row = *L::findRow(L::PanelId::Synthesizer, jack.kind, jack.id);
      auto* made = static_cast<ACable*>(jackFactory_.makeJack(*synth, row));
      synth->addComponent(made);
      add(jack.name, made);
    }

    ACableConnectorStyle* style = gui_.GetConnectorStyle(0);
    auto* testOut = new ACableOutput(style, &instrument_, kTestOutput, "Out", ACable::kAudio);
    testOut->setFlavor(1);
    testOut->setLocation(kTestOutputPlace.x, kTestOutputPlace.y);
    manager_.registerOutputConnector(testOut, "Test");
    synth->addComponent(testOut);
    add("testout", testOut);
    auto* testIn = new ACableInput(style, &instrument_, kTestInput, "In", ACable::kAudio);
    testIn->setLocation(kTestInputPlace.x, kTestInputPlace.y);
    manager_.registerInputConnector(testIn, "Test");
    synth->addComponent(testIn);
    add("testin", testIn);
  }

 private:
  void add(const std::string& elementName, ACable* jack) {
    jacks_[elementName] = jack;
    order_.emplace_back(elementName, jack);
  }
  ACable& jackNamed(const std::string& elementName) const {
    const auto found = jacks_.find(elementName);
    if (found == jacks_.end()) throw StepFailure("the scene has no jack " + elementName);
    return *found->second;
  }
  // A root-panel point in the picture.
  CPoint picturePoint(int x, int y) const {
    return CPoint(x, y + L::kToolbarHeight - (frameControl_ != nullptr ? frameControl_->getScrollOffset() : 0));
  }
  CPoint picturePoint(const CableNode& node) const {
    const CPoint p = rounded(node.getX(), node.getY());
    return picturePoint(p.x, p.y);
  }
  Cable* cableOf(const ACable& input) const {
    const CableSetView& set = root_->getCableSet();
    for (int i = 0; i < set.getCount(); ++i) {
      Cable* cable = set.getCable(i);
      if (cable->getData() == &input && cable != manager_.getDragCable()) return cable;
    }
    return nullptr;
  }
  void printCable(std::ostream& out, const Cable& cable) const {
    std::string in = "none";
    std::string source = "none";
    if (&cable == manager_.getDragCable()) {
      in = "drag";
      if (const ACableOutput* output = manager_.getDragSourceOutput()) source = std::to_string(output->getId());
    } else if (const auto* input = static_cast<const ACableInput*>(cable.getData())) {
      in = std::to_string(input->getId());
      const int feeding = CableConnectionManager::connectionOf(plugin_.storedValue(input->getId()));
      if (feeding >= 0) source = std::to_string(feeding);
    }
    const CableNode& a = cable.getNode(Cable::kNodeCount / 2 - 1);
    const CableNode& b = cable.getNode(Cable::kNodeCount / 2);
    const CPoint middle = rounded((a.getX() + b.getX()) / 2, (a.getY() + b.getY()) / 2);
    out << "cable in=" << in << " out=" << source << " flavour=" << cable.getFlavor()
        << " selected=" << (cable.isSelected() ? 1 : 0) << " ends=" << pointText(picturePoint(cable.getNode(0)))
        << ":" << pointText(picturePoint(cable.getNode(Cable::kNodeCount - 1)))
        << " middle=" << pointText(picturePoint(middle.x, middle.y)) << "\n";
  }

  FakeInstrumentInterface instrument_{&plugin_};
  KorvanaGuiInterface gui_;
  KorvanaConnectionManager manager_{&instrument_, &gui_};
  KorvanaJackFactory jackFactory_;
  CablesPanel* root_ = nullptr;
  std::map<std::string, ACable*> jacks_;
  std::vector<std::pair<std::string, ACable*>> order_;
  bool registered_ = false;
};

const SceneRegistry::Registrar cables("cables",
                                         "patch cables between jacks of the synthesizer panel, with a test pair",
                                         [] { return std::make_unique<CablesScene>(); });

}  // namespace
