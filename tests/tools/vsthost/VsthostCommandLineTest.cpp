// vsthost run as a program with good and bad command lines: exit status, the first line of the
// message, and what it prints or writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SignalAnalysis.h"
#include "tests/tools/ToolHarness.h"
#include "tools/common/WavFile.h"

namespace vsthost_command_line_test {

// Initialised before main(), when no fixture exists yet, so the path has to come from a static
// call and not from a harness object.
const std::string kInstrument = ToolHarness::module("Korvanav2.so");

// A type 0 MIDI file of one track with these event bytes after the header.
std::string midiFile(uint16_t division, const std::string& track) {
  // The length 12 is needed because the literal holds zero bytes, at which a plain C string would
  // end. After "MThd" come the header size 6, format 0 and the track count 1; the division
  // completes those six bytes.
  std::string bytes = std::string("MThd\0\0\0\6\0\0\0\1", 12);
  // MIDI files are big-endian, so the high byte goes first. With division 1 a tick is a whole
  // quarter note, 0.5 s at MIDI's default tempo of 120, so the 0x0FFFFFFF ticks of far.mid make
  // about 1.34218e+08 s, the time its message must give.
  bytes += static_cast<char>(division >> 8);
  bytes += static_cast<char>(division & 0xFF);
  bytes += "MTrk";
  // The track length is four bytes, highest first: 11 event bytes give 00 00 00 0B. It comes from
  // track.size(), so a caller whose events hold zero bytes must build the string with an explicit
  // length.
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((track.size() >> shift) & 0xFF);
  return bytes + track;
}

// Google Test builds a new fixture, and with it a new harness, for each test, so a test writes the
// input files it names itself.
class VsthostCommandLineTest : public ::testing::Test {
 protected:
  // Bare file names in the arguments meet the files of the harness: what a run writes with "-o
  // out.wav" is looked for at tool.file("out.wav").
  ToolRun vsthost(const std::vector<std::string>& arguments) { return tool.run("vsthost", arguments); }
  ToolHarness tool;
};

// Each case is refused with exit status 2, one exact first error line, nothing on standard output
// and no out.wav. The expected texts are compared whole, so rewording a message or changing the
// parameter count, here IDs 0 to 117, means changing the table too.
TEST_F(VsthostCommandLineTest, CommandsAnswerOrNameTheBadArgument) {
  tool.write("notes.txt", "# two notes\n0 0.5 60\n0.5 0.5 64 90\n");
  tool.write("prose.txt", "0 0.5 60\nplay middle C for a second\n");
  // 1e300 is a valid finite number, so the line parses; what gets refused is the length of the
  // render it would need.
  tool.write("far.txt", "0 0.5 60\n1e300 1 60\n");
  // 128 is the first value past the highest MIDI key, 127.
  tool.write("bad-key.txt", "0 0.5 128\n");
  // Explicit length again, for the zero bytes. The message expected for this file shows the
  // unprintable first byte as '?' and stops before the line end.
  tool.write("garbage.bin", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  // Division 1 and a delta of 0x0FFFFFFF ticks: an event 134 million seconds in.
  tool.write("far.mid", midiFile(1, std::string("\xFF\xFF\xFF\x7F\x90\x3C\x64\x00\xFF\x2F\x00", 11)));
  // A folder exists but cannot be read as a file, so it must get "not a regular file" where a
  // missing name gets "no such file".
  std::filesystem::create_directory(tool.file("folder"));
  // A render command complete but for its notes, so that a case adds just the option under test.
  // It already holds -o, which is why adding --out counts as giving the same option twice.
  const std::string r = "render " + kInstrument + " -o out.wav ";
  struct Case {
    std::vector<std::string> arguments;
    int exit;
    std::string firstLine;  // of the error stream
  };
  // The last case passes both single limits, 3600 s and 1536000 Hz, and fails on their product:
  // 3600 x 384000 x 2 is 2,764,800,000 samples, which at two bytes or more each overflow the
  // 32-bit sizes of a WAV file.
  const Case cases[] = {
      {{}, 2, "vsthost: missing COMMAND (see vsthost --help)"},
      {words("frob " + kInstrument), 2, "vsthost: unknown command 'frob' (see vsthost --help)"},
      {words("info"), 2, "vsthost: info needs PLUGIN.so (see vsthost --help)"},
      {words("info missing.so"), 2, "vsthost: missing.so: no such file"},
      {words("info folder"), 2, "vsthost: folder: not a regular file"},
      {words("info notes.txt"), 2,
       "vsthost: notes.txt is not a shared library built for this machine; give a VST 2.4 plug-in module"},
      {words("info " + kInstrument + " extra"), 2, "vsthost: info: unexpected argument 'extra' (see vsthost --help)"},
      {words("get " + kInstrument), 2, "vsthost: get needs at least one parameter ID (see vsthost --help)"},
      {words("get " + kInstrument + " 0 abc"), 2, "vsthost: get: no parameter 'abc' (ids are 0 to 117) (see vsthost --help)"},
      {words("get " + kInstrument + " 118"), 2, "vsthost: get: no parameter '118' (ids are 0 to 117) (see vsthost --help)"},
      {words("get " + kInstrument + " 1.0"), 2, "vsthost: get: no parameter '1.0' (ids are 0 to 117) (see vsthost --help)"},
      {words("chunk-set " + kInstrument), 2, "vsthost: chunk-set needs one file after PLUGIN.so (see vsthost --help)"},
      {words("chunk-set " + kInstrument + " folder"), 2, "vsthost: chunk-set folder: not a regular file"},
      {words("render " + kInstrument + " --notes notes.txt"), 2, "vsthost: render needs -o OUT.wav (see vsthost --help)"},
      {words(r + "--rate 44.1"), 2, "vsthost: --rate: '44.1' is not a whole number from 8000 to 1536000 (see vsthost --help)"},
      {words(r + "--rate 48k"), 2, "vsthost: --rate: '48k' is not a whole number from 8000 to 1536000 (see vsthost --help)"},
      {words(r + "--rate 1e9"), 2, "vsthost: --rate: '1e9' is not a whole number from 8000 to 1536000 (see vsthost --help)"},
      {words(r + "--block 0"), 2, "vsthost: --block: '0' is not a whole number from 1 to 65536 (see vsthost --help)"},
      {words(r + "--seconds 1e12"), 2,
       "vsthost: --seconds: '1e12' is not a number of seconds above 0 and at most 3600 (see vsthost --help)"},
      {words(r + "--seconds 0"), 2,
       "vsthost: --seconds: '0' is not a number of seconds above 0 and at most 3600 (see vsthost --help)"},
      {words(r + "--seconds nan"), 2,
       "vsthost: --seconds: 'nan' is not a number of seconds above 0 and at most 3600 (see vsthost --help)"},
      {words(r + "--tempo 0"), 2, "vsthost: --tempo: '0' is not a tempo from 1 to 999 beats per minute (see vsthost --help)"},
      {words(r + "--set 9999=1"), 2, "vsthost: --set: no parameter '9999' (ids are 0 to 117) (see vsthost --help)"},
      {words(r + "--set abc=1"), 2, "vsthost: --set: no parameter 'abc' (ids are 0 to 117) (see vsthost --help)"},
      {words(r + "--set 5=7"), 2, "vsthost: --set: '5=7': the value must be a number from 0 to 1 (see vsthost --help)"},
      {words(r + "--set 5"), 2, "vsthost: --set: '5' is not ID=VALUE (see vsthost --help)"},
      {words(r + "--notes prose.txt"), 2,
       "vsthost: --notes prose.txt: line 2: expected START DURATION KEY [VELOCITY], not 'play middle C for a second'"},
      {words(r + "--notes garbage.bin"), 2,
       "vsthost: --notes garbage.bin: line 1: expected START DURATION KEY [VELOCITY], not '?PNG'"},
      {words(r + "--notes notes.txt --notes bad-key.txt"), 2,
       "vsthost: --notes bad-key.txt: line 1: KEY '128' is not a whole number from 0 to 127"},
      {words(r + "--notes folder"), 2, "vsthost: --notes folder: not a regular file"},
      {words(r + "--notes far.txt"), 2,
       "vsthost: --notes far.txt: its last event comes at 1e+300 s, past the 3600 s a render may last; give --seconds "
       "to render less"},
      {words(r + "--midi far.mid"), 2,
       "vsthost: --midi far.mid: its last event comes at 1.34218e+08 s, past the 3600 s a render may last; give "
       "--seconds to render less"},
      {words(r + "--midi notes.txt"), 2, "vsthost: --midi notes.txt: not a standard MIDI file"},
      {words(r + "--input missing.wav"), 2, "vsthost: --input missing.wav: no such file"},
      {words(r + "--input notes.txt"), 2, "vsthost: --input notes.txt: not a WAV file"},
      {words(r + "--chunk folder"), 2, "vsthost: --chunk folder: not a regular file"},
      {words(r + "--rate 8000 --rate 9000"), 2, "vsthost: --rate is given twice (see vsthost --help)"},
      {words(r + "--out other.wav"), 2, "vsthost: --out is given twice (see vsthost --help)"},
      {words(r + "--level 3"), 2, "vsthost: render: unknown option '--level' (see vsthost --help)"},
      {words(r + "--seconds"), 2, "vsthost: --seconds needs a value (see vsthost --help)"},
      {words(r + "--seconds 3600 --rate 384000"), 2,
       "vsthost: 3600 s at 384000 Hz on 2 outputs is more than a WAV file holds; give fewer --seconds or a lower --rate "
       "(see vsthost --help)"},
  };
  for (const Case& c : cases) {
    const ToolRun run = vsthost(c.arguments);
    std::string line;
    // Rebuilds the command line so that a failed check tells which case it belongs to.
    for (const std::string& word : c.arguments) line += word + " ";
    EXPECT_EQ(run.exit, c.exit) << line << "\n" << run.err;
    EXPECT_EQ(run.firstErrorLine(), c.firstLine) << line;
    EXPECT_EQ(run.out, "") << line;
    // This loop does not delete out.wav, so a file written by one case may fail the cases after it
    // as well.
    EXPECT_FALSE(std::filesystem::exists(tool.file("out.wav"))) << line;
  }
}

TEST_F(VsthostCommandLineTest, RenderLengthComesFromTheOptionTheNotesOrTheDefault) {
  tool.write("notes.txt", "0 0.5 60\n0.5 0.5 64 90\n");
  // Without --seconds this file is refused for its length; the last case below shows that the
  // option lifts that.
  tool.write("far.txt", "0 0.25 60\n1e300 1 60\n");
  struct Case {
    std::string options;
    int64_t frames;
  };
  const Case cases[] = {
      {"--out out.wav", 4 * 8000},                                     // the default
      {"-o out.wav --notes notes.txt", 2 * 8000},                      // the last note-off, plus 1 s
      {"-o out.wav --notes notes.txt --seconds 0.25", 2000},           // the option, notes past it dropped
      {"-o out.wav --notes far.txt --seconds 1.5", 12000},             // a far note does not matter then
  };
  for (const Case& c : cases) {
    // None of the expected frame counts is a multiple of 4096 (2000 is even less than one block),
    // so the render must cut its last block short and not round up to a whole one.
    std::vector<std::string> arguments{"render", kInstrument, "--rate", "8000", "--block", "4096"};
    std::istringstream in(c.options);
    for (std::string word; in >> word;) arguments.push_back(word);
    const ToolRun run = vsthost(arguments);
    ASSERT_EQ(run.exit, 0) << c.options << "\n" << run.err;
    WavFile wav;
    std::string error;
    ASSERT_TRUE(wav.Lit(tool.file("out.wav").string(), error)) << error;
    // The four counts differ from each other, so an out.wav left by the case before cannot pass
    // for the new one.
    EXPECT_EQ(wav.NbTrames(), c.frames) << c.options;
    EXPECT_EQ(wav.Canaux, 2);
    EXPECT_EQ(wav.Frequence, 8000);
    EXPECT_EQ(run.out, "wrote " + std::to_string(c.frames) + " frames, 2 channels to out.wav\n");
  }
}

// The lowest and the highest rate the plug-in renders at are both rendered, A4 at 440 Hz.
TEST_F(VsthostCommandLineTest, RenderRunsAtEveryRateThePluginAccepts) {
  // The note lasts 0.4 s, as long as the render, so no release falls into the measured part.
  tool.write("a4.txt", "0 0.4 69\n");
  for (const int64_t rate : {8000, 1536000}) {
    const ToolRun run = vsthost({"render", kInstrument, "-o", "out.wav", "--notes", "a4.txt", "--seconds", "0.4",
                                 "--rate", std::to_string(rate)});
    ASSERT_EQ(run.exit, 0) << rate << "\n" << run.err;
    WavFile wav;
    std::string error;
    ASSERT_TRUE(wav.Lit(tool.file("out.wav").string(), error)) << error;
    EXPECT_EQ(wav.Frequence, rate);
    // 0.4 s in whole-number arithmetic, exact because both rates divide by 5: 3200 and 614400
    // frames.
    ASSERT_EQ(wav.NbTrames(), rate * 2 / 5);
    const std::vector<float> left = wav.Canal(0);
    // Leaves out the first 0.2 s, where the note starts; the other 0.2 s still hold 88 periods of
    // 440 Hz.
    const auto settled = std::span<const float>(left).subspan(left.size() / 2);
    EXPECT_NEAR(SignalAnalysis::FrequencePeriodique(settled, static_cast<double>(rate), 440.0), 440.0, 0.5) << rate;
  }
}

TEST_F(VsthostCommandLineTest, InfoAnswersEveryCanDoTheHostsAsk) {
  const ToolRun run = vsthost({"info", kInstrument});
  ASSERT_EQ(run.exit, 0) << run.err;
  // In VST 2.4 a canDo answer is 1 for yes, -1 for no and 0 for "don't know", so a 0 fails here
  // too. The newline in each text pins the whole value.
  for (const char* line : {"canDo receiveVstEvents: 1\n", "canDo receiveVstMidiEvent: 1\n",
                           "canDo midiProgramNames: -1\n", "canDo 1in2out: 1\n", "canDo sendVstEvents: -1\n",
                           "canDo sendVstMidiEvent: -1\n", "canDo receiveVstTimeInfo: -1\n", "canDo offline: -1\n",
                           "canDo bypass: -1\n", "canDo 2in2out: -1\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
}

TEST_F(VsthostCommandLineTest, GetPrintsOneIdAndValuePerId) {
  const ToolRun all = vsthost({"params", kInstrument});
  ASSERT_EQ(all.exit, 0);
  // params: ID, name, value, display, label; get: ID and the same value.
  std::map<std::string, std::string> values;
  std::istringstream lines(all.out);
  for (std::string line; std::getline(lines, line);) {
    // Fields are cut at tabs and not at blanks, so a parameter name of several words stays one
    // field.
    std::istringstream fields(line);
    std::string id, name, value;
    std::getline(fields, id, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, value, '\t');
    // Kept as text: get must print the same characters as params, not just a number close to it.
    values[id] = value;
  }
  // The IDs are out of order on purpose of the check: the answers must follow the arguments, not
  // the numbering.
  const ToolRun some = vsthost({"get", kInstrument, "117", "0", "3"});
  ASSERT_EQ(some.exit, 0) << some.err;
  EXPECT_EQ(some.out, "117\t" + values["117"] + "\n0\t" + values["0"] + "\n3\t" + values["3"] + "\n");
}

TEST_F(VsthostCommandLineTest, ChunkSetPrintsThePluginsAnswer) {
  // Writes the chunk that the next command loads, so the test stops here if that fails.
  ASSERT_EQ(vsthost({"chunk-get", kInstrument, "state.bin"}).exit, 0);
  const ToolRun loaded = vsthost({"chunk-set", kInstrument, "state.bin"});
  EXPECT_EQ(loaded.exit, 0) << loaded.err;
  EXPECT_EQ(loaded.out, "plug-in answer: 0 (loaded)\n");
  // Four bytes are enough to reach the plug-in, which turns them down: exit status 1, with its
  // answer still on standard output and the explanation on the error stream.
  tool.write("short.bin", "KORV");
  const ToolRun refused = vsthost({"chunk-set", kInstrument, "short.bin"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_EQ(refused.out, "plug-in answer: 1 (refused)\n");
  EXPECT_EQ(refused.firstErrorLine(), "vsthost: the plug-in did not load short.bin; chunk-get gives a chunk it reads");
  // An empty file is refused as bad input, with status 2 and not the 1 of a chunk the plug-in
  // declined.
  tool.write("empty.bin", "");
  const ToolRun empty = vsthost({"chunk-set", kInstrument, "empty.bin"});
  EXPECT_EQ(empty.exit, 2);
  EXPECT_EQ(empty.firstErrorLine(), "vsthost: chunk-set empty.bin: the file is empty");
}

TEST_F(VsthostCommandLineTest, HelpGoesToStandardOutput) {
  // The first list names its type because the loop deduces the element type from it; bare braces
  // alone would not compile. The render case lacks -o, yet --help wins over that error.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"render", kInstrument, "--help"}}) {
    const ToolRun run = vsthost(arguments);
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.err, "");
    // rfind() with position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(run.out.rfind("usage: vsthost COMMAND PLUGIN.so", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("-o, --out OUT.wav"), std::string::npos);
    EXPECT_NE(run.out.find("exit status:"), std::string::npos);
  }
}

}  // namespace vsthost_command_line_test
