// vsthost: loads a VST 2.4 plug-in module and shows what it reports, reads and writes its
// parameters and chunk, renders it into a WAV file (offline, or paced in real time), or hosts its
// editor in an X11 window.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/vsthost/EditorCommand.h"
#include "tools/vsthost/MidiFile.h"
#include "tools/vsthost/NoteFile.h"
#include "tools/vsthost/PluginModule.h"
#include "tools/vsthost/RenderSession.h"
#include "tools/vsthost/WavAudio.h"

namespace {

constexpr int kMaxBlockSize = 1 << 16;
constexpr int kMaxSampleRate = 768000;

const char* const kUsage =
    "usage: vsthost info PLUGIN.so\n"
    "       vsthost params PLUGIN.so\n"
    "       vsthost get PLUGIN.so ID\n"
    "       vsthost render PLUGIN.so -o OUT.wav [--rate R] [--block N] [--seconds S] [--notes FILE]\n"
    "               [--midi FILE.mid] [--set ID=V ...] [--tempo BPM] [--input IN.wav] [--chunk FILE]\n"
    "               [--realtime]\n"
    "       vsthost chunk-get PLUGIN.so OUT\n"
    "       vsthost chunk-set PLUGIN.so IN\n"
    "       vsthost editor PLUGIN.so [--seconds S] [--idle-hz N] [--do \"at T STEP; ...\"] [--screenshot FILE.png]\n"
    "               [--print-params ID ...]   (STEP: press X Y, drag X Y, release X Y, click X Y, key NAME)\n";

const char* const kCapabilities[] = {"sendVstEvents",   "sendVstMidiEvent", "receiveVstEvents",
                                     "receiveVstMidiEvent", "receiveVstTimeInfo", "midiProgramNames",
                                     "bypass",          "offline"};

int fail(const std::string& message) {
  std::fprintf(stderr, "vsthost: %s\n", message.c_str());
  return EXIT_FAILURE;
}

std::string fourCharacters(VstInt32 id) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((id >> shift) & 0xFF);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text;
}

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

bool readFile(const std::string& path, std::vector<char>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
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
  for (const char* capability : kCapabilities) {
    std::printf("canDo %s: %ld\n", capability, static_cast<long>(plugin.canDo(capability)));
  }
  return EXIT_SUCCESS;
}

void showParameter(PluginModule& plugin, VstInt32 id) {
  AEffect* effect = plugin.effect();
  std::printf("%d\t%s\t%g\t%s\t%s\n", id, plugin.text(EffectOpcode::GetParamName, id).c_str(),
              effect->getParameter(effect, id), plugin.text(EffectOpcode::GetParamDisplay, id).c_str(),
              plugin.text(EffectOpcode::GetParamLabel, id).c_str());
}

int showParameters(PluginModule& plugin) {
  for (VstInt32 id = 0; id < plugin.effect()->numParams; ++id) showParameter(plugin, id);
  return EXIT_SUCCESS;
}

int getChunk(PluginModule& plugin, const std::string& path) {
  void* data = nullptr;
  const VstIntPtr size = plugin.dispatch(EffectOpcode::GetChunk, 0, 0, &data);
  if (size <= 0 || data == nullptr) return fail("the plug-in gave no chunk");
  std::ofstream file(path, std::ios::binary);
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!file) return fail("cannot write " + path);
  std::printf("%ld bytes\n", static_cast<long>(size));
  return EXIT_SUCCESS;
}

int setChunk(PluginModule& plugin, const std::string& path) {
  std::vector<char> bytes;
  if (!readFile(path, bytes)) return fail("cannot read " + path);
  const VstIntPtr answer =
      plugin.dispatch(EffectOpcode::SetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
  if (answer != 0) return fail("the plug-in refused the chunk");
  std::printf("accepted %zu bytes\n", bytes.size());
  return EXIT_SUCCESS;
}

// Parses the render options; an empty result means success.
std::string parseRenderOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& output) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--realtime") {
      options.realtime = true;
      continue;
    }
    if (i + 1 >= args.size()) return "missing value after " + flag;
    const std::string& value = args[++i];
    std::string error;
    try {
      if (flag == "-o") {
        output = value;
      } else if (flag == "--rate") {
        options.sampleRate = std::stoi(value);
        if (options.sampleRate < 1 || options.sampleRate > kMaxSampleRate) return "rate out of range";
      } else if (flag == "--block") {
        options.blockSize = std::stoi(value);
        if (options.blockSize < 1 || options.blockSize > kMaxBlockSize) return "block size out of range";
      } else if (flag == "--seconds") {
        options.seconds = std::stod(value);
        if (!(*options.seconds >= 0.0)) return "seconds out of range";
      } else if (flag == "--tempo") {
        options.tempo = std::stod(value);
      } else if (flag == "--notes") {
        if (!NoteFile::read(value, options.midi, error)) return value + ": " + error;
      } else if (flag == "--midi") {
        if (!MidiFile::read(value, options.midi, error)) return value + ": " + error;
      } else if (flag == "--set") {
        const auto equals = value.find('=');
        if (equals == std::string::npos) return "--set expects ID=VALUE";
        options.parameters.emplace_back(std::stoi(value.substr(0, equals)), std::stof(value.substr(equals + 1)));
      } else if (flag == "--input") {
        WavAudio input;
        if (!readWav(value, input, error)) return error;
        options.input = std::move(input);
      } else if (flag == "--chunk") {
        if (!readFile(value, options.chunk) || options.chunk.empty()) return "cannot read " + value;
      } else {
        return "unknown option " + flag;
      }
    } catch (const std::exception&) {
      return "bad value for " + flag + ": " + value;
    }
  }
  sortByTime(options.midi);
  if (output.empty()) return "render needs -o OUT.wav";
  return {};
}

int render(PluginModule& plugin, const std::vector<std::string>& args) {
  RenderOptions options;
  std::string output;
  const std::string problem = parseRenderOptions(args, options, output);
  if (!problem.empty()) return fail(problem);
  RenderSession session(plugin, options);
  std::string error;
  if (!session.prepare(error)) return fail(error);
  const WavAudio audio = session.run();
  session.finish();
  if (!writeWav(output, audio, error)) return fail(error);
  std::printf("wrote %zu frames, %zu channels to %s\n", audio.frameCount(), audio.channels.size(), output.c_str());
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) {
    std::fputs(kUsage, stderr);
    return EXIT_FAILURE;
  }
  const std::string& command = args[0];
  std::string error;
  std::unique_ptr<PluginModule> plugin = PluginModule::load(args[1], error);
  if (!plugin) return fail(error);
  const std::vector<std::string> rest(args.begin() + 2, args.end());
  int status = EXIT_FAILURE;
  if (command == "info" && rest.empty()) {
    status = showInfo(*plugin);
  } else if (command == "params" && rest.empty()) {
    status = showParameters(*plugin);
  } else if (command == "get" && rest.size() == 1) {
    const int id = std::atoi(rest[0].c_str());
    if (id < 0 || id >= plugin->effect()->numParams) return fail("no parameter " + rest[0]);
    showParameter(*plugin, id);
    status = EXIT_SUCCESS;
  } else if (command == "render") {
    status = render(*plugin, rest);
  } else if (command == "chunk-get" && rest.size() == 1) {
    status = getChunk(*plugin, rest[0]);
  } else if (command == "chunk-set" && rest.size() == 1) {
    status = setChunk(*plugin, rest[0]);
  } else if (command == "editor") {
    status = EditorCommand::run(*plugin, rest);
  } else {
    std::fputs(kUsage, stderr);
  }
  plugin->unload();
  return status;
}
