// vsthost: loads a VST 2.4 plug-in module and shows what it reports, reads and writes its
// parameters and chunk, renders it into a WAV file (offline, or paced in real time), or hosts its
// editor in an X11 window.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "tools/common/InputFile.h"
#include "tools/common/NumberText.h"
#include "tools/common/RenderLimits.h"
#include "tools/common/ToolError.h"
#include "tools/common/WavFile.h"
#include "tools/vsthost/EditorCommand.h"
#include "tools/vsthost/MidiFile.h"
#include "tools/vsthost/NoteFile.h"
#include "tools/vsthost/PluginModule.h"
#include "tools/vsthost/RenderSession.h"
#include "tools/vsthost/WavAudio.h"

namespace {

// 65536 frames. The usage text repeats this figure and the tempo limits as plain words, so a
// change here must be made there too.
constexpr int64_t kMaxBlockSize = 1 << 16;
constexpr double kMinTempo = 1.0;
constexpr double kMaxTempo = 999.0;

// The limits in this text are literals, not built from the constants that enforce them. The exit
// statuses it promises depend on which ToolError the code throws: Usage for 2, Failure for 1.
const char* const kUsage =
    "usage: vsthost COMMAND PLUGIN.so [ARGUMENTS]\n"
    "  info PLUGIN.so          what the plug-in reports: names, ids, flags, pins, delay, canDo answers\n"
    "  params PLUGIN.so        every parameter: ID, name, value, display text, label\n"
    "  get PLUGIN.so ID...     ID<TAB>VALUE for each parameter id\n"
    "  render PLUGIN.so -o OUT.wav [--rate R] [--block N] [--seconds S] [--tempo BPM]\n"
    "         [--notes FILE]... [--midi FILE.mid]... [--set ID=V]... [--input IN.wav] [--chunk FILE]\n"
    "         [--realtime]\n"
    "  chunk-get PLUGIN.so OUT saves the plug-in's state chunk into OUT\n"
    "  chunk-set PLUGIN.so IN  hands IN to the plug-in as its state chunk and prints its answer\n"
    "  editor PLUGIN.so [--seconds S] [--idle-hz N] [--do \"at T STEP; ...\"] [--screenshot FILE.png]\n"
    "         [--print-params ID ...] [--fail-on-x-errors]   hosts the plug-in's editor in an X11\n"
    "         window (STEP: press X Y, drag X Y, release X Y, click X Y, key NAME)\n"
    "         (T and S count from when the plug-in's window shows on the X server)\n"
    "         (X errors are reported; with --fail-on-x-errors any fails the run, as it ends a host\n"
    "         that keeps Xlib's default error handler)\n"
    "render options:\n"
    "  -o, --out OUT.wav  the 32-bit float WAV file written, one channel per plug-in output\n"
    "  --rate R           sample rate in Hz, a whole number from 8000 to 1536000 (default 44100)\n"
    "  --block N          host block size in frames, 1 to 65536 (default 512)\n"
    "  --seconds S        length, above 0 and at most 3600; without it the render ends 1 s after\n"
    "                     the last note or MIDI event (after 4 s without any), or with the input\n"
    "                     when that ends later; events past the end are not played\n"
    "  --tempo BPM        the host's tempo, 1 to 999 (default 120)\n"
    "  --notes FILE       notes, one per line: START DURATION KEY [VELOCITY] in seconds, key\n"
    "                     0..127, velocity 1..127 (default 100); '#' starts a comment\n"
    "  --midi FILE.mid    a standard MIDI file of type 0 or 1\n"
    "  --set ID=V         sets parameter ID to V, from 0 to 1, before the render\n"
    "  --input IN.wav     the host's input, channel by channel (the last one repeats)\n"
    "  --chunk FILE       a state chunk handed to the plug-in before the render\n"
    "  --realtime         blocks paced at the speed of the audio, the plug-in told it runs in\n"
    "                     real time (otherwise as fast as it goes, reported as offline)\n"
    "exit status: 0 done; 1 failed, the message saying what to do (a module cut short or damaged, a\n"
    "file named that this user may not read among them); 2 wrong usage or input of the wrong kind (a\n"
    "file named that is missing, a folder, or no plug-in module for this machine)\n";

// What hosts ask: the strings this plug-in answers, then the other probes of the VST 2.4 set.
const char* const kCapabilities[] = {"receiveVstEvents", "receiveVstMidiEvent", "midiProgramNames", "1in2out",
                                     "sendVstEvents",    "sendVstMidiEvent",    "receiveVstTimeInfo", "offline",
                                     "bypass",           "1in1out",             "2in1out",            "2in2out"};

// The two answers to a chunk, as the plug-in defines them.
constexpr VstIntPtr kChunkLoaded = 0;
constexpr VstIntPtr kChunkRefused = 1;

// Options listed here take the next argument as their value; apart from --realtime, a flag that is
// missing from the list is refused as unknown. A new entry also needs its own branch in
// readRenderOption, whose last branch treats whatever is left as --chunk.
const char* const kNeedsValue[] = {"-o", "--out", "--rate", "--block", "--seconds", "--tempo",
                                   "--notes", "--midi", "--set", "--input", "--chunk"};
// Options that may come once only; the others add up.
const std::set<std::string> kOnce = {"-o", "--out", "--rate", "--block", "--seconds", "--tempo", "--input", "--chunk"};

// A fragment without capital or full stop, because it is joined into longer messages here and in
// run.
constexpr const char* kReinstall = "install or build it again";

// What the SIGBUS of a module cut short while it is loaded says: the file's name was written once,
// before loading, so that the handler only writes and ends the process.
std::string gCutShortMessage;

// Runs inside a signal handler, possibly in the middle of an allocation, so it may call only
// async-signal-safe functions. It therefore writes a string built beforehand and leaves through
// _exit, which runs no destructors or atexit handlers.
extern "C" void moduleCutShort(int, siginfo_t* info, void*) {
  // Only a page that no longer has a file behind it: other bus errors end the process as before.
  if (info->si_code != BUS_ADRERR) {
    ::signal(SIGBUS, SIG_DFL);
    // For a real fault, returning runs the faulting instruction again, and with the default action
    // restored the second SIGBUS ends the process.
    return;
  }
  // The result is stored and then discarded because nothing useful can follow a failed write: the
  // process exits either way.
  const ssize_t written = ::write(STDERR_FILENO, gCutShortMessage.data(), gCutShortMessage.size());
  static_cast<void>(written);
  ::_exit(kToolFailed);
}

// The check before loading cannot see the module cut short later, while it is mapped (a copy or
// an install written over it): the first touch of a page past its new end raises SIGBUS, which is
// answered as the check's own refusal would be.
void reportModuleCutShort(const std::string& path) {
  // The message must be complete before sigaction below, since the handler may read it from that
  // moment on. It must not be changed afterwards while the handler is installed.
  gCutShortMessage = "vsthost: " + path + " was cut short while it was loaded (a bus error at a page past its end); " +
                     kReinstall + ", and never write over a module a host has loaded\n";
  struct sigaction action {};
  action.sa_sigaction = moduleCutShort;
  // SA_SIGINFO selects the three-argument handler form; without it the handler could not rely on
  // info and its si_code.
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
}

// A command line vsthost cannot follow; input files it cannot read are ToolError::Usage as they are.
ToolError usage(const std::string& message) { return ToolError::Usage(message + " (see vsthost --help)"); }

// Shows an id as its four bytes, highest first: 0x41424344 becomes "ABCD". Bytes outside printable
// ASCII become '?', so the text is always four characters long but may not identify the id alone,
// which is why showInfo prints the number as well.
std::string fourCharacters(VstInt32 id) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    // The mask keeps only the low eight bits, so the sign bits that shifting a negative id brings
    // in do not matter.
    const char c = static_cast<char>((id >> shift) & 0xFF);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text;
}

// Each name carries a leading space, so the result can follow the hexadecimal value directly and
// is empty when no known bit is set. Bits outside the table show up only in that hexadecimal
// value.
std::string flagNames(VstInt32 flags) {
  std::string names;
  const std::pair<VstInt32, const char*> known[] = {{effFlagsHasEditor, "hasEditor"},
                                                    {effFlagsCanMono, "canMono"},
                                                    {effFlagsCanReplacing, "canReplacing"},
                                                    {effFlagsProgramChunks, "programChunks"},
                                                    {effFlagsIsSynth, "isSynth"}};
  for (const auto& [bit, name] : known) {
    if ((flags & bit) != 0) names += std::string(" ") + name;
  }
  return names;
}

// The bytes of an input file named by an argument; a usage error names the argument otherwise.
std::string readInput(const std::string& argument, const std::string& path) {
  std::string content;
  std::string error;
  if (!InputFile::Read(path, content, error)) throw ToolError::Usage(argument + " " + path + ": " + error);
  // An empty file reads without error, so it needs its own test; without it the plug-in would be
  // handed a chunk of zero bytes.
  if (content.empty()) throw ToolError::Usage(argument + " " + path + ": the file is empty");
  return content;
}

// Turns text into a parameter index, valid from 0 to numParams - 1: with 10 parameters, 9 passes
// and 10 is refused. The argument name only serves the message. Callers narrow the result to 32
// bits, which loses nothing because numParams bounds it.
int64_t parameterId(PluginModule& plugin, const std::string& argument, const std::string& text) {
  const std::optional<int64_t> id = NumberText::Integer(text);
  const int count = plugin.effect()->numParams;
  // The comparison is made on the 64-bit number, before any narrowing, so a huge id cannot wrap
  // round into the valid range.
  if (!id || *id < 0 || *id >= count) {
    throw usage(argument + ": no parameter " + ToolError::quoted(text) + " (ids are 0 to " + std::to_string(count - 1) +
                ")");
  }
  return *id;
}

int showInfo(PluginModule& plugin) {
  AEffect* effect = plugin.effect();
  std::printf("name: %s\n", plugin.text(EffectOpcode::GetEffectName).c_str());
  std::printf("vendor: %s\n", plugin.text(EffectOpcode::GetVendorString).c_str());
  std::printf("product: %s\n", plugin.text(EffectOpcode::GetProductString).c_str());
  std::printf("vendor version: %ld\n", static_cast<long>(plugin.dispatch(EffectOpcode::GetVendorVersion)));
  std::printf("unique id: %s (%d)\n", fourCharacters(effect->uniqueID).c_str(), effect->uniqueID);
  std::printf("vst version: %ld\n", static_cast<long>(plugin.dispatch(EffectOpcode::GetVstVersion)));
  std::printf("category: %ld\n", static_cast<long>(plugin.dispatch(EffectOpcode::GetPlugCategory)));
  std::printf("flags: 0x%x%s\n", static_cast<unsigned>(effect->flags), flagNames(effect->flags).c_str());
  std::printf("programs: %d\n", effect->numPrograms);
  std::printf("parameters: %d\n", effect->numParams);
  std::printf("inputs: %d\n", effect->numInputs);
  std::printf("outputs: %d\n", effect->numOutputs);
  std::printf("initial delay: %d\n", effect->initialDelay);
  for (const char* capability : kCapabilities) {
    std::printf("canDo %s: %ld\n", capability, static_cast<long>(plugin.canDo(capability)));
  }
  return kToolDone;
}

// Writes one tab-separated line per parameter, and nothing at all for a plug-in without
// parameters. %g shortens the value to six significant digits, so it is not an exact copy of the
// float.
int showParameters(PluginModule& plugin) {
  AEffect* effect = plugin.effect();
  for (VstInt32 id = 0; id < effect->numParams; ++id) {
    std::printf("%d\t%s\t%g\t%s\t%s\n", id, plugin.text(EffectOpcode::GetParamName, id).c_str(),
                effect->getParameter(effect, id), plugin.text(EffectOpcode::GetParamDisplay, id).c_str(),
                plugin.text(EffectOpcode::GetParamLabel, id).c_str());
  }
  return kToolDone;
}

int showValues(PluginModule& plugin, const std::vector<std::string>& ids) {
  std::vector<VstInt32> checked;
  // All ids are checked before the first value is printed, so one bad id means an error and no
  // partial output. Repeated ids are kept and printed again, in the order given.
  for (const std::string& text : ids) checked.push_back(static_cast<VstInt32>(parameterId(plugin, "get", text)));
  AEffect* effect = plugin.effect();
  for (const VstInt32 id : checked) std::printf("%d\t%g\n", id, effect->getParameter(effect, id));
  return kToolDone;
}

// Asks for the chunk before opening the file, so a plug-in that gives none leaves an existing file
// at path untouched.
int getChunk(PluginModule& plugin, const std::string& path) {
  void* data = nullptr;
  // The plug-in sets data to point at its own buffer and returns the size in bytes. The host only
  // reads that buffer and does not free it.
  const VstIntPtr size = plugin.dispatch(EffectOpcode::GetChunk, 0, 0, &data);
  if (size <= 0 || data == nullptr) {
    throw ToolError::Failure("the plug-in gave no chunk (is programChunks among its flags?)");
  }
  std::ofstream file(path, std::ios::binary);
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffered bytes, so the test after it catches a full disk as well. A failed
  // open also ends there, because the stream stays in its failed state through write and close.
  file.close();
  if (!file) throw ToolError::Failure("cannot write " + path + " (check that its folder exists and is writable)");
  std::printf("%ld bytes\n", static_cast<long>(size));
  return kToolDone;
}

int setChunk(PluginModule& plugin, const std::string& path) {
  std::string bytes = readInput("chunk-set", path);
  // The string is not const because the plug-in receives a writable pointer to its bytes. They
  // stay alive until this function returns.
  const VstIntPtr answer =
      plugin.dispatch(EffectOpcode::SetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
  const char* meaning = answer == kChunkLoaded ? "loaded" : answer == kChunkRefused ? "refused" : "unknown answer";
  std::printf("plug-in answer: %ld (%s)\n", static_cast<long>(answer), meaning);
  // The answer is printed first, so it is seen even when the command then fails. Any answer other
  // than 0 counts as failure, including those labelled unknown.
  if (answer != kChunkLoaded) {
    throw ToolError::Failure("the plug-in did not load " + path + "; chunk-get gives a chunk it reads");
  }
  return kToolDone;
}

// Collects what the render arguments say, in stages: readRenderOptions fills it from the command
// line, readParameterSettings turns the --set texts into options.parameters, and fixLength settles
// options.seconds and the event list. RenderSession is given only the options.
struct RenderRequest {
  RenderOptions options;
  std::string output;
  std::vector<std::string> parameterSettings;  // ID=V, checked once the plug-in is loaded
  // The argument whose events end last, for a message when they end too late.
  std::string lastEventsFrom;
  // Negative means no event has been read, which keeps that case apart from a last event at
  // exactly 0 s.
  double lastEventSeconds = -1.0;
};

// Adds one file's events to those already gathered, so --notes and --midi may be repeated and
// mixed. The combined list is not in time order until fixLength sorts it.
void addEvents(RenderRequest& request, const std::string& argument, const std::string& path) {
  std::vector<TimedMidi> events;
  std::string error;
  const bool read = argument == "--notes" ? NoteFile::read(path, events, error) : MidiFile::read(path, events, error);
  if (!read) throw ToolError::Usage(argument + " " + path + ": " + error);
  // Takes the final element as the file's latest, so it relies on the readers returning events in
  // time order. If one file ends at 3 s and another at 5 s, the second is remembered; on a tie the
  // earlier argument stays.
  if (!events.empty() && events.back().seconds > request.lastEventSeconds) {
    request.lastEventSeconds = events.back().seconds;
    request.lastEventsFrom = argument + " " + path;
  }
  request.options.midi.insert(request.options.midi.end(), events.begin(), events.end());
}

// Handles one option whose value has already been fetched. Files named by --notes, --midi, --input
// and --chunk are read at once, so a bad one is reported before the render touches the plug-in's
// parameters.
void readRenderOption(RenderRequest& request, const std::string& flag, const std::string& value) {
  RenderOptions& options = request.options;
  // Checks the range on the 64-bit number before narrowing it to int, so the upper limit passed in
  // must itself fit an int.
  const auto whole = [&](int64_t low, int64_t high) {
    const std::optional<int64_t> number = NumberText::Integer(value);
    if (!number || *number < low || *number > high) {
      throw usage(flag + ": " + ToolError::quoted(value) + " is not a whole number from " + std::to_string(low) +
                  " to " + std::to_string(high));
    }
    return static_cast<int>(*number);
  };
  if (flag == "-o" || flag == "--out") {
    request.output = value;
  } else if (flag == "--rate") {
    options.sampleRate = whole(RenderLimits::kMinRate, RenderLimits::kMaxRate);
  } else if (flag == "--block") {
    options.blockSize = whole(1, kMaxBlockSize);
  } else if (flag == "--seconds") {
    const std::optional<double> seconds = NumberText::Real(value);
    // The 3600 in the message is a literal, here and in fixLength, and has to follow
    // RenderLimits::kMaxSeconds.
    if (!seconds || *seconds <= 0.0 || *seconds > RenderLimits::kMaxSeconds) {
      throw usage(flag + ": " + ToolError::quoted(value) + " is not a number of seconds above 0 and at most 3600");
    }
    options.seconds = *seconds;
  } else if (flag == "--tempo") {
    const std::optional<double> tempo = NumberText::Real(value);
    if (!tempo || *tempo < kMinTempo || *tempo > kMaxTempo) {
      throw usage(flag + ": " + ToolError::quoted(value) + " is not a tempo from 1 to 999 beats per minute");
    }
    options.tempo = *tempo;
  } else if (flag == "--notes" || flag == "--midi") {
    addEvents(request, flag, value);
  } else if (flag == "--set") {
    request.parameterSettings.push_back(value);
  } else if (flag == "--input") {
    WavAudio input;
    std::string error;
    if (!readWav(value, input, error)) throw ToolError::Usage(flag + " " + value + ": " + error);
    // Moved rather than copied, since the sample buffers can be large.
    options.input = std::move(input);
  } else {
    // Only --chunk reaches this branch, because readRenderOptions lets through no flag outside
    // kNeedsValue and the others are handled above.
    const std::string bytes = readInput(flag, value);
    options.chunk.assign(bytes.begin(), bytes.end());
  }
}

// Walks the arguments as flag and value pairs, with --realtime standing alone. The argument after
// a flag is taken as its value even when it starts with a dash, so "-o --rate" names an output
// file called "--rate".
RenderRequest readRenderOptions(const std::vector<std::string>& args) {
  RenderRequest request;
  std::set<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--realtime") {
      request.options.realtime = true;
      continue;
    }
    if (std::find(std::begin(kNeedsValue), std::end(kNeedsValue), flag) == std::end(kNeedsValue)) {
      throw usage(flag.starts_with("-") ? "render: unknown option " + ToolError::quoted(flag)
                                        : "render: unexpected argument " + ToolError::quoted(flag));
    }
    if (i + 1 >= args.size()) throw usage(flag + " needs a value");
    // Both spellings of the output option count as one, so "-o a.wav --out b.wav" is refused as
    // given twice.
    const std::string canonical = flag == "-o" ? "--out" : flag;
    // insert reports false in second when the name was already there. Options that may repeat fail
    // the first test and so never enter the set.
    if (kOnce.count(canonical) != 0 && !given.insert(canonical).second) throw usage(flag + " is given twice");
    // The increment steps over the value; the loop's own increment then moves to the next flag.
    readRenderOption(request, flag, args[++i]);
  }
  if (request.output.empty()) throw usage("render needs -o OUT.wav");
  return request;
}

// Checks the --set requests against the plug-in's parameters.
void readParameterSettings(PluginModule& plugin, RenderRequest& request) {
  for (const std::string& setting : request.parameterSettings) {
    // Splits at the first '=': "3=0.5" gives id 3 and value 0.5. Any further '=' stays in the
    // value text, to be judged by the number parser.
    const auto equals = setting.find('=');
    if (equals == std::string::npos) throw usage("--set: " + ToolError::quoted(setting) + " is not ID=VALUE");
    const int64_t id = parameterId(plugin, "--set", setting.substr(0, equals));
    const std::optional<double> value = NumberText::Real(setting.substr(equals + 1));
    if (!value || *value < 0.0 || *value > 1.0) {
      throw usage("--set: " + ToolError::quoted(setting) + ": the value must be a number from 0 to 1");
    }
    // Settings keep their command-line order, and repeated ids are not merged.
    request.options.parameters.emplace_back(static_cast<int>(id), static_cast<float>(*value));
  }
}

// Fixes the render's length: --seconds, else the last event plus a tail, the input or the
// default, never past the longest render. Events past the end are dropped.
void fixLength(RenderRequest& request) {
  RenderOptions& options = request.options;
  if (!options.seconds) {
    // Only the event time itself is tested here, without the tail. With the 1 s tail the usage
    // text gives, a last event at 3599.5 s passes and the minimum below cuts the length to 3600 s.
    if (request.lastEventSeconds > RenderLimits::kMaxSeconds) {
      throw ToolError::Usage(request.lastEventsFrom + ": its last event comes at " +
                             NumberText::Show(request.lastEventSeconds) +
                             " s, past the 3600 s a render may last; give --seconds to render less");
    }
    double seconds = RenderOptions::kDefaultSeconds;
    if (request.lastEventSeconds >= 0.0) seconds = request.lastEventSeconds + RenderSession::kTailSeconds;
    if (options.input) {
      // The length is counted at the render's rate: 441000 frames at 44100 Hz last 10 s.
      const double inputSeconds = static_cast<double>(options.input->frameCount()) / options.sampleRate;
      if (inputSeconds > RenderLimits::kMaxSeconds) {
        throw ToolError::Usage("--input lasts " + NumberText::Show(inputSeconds) +
                               " s, past the 3600 s a render may last; give --seconds to render less");
      }
      // The input can lengthen the render but not shorten it: without events, a 2 s input still
      // gets the default length.
      seconds = std::max(seconds, inputSeconds);
    }
    options.seconds = std::min(seconds, RenderLimits::kMaxSeconds);
  }
  const double end = *options.seconds;
  // An event exactly at the end is kept. This also runs when --seconds was given, which is how a
  // shorter length trims long MIDI files.
  std::erase_if(options.midi, [end](const TimedMidi& message) { return message.seconds > end; });
  sortByTime(options.midi);
}

// The steps depend on their order: settings need the loaded plug-in's parameter count, the frame
// count needs the length from fixLength, and the session goes through prepare, run and finish
// before the file is written. A failure before writeWav therefore leaves the output path untouched
// by this function.
int render(PluginModule& plugin, const std::vector<std::string>& args) {
  RenderRequest request = readRenderOptions(args);
  readParameterSettings(plugin, request);
  fixLength(request);
  const RenderOptions& options = request.options;
  const int outputs = plugin.effect()->numOutputs;
  if (outputs <= 0) throw ToolError::Failure("the plug-in has no outputs: there is nothing to render");
  // Rounds to the nearest frame rather than cutting off: 1.5 s at 44100 Hz gives 66150 frames. The
  // dereference relies on fixLength having set seconds.
  const auto frames = static_cast<int64_t>(std::llround(*options.seconds * options.sampleRate));
  // Asked before the session exists, so a length the format cannot hold is refused without
  // rendering anything.
  if (!WavFile::Tient(frames, outputs)) {
    throw usage(NumberText::Show(*options.seconds) + " s at " + std::to_string(options.sampleRate) + " Hz on " +
                std::to_string(outputs) +
                " outputs is more than a WAV file holds; give fewer --seconds or a lower --rate");
  }
  RenderSession session(plugin, options);
  std::string error;
  if (!session.prepare(error)) {
    throw ToolError::Failure(error + " given with --chunk; chunk-get gives a chunk it reads");
  }
  WavAudio audio;
  // Long renders with many outputs can exhaust memory, so that one exception becomes a message
  // with advice. Other exceptions pass through.
  try {
    audio = session.run();
  } catch (const std::bad_alloc&) {
    throw ToolError::Failure("not enough memory for " + NumberText::Show(*options.seconds) + " s at " +
                             std::to_string(options.sampleRate) + " Hz; render fewer seconds or at a lower rate");
  }
  session.finish();
  if (!writeWav(request.output, audio, error)) throw ToolError::Failure(request.output + ": " + error);
  std::printf("wrote %zu frames, %zu channels to %s\n", audio.frameCount(), audio.channels.size(),
              request.output.c_str());
  return kToolDone;
}

// Checks the command line first, then the file, then loads the module, so a mistyped command never
// runs plug-in code. Refusals leave as thrown ToolError; the show and chunk commands return
// kToolDone on success.
int run(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kUsage, stdout);
    return kToolDone;
  }
  if (args.empty()) throw usage("missing COMMAND");
  const std::string& command = args[0];
  const std::set<std::string> commands = {"info", "params", "get", "render", "chunk-get", "chunk-set", "editor"};
  if (commands.count(command) == 0) throw usage("unknown command " + ToolError::quoted(command));
  if (args.size() < 2) throw usage(command + " needs PLUGIN.so");
  // The size test above makes this range valid; with exactly two arguments it is empty.
  const std::vector<std::string> rest(args.begin() + 2, args.end());
  const bool wantsNone = command == "info" || command == "params";
  const bool wantsOne = command == "chunk-get" || command == "chunk-set";
  if (wantsNone && !rest.empty()) throw usage(command + ": unexpected argument " + ToolError::quoted(rest[0]));
  if (wantsOne && rest.size() != 1) throw usage(command + " needs one file after PLUGIN.so");
  if (command == "get" && rest.empty()) throw usage("get needs at least one parameter ID");

  std::string error;
  if (!InputFile::IsRegular(args[1], error)) throw ToolError::Usage(args[1] + ": " + error);
  // Starts as the general failure, so the messages below have a defined case to choose from.
  PluginModule::Failure failure = PluginModule::Failure::Failed;
  std::unique_ptr<PluginModule> plugin;
  if (PluginModule::check(args[1], error, failure)) {
    // Installed after the check but before loading, when the module's pages can first be touched
    // by running it. Nothing here removes the handler, so it also covers the command that follows.
    reportModuleCutShort(args[1]);
    plugin = PluginModule::load(args[1], error, failure);
  }
  // A null plugin covers both a failed check and a failed load. The kind of failure picks the
  // error: no plug-in module is Usage, a damaged one is Failure with the advice to reinstall,
  // anything else is Failure with a hint.
  if (!plugin && failure == PluginModule::Failure::NotAPlugin) {
    throw ToolError::Usage(error + "; give a VST 2.4 plug-in module");
  }
  if (!plugin && failure == PluginModule::Failure::Damaged) throw ToolError::Failure(error + "; " + kReinstall);
  if (!plugin) throw ToolError::Failure(error + " (is it a VST 2.4 plug-in module built for this machine?)");
  if (command == "info") return showInfo(*plugin);
  if (command == "params") return showParameters(*plugin);
  if (command == "get") return showValues(*plugin, rest);
  if (command == "render") return render(*plugin, rest);
  if (command == "chunk-get") return getChunk(*plugin, rest[0]);
  if (command == "editor") return EditorCommand::run(*plugin, rest);
  // Only chunk-set is left here, since unknown commands were refused above. A command added to the
  // set needs its own line before this one.
  return setChunk(*plugin, rest[0]);
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program name, so run finds the command at index 0 and the module path at index 1.
  return RunTool("vsthost", [&] { return run(std::vector<std::string>(argv + 1, argv + argc)); });
}
