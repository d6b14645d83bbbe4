// The children of the root, synthesizer, sequencer and keyboard panels, in creation order, and
// the keyboard's slices. Modules and legends are this editor's print: the plate a row sits on
// and the few letters printed beside it.
#include <algorithm>
#include <iterator>

#include "gui/editor/layout/EditorLayoutStyles.h"
#include "presets/ParamIds.h"

namespace EditorLayout {
namespace {

using namespace detail;

// Short names for the four panel ids, used in the tables and helpers below. kRoot owns just the
// three rows of kRootRows; the rest of the widgets belong to one of the other three panels.
constexpr PanelId kRoot = PanelId::Root;
constexpr PanelId kSynth = PanelId::Synthesizer;
constexpr PanelId kSeq = PanelId::Sequencer;
constexpr PanelId kKeyb = PanelId::Keyboard;

// Looks a bitmap id up in kOpenSizes by walking the table from the start, so if an id were listed
// twice the first entry would win. button() uses it for dimensions that its style leaves open.
constexpr Size openSize(int id) {
  for (const OpenSize& o : kOpenSizes)
    if (o.id == id) return o.size;
  // An id that isn't in the table gives a value-initialised Size rather than an error, so a
  // mistyped bitmap id compiles and shows up only in the size of the button.
  return {};
}

// The other helpers all end here, directly or through switchRow() or jack(), so this is the one
// place that knows the member order of WidgetRow.
constexpr WidgetRow row(PanelId panel, Kind kind, int style, int id, int amount, Rect bounds,
                        const char* category, const char* name, int flavour, unsigned lists,
                        const char* module, const char* legend) {
  // The initialiser is positional. Several neighbours share a type (style, id and amount are ints,
  // category and name are strings), so reordering members in WidgetRow without changing this line
  // could swap values with no complaint from the compiler.
  return {panel, kind, style, id, amount, bounds, category, name, flavour, lists, module, legend};
}

// The caller gives only the top left corner; width and height come from the knob style. For
// example, style 3 at 667, 332 gets the bounds {667, 332, frameWidth, frameHeight} of kKnobs[3].
// The category stays empty, so findRowByName() finds a knob only when it is called with an empty
// category.
constexpr WidgetRow knob(PanelId p, int style, int param, int x, int y, const char* name,
                         const char* module, const char* legend, unsigned lists = 0) {
  // The tables are constexpr, so this index is evaluated while compiling, and a style beyond the
  // end of kKnobs stops the build. The same holds for the style lookups in the other helpers.
  const KnobStyle& s = kKnobs[style];
  return row(p, Kind::Knob, style, param, -1, {x, y, s.frameWidth, s.frameHeight}, "", name, 0,
             lists, module, legend);
}

// Works like knob() but takes its size from kSliders. Selectors such as ranges, sync modes and
// links are also rows of this kind, so findRow() must be asked for Kind::Slider to find them, not
// Kind::Switch.
constexpr WidgetRow slider(PanelId p, int style, int param, int x, int y, const char* name,
                           const char* module, const char* legend, unsigned lists = 0) {
  const SliderStyle& s = kSliders[style];
  return row(p, Kind::Slider, style, param, -1, {x, y, s.width, s.height}, "", name, 0, lists,
             module, legend);
}

// Common path of toggle(), kick() and lamp(). The three kinds share the style table kSwitches, so
// changing one style there can resize rows of another kind. The kind is passed through untouched
// and is what tells the rows apart in a lookup.
constexpr WidgetRow switchRow(PanelId p, Kind kind, int style, int id, int x, int y,
                              const char* name, const char* module, const char* legend,
                              unsigned lists) {
  const SwitchStyle& s = kSwitches[style];
  return row(p, kind, style, id, -1, {x, y, s.width, s.height}, "", name, 0, lists, module,
             legend);
}

// The id is a parameter id. The name may be empty, as it is for the VCA mode and processor INV
// switches; those can't be told apart by findRowByName() and have to be looked up by id.
constexpr WidgetRow toggle(PanelId p, int style, int param, int x, int y, const char* name,
                           const char* module, const char* legend, unsigned lists = 0) {
  return switchRow(p, Kind::Switch, style, param, x, y, name, module, legend, lists);
}

// Same geometry as toggle(), but the row gets Kind::KickButton and no lists value can be given: it
// is fixed at 0.
constexpr WidgetRow kick(PanelId p, int style, int param, int x, int y, const char* name,
                         const char* module, const char* legend) {
  return switchRow(p, Kind::KickButton, style, param, x, y, name, module, legend, 0);
}

// The id is a lamp number here, not a parameter id. The numbers run on across panels: 0 to 3 on
// the synthesizer panel, 4 to 20 on the sequencer panel. The name is empty, so a lamp is found by
// number with findRow().
constexpr WidgetRow lamp(PanelId p, int style, int led, int x, int y, const char* module,
                         const char* legend, unsigned lists = 0) {
  return switchRow(p, Kind::Lamp, style, led, x, y, "", module, legend, lists);
}

// The id is a plain user id, 0 to 3 for the four tracking EDIT buttons. These values also occur as
// lamp, door and hit zone ids, which is why a lookup needs the kind as well as the id. Name and
// category stay empty.
constexpr WidgetRow button(PanelId p, int style, int userId, int x, int y, const char* module,
                           const char* legend, unsigned lists) {
  const ButtonStyle& s = kButtons[style];
  const Size picture = openSize(s.bitmap);
  // A negative width or height in the style means "take it from the bitmap": the full width, but
  // half the height. A bitmap of 30 by 24 would give a button of 30 by 12. The two dimensions are
  // decided separately, so a style can fix one and leave the other open. The halving is integer
  // division, so an odd height loses a pixel.
  const Size size{s.width < 0 ? picture.width : s.width, s.height < 0 ? picture.height / 2 : s.height};
  return row(p, Kind::Button, style, userId, -1, {x, y, size.width, size.height}, "", "", 0,
             lists, module, legend);
}

// Base of the input, modulation input and output helpers of the three panels. Unlike the other
// controls a jack carries a category, which lets rows with the same name, such as the many outputs
// called "Out", be told apart by findRowByName().
constexpr WidgetRow jack(PanelId p, Kind kind, int style, int id, int amount, const char* name,
                         const char* category, int x, int y, int flavour, const char* module,
                         const char* legend, unsigned lists) {
  const ConnectorStyle& s = kConnectors[style];
  // Name and category change places here: jack() takes the name first, row() takes the category
  // first. Both are strings, so a mix-up would compile and then break the lookups by name.
  return row(p, kind, style, id, amount, {x, y, s.width, s.height}, category, name, flavour,
             lists, module, legend);
}

// Synthesizer panel: inputs use connector style 1, modulation inputs 2, outputs 0.
constexpr WidgetRow in(int id, const char* name, const char* category, int x, int y,
                       const char* legend, unsigned lists = 0, const char* module = nullptr) {
  // The plate defaults to the category, so the usual jack is printed under the module it is looked
  // up by. A module argument changes only the plate and leaves the lookup as it is.
  return jack(kSynth, Kind::Input, 1, id, -1, name, category, x, y, 0,
              module ? module : category, legend, lists);
}
constexpr WidgetRow modIn(int id, int amount, const char* name, const char* category, int x,
                          int y, const char* legend, unsigned lists = 0) {
  // One row carries two parameters: the id of the input and the id of its amount. The amount is
  // stored only in the amount field, which findRow() doesn't compare, so searching for the
  // amount's id won't lead to this row.
  return jack(kSynth, Kind::ModulationInput, 2, id, amount, name, category, x, y, 0, category,
              legend, lists);
}
constexpr WidgetRow out(int id, const char* name, const char* category, int x, int y,
                        int flavour, const char* legend, unsigned lists = 0,
                        const char* module = nullptr) {
  // Output ids are plain numbers shared out over the three panels without repeats: 39 to 53 are on
  // the sequencer panel, 54, 55 and 58 to 62 on the keyboard panel, and the others here. Since
  // lists comes before module in the parameters, a caller that overrides the plate must spell out
  // lists first, as outputs 56 and 57 do with 0 and kKbd.
  return jack(kSynth, Kind::Output, 0, id, -1, name, category, x, y, flavour,
              module ? module : category, legend, lists);
}

// For rows without a style table entry: panels, views, hit zones and doors. The caller has to give
// the full rectangle, not just a corner.
constexpr WidgetRow area(PanelId p, Kind kind, int id, Rect bounds, const char* module,
                         unsigned lists = 0) {
  // Style -1 marks the row as having no style, so it must not be used as an index into a style
  // table. Name, category and legend are empty, which leaves kind and id as the way to find such a
  // row.
  return row(p, kind, -1, id, -1, bounds, "", "", 0, lists, module, "");
}

// Plates of the synthesizer panel.
constexpr const char* kExternal = "External";
// The jack helpers pass these strings on as category as well as plate. Changing a text here
// therefore changes what is printed and also what findRowByName() matches, so callers that search
// by category have to change with it.
constexpr const char* kEnvFollow = "Env Follow";
constexpr const char* kRingMod = "Ring Mod";
constexpr const char* kOsc1 = "OSC1";
constexpr const char* kOsc2 = "OSC2";
constexpr const char* kOsc3 = "OSC3";
constexpr const char* kVcf = "VCF";
constexpr const char* kAdsr = "ADSR";
constexpr const char* kAr = "AR";
// Category of the keyboard panel's jacks and also of outputs 56 and 57 on the synthesizer panel.
// Those two override their plate with kKbd but are still looked up under "Keyboard".
constexpr const char* kKeyboard = "Keyboard";
constexpr const char* kKbd = "Kbd";  // the keyboard's trigger and gate on the synthesizer panel
constexpr const char* kVca = "VCA";
constexpr const char* kMixer = "Mixer";
constexpr const char* kReverb = "Reverb";
// Chorus and Delay have no jacks, so these two strings serve as plates only and never as a
// category. Hit zone 0 and door 0 carry the Chorus plate, although the door also covers the delay
// sliders.
constexpr const char* kChorus = "Chorus";
constexpr const char* kDelay = "Delay";
constexpr const char* kNoise = "Noise";
constexpr const char* kProcessor = "Processor";
constexpr const char* kSampleHold = "Sample & Hold";
constexpr const char* kElecSwitch = "Elec. switch";
constexpr const char* kTracking = "Tracking";

// Values for the lists argument of the rows; a row that gives none gets 0. This one goes to the
// four lamps of the synthesizer panel. The sequencer's lamps don't use it.
constexpr unsigned kLamps = kLampsList;
// Given to the chorus and delay sliders under the left door. The door and its hit zone are left
// out and keep 0.
constexpr unsigned kLeft = kLeftDoorList;
// Given to the tracking controls, jacks, EDIT buttons and curve view. A new tracking widget under
// the door needs it too. Door 1 and hit zone 1 keep 0, as on the left side.
constexpr unsigned kTrack = kTrackingDoorList;
// Used by the four INV switches of the processor and no other row.
constexpr unsigned kSkinned = kSkinnedSwitchesList;

// The order is the creation order and also decides lookups, since the first match wins. "Out Left"
// of the Mixer occurs twice, so a search by name gives id 19, not 22; likewise "Out Right" gives
// 20, not 21. The two doors come last, after the widgets they cover. Their rectangles subtract 53
// from the clip's top because kRootRows places this panel at y 53; if the panel moves, those two
// numbers must move with it. Widths and heights are right minus left and bottom minus top.
constexpr WidgetRow kSynthRows[] = {
    // External
    lamp(kSynth, 1, 0, 40, 27, kExternal, "SIG", kLamps),
    knob(kSynth, 0, ParamId::AMOUNT_EXTERNAL_AUDIO, 63, 19, "Amount External Audio", kExternal, "LEVEL"),
    out(24, "Out", kExternal, 111, 82, 1, "OUT"),
    // Env Follow
    slider(kSynth, 3, ParamId::AMOUNT_AUDIO_ENV_FOLLOW, 39, 165, "Amount Audio Env.Follow.", kEnvFollow, "LEVEL"),
    in(ParamId::IN_AUDIO_ENV_FOLLOW, "In", kEnvFollow, 35, 252, "IN"),
    out(25, "Out", kEnvFollow, 54, 195, 1, "OUT"),
    // Ring Mod
    slider(kSynth, 3, ParamId::AMOUNT_AUDIO1_RINGMOD, 76, 165, "Amount Audio1 Ring Mod.", kRingMod, "A"),
    slider(kSynth, 3, ParamId::AMOUNT_AUDIO2_RINGMOD, 114, 165, "Amount Audio2 Ring Mod.", kRingMod, "B"),
    in(ParamId::IN_AUDIO1_RINGMOD, "Audio1", kRingMod, 73, 252, "A"),
    in(ParamId::IN_AUDIO2_RINGMOD, "Audio2", kRingMod, 110, 252, "B"),
    out(26, "Out", kRingMod, 111, 116, 1, "OUT"),
    // OSC1
    slider(kSynth, 19, ParamId::RANGE_OSC1, 137, 74, "Range Osc1", kOsc1, "RANGE"),
    slider(kSynth, 15, ParamId::SYNCHRO_OSC1, 179, 66, "Synchronisation Osc1", kOsc1, "SYNC"),
    slider(kSynth, 1, ParamId::COARSE_TUNE_OSC1, 144, 16, "Coarse Tune Osc1", kOsc1, "TUNE"),
    slider(kSynth, 1, ParamId::FINE_TUNE_OSC1, 144, 38, "Fine Tune Osc1", kOsc1, "FINE"),
    slider(kSynth, 3, ParamId::AMOUNT_FM1_OSC1, 141, 165, "Amount FM1 Osc1", kOsc1, "FM1"),
    slider(kSynth, 3, ParamId::AMOUNT_FM2_OSC1, 162, 165, "Amount FM2 Osc1", kOsc1, "FM2"),
    slider(kSynth, 3, ParamId::AMOUNT_FM3_OSC1, 183, 165, "Amount FM3 Osc1", kOsc1, "FM3"),
    slider(kSynth, 3, ParamId::AMOUNT_FM4_OSC1, 204, 165, "Amount FM4 Osc1", kOsc1, "FM4"),
    in(ParamId::IN_FM1_OSC1, "FM1", kOsc1, 138, 252, "FM1"),
    in(ParamId::IN_FM2_OSC1, "FM2", kOsc1, 159, 252, "FM2"),
    in(ParamId::IN_FM3_OSC1, "FM3", kOsc1, 180, 252, "FM3"),
    in(ParamId::IN_FM4_OSC1, "FM4", kOsc1, 201, 252, "FM4"),
    out(1, "Saw", kOsc1, 201, 100, 1, "~saw"),
    out(3, "Square", kOsc1, 201, 134, 1, "~square"),
    // OSC2
    slider(kSynth, 19, ParamId::RANGE_OSC2, 254, 96, "Range Osc2", kOsc2, "RANGE"),
    slider(kSynth, 1, ParamId::COARSE_TUNE_OSC2, 261, 16, "Coarse Tune Osc2", kOsc2, "TUNE"),
    slider(kSynth, 1, ParamId::FINE_TUNE_OSC2, 261, 38, "Fine Tune Osc2", kOsc2, "FINE"),
    slider(kSynth, 1, ParamId::WIDTH_OSC2, 261, 60, "Width Osc2", kOsc2, "PW"),
    slider(kSynth, 3, ParamId::AMOUNT_FM1_OSC2, 231, 165, "Amount FM1 Osc2", kOsc2, "FM1"),
    slider(kSynth, 3, ParamId::AMOUNT_FM2_OSC2, 252, 165, "Amount FM2 Osc2", kOsc2, "FM2"),
    slider(kSynth, 3, ParamId::AMOUNT_FM3_OSC2, 273, 165, "Amount FM3 Osc2", kOsc2, "FM3"),
    slider(kSynth, 3, ParamId::AMOUNT_FM4_OSC2, 294, 165, "Amount FM4 Osc2", kOsc2, "FM4"),
    slider(kSynth, 3, ParamId::AMOUNT_PWM_OSC2, 316, 165, "Amount PWM Osc2", kOsc2, "PWM"),
    in(ParamId::IN_FM1_OSC2, "FM1", kOsc2, 228, 252, "FM1"),
    in(ParamId::IN_FM2_OSC2, "FM2", kOsc2, 249, 252, "FM2"),
    in(ParamId::IN_FM3_OSC2, "FM3", kOsc2, 270, 252, "FM3"),
    in(ParamId::IN_FM4_OSC2, "FM4", kOsc2, 291, 252, "FM4"),
    in(ParamId::IN_PWM_OSC2, "PWM", kOsc2, 312, 252, "PWM"),
    out(7, "Tri", kOsc2, 291, 100, 1, "~triangle"),
    out(6, "Saw", kOsc2, 312, 100, 1, "~saw"),
    out(5, "Sine", kOsc2, 291, 134, 1, "~sine"),
    out(8, "Square", kOsc2, 312, 134, 1, "~square"),
    // OSC3
    slider(kSynth, 19, ParamId::RANGE_OSC3, 371, 96, "Range Osc3", kOsc3, "RANGE"),
    slider(kSynth, 1, ParamId::COARSE_TUNE_OSC3, 378, 16, "Coarse Tune Osc3", kOsc3, "TUNE"),
    slider(kSynth, 1, ParamId::FINE_TUNE_OSC3, 378, 38, "Fine Tune Osc3", kOsc3, "FINE"),
    slider(kSynth, 1, ParamId::WIDTH_OSC3, 378, 60, "Width Osc3", kOsc3, "PW"),
    slider(kSynth, 4, ParamId::AMOUNT_FM1_OSC3, 345, 165, "Amount FM1 Osc3", kOsc3, "FM1"),
    slider(kSynth, 4, ParamId::AMOUNT_FM2_OSC3, 366, 165, "Amount FM2 Osc3", kOsc3, "FM2"),
    slider(kSynth, 4, ParamId::AMOUNT_FM3_OSC3, 387, 165, "Amount FM3 Osc3", kOsc3, "FM3"),
    slider(kSynth, 4, ParamId::AMOUNT_FM4_OSC3, 408, 165, "Amount FM4 Osc3", kOsc3, "FM4"),
    slider(kSynth, 4, ParamId::AMOUNT_PWM_OSC3, 429, 165, "Amount PWM Osc3", kOsc3, "PWM"),
    in(ParamId::IN_FM1_OSC3, "FM1", kOsc3, 339, 252, "FM1"),
    in(ParamId::IN_FM2_OSC3, "FM2", kOsc3, 360, 252, "FM2"),
    in(ParamId::IN_FM3_OSC3, "FM3", kOsc3, 381, 252, "FM3"),
    in(ParamId::IN_FM4_OSC3, "FM4", kOsc3, 402, 252, "FM4"),
    in(ParamId::IN_PWM_OSC3, "PWM", kOsc3, 423, 252, "PWM"),
    out(12, "Tri", kOsc3, 402, 100, 1, "~triangle"),
    out(11, "Saw", kOsc3, 423, 100, 1, "~saw"),
    out(10, "Sine", kOsc3, 402, 134, 1, "~sine"),
    out(13, "Square", kOsc3, 423, 134, 1, "~square"),
    // VCF
    slider(kSynth, 19, ParamId::TYPE_FILTER, 575, 25, "Type Filter", kVcf, "TYPE"),
    slider(kSynth, 1, ParamId::COARSE_TUNE_FILTER, 468, 16, "Coarse Tune Filter", kVcf, "CUTOFF"),
    slider(kSynth, 1, ParamId::FINE_TUNE_FILTER, 468, 38, "Fine Tune Filter", kVcf, "FINE"),
    slider(kSynth, 1, ParamId::RESONANCE_FILTER, 468, 60, "Resonance Filter", kVcf, "RES"),
    slider(kSynth, 1, ParamId::NOTCH_FREQ_FILTER, 468, 82, "Notch Frequency Filter", kVcf, "NOTCH"),
    slider(kSynth, 4, ParamId::AMOUNT_AUDIO1_FILTER, 456, 165, "Amount Audio In1 Filter", kVcf, "IN1"),
    slider(kSynth, 4, ParamId::AMOUNT_AUDIO2_FILTER, 477, 165, "Amount Audio In2 Filter", kVcf, "IN2"),
    slider(kSynth, 4, ParamId::AMOUNT_AUDIO3_FILTER, 498, 165, "Amount Audio In3 Filter", kVcf, "IN3"),
    slider(kSynth, 4, ParamId::AMOUNT_AUDIO4_FILTER, 519, 165, "Amount Audio In4 Filter", kVcf, "IN4"),
    slider(kSynth, 4, ParamId::AMOUNT_AUDIO5_FILTER, 540, 165, "Amount Audio In5 Filter", kVcf, "IN5"),
    slider(kSynth, 4, ParamId::AMOUNT_FM1_FILTER, 561, 165, "Amount FM1 Filter", kVcf, "FM1"),
    slider(kSynth, 4, ParamId::AMOUNT_FM2_FILTER, 582, 165, "Amount FM2 Filter", kVcf, "FM2"),
    slider(kSynth, 4, ParamId::AMOUNT_FM3_FILTER, 603, 165, "Amount FM3 Filter", kVcf, "FM3"),
    in(ParamId::IN_AUDIO1_FILTER, "Audio1", kVcf, 450, 252, "IN1"),
    in(ParamId::IN_AUDIO2_FILTER, "Audio2", kVcf, 471, 252, "IN2"),
    in(ParamId::IN_AUDIO3_FILTER, "Audio3", kVcf, 492, 252, "IN3"),
    in(ParamId::IN_AUDIO4_FILTER, "Audio4", kVcf, 513, 252, "IN4"),
    in(ParamId::IN_AUDIO5_FILTER, "Audio5", kVcf, 534, 252, "IN5"),
    in(ParamId::IN_FM1_FILTER, "FM1", kVcf, 555, 252, "FM1"),
    in(ParamId::IN_FM2_FILTER, "FM2", kVcf, 576, 252, "FM2"),
    in(ParamId::IN_FM3_FILTER, "FM3", kVcf, 597, 252, "FM3"),
    out(15, "Out", kVcf, 597, 127, 1, "OUT"),
    // ADSR
    slider(kSynth, 5, ParamId::ATTACK_ENVELOPPE1, 627, 20, "Attack Envelope1", kAdsr, "A"),
    slider(kSynth, 5, ParamId::DECAY_ENVELOPPE1, 648, 20, "Decay Envelope1", kAdsr, "D"),
    slider(kSynth, 5, ParamId::SUSTAIN_ENVELOPPE1, 669, 20, "Sustain Envelope1", kAdsr, "S"),
    slider(kSynth, 5, ParamId::RELEASE_ENVELOPPE1, 690, 20, "Release Envelope1", kAdsr, "R"),
    in(ParamId::IN_TRIGG_ENVELOPPE_ADSR, "Trig ADSR", kAdsr, 630, 127, "TRIG"),
    out(16, "Out", kAdsr, 686, 103, 2, "OUT"),
    // AR and the keyboard's trigger and gate
    kick(kSynth, 9, ParamId::START_ENVELOPPES, 647, 170, "Start Envelope", kAr, "START"),
    slider(kSynth, 5, ParamId::ATTACK_ENVELOPPE2, 627, 165, "Attack Envelope2", kAr, "A"),
    slider(kSynth, 5, ParamId::RELEASE_ENVELOPPE2, 690, 165, "Release Envelope2", kAr, "R"),
    slider(kSynth, 16, ParamId::CHOIX_TRIGG_ENVELOPPES, 645, 216, "Envelope Trigg Choice", kAr, "KBD"),
    in(ParamId::IN_TRIGG_ENVELOPPE_ALL, "Trig all", kAr, 644, 252, "TRIG"),
    out(17, "Out", kAr, 665, 167, 2, "OUT"),
    out(56, "Keyboard Trig", kKeyboard, 686, 252, 2, "TRIG", 0, kKbd),
    out(57, "Keyboard Gate", kKeyboard, 665, 252, 2, "GATE", 0, kKbd),
    // VCA
    slider(kSynth, 1, ParamId::VOLUME_GENERAL, 718, 16, "General Volume", kVca, "VOLUME"),
    slider(kSynth, 5, ParamId::AMOUNT_AUDIO1_VCA, 717, 165, "Amount Audio1 Vca", kVca, "IN1"),
    slider(kSynth, 5, ParamId::AMOUNT_AUDIO2_VCA, 738, 165, "Amount Audio2 Vca", kVca, "IN2"),
    slider(kSynth, 5, ParamId::AMOUNT_AM_LIN_VCA, 759, 165, "Amount Am Lin. Vca", kVca, "LIN"),
    slider(kSynth, 5, ParamId::AMOUNT_AM_EXP_VCA, 780, 165, "Amount Am Exp. Vca", kVca, "EXP"),
    toggle(kSynth, 8, ParamId::MODE_AM1_VCA, 755, 246, "", kVca, "LIN"),
    toggle(kSynth, 8, ParamId::MODE_AM2_VCA, 776, 246, "", kVca, "EXP"),
    in(ParamId::IN_AUDIO1_VCA, "Audio1", kVca, 713, 252, "IN1"),
    in(ParamId::IN_AUDIO2_VCA, "Audio2", kVca, 734, 252, "IN2"),
    in(ParamId::IN_AM_LIN_VCA, "IN_AM_LIN_VCA", kVca, 755, 252, "LIN"),
    in(ParamId::IN_AM_EXP_VCA, "IN_AM_EXP_VCA", kVca, 776, 252, "EXP"),
    out(18, "Out", kVca, 776, 103, 1, "OUT"),
    // Mixer
    slider(kSynth, 5, ParamId::AMOUNT_AUDIO1_MIXER, 807, 165, "Amount Audio1 Mixer", kMixer, "IN1"),
    slider(kSynth, 5, ParamId::AMOUNT_AUDIO2_MIXER, 828, 165, "Amount Audio2 Mixer", kMixer, "IN2"),
    slider(kSynth, 1, ParamId::AMOUNT_PAN_MIXER, 807, 38, "Panoramic Mixer", kMixer, "PAN"),
    in(ParamId::IN_AUDIO1_MIXER, "Audio1", kMixer, 803, 252, "IN1"),
    in(ParamId::IN_AUDIO2_MIXER, "Audio2", kMixer, 824, 252, "IN2"),
    in(ParamId::IN_LEFT_MIXER, "Left", kMixer, 803, 66, "L"),
    in(ParamId::IN_RIGHT_MIXER, "Right", kMixer, 865, 66, "R"),
    in(ParamId::IN_PAN_MIXER, "Pan", kMixer, 824, 66, "PAN"),
    out(19, "Out Left", kMixer, 803, 127, 1, "L"),
    out(20, "Out Right", kMixer, 823, 127, 1, "R"),
    out(22, "Out Left", kMixer, 814, 17, 1, "L"),
    out(21, "Out Right", kMixer, 855, 17, 1, "R"),
    // Reverb
    slider(kSynth, 5, ParamId::AMOUNT_LEFT_REVERB, 849, 92, "Amount Left Reverb", kReverb, "L"),
    slider(kSynth, 5, ParamId::AMOUNT_RIGHT_REVERB, 870, 92, "Amount Right Reverb", kReverb, "R"),
    in(ParamId::IN_AUDIO_REVERB, "In", kReverb, 845, 252, "IN"),
    out(23, "Out", kReverb, 865, 228, 1, "OUT"),
    // Under the left trap door: chorus and delay
    slider(kSynth, 0, ParamId::RATE_CHORUS, 56, 350, "Chorus Rate", kChorus, "RATE", kLeft),
    slider(kSynth, 0, ParamId::DEPTH_CHORUS, 74, 350, "Chorus Depth", kChorus, "DEPTH", kLeft),
    slider(kSynth, 0, ParamId::DRY_WET_CHORUS, 90, 350, "Chorus Dry/Wet", kChorus, "MIX", kLeft),
    slider(kSynth, 0, ParamId::TIME_LEFT_DELAY, 124, 350, "Delay Time Left", kDelay, "TIME", kLeft),
    slider(kSynth, 0, ParamId::TIME_RIGHT_DELAY, 141, 350, "Delay Time Right", kDelay, "TIME", kLeft),
    slider(kSynth, 0, ParamId::FEEDBACK_LEFT_DELAY, 158, 350, "Delay FeedBack Left", kDelay, "FDBK", kLeft),
    slider(kSynth, 0, ParamId::FEEDBACK_RIGHT_DELAY, 175, 350, "Delay FeedBack Right", kDelay, "FDBK", kLeft),
    slider(kSynth, 0, ParamId::DRY_WET_DELAY, 192, 350, "Delay Dry/Wet", kDelay, "MIX", kLeft),
    slider(kSynth, 15, ParamId::SYNCHRO_DELAY, 109, 325, "Delay Mode", kDelay, "SYNC", kLeft),
    // Noise
    slider(kSynth, 3, ParamId::CUTOFFF_NOISE, 233, 348, "Timbral Noise", kNoise, "COLOR"),
    slider(kSynth, 3, ParamId::LEVEL_NOISE, 254, 348, "Level Noise", kNoise, "LEVEL"),
    out(27, "Out", kNoise, 270, 374, 1, "OUT"),
    // Processor
    slider(kSynth, 2, ParamId::MIXE_1_2_VOLTAGE_PROCESSOR, 350, 332, "Mix In 1-2 Volt. Proc.", kProcessor, "MIX"),
    slider(kSynth, 2, ParamId::MIXE_3_4_VOLTAGE_PROCESSOR, 350, 364, "Mix In 3-4 Volt. Proc.", kProcessor, "MIX"),
    slider(kSynth, 2, ParamId::MIXE_5_6_VOLTAGE_PROCESSOR, 350, 396, "Mix In 5-6 Volt. Proc.", kProcessor, "MIX"),
    slider(kSynth, 2, ParamId::LEVEL_7_VOLTAGE_PROCESSOR, 350, 428, "Mix In 7-8 Volt. Proc.", kProcessor, "MIX"),
    knob(kSynth, 2, ParamId::LAG_1_2_VOLTAGE_PROCESSOR, 480, 332, "Lag In 1-2 Volt. Proc.", kProcessor, "LAG"),
    knob(kSynth, 2, ParamId::LAG_3_4_VOLTAGE_PROCESSOR, 480, 364, "Lag In 3-4 Volt. Proc.", kProcessor, "LAG"),
    knob(kSynth, 2, ParamId::LAG_5_6_VOLTAGE_PROCESSOR, 480, 396, "Lag In 5-6 Volt. Proc.", kProcessor, "LAG"),
    knob(kSynth, 2, ParamId::LAG_7_VOLTAGE_PROCESSOR, 480, 428, "Lag In 7-8 Volt. Proc.", kProcessor, "LAG"),
    slider(kSynth, 15, ParamId::LINK_3_4_VOLTAGE_PROCESSOR, 354, 355, "Linl 3-4 Volt. Proc.", kProcessor, "LINK"),
    slider(kSynth, 15, ParamId::LINK_5_6_VOLTAGE_PROCESSOR, 354, 387, "Linl 5-6 Volt. Proc.", kProcessor, "LINK"),
    slider(kSynth, 15, ParamId::LINK_7_VOLTAGE_PROCESSOR, 354, 419, "Linl 7-8 Volt. Proc.", kProcessor, "LINK"),
    in(ParamId::IN_1_VOLTAGE_PROCESSOR, "In 1", kProcessor, 323, 333, "IN"),
    in(ParamId::IN_2_VOLTAGE_PROCESSOR, "In 2", kProcessor, 422, 333, "IN"),
    in(ParamId::IN_3_VOLTAGE_PROCESSOR, "In 3", kProcessor, 323, 365, "IN"),
    in(ParamId::IN_4_VOLTAGE_PROCESSOR, "In 4", kProcessor, 422, 365, "IN"),
    in(ParamId::IN_5_VOLTAGE_PROCESSOR, "In 5", kProcessor, 323, 397, "IN"),
    in(ParamId::IN_6_VOLTAGE_PROCESSOR, "In 6", kProcessor, 422, 397, "IN"),
    in(ParamId::IN_7_VOLTAGE_PROCESSOR, "In 7", kProcessor, 323, 429, "IN"),
    in(ParamId::IN_8_VOLTAGE_PROCESSOR, "In 8", kProcessor, 422, 429, "IN"),
    modIn(ParamId::IN_AM_1_VOLTAGE_PROCESSOR, ParamId::AMOUNT_AM_1_VOLTAGE_PROCESSOR,
          "In AM 1-2", kProcessor, 299, 333, "AM"),
    modIn(ParamId::IN_AM_3_VOLTAGE_PROCESSOR, ParamId::AMOUNT_AM_3_VOLTAGE_PROCESSOR,
          "In AM 3-4", kProcessor, 299, 365, "AM"),
    modIn(ParamId::IN_AM_5_VOLTAGE_PROCESSOR, ParamId::AMOUNT_AM_5_VOLTAGE_PROCESSOR,
          "In AM 5-6", kProcessor, 299, 397, "AM"),
    modIn(ParamId::IN_AM_7_VOLTAGE_PROCESSOR, ParamId::AMOUNT_AM_7_VOLTAGE_PROCESSOR,
          "In AM 7-8", kProcessor, 299, 429, "AM"),
    out(31, "Out 1-2", kProcessor, 455, 333, 1, "OUT"),
    out(32, "Out 3-4", kProcessor, 455, 365, 1, "OUT"),
    out(33, "Out 5-6", kProcessor, 455, 397, 1, "OUT"),
    out(34, "Out 7-8", kProcessor, 455, 429, 1, "OUT"),
    // Processor switches and lamps
    toggle(kSynth, 10, ParamId::INV_1_2_VOLTAGE_PROCESSOR, 439, 334, "", kProcessor, "INV", kSkinned),
    toggle(kSynth, 10, ParamId::INV_3_4_VOLTAGE_PROCESSOR, 439, 367, "", kProcessor, "INV", kSkinned),
    toggle(kSynth, 10, ParamId::INV_5_6_VOLTAGE_PROCESSOR, 439, 399, "", kProcessor, "INV", kSkinned),
    toggle(kSynth, 10, ParamId::INV_7_VOLTAGE_PROCESSOR, 439, 430, "", kProcessor, "INV", kSkinned),
    lamp(kSynth, 1, 1, 391, 353, kProcessor, "", kLamps),
    lamp(kSynth, 1, 2, 391, 385, kProcessor, "", kLamps),
    lamp(kSynth, 1, 3, 391, 417, kProcessor, "", kLamps),
    // Sample & Hold
    slider(kSynth, 4, ParamId::LEVEL_SAMPLE_HOLD, 550, 345, "Level Sample&Hold", kSampleHold, "LEVEL"),
    slider(kSynth, 4, ParamId::RATE_SAMPLE_HOLD, 571, 345, "Rate Sample&Hold", kSampleHold, "RATE"),
    in(ParamId::IN_AUDIO_SAMPLE_HOLD, "In", kSampleHold, 514, 309, "IN"),
    in(ParamId::IN_CLOCK_SAMPLE_HOLD, "Clock", kSampleHold, 514, 419, "CLK"),
    out(28, "Clock", kSampleHold, 514, 374, 2, "CLK"),
    out(29, "Out", kSampleHold, 514, 397, 2, "OUT"),
    // Elec. switch
    slider(kSynth, 15, ParamId::SYNCHRO_SAMPLE_HOLD, 576, 441, "Mode Sample&Hold", kElecSwitch, "SYNC"),
    in(ParamId::IN_A_ELECT_SWITCH, "In A", kElecSwitch, 600, 353, "A"),
    in(ParamId::IN_B_ELECT_SWITCH, "In B", kElecSwitch, 600, 375, "B"),
    in(ParamId::IN_CLK_ELECT_SWITCH, "Clock", kElecSwitch, 585, 408, "CLK"),
    out(30, "Out", kElecSwitch, 600, 429, 1, "OUT"),
    // Tracking, under the tracking trap door
    knob(kSynth, 3, ParamId::FREQ_1_TRACKING, 667, 332, "Frequency Tracking1", kTracking, "RATE", kTrack),
    knob(kSynth, 3, ParamId::FREQ_2_TRACKING, 667, 357, "Frequency Tracking2", kTracking, "RATE", kTrack),
    knob(kSynth, 3, ParamId::FREQ_3_TRACKING, 667, 384, "Frequency Tracking3", kTracking, "RATE", kTrack),
    knob(kSynth, 3, ParamId::FREQ_4_TRACKING, 667, 410, "Frequency Tracking4", kTracking, "RATE", kTrack),
    toggle(kSynth, 4, ParamId::SYNCHRO_1_TRACKING, 738, 320, "Synchro Tracking1", kTracking, "SYNC", kTrack),
    toggle(kSynth, 5, ParamId::SYNCHRO_2_TRACKING, 752, 320, "Synchro Tracking2", kTracking, "SYNC", kTrack),
    toggle(kSynth, 6, ParamId::SYNCHRO_3_TRACKING, 766, 320, "Synchro Tracking3", kTracking, "SYNC", kTrack),
    toggle(kSynth, 7, ParamId::SYNCHRO_4_TRACKING, 780, 320, "Synchro Tracking4", kTracking, "SYNC", kTrack),
    button(kSynth, 0, 0, 855, 333, kTracking, "EDIT", kTrack),
    button(kSynth, 0, 1, 855, 359, kTracking, "EDIT", kTrack),
    button(kSynth, 0, 2, 855, 385, kTracking, "EDIT", kTrack),
    button(kSynth, 0, 3, 855, 411, kTracking, "EDIT", kTrack),
    knob(kSynth, 3, ParamId::SMOOTH_1_TRACKING, 806, 332, "Smooth Tracking1", kTracking, "SMOOTH", kTrack),
    knob(kSynth, 3, ParamId::SMOOTH_2_TRACKING, 806, 357, "Smooth Tracking2", kTracking, "SMOOTH", kTrack),
    knob(kSynth, 3, ParamId::SMOOTH_3_TRACKING, 806, 384, "Smooth Tracking3", kTracking, "SMOOTH", kTrack),
    knob(kSynth, 3, ParamId::SMOOTH_4_TRACKING, 806, 410, "Smooth Tracking4", kTracking, "SMOOTH", kTrack),
    modIn(ParamId::IN_1_TRACKING, ParamId::AMOUNT_1_TRACKING, "In 1", kTracking, 645, 330, "IN", kTrack),
    modIn(ParamId::IN_2_TRACKING, ParamId::AMOUNT_2_TRACKING, "In 2", kTracking, 645, 355, "IN", kTrack),
    modIn(ParamId::IN_3_TRACKING, ParamId::AMOUNT_3_TRACKING, "In 3", kTracking, 645, 382, "IN", kTrack),
    modIn(ParamId::IN_4_TRACKING, ParamId::AMOUNT_4_TRACKING, "In 4", kTracking, 645, 408, "IN", kTrack),
    out(35, "Out 1", kTracking, 831, 330, 3, "OUT", kTrack),
    out(36, "Out 2", kTracking, 831, 355, 3, "OUT", kTrack),
    out(37, "Out 3", kTracking, 831, 382, 3, "OUT", kTrack),
    out(38, "Out 4", kTracking, 831, 408, 3, "OUT", kTrack),
    // The small curve view, the two door zones and the doors themselves
    area(kSynth, Kind::CurveView, -1, {698, 334, 100, 91}, kTracking, kTrack),
    area(kSynth, Kind::HitZone, 0, {76, 440, 20, 20}, kChorus),
    area(kSynth, Kind::HitZone, 1, {830, 440, 20, 20}, kTracking),
    area(kSynth, Kind::Door, 0,
         {kLeftDoorClip.left, kLeftDoorClip.top - 53, kLeftDoorClip.right - kLeftDoorClip.left,
          kLeftDoorClip.bottom - kLeftDoorClip.top},
         kChorus),
    area(kSynth, Kind::Door, 1,
         {kTrackingDoorClip.left, kTrackingDoorClip.top - 53,
          kTrackingDoorClip.right - kTrackingDoorClip.left,
          kTrackingDoorClip.bottom - kTrackingDoorClip.top},
         kTracking),
};

// Sequencer panel: inputs use connector style 1, modulation inputs 2, outputs 0.
constexpr const char* kVoices = "Voices";
// Like kSequencer, this is both category and plate for the jacks, but plate only for the sliders.
constexpr const char* kLfo = "LFO";
constexpr const char* kSequencer = "Sequencer";

constexpr WidgetRow seqIn(int id, const char* name, const char* category, int x, int y,
                          const char* legend) {
  // Sequencer twin of in(): same kind and connector style, but the plate is tied to the category
  // and lists is fixed at 0.
  return jack(kSeq, Kind::Input, 1, id, -1, name, category, x, y, 0, category, legend, 0);
}
constexpr WidgetRow seqModIn(int id, int amount, const char* name, const char* category, int x,
                             int y, const char* legend) {
  // As with modIn(), the amount's parameter id travels in the same row as the input, so no
  // separate slider row is needed for it.
  return jack(kSeq, Kind::ModulationInput, 2, id, amount, name, category, x, y, 0, category,
              legend, 0);
}
constexpr WidgetRow seqOut(int id, const char* name, const char* category, int x, int y,
                           int flavour, const char* legend) {
  // The flavour is the caller's choice: the LFO outputs pass 2 and the other outputs of this panel
  // 1.
  return jack(kSeq, Kind::Output, 0, id, -1, name, category, x, y, flavour, category, legend, 0);
}

// Left edges of the sixteen bus switches. Columns are 20 or 21 pixels apart, with a gap of 42
// between the eighth and ninth (355 to 397) that splits the row into two halves. The loops in
// makeSequencerRows() read sixteen entries from each of these arrays, so they must stay the same
// length.
constexpr int kBusX[] = {209, 229, 250, 271, 292, 313, 334, 355, 397, 418, 439, 460, 481, 502, 523, 544};
// Left edges of the step sliders, 3 to 5 pixels left of the bus switches in the same column: 394
// against 397 for step 9.
constexpr int kStepX[] = {204, 225, 246, 267, 288, 309, 330, 351, 394, 415, 436, 457, 478, 499, 520, 541};
// Left edges of the step lamps. They equal kBusX except in the first column, which is 208 instead
// of 209.
constexpr int kLampX[] = {208, 229, 250, 271, 292, 313, 334, 355, 397, 418, 439, 460, 481, 502, 523, 544};
// Indexes into kSliders, not kSwitches. The styles change every two steps, 8 and 7 in the first
// half, 10 and 9 in the second, so steps 1 and 2 use style 8 and steps 3 and 4 use style 7.
constexpr int kStepStyle[] = {8, 8, 7, 7, 8, 8, 7, 7, 10, 10, 9, 9, 10, 10, 9, 9};
// The texts count from 1 while the index counts from 0: entry 8 is "Sequencer Bus Switch 9". They
// are the names that findRowByName() compares, so the spelling matters.
constexpr const char* kBusName[] = {
    "Sequencer Bus Switch 1",  "Sequencer Bus Switch 2",  "Sequencer Bus Switch 3",
    "Sequencer Bus Switch 4",  "Sequencer Bus Switch 5",  "Sequencer Bus Switch 6",
    "Sequencer Bus Switch 7",  "Sequencer Bus Switch 8",  "Sequencer Bus Switch 9",
    "Sequencer Bus Switch 10", "Sequencer Bus Switch 11", "Sequencer Bus Switch 12",
    "Sequencer Bus Switch 13", "Sequencer Bus Switch 14", "Sequencer Bus Switch 15",
    "Sequencer Bus Switch 16"};
// Same numbering as kBusName: entry 0 names step 1.
constexpr const char* kStepName[] = {
    "Sequencer Set Step 1",  "Sequencer Set Step 2",  "Sequencer Set Step 3",
    "Sequencer Set Step 4",  "Sequencer Set Step 5",  "Sequencer Set Step 6",
    "Sequencer Set Step 7",  "Sequencer Set Step 8",  "Sequencer Set Step 9",
    "Sequencer Set Step 10", "Sequencer Set Step 11", "Sequencer Set Step 12",
    "Sequencer Set Step 13", "Sequencer Set Step 14", "Sequencer Set Step 15",
    "Sequencer Set Step 16"};
// Printed beside the bus switches, not beside the step sliders, whose legend is "STEP" in all
// sixteen columns.
constexpr const char* kStepLegend[] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                       "9", "10", "11", "12", "13", "14", "15", "16"};

// A function can't return a plain array, so this struct carries the rows out of
// makeSequencerRows(). The size must equal the number of rows added: 17 before the first loop, 48
// from the three loops and 32 others make 97. With one row too many the constant evaluation fails
// and the build stops. With one too few nothing complains, and a value-initialised row stays at
// the end of the span that panelRows() returns.
struct SequencerRows {
  WidgetRow rows[97];
};

// Builds the table in code because three groups of sixteen rows follow from the column arrays. The
// order of the add() calls is the creation order, so moving a call changes the order in which
// widgets are created.
constexpr SequencerRows makeSequencerRows() {
  SequencerRows s{};
  int n = 0;
  // Writes at n and then advances it, so rows fill the array from the front without gaps. Both s
  // and n are captured by reference; a copy would leave the returned table empty.
  auto add = [&](const WidgetRow& r) { s.rows[n++] = r; };
  add(knob(kSeq, 1, ParamId::TUNE_GENERAL, 38, 47, "General Tune", kVoices, "TUNE"));
  add(knob(kSeq, 1, ParamId::VOICE_DETUNE, 77, 47, "Voice Detune", kVoices, "DETUNE"));
  add(slider(kSeq, 16, ParamId::REFERENCE_TONE, 47, 106, "A440 generation", kVoices, "A440"));
  add(slider(kSeq, 16, ParamId::LEGATO_ON, 47, 171, "Playing Mode", kVoices, "LEGATO"));
  add(slider(kSeq, 17, ParamId::MONO_UNI_POLY, 87, 93, "Mode", kVoices, "MODE"));
  add(slider(kSeq, 16, ParamId::KEYBOARD_HOLD, 66, 225, "Keyboard Hold", kVoices, "HOLD"));
  add(slider(kSeq, 17, ParamId::KEYB_AUTO_REPEAT, 87, 158, "Keyb. Repeat", kVoices, "REPEAT"));
  add(slider(kSeq, 6, ParamId::SPEED_LFO, 115, 130, "Lfo Speed", kLfo, "RATE"));
  add(slider(kSeq, 6, ParamId::DELAI_VIBRATO, 136, 130, "Vibrato Delay", kLfo, "DELAY"));
  add(slider(kSeq, 6, ParamId::DEPTH_VIBRATO, 157, 130, "Vibrato Depth", kLfo, "DEPTH"));
  add(slider(kSeq, 16, ParamId::SYNCHRO_LFO, 138, 226, "Lfo Mode", kLfo, "SYNC"));
  // The amount is part of this row, so the LFO has no slider of its own for AM.
  add(seqModIn(ParamId::IN_AM_LFO, ParamId::AMOUNT_AM_LFO, "AM Lfo", kLfo, 155, 225, "AM"));
  add(seqIn(ParamId::IN_EXTERNE_VIBRATO, "Ext Vibrato", kLfo, 156, 70, "EXT"));
  // The four LFO outputs are numbered 39, 40, 41 and 43; no output row has the id 42. Don't assume
  // that the ids are consecutive.
  add(seqOut(39, "Sine", kLfo, 156, 92, 2, "~sine"));
  add(seqOut(40, "Saw", kLfo, 136, 92, 2, "~saw"));
  add(seqOut(41, "Square", kLfo, 114, 92, 2, "~square"));
  add(seqOut(43, "Triangle", kLfo, 114, 70, 2, "~triangle"));
  // Adding i to the first parameter id requires the sixteen switch ids to be consecutive in
  // ParamIds.h. For i = 8 the row gets the ninth id, x 397, the name "Sequencer Bus Switch 9" and
  // the legend "9".
  for (int i = 0; i < 16; ++i)
    add(slider(kSeq, 18, ParamId::SWITCH_PAS1_SEQUENCEUR + i, kBusX[i], 58, kBusName[i], kSequencer, kStepLegend[i]));
  // The step ids must be consecutive as well. For i = 2 the row gets the third id, style 7, x 246
  // and the name "Sequencer Set Step 3".
  for (int i = 0; i < 16; ++i)
    add(slider(kSeq, kStepStyle[i], ParamId::SET_PAS1_SEQUENCEUR + i, kStepX[i], 130, kStepName[i], kSequencer,
               "STEP"));
  add(slider(kSeq, 15, ParamId::SELECT_16_SEQUENCEUR, 279, 240, "Sequencer Step Size", kSequencer, "8/2"));
  add(slider(kSeq, 15, ParamId::SELECT_RANDOM_SEQUENCEUR, 469, 240, "Sequencer Seq/Random", kSequencer, "RANDOM"));
  add(slider(kSeq, 17, ParamId::SKIP_RESET_SEQUENCEUR, 576, 142, "Bus 3 Mode", kSequencer, "BUS3"));
  add(slider(kSeq, 15, ParamId::SEQ_START, 639, 122, "Sequencer Trig. Mode", kSequencer, "GATE"));
  // Next step, reset and on/off are Kind::KickButton, so findRow() with Kind::Switch won't return
  // them. Their parameter ids differ from those of the trigger inputs for the same actions further
  // down.
  add(kick(kSeq, 0, ParamId::NEXT_STEP_SEQUENCEUR, 591, 123, "Sequencer Next Step", kSequencer, "STEP"));
  add(kick(kSeq, 0, ParamId::RESET_SEQUENCEUR, 591, 160, "Sequencer Reset", kSequencer, "RESET"));
  add(kick(kSeq, 0, ParamId::ON_OFF_SEQUENCEUR, 634, 141, "Sequencer On/Off", kSequencer, "RUN"));
  // Lamp ids 4 to 19, following 0 to 3 on the synthesizer panel. Step n of the sequencer, counted
  // from 1, has lamp n + 3, so step 16 has lamp 19.
  for (int i = 0; i < 16; ++i) add(lamp(kSeq, 2, 4 + i, kLampX[i], 224, kSequencer, ""));
  // The clock lamp takes the next number after the step lamps, so a further step lamp would
  // collide with it.
  add(lamp(kSeq, 2, 20, 677, 98, kSequencer, "CLK"));
  add(slider(kSeq, 11, ParamId::RATE_SEQUENCEUR, 692, 130, "Sequencer Rate", kSequencer, "RATE"));
  // The FM amount is a slider of its own because its input is a plain one. The PWM input below
  // carries its amount in its own row instead.
  add(slider(kSeq, 11, ParamId::AMOUNT_FM_SEQUENCEUR, 713, 130, "Sequencer Amount FM", kSequencer, "FM"));
  add(slider(kSeq, 11, ParamId::WIDTH_SEQUENCEUR, 734, 130, "Sequencer Pulse Width", kSequencer, "PW"));
  add(slider(kSeq, 16, ParamId::SYNCHRO_SEQUENCEUR, 750, 156, "Sequencer Midi Sync.", kSequencer, "SYNC"));
  add(seqIn(ParamId::IN_KEYBOARD_SEQUENCEUR, "Keyboard", kSequencer, 813, 57, "KBD"));
  add(seqIn(ParamId::IN_CLOCK_FM_SEQUENCEUR, "Clock FM", kSequencer, 707, 220, "FM"));
  // The only modulation input of the sequencer section; the amount id rides along and has no
  // slider row.
  add(seqModIn(ParamId::IN_CLOCK_PWM_SEQUENCEUR, ParamId::AMOUNT_PWM_SEQUENCEUR, "Clock PWM", kSequencer, 728, 220,
               "PWM"));
  add(seqIn(ParamId::IN_A_SEQUENCEUR, "In A", kSequencer, 787, 176, "IN A"));
  add(seqIn(ParamId::IN_B_SEQUENCEUR, "In B", kSequencer, 841, 176, "IN B"));
  add(seqIn(ParamId::IN_TRIGG_STEP_SEQUENCEUR, "Step", kSequencer, 595, 93, "STEP"));
  add(seqIn(ParamId::IN_TRIGG_RESET_SEQUENCEUR, "Reset", kSequencer, 595, 194, "RESET"));
  add(seqIn(ParamId::IN_TRIGG_ON_SEQUENCEUR, "On", kSequencer, 638, 93, "ON"));
  add(seqIn(ParamId::IN_TRIGG_OFF_SEQUENCEUR, "Off", kSequencer, 638, 194, "OFF"));
  add(seqIn(ParamId::IN_TRIGG_ON_OFF_SEQUENCEUR, "On/Off", kSequencer, 659, 194, "ON/OFF"));
  // These rows aren't in id order: 49 comes between 46 and 47. Find an output with findRow(), not
  // by counting from a known one.
  add(seqOut(44, "Gate Bus 1", kSequencer, 607, 35, 1, "BUS1"));
  add(seqOut(45, "Gate Bus 2", kSequencer, 628, 35, 1, "BUS2"));
  add(seqOut(46, "Gate Bus 3", kSequencer, 649, 35, 1, "BUS3"));
  add(seqOut(49, "Position 1", kSequencer, 691, 35, 1, "POS1"));
  add(seqOut(47, "Clock gate", kSequencer, 733, 35, 1, "GATE"));
  add(seqOut(48, "Clock", kSequencer, 707, 93, 1, "CLK"));
  add(seqOut(50, "Quantized A", kSequencer, 787, 35, 1, "Q A"));
  add(seqOut(51, "Quantized B", kSequencer, 841, 35, 1, "Q B"));
  add(seqOut(52, "Output A", kSequencer, 787, 219, 1, "A"));
  add(seqOut(53, "Output B", kSequencer, 841, 219, 1, "B"));
  return s;
}

// Computed once while compiling and kept for the whole run, so the spans and row pointers handed
// out below stay valid and no start-up order matters.
constexpr SequencerRows kSequencerRows = makeSequencerRows();

// Keyboard panel: every jack is a style-0 jack of the category "Keyboard", outputs of flavour 1.
constexpr WidgetRow keyOut(int id, const char* name, int x, int y, const char* legend) {
  // Category and plate are both kKeyboard, so a jack here is looked up by the same category as the
  // synthesizer's outputs 56 and 57. The panel argument of the lookup keeps the two sets apart.
  return jack(kKeyb, Kind::Output, 0, id, -1, name, kKeyboard, x, y, 1, kKeyboard, legend, 0);
}
// Uses the same connector style as the outputs, so inputs here have the output size, unlike on the
// other two panels, where inputs use style 1.
constexpr WidgetRow keyIn(int id, const char* name, int x, int y, const char* legend) {
  return jack(kKeyb, Kind::Input, 0, id, -1, name, kKeyboard, x, y, 0, kKeyboard, legend, 0);
}

// The wheels and portamento controls are knob rows, including the portamento switch, so look it up
// as Kind::Knob. The keyboard view is 693 wide, which is exactly the end of the last slice in
// kSlices (646 + 47); change the two together. The plates of the view and the hit zone are empty.
constexpr WidgetRow kKeyboardRows[] = {
    knob(kKeyb, 4, ParamId::BEND_WHEEL, 48, 89, "Pitch Bend Wheel", kKeyboard, "BEND"),
    knob(kKeyb, 5, ParamId::COARSE_BENDER_OSC, 99, 95, "Osc. Coarse Bender", kKeyboard, "RANGE"),
    knob(kKeyb, 6, ParamId::PORTAMENTO, 151, 81, "Portamento Time", kKeyboard, "TIME"),
    knob(kKeyb, 7, ParamId::PORTAMENTO_ON, 126, 103, "Portamento", kKeyboard, "GLIDE"),
    keyOut(54, "Voltage 1", 51, 35, "V1"),
    keyOut(55, "Voltage 4", 86, 35, "V4"),
    keyOut(58, "Velocity", 121, 59, "VEL"),
    keyOut(59, "Aftertouch", 155, 59, "AT"),
    keyOut(60, "Modulation wheel", 159, 35, "MOD"),
    keyOut(61, "Pitch bend", 125, 35, "BEND"),
    keyIn(ParamId::IN_TRIGG_PORTAMENTO, "Portamento trigg", 43, 146, "GLIDE"),
    keyOut(62, "Foot switch", 95, 146, "FOOT"),
    keyIn(ParamId::IN_LATCH_KEYBOARD, "Latch", 144, 146, "LATCH"),
    area(kKeyb, Kind::KeyboardView, -1, {200, 57, 693, 126}, ""),
    area(kKeyb, Kind::HitZone, 0, {773, 10, 80, 35}, ""),
};

// The panels stack without gaps: 53 + 490 = 543, 543 + 280 = 823, and the keyboard ends at 823 +
// 270 = 1093. A change of one height means moving the panels below it. The order must stay that of
// the PanelId values, because panelBounds() finds a panel by its position in this table.
constexpr WidgetRow kRootRows[] = {
    area(kRoot, Kind::Panel, static_cast<int>(PanelId::Synthesizer), {0, 53, 920, 490}, ""),
    area(kRoot, Kind::Panel, static_cast<int>(PanelId::Sequencer), {0, 543, 920, 280}, ""),
    area(kRoot, Kind::Panel, static_cast<int>(PanelId::Keyboard), {0, 823, 920, 270}, ""),
};

// The last two numbers of each entry are the left edge and the width. Each slice starts where the
// one before it ends: 0 + 46 = 46, 46 + 28 = 74, and so on up to 693. The third of the three
// middle numbers is the first of the next entry, such as 38 in 5001 and 5002. Where first and
// third are just one apart, the middle one repeats one of them: 41 in 5003, 47 in 5007. An edit to
// one entry usually needs its neighbour changed too.
constexpr KeyboardSlice kSlices[] = {
    {5001, 36, 37, 38, 0, 46},   {5002, 38, 39, 40, 46, 28},  {5003, 40, 41, 41, 74, 11},
    {5004, 41, 42, 43, 85, 29},  {5005, 43, 44, 45, 114, 26}, {5006, 45, 46, 47, 140, 27},
    {5007, 47, 47, 48, 167, 12}, {5008, 48, 49, 50, 179, 28}, {5009, 50, 51, 52, 207, 28},
    {5010, 52, 52, 53, 235, 13}, {5011, 53, 54, 55, 248, 27}, {5012, 55, 56, 57, 275, 27},
    {5013, 57, 58, 59, 302, 26}, {5014, 59, 59, 60, 328, 14}, {5015, 60, 61, 62, 342, 26},
    {5016, 62, 63, 64, 368, 29}, {5017, 64, 64, 65, 397, 14}, {5018, 65, 66, 67, 411, 25},
    {5019, 67, 68, 69, 436, 26}, {5020, 69, 70, 71, 462, 26}, {5021, 71, 71, 72, 488, 15},
    {5022, 72, 73, 74, 503, 25}, {5023, 74, 75, 76, 528, 28}, {5024, 76, 76, 77, 556, 18},
    {5025, 77, 78, 79, 574, 22}, {5026, 79, 80, 81, 596, 26}, {5027, 81, 82, 83, 622, 24},
    {5028, 83, 83, 84, 646, 47},
};

}  // namespace

// Returns a view of the constant tables, so nothing is copied and the span may be kept. The rows
// come in creation order.
std::span<const WidgetRow> panelRows(PanelId panel) {
  // There is no default case, so a compiler that checks switches over enums can warn when a new
  // PanelId has no table.
  switch (panel) {
    case PanelId::Root: return kRootRows;
    case PanelId::Synthesizer: return kSynthRows;
    case PanelId::Sequencer: return kSequencerRows.rows;
    case PanelId::Keyboard: return kKeyboardRows;
  }
  // Reached only for a value that isn't one of the four panels. The empty span makes findRow() and
  // findRowByName() return null for it.
  return {};
}

// The result is in the coordinates of the root panel, so a widget's place in the window content is
// its own x and y plus those of its panel: a row at y 57 on the keyboard panel lies at 823 + 57 =
// 880.
Rect panelBounds(PanelId panel) {
  // The root has no row of its own in kRootRows, so its size comes from the layout constant and
  // its origin is 0, 0.
  if (panel == PanelId::Root) return {0, 0, kRootPanelSize.width, kRootPanelSize.height};
  // Needs Synthesizer, Sequencer and Keyboard to have the values 1, 2 and 3 and kRootRows to keep
  // that order: Keyboard gives index 2, the row at y 823. There is no range check, so a value
  // outside the enum would read past the table.
  return kRootRows[static_cast<int>(panel) - 1].bounds;
}

// The kind is needed because ids repeat between kinds: on the synthesizer panel, id 0 is a lamp, a
// button, a hit zone and a door. The search is linear over one panel; with several matches the
// earliest row wins.
const WidgetRow* findRow(PanelId panel, Kind kind, int id) {
  const auto rows = panelRows(panel);
  const auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const WidgetRow& r) { return r.kind == kind && r.id == id; });
  // The pointer leads into a constant table, so the caller must not free it and it stays valid for
  // the whole run. No match gives null, which the caller has to check.
  return it == rows.end() ? nullptr : &*it;
}

// Finds a row by its texts instead of its id. An empty category matches any category, so "Out" as
// an Output on the synthesizer panel gives the first one, id 24 of External; with the category
// "VCF" it gives id 15. Knobs, sliders and switches have an empty category, so a non-empty one
// finds none of them.
const WidgetRow* findRowByName(PanelId panel, Kind kind, std::string_view name,
                               std::string_view category) {
  const auto rows = panelRows(panel);
  // Comparing against the string_view compares the characters, not the pointers, so callers may
  // pass their own strings. The match is exact, including case and spaces.
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const WidgetRow& r) {
    return r.kind == kind && name == r.name && (category.empty() || category == r.category);
  });
  return it == rows.end() ? nullptr : &*it;
}

// A view of the constant table, from the leftmost slice to the rightmost.
std::span<const KeyboardSlice> keyboardSlices() { return kSlices; }

}  // namespace EditorLayout
