// Steps: `note-on N V`, `note-off N` (MIDI through processEvents and one rendered block, on a thread
// of their own; note-off -1 sends controller 123), `program N` (a MIDI program change; waits for the
// plug-in's loader). `set ID VALUE` writes through the plug-in on another thread, as automation
// does; the editor's own ids (from 265 on) on the GUI thread, where only the editor's controls set
// them.
//
// Names: `synth`, `sequencer`, `keyboard` (the on-screen keyboard), `p<ID>` (the control of
// parameter ID), `in<ID>`, `out<ID>` (jacks), `lamp<N>`, `leftdoor` and `trackdoor` (the doors' hit
// zones), `trackbutton0` … `trackbutton3`, `about` (the logo's zone).
//
// Print words: `window` (window=WxH, the size last asked of the host), `scroll`, `page`, `skin`,
// `notes` (the notes the plug-in received since the last print notes: note-on N V, note-off N),
// `keys` (the lit keys of the on-screen keyboard), `door left|tracking` (left=F, tracking=F: the
// door's animation frame, 0 closed to 8 open), `curve-window` (the curve it edits and where it
// lies in the synthesizer panel).

#include "tools/korvana-snapshot/scenes/EditorScene.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "gui/editor/ACable.h"
#include "gui/editor/KorCurveEditWindow.h"
#include "gui/editor/KorvanaKeyboardComponent.h"
#include "gui/editor/KorvanaKeyboardPanel.h"
#include "gui/editor/KorvanaPanel.h"
#include "gui/editor/KorvanaSequencerPanel.h"
#include "gui/editor/KorvanaSynthPanel.h"
#include "gui/editor/KorvanavEditor.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AButtonGroup.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/AHitZone.h"
#include "gui/toolkit/AKnob.h"
#include "gui/toolkit/ALamp.h"
#include "gui/toolkit/ASlider.h"
#include "gui/toolkit/ASwitch.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COffscreenContext.h"
#include "platform/gui/Surface.h"
#include "plugin/CKorvanav.h"
#include "presets/Parametres.h"
#include "tools/korvana-snapshot/StepWords.h"

namespace L = EditorLayout;

namespace {

// Packs four characters into one integer, first character in the highest byte: "KORV" gives
// 0x4B4F5256. The array of five counts the terminating zero, so a literal of another length does
// not compile.
constexpr VstInt32 fourCharacters(const char (&text)[5]) {
  return (static_cast<VstInt32>(text[0]) << 24) | (static_cast<VstInt32>(text[1]) << 16) |
         (static_cast<VstInt32>(text[2]) << 8) | static_cast<VstInt32>(text[3]);
}

// The two plug-in modules' identities.
const BuildIdentity kInstrument{fourCharacters("KORV"), true, "Korvanav2"};
const BuildIdentity kEffect{fourCharacters("KOEF"), false, "Korvanav2 Efx"};

constexpr VstInt32 kHostVersion = 2400;
constexpr float kSampleRate = 44100.0f;
// The block size announced in open() and the length of the buffers that playMidi() renders into.
// Both use this constant, so the plug-in is not asked for more frames than it was told to expect.
constexpr int kBlockFrames = 256;
// playMidi() makes twice this many buffers but picks them by the fixed indices 0 to 3, so a change
// here needs a change there too.
constexpr int kChannels = 2;
constexpr auto kLoadDeadline = std::chrono::seconds(30);
constexpr int kLoadPollMs = 10;

// The status bytes have a zero low half, which is the first MIDI channel.
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kController = 0xB0;
constexpr unsigned char kProgramChange = 0xC0;
constexpr unsigned char kAllNotesOff = 123;

// The size the editor asked of the host last, for the host callback (one scene at a time).
int gAskedWidth = 0;
// File-wide because the host callback is a plain function that gets no scene to store into. The
// pair keeps its values until the next SizeWindow request; `print window` shows 0x0 when none has
// come.
int gAskedHeight = 0;

// Plays the host's side. A size request carries the width in `index` and the height in `value`; it
// is only written down, and the 1 reports it as accepted. Other requests get 0.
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

// The list is a local static because registrars in other source files run during static
// initialization, whose order between files is not fixed. It is built at the first call, so it
// exists before the first push_back.
std::vector<std::function<void(EditorScene&, StepWords&)>>& wordExtensions() {
  static std::vector<std::function<void(EditorScene&, StepWords&)>> extensions;
  return extensions;
}

// The counterpart for names, a local static for the same reason. layout() runs these in the order
// they were registered.
std::vector<std::function<void(const EditorScene&, EditorScene::Names&)>>& nameExtensions() {
  static std::vector<std::function<void(const EditorScene&, EditorScene::Names&)>> extensions;
  return extensions;
}

// Checks the range before the callers narrow the number to a byte, where 300 would silently turn
// into 44. `lowest` is 0 for ordinary data bytes and -1 where note-off takes -1 as a word of its
// own.
int midiByte(const std::string& word, int lowest) {
  const int value = StepContext::integer(word);
  if (value < lowest || value > 127) throw StepFailure(word + " lies outside " + std::to_string(lowest) + " to 127");
  return value;
}

}  // namespace

// The plug-in as the entry makes it (the host callback below answers its version query), with the
// notes it is given written down: from the audio thread for MIDI, from the GUI thread for the
// on-screen keyboard's.
class EditorScene::ObservedPlugin : public CKorvanav {
 public:
  using CKorvanav::CKorvanav;

  // A velocity of 0 counts as a release, as in MIDI: key 60 with velocity 0 is noted as "note-off
  // 60". The inner block ends the lock before the base class runs, so the plug-in's own work is
  // not done while holding the mutex.
  void TraitEvenement(int key, int velocity, int unused) override {
    {
      const std::lock_guard<std::mutex> lock(notesMutex_);
      notes_.push_back(velocity != 0 ? "note-on " + std::to_string(key) + " " + std::to_string(velocity)
                                     : "note-off " + std::to_string(key));
    }
    CKorvanav::TraitEvenement(key, velocity, unused);
  }

  // Hands over the notes and leaves an empty list in one locked step, so that a note arriving
  // meanwhile lands either in this result or in the next one.
  std::vector<std::string> takeNotes() {
    const std::lock_guard<std::mutex> lock(notesMutex_);
    return std::exchange(notes_, {});
  }

 private:
  std::mutex notesMutex_;
  std::vector<std::string> notes_;
};

// An extension may fill in just one of its two functions. The empty one is left out here, since
// calling an empty std::function later would throw.
EditorScene::Extension::Registrar::Registrar(Extension extension) {
  if (extension.addWords) wordExtensions().push_back(std::move(extension.addWords));
  if (extension.addNames) nameExtensions().push_back(std::move(extension.addNames));
}

EditorScene::EditorScene(View view) : view_(view) {}

// Covers a scene dropped without close(); after an explicit close() the second call returns at
// once because plugin_ is null.
EditorScene::~EditorScene() { close(); }

// Null before open() and after close(), as well as when the plug-in has no editor. frame(),
// viewInPanel() and layout() rely on this to work without an open window.
KorvanavEditor* EditorScene::editor() const { return plugin_ != nullptr ? plugin_->getKorEditor() : nullptr; }

CFrame* EditorScene::frame() const { return editor() != nullptr ? editor()->getFrame() : nullptr; }

// Goes through the AEffect's function pointer, as a host would, and not to the C++ object
// directly. plugin_ must be set: callers that can run on a closed scene test it first.
VstIntPtr EditorScene::dispatch(int opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  AEffect* effect = plugin_->getAeffect();
  return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// Follows a host's order: open, sample rate and block size, processing on, and only then the
// editor. The session's page, height and skin come last because they act on the editor that
// EditOpen makes.
void EditorScene::open(const SceneSession& session, void* parentWindow) {
  plugin_ = new ObservedPlugin(&hostCallback, session.effectBuild ? kEffect : kInstrument);
  dispatch(static_cast<int>(EffectOpcode::Open));
  dispatch(static_cast<int>(EffectOpcode::SetSampleRate), 0, 0, nullptr, kSampleRate);
  dispatch(static_cast<int>(EffectOpcode::SetBlockSize), 0, kBlockFrames);
  dispatch(static_cast<int>(EffectOpcode::MainsChanged), 0, 1);
  dispatch(static_cast<int>(EffectOpcode::SetEditKnobMode), 0, session.knobMode);
  dispatch(static_cast<int>(EffectOpcode::EditOpen), 0, 0, parentWindow);
  KorvanavEditor* window = editor();
  // The call takes a difference, not a height: with 600 in force and 700 asked for, it gets 100. A
  // session height of 0 or less keeps the height the editor opened with.
  if (session.preferredHeight > 0) window->increasePrefSizeHeight(session.preferredHeight - window->getPreferredHeight());
  if (session.page >= 0) window->setPage(session.page, false);
  // Set directly on this thread, not through writeParameter(), because the skin is one of the
  // editor's own ids.
  if (session.skin >= 0) plugin_->setParameter(KorvanaPanel::kSkinId, static_cast<float>(session.skin));
  // The views of a single panel start with that panel's top row scrolled into sight. The window
  // keeps the scroll it opened with, and the root view is drawn whole.
  if (view_ != View::Window && view_ != View::Root) showRow(viewInPanel().top);
}

// Undoes open() in reverse: editor, processing, plug-in. There is no delete because a VST 2 effect
// frees itself on the close opcode; the pointer is cleared so that later calls and the destructor
// see a closed scene.
void EditorScene::close() {
  if (plugin_ == nullptr) return;
  dispatch(static_cast<int>(EffectOpcode::EditClose));
  dispatch(static_cast<int>(EffectOpcode::MainsChanged), 0, 0);
  dispatch(static_cast<int>(EffectOpcode::Close));
  plugin_ = nullptr;
}

// The rectangle that ties the coordinate systems together: picture point (0, 0) is its top left
// corner in the root panel. For the window it moves with the scroll, so a value taken before
// scrolling is stale afterwards.
CRect EditorScene::viewInPanel() const {
  const auto inPanel = [](L::PanelId panel) {
    const L::Rect r = L::panelBounds(panel);
    return CRect(r.x, r.y, r.right(), r.bottom());
  };
  switch (view_) {
    case View::Synth: return inPanel(L::PanelId::Synthesizer);
    case View::Sequencer: return inPanel(L::PanelId::Sequencer);
    case View::Keyboard: return inPanel(L::PanelId::Keyboard);
    case View::Root: return CRect(0, 0, L::kRootPanelSize.width, L::kRootPanelSize.height);
    case View::Window: break;
  }
  // Without an editor the default scroll and page height stand in, so bounds() has an answer
  // before open().
  const AFrame* frameControl = editor() != nullptr ? editor()->getFrameControl() : nullptr;
  const int scroll = frameControl != nullptr ? frameControl->getScrollOffset() : KorvanavEditor::kTopScroll;
  const int height = frame() != nullptr ? frame()->getHeight() : KorvanavEditor::kPageHeight;
  // The toolbar strip covers the window's first rows, and panel row `scroll` lies just below it.
  // Window row 0 therefore matches a row one strip higher: with a scroll of 200 and a strip of 30,
  // the band would start at 170.
  return CRect(0, scroll - L::kToolbarHeight, KorvanavEditor::kWidth, scroll - L::kToolbarHeight + height);
}

CRect EditorScene::bounds() const {
  const CRect view = viewInPanel();
  return CRect(0, 0, view.getWidth(), view.getHeight());
}

CRect EditorScene::panelToPicture(CRect rect) const {
  const CRect view = viewInPanel();
  return rect.offset(-view.left, -view.top);
}

// Window rows become panel rows by adding the scroll and taking off the strip, then
// panelToPicture() subtracts the view's corner. For the window view the two shifts cancel and the
// rectangle comes back unchanged.
CRect EditorScene::windowToPicture(CRect rect) const {
  return panelToPicture(rect.offset(0, editor()->getScrollOffset() - L::kToolbarHeight));
}

void EditorScene::hostIdle() {
  if (plugin_ != nullptr) dispatch(static_cast<int>(EffectOpcode::EditIdle));
}

// Leaves the scroll alone when the row already lies in the visible range, so clicks on things in
// sight do not move the window. Needs an open editor.
int EditorScene::showRow(int row) {
  AFrame* frameControl = editor()->getFrameControl();
  const int visible = frameControl->getHeight();
  const int scroll = frameControl->getScrollOffset();
  if (row < scroll || row >= scroll + visible) {
    // The row goes to the top, or as near as the panel's end allows: with 500 rows visible of
    // 1093, row 800 gives a scroll of 593. The inner max keeps the upper limit from going negative
    // for a frame taller than the panel, which std::clamp does not permit.
    frameControl->setScrollOffset(std::clamp(row, 0, std::max(0, L::kRootPanelSize.height - visible)));
  }
  // Asks for the scroll again because it may just have changed. In the example above, row 800 ends
  // up 207 rows below the toolbar strip.
  return row - frameControl->getScrollOffset() + L::kToolbarHeight;
}

CPoint EditorScene::inWindow(CPoint where) {
  // A point of the panel outside the window's band: the window scrolls there first, as the user would.
  const CRect view = viewInPanel();
  // Points inside the window pass untouched, toolbar strip included; only those above or below it
  // go through showRow(). In the other views each point is converted, as their pictures do not
  // share the window's coordinates.
  if (view_ == View::Window && where.y >= 0 && where.y < view.getHeight()) return where;
  return CPoint(where.x + view.left, showRow(where.y + view.top));
}

// The frame is tested before inWindow(), which uses the editor without a check. Each action is
// placed separately, so a move in the middle of a drag can scroll the window too.
void EditorScene::mouse(Mouse action, CPoint where, long buttons) {
  CFrame* target = frame();
  if (target == nullptr) return;
  where = inWindow(where);
  switch (action) {
    case Mouse::Down: target->onMouseDown(where, buttons); break;
    case Mouse::Up: target->onMouseUp(where, buttons); break;
    case Mouse::Moved: target->onMouseMoved(where, buttons); break;
  }
}

void EditorScene::wheel(CPoint where, float distance, long buttons) {
  CFrame* target = frame();
  if (target == nullptr) return;
  where = inWindow(where);
  target->onWheel(where, distance, buttons);
}

// The VST key call spreads the key over the general arguments: character in `index`, virtual key
// in `value`, modifiers in the float.
void EditorScene::key(VstKeyCode key) {
  dispatch(static_cast<int>(EffectOpcode::EditKeyDown), key.character, key.virt, nullptr, key.modifier);
}

// Lets the frame idle before reading anything. The window view copies the frame's own surface,
// strip included; the other views are drawn afresh, so they do not depend on the scroll.
juce::Image EditorScene::picture() {
  CFrame* target = frame();
  if (target == nullptr) return {};
  target->idle();
  if (view_ == View::Window) return target->getSurface().image().createCopy();
  // The whole root panel, drawn as the frame control draws it, then the view's part of it.
  KorvanaPanel* root = editor()->getRootPanel();
  // The bitmap has the size of the root panel and is painted at (0, 0), so panel coordinates are
  // pixel coordinates and the view's rectangle can cut it directly. paintWindow() comes after
  // paint() to lay an open window over the panel.
  COffscreenContext context(root->getWidth(), root->getHeight());
  root->paint(&context, 0, 0);
  CRect painted;
  root->paintWindow(&context, 0, 0, painted);
  const CRect view = viewInPanel();
  // getClippedImage() only refers to the pixels of the large picture; the copy gives the caller an
  // image of its own, no larger than the view.
  return context.getSurface().image().getClippedImage({view.left, view.top, view.getWidth(), view.getHeight()}).createCopy();
}

// Walks the component tree depth first, a parent before its children. The first matching type in
// the chain decides the name, so a new type derived from one listed here must be tested before its
// base.
void EditorScene::nameComponents(const AComponent& component, Names& names) const {
  const auto named = [&](const std::string& name) {
    const int x = component.getAbsolutePosX(false);
    const int y = component.getAbsolutePosY(false);
    names.emplace_back(name, panelToPicture(CRect(x, y, x + component.getWidth(), y + component.getHeight())));
  };
  // Looks at the direct parent only. It separates the door zones from the logo's zone and keeps
  // buttons on other panels from being named.
  const bool onSynthPanel = dynamic_cast<const KorvanaSynthPanel*>(component.getParentPanel()) != nullptr;
  if (const auto* slider = dynamic_cast<const ASlider*>(&component)) {
    named("p" + std::to_string(slider->getParameterId()));
  } else if (const auto* knob = dynamic_cast<const AKnob*>(&component)) {
    named("p" + std::to_string(knob->getParameterId()));
  } else if (const auto* control = dynamic_cast<const ASwitch*>(&component)) {
    named("p" + std::to_string(control->getParameterId()));
  } else if (const auto* jack = dynamic_cast<const ACable*>(&component)) {
    // Component type 2 marks an output jack; other types are named as inputs, so jack 5 becomes
    // "out5" or "in5".
    named((component.getComponentType() == 2 ? "out" : "in") + std::to_string(jack->getId()));
  } else if (const auto* lamp = dynamic_cast<const ALamp*>(&component)) {
    named("lamp" + std::to_string(lamp->getLedNumber()));
  } else if (const auto* zone = dynamic_cast<const AHitZone*>(&component)) {
    if (!onSynthPanel) named("about");
    else named(zone->getZone() == 0 ? "leftdoor" : "trackdoor");
  } else if (onSynthPanel && dynamic_cast<const AButton*>(&component) != nullptr) {
    named("trackbutton" + std::to_string(component.getUserId()));
  } else if (dynamic_cast<const KorvanaKeyboardComponent*>(&component) != nullptr) {
    named("keyboard");
  } else if (dynamic_cast<const KorvanaSynthPanel*>(&component) != nullptr) {
    named("synth");
  } else if (dynamic_cast<const KorvanaSequencerPanel*>(&component) != nullptr) {
    named("sequencer");
  }
  // Stands outside the chain so that a panel with a name of its own, such as the synthesizer's, is
  // still searched for its children.
  if (const auto* panel = dynamic_cast<const APanel*>(&component)) {
    for (const AComponent* child : panel->getComponents()) nameComponents(*child, names);
  }
}

// Starts at the root panel's children, so the root itself gets no name. Extensions run last and
// receive the list with the scene's names already in it; a closed scene returns an empty list
// without calling them.
std::vector<std::pair<std::string, CRect>> EditorScene::layout() const {
  Names names;
  KorvanaPanel* root = editor() != nullptr ? editor()->getRootPanel() : nullptr;
  if (root == nullptr) return names;
  for (const AComponent* child : root->getComponents()) nameComponents(*child, names);
  for (const auto& addNames : nameExtensions()) addNames(*this, names);
  return names;
}

void EditorScene::writeParameter(int id, float value) {
  if (plugin_ == nullptr) return;
  CKorvanav* plugin = plugin_;
  // Joined at once: the write comes from another thread, as automation would, yet has finished
  // when the step returns, which keeps scripts repeatable.
  std::thread([plugin, id, value] { plugin->setParameter(id, value); }).join();
}

std::optional<float> EditorScene::parameter(int id) const {
  if (plugin_ == nullptr) return std::nullopt;
  return plugin_->getParameter(id);
}

// Sends the event first and renders a block after it, both on one short-lived thread that stands
// in for the host's audio thread. The join means the block is done when the call returns.
void EditorScene::playMidi(unsigned char status, unsigned char data1, unsigned char data2) {
  CKorvanav* plugin = plugin_;
  std::thread([plugin, status, data1, data2] {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    VstEvents list{};
    list.numEvents = 1;
    // The list holds a pointer to the local event, so both must outlive the block rendered below;
    // they share the lambda's scope for that.
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    AEffect* effect = plugin->getAeffect();
    effect->dispatcher(effect, static_cast<VstInt32>(EffectOpcode::ProcessEvents), 0, 0, &list, 0.0f);
    // Buffers 0 and 1 are the inputs, silent because the vectors start at zero; 2 and 3 take the
    // output, which is dropped. The block is rendered for its effect on the plug-in, not for its
    // sound.
    std::vector<std::vector<float>> buffers(2 * kChannels, std::vector<float>(kBlockFrames));
    std::vector<float*> inputs{buffers[0].data(), buffers[1].data()};
    std::vector<float*> outputs{buffers[2].data(), buffers[3].data()};
    effect->processReplacing(effect, inputs.data(), outputs.data(), kBlockFrames);
  }).join();
}

void EditorScene::addWords(StepWords& words) {
  words.addStep("set", [this](StepContext&, const ScriptStep& step) {
    if (step.words.size() != 3) throw StepFailure("write it set ID VALUE");
    const int id = StepContext::integer(step.words[1]);
    const float value = StepContext::number(step.words[2]);
    // Ids below the count go through another thread as automation; from the count on they are the
    // editor's own and stay on this thread.
    if (id >= Parametres::kCount) {
      plugin_->setParameter(id, value);
    } else {
      writeParameter(id, value);
    }
  });
  words.addStep("note-on", [this](StepContext&, const ScriptStep& step) {
    if (step.words.size() != 3) throw StepFailure("write it note-on N V");
    playMidi(kNoteOn, static_cast<unsigned char>(midiByte(step.words[1], 0)),
             static_cast<unsigned char>(midiByte(step.words[2], 0)));
  });
  words.addStep("note-off", [this](StepContext&, const ScriptStep& step) {
    if (step.words.size() != 2) throw StepFailure("write it note-off N");
    // -1 is let through here and becomes controller 123 with value 0; any other number is an
    // ordinary note-off with velocity 0.
    const int note = midiByte(step.words[1], -1);
    if (note < 0) {
      playMidi(kController, kAllNotesOff, 0);
    } else {
      playMidi(kNoteOff, static_cast<unsigned char>(note), 0);
    }
  });
  words.addStep("program", [this](StepContext& c, const ScriptStep& step) {
    if (step.words.size() != 2) throw StepFailure("write it program N");
    playMidi(kProgramChange, static_cast<unsigned char>(midiByte(step.words[1], 0)), 0);
    // The clock starts once playMidi() has returned, so the program change has been delivered and
    // a block rendered before the first look at the loader. A steady clock keeps changes of the
    // system time out of the limit.
    const auto deadline = std::chrono::steady_clock::now() + kLoadDeadline;
    while (plugin_->presetLoadOutstanding()) {
      if (std::chrono::steady_clock::now() > deadline) throw StepFailure("the preset load did not end in time");
      std::this_thread::sleep_for(std::chrono::milliseconds(kLoadPollMs));
    }
    c.input().idle(0);
  });

  words.addPrint("window", [](StepContext& c, const ScriptStep&) {
    c.out() << "window=" << gAskedWidth << "x" << gAskedHeight << "\n";
  });
  words.addPrint("scroll", [this](StepContext& c, const ScriptStep&) { c.out() << "scroll=" << editor()->getScrollOffset() << "\n"; });
  words.addPrint("page", [this](StepContext& c, const ScriptStep&) { c.out() << "page=" << editor()->getPage() << "\n"; });
  words.addPrint("skin", [this](StepContext& c, const ScriptStep&) {
    c.out() << "skin=" << editor()->getRootPanel()->getSkin() << "\n";
  });
  // Printing empties the record, so a second `print notes` shows only what came in between, and
  // prints no line at all if nothing did.
  words.addPrint("notes", [this](StepContext& c, const ScriptStep&) {
    for (const std::string& note : plugin_->takeNotes()) c.out() << note << "\n";
  });
  words.addPrint("keys", [this](StepContext& c, const ScriptStep&) {
    const KorvanaKeyboardComponent* keyboard = editor()->getRootPanel()->getKeyboardPanel()->getKeyboard();
    std::string lit;
    // Runs through the whole MIDI range in rising order, so the output does not depend on the
    // order of playing: 64 lit before 60 still prints keys=60,64.
    for (int note = 0; note < 128; ++note) {
      if (keyboard->isLit(note)) lit += (lit.empty() ? "" : ",") + std::to_string(note);
    }
    c.out() << "keys=" << (lit.empty() ? "none" : lit) << "\n";
  });
  words.addPrint("door", [this](StepContext& c, const ScriptStep& step) {
    const KorvanaSynthPanel* synth = editor()->getRootPanel()->getSynthPanel();
    if (step.words.size() == 3 && step.words[2] == "left") {
      c.out() << "left=" << synth->getLeftDoorFrame() << "\n";
    } else if (step.words.size() == 3 && step.words[2] == "tracking") {
      c.out() << "tracking=" << synth->getTrackingDoorFrame() << "\n";
    } else {
      throw StepFailure("write it print door left|tracking");
    }
  });
  words.addPrint("curve-window", [this](StepContext& c, const ScriptStep&) {
    KorvanaPanel* root = editor()->getRootPanel();
    // The root panel's open window may be of another kind; the cast gives null for that as well as
    // for no window, and both print "none".
    const auto* window = dynamic_cast<const KorCurveEditWindow*>(root->getWindow());
    if (window == nullptr) {
      c.out() << "curve-window=none\n";
      return;
    }
    const std::vector<AButton*>& curves = window->getCurveGroup().getButtons();
    // The curve's number is the position of the first button in the group with a non-zero status:
    // the third button gives curve=2.
    const auto selected = std::find_if(curves.begin(), curves.end(), [](const AButton* b) { return b->getStatus() != 0; });
    const AComponent* synth = root->getSynthPanel();
    // Subtracts the synthesizer panel's position, so the result stays the same wherever that panel
    // lies: a window at x 190 with the panel at x 40 prints 150.
    c.out() << "curve-window curve=" << (selected != curves.end() ? std::to_string(selected - curves.begin()) : "none")
            << " at " << window->getX() - synth->getX() << "," << window->getY() - synth->getY() << "\n";
  });
  // Extensions add their words after the scene's own, in the order they were registered.
  for (const auto& addWords : wordExtensions()) addWords(*this, words);
}

namespace {

// Registers the name and a factory during static initialization. The factory only stores the view;
// the plug-in itself is made later, in open(), so listing the scenes does not start one.
const SceneRegistry::Registrar kEditor("editor", "the plug-in's editor window on the real plug-in object",
                                       [] { return std::make_unique<EditorScene>(EditorScene::View::Window); });
const SceneRegistry::Registrar kRoot("root", "the whole root panel of the real plug-in's editor",
                                     [] { return std::make_unique<EditorScene>(EditorScene::View::Root); });
const SceneRegistry::Registrar kSynth("synth", "the real plug-in's synthesizer panel on the root background",
                                      [] { return std::make_unique<EditorScene>(EditorScene::View::Synth); });
const SceneRegistry::Registrar kSequencer("sequencer", "the real plug-in's sequencer panel on the root background",
                                          [] { return std::make_unique<EditorScene>(EditorScene::View::Sequencer); });
const SceneRegistry::Registrar kKeyboard("keyboard", "the real plug-in's keyboard panel on the root background",
                                         [] { return std::make_unique<EditorScene>(EditorScene::View::Keyboard); });

}  // namespace
