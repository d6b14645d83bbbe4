// Scenes on the real plug-in object, opened as a host opens its editor: the instrument build, or
// the effect build with --effect, on the --data folder (or a fresh one).
//
// - "editor": the window, 920 × its height, toolbar strip included.
// - "root": the whole 920 × 1093 root panel, drawn without the strip.
//
// `set` writes through the plug-in on a thread of its own, as automation does. Names: `synth`,
// `sequencer`, `keyboard` (the panels), `about` (the logo). Print words: `window` (window=WxH, the
// size last asked of the host), `scroll` (scroll=N), `page` (page=N), `skin` (skin=N), `notes`
// (the notes the keyboard received), `keys` (lit keys).

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "gui/editor/KorvanaKeyboardComponent.h"
#include "gui/editor/KorvanaKeyboardPanel.h"
#include "gui/editor/KorvanaPanel.h"
#include "gui/editor/KorvanaSequencerPanel.h"
#include "gui/editor/KorvanaSynthPanel.h"
#include "gui/editor/KorvanavEditor.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/AFrame.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COffscreenContext.h"
#include "platform/gui/Surface.h"
#include "plugin/CKorvanav.h"
#include "tools/korvana-snapshot/SnapshotScene.h"
#include "tools/korvana-snapshot/StepWords.h"

namespace {

constexpr VstInt32 fourCharacters(const char (&text)[5]) {
  return (static_cast<VstInt32>(text[0]) << 24) | (static_cast<VstInt32>(text[1]) << 16) |
         (static_cast<VstInt32>(text[2]) << 8) | static_cast<VstInt32>(text[3]);
}

// The two plug-in modules' identities.
const BuildIdentity kInstrument{fourCharacters("KORV"), true, "Korvanav2"};
const BuildIdentity kEffect{fourCharacters("KOEF"), false, "Korvanav2 Efx"};

constexpr VstInt32 kHostVersion = 2400;

// The size the editor asked of the host last, for the host callback (one scene at a time).
int gAskedWidth = 0;
int gAskedHeight = 0;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float) {
  switch (static_cast<HostOpcode>(opcode)) {
    case HostOpcode::Version: return kHostVersion;
    case HostOpcode::SizeWindow:
      gAskedWidth = index;
      gAskedHeight = static_cast<int>(value);
      return 1;
    default: return 0;
  }
}

class EditorScene : public SnapshotScene {
 public:
  explicit EditorScene(bool wholePanel) : wholePanel_(wholePanel) {}
  ~EditorScene() override { close(); }

  void open(const SceneSession& session, void* parentWindow) override {
    plugin_ = static_cast<CKorvanav*>(
        CKorvanav::createEffectInstance(&hostCallback, session.effectBuild ? kEffect : kInstrument));
    if (plugin_ == nullptr) return;
    dispatch(EffectOpcode::Open);
    dispatch(EffectOpcode::SetEditKnobMode, 0, session.knobMode);
    dispatch(EffectOpcode::EditOpen, 0, 0, parentWindow);
  }
  void close() override {
    if (plugin_ == nullptr) return;
    dispatch(EffectOpcode::EditClose);
    dispatch(EffectOpcode::Close);
    plugin_ = nullptr;
  }
  CRect bounds() const override {
    if (wholePanel_) return CRect(0, 0, EditorLayout::kRootPanelSize.width, EditorLayout::kRootPanelSize.height);
    return CRect(0, 0, KorvanavEditor::kWidth, windowHeight());
  }
  void hostIdle() override { dispatch(EffectOpcode::EditIdle); }

  void mouse(Mouse action, CPoint where, long buttons) override {
    CFrame* target = frame();
    if (target == nullptr) return;
    if (wholePanel_) where.offset(0, EditorLayout::kToolbarHeight - editor()->getScrollOffset());
    switch (action) {
      case Mouse::Down: target->onMouseDown(where, buttons); break;
      case Mouse::Up: target->onMouseUp(where, buttons); break;
      case Mouse::Moved: target->onMouseMoved(where, buttons); break;
    }
  }
  void wheel(CPoint where, float distance, long buttons) override {
    if (CFrame* target = frame()) target->onWheel(where, distance, buttons);
  }
  void key(VstKeyCode key) override { dispatch(EffectOpcode::EditKeyDown, key.character, key.virt, nullptr, key.modifier); }

  juce::Image picture() override {
    CFrame* target = frame();
    if (target == nullptr) return {};
    target->idle();
    if (!wholePanel_) return target->getSurface().image().createCopy();
    // The whole root panel, drawn as the frame control draws its visible part.
    KorvanaPanel* panel = editor()->getRootPanel();
    COffscreenContext context(panel->getWidth(), panel->getHeight());
    CRect painted;
    panel->paintWindow(&context, 0, 0, painted);
    return context.getSurface().image().createCopy();
  }

  std::vector<std::pair<std::string, CRect>> layout() const override {
    std::vector<std::pair<std::string, CRect>> rects;
    KorvanaPanel* root = editor() != nullptr ? editor()->getRootPanel() : nullptr;
    if (root == nullptr) return rects;
    const int top = wholePanel_ ? 0 : EditorLayout::kToolbarHeight - editor()->getScrollOffset();
    auto place = [&](const std::string& name, AComponent* component, int x, int y) {
      rects.emplace_back(name, CRect(x, y + top, x + component->getWidth(), y + top + component->getHeight()));
    };
    place("synth", root->getSynthPanel(), root->getSynthPanel()->getX(), root->getSynthPanel()->getY());
    place("sequencer", root->getSequencerPanel(), root->getSequencerPanel()->getX(), root->getSequencerPanel()->getY());
    KorvanaKeyboardPanel* keys = root->getKeyboardPanel();
    place("keyboard", keys->getKeyboard(), keys->getX() + keys->getKeyboard()->getX(),
          keys->getY() + keys->getKeyboard()->getY());
    return rects;
  }

  void writeParameter(int id, float value) override {
    if (plugin_ == nullptr) return;
    CKorvanav* plugin = plugin_;
    std::thread([plugin, id, value] { static_cast<VstInstInterface*>(plugin)->setParameter(id, value); }).join();
  }
  std::optional<float> parameter(int id) const override {
    if (plugin_ == nullptr) return std::nullopt;
    return static_cast<VstInstInterface*>(plugin_)->getParameter(id);
  }
  std::vector<std::string> events() const override { return {}; }

  void addWords(StepWords& words) override {
    words.addPrint("window", [](StepContext& c, const ScriptStep&) {
      c.out() << "window=" << gAskedWidth << "x" << gAskedHeight << "\n";
    });
    words.addPrint("scroll", [this](StepContext& c, const ScriptStep&) { c.out() << "scroll=" << editor()->getScrollOffset() << "\n"; });
    words.addPrint("page", [this](StepContext& c, const ScriptStep&) { c.out() << "page=" << editor()->getPage() << "\n"; });
    words.addPrint("skin", [this](StepContext& c, const ScriptStep&) {
      c.out() << "skin=" << editor()->getRootPanel()->getSkin() << "\n";
    });
  }

 private:
  VstIntPtr dispatch(EffectOpcode opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    AEffect* effect = plugin_->getAeffect();
    return effect->dispatcher(effect, static_cast<VstInt32>(opcode), index, value, ptr, opt);
  }
  KorvanavEditor* editor() const { return plugin_ != nullptr ? plugin_->getKorEditor() : nullptr; }
  CFrame* frame() const { return editor() != nullptr ? editor()->getFrame() : nullptr; }
  int windowHeight() const {
    ERect* rect = nullptr;
    if (editor() == nullptr || !editor()->getRect(&rect)) return KorvanavEditor::kPageHeight;
    return rect->bottom - rect->top;
  }

  bool wholePanel_;
  CKorvanav* plugin_ = nullptr;
};

const SceneRegistry::Registrar kEditor("editor", "the plug-in's editor window on the real plug-in object",
                                       [] { return std::make_unique<EditorScene>(false); });
const SceneRegistry::Registrar kRoot("root", "the whole root panel of the real plug-in's editor",
                                     [] { return std::make_unique<EditorScene>(true); });

}  // namespace
