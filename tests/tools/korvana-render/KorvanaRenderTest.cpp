// korvana-render run as a program: the examples give what their comments say, both channels
// carry what is patched to them, and bad command lines and scripts are refused with their line.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "support/SignalAnalysis.h"
#include "tests/tools/ToolHarness.h"
#include "tools/common/WavFile.h"

namespace korvana_render_test {

// Taken from the source tree rather than copied, so editing an example script there can change
// what these tests measure.
const std::filesystem::path kExamples = std::filesystem::path(KORVANA_SOURCE_DIR) / "tools/korvana-render/examples";

// Holds the rendered file with its left and right channels split out, and takes times in seconds
// so that a test need not know the sample rate.
struct Rendu {
  WavFile wav;
  std::vector<float> gauche, droite;

  // Returns a view into `canal`, not a copy, so the vector must outlive the span. The end is cut
  // to the channel's length, but the start is not: `debut` must lie within the channel and not
  // after `fin`, since the subtraction is unsigned. At 44100 Hz, 0.0 to 0.5 gives samples 0 up to
  // 22050, the last one excluded.
  std::span<const float> Entre(const std::vector<float>& canal, double debut, double fin) const {
    const auto premier = static_cast<size_t>(debut * static_cast<double>(wav.Frequence));
    const auto dernier = std::min(canal.size(), static_cast<size_t>(fin * static_cast<double>(wav.Frequence)));
    return std::span<const float>(canal).subspan(premier, dernier - premier);
  }
  // Measures the left channel alone. A test that cares about the right one compares the two
  // channels or calls FrequenceDominante on `droite` itself.
  double Hz(double debut, double fin) const {
    return SignalAnalysis::FrequenceDominante(Entre(gauche, debut, fin), static_cast<double>(wav.Frequence));
  }
};

class KorvanaRenderTest : public ::testing::Test {
 protected:
  // Renders a script (a path relative to the working folder, or an example) into out.wav.
  Rendu Rend(const std::string& script, const std::vector<std::string>& options = {}) {
    // The output name is relative and is read back through `outil.file`, so this relies on the
    // tool running in the harness's folder. A second render in the same test reuses the name,
    // which does no harm because the samples are loaded before returning.
    std::vector<std::string> arguments{script, "-o", "out.wav"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ToolRun run = outil.run("korvana-render", arguments);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function returning void.
    // After a failed run the code therefore still goes on to read the file.
    EXPECT_EQ(run.exit, 0) << run.err;
    // A successful render must also be silent on the error channel, so a mere warning fails the
    // test.
    EXPECT_EQ(run.err, "");
    Rendu r;
    std::string erreur;
    EXPECT_TRUE(r.wav.Lit(outil.file("out.wav").string(), erreur)) << erreur;
    r.gauche = r.wav.Canal(0);
    r.droite = r.wav.Canal(1);
    return r;
  }

  ToolHarness outil;
};

// A stretch of the render, in seconds, and the pitch that should dominate in it.
struct Hauteur {
  double debut, fin, hz;
};

// Each example, run as its comment says (no options), and the pitches its comment names.
TEST_F(KorvanaRenderTest, ExamplesPlayThePitchesTheirCommentsName) {
  struct Exemple {
    const char* script;
    double secondes;
    std::vector<Hauteur> hauteurs;
  };
  // Equal-tempered steps above c4: 1.259921 is 2^(4/12) and 1.498307 is 2^(7/12), giving about
  // 329.62 and 391.99 Hz; c5 is twice c4.
  const double c4 = 261.62, e4 = 261.62 * 1.259921, g4 = 261.62 * 1.498307, c5 = 523.24;
  // The time windows stay clear of the note changes so that a neighbour's pitch does not leak into
  // the measurement. The sequencer's notes are 0.25 s apart, and its windows begin 0.03 s after a
  // change and end 0.03 s before the next: 0.03 to 0.22, then 0.28 to 0.47.
  const Exemple exemples[] = {
      {"saw-voice.txt", 4.0, {{0.8, 1.9, 440.0}}},
      {"sequencer.txt",
       2.0,
       {{0.03, 0.22, c4}, {0.28, 0.47, e4}, {0.53, 0.72, g4}, {0.78, 0.97, c5},
        {1.03, 1.22, c4}, {1.28, 1.47, e4}, {1.53, 1.72, g4}, {1.78, 1.97, c5}}},
      {"tracker-curve.txt", 9.0, {{0.1, 0.9, c4}, {2.1, 2.9, e4}, {4.1, 4.9, g4}, {6.1, 6.9, c5}}},
  };
  for (const Exemple& e : exemples) {
    const Rendu r = Rend((kExamples / e.script).string());
    ASSERT_EQ(r.wav.Canaux, 2) << e.script;
    // No --rate is passed, so the length counts on a default of 44100 Hz: 9.0 seconds must give
    // 396900 frames.
    EXPECT_EQ(r.wav.NbTrames(), static_cast<int64_t>(e.secondes * 44100)) << e.script;
    for (const Hauteur& h : e.hauteurs) {
      // The ratio makes the tolerance the same at each pitch. 0.4 percent is about 7 cents, or
      // 438.24 to 441.76 Hz around 440, far less than the 6 percent of a semitone.
      EXPECT_NEAR(r.Hz(h.debut, h.fin) / h.hz, 1.0, 0.004) << e.script << " at " << h.debut;
    }
    // Panned to the middle: the same signal on both channels.
    EXPECT_EQ(r.gauche, r.droite) << e.script;
    // Checking the left channel is enough, since the comparison above ties the right one to it.
    EXPECT_TRUE(SignalAnalysis::ToutFini(r.gauche)) << e.script;
  }
}

TEST_F(KorvanaRenderTest, SawVoiceSustainsAtHalfItsPeakFilteredAndThenFallsSilent) {
  const Rendu r = Rend((kExamples / "saw-voice.txt").string());
  const double fs = static_cast<double>(r.wav.Frequence);
  // The note of this example starts at 0.5 s, so what comes before must be silence.
  EXPECT_LT(SignalAnalysis::Rms(r.Entre(r.gauche, 0.0, 0.5)), 1e-5);
  // The first 20 ms of the note give the reference peak. The sustain is then judged as a ratio to
  // it, which keeps the test independent of the output level.
  const double crete = SignalAnalysis::Crete(r.Entre(r.gauche, 0.5, 0.52));
  // Also keeps the division below meaningful: with a peak near zero the ratio would say nothing.
  EXPECT_GT(crete, 0.1);
  EXPECT_NEAR(SignalAnalysis::Crete(r.Entre(r.gauche, 1.5, 1.9)) / crete, 0.5, 0.05);
  const auto tenue = r.Entre(r.gauche, 0.8, 1.9);
  // 2200 Hz is the fifth harmonic of 440. In a plain saw it has a fifth of the fundamental's
  // amplitude, about 14 dB less, so a gap of more than 30 dB shows that the filter is at work.
  EXPECT_LT(SignalAnalysis::NiveauTonDb(tenue, fs, 2200.0) - SignalAnalysis::NiveauTonDb(tenue, fs, 440.0), -30.0);
  EXPECT_LT(SignalAnalysis::Rms(r.Entre(r.gauche, 2.5, 4.0)), 1e-4);
}

TEST_F(KorvanaRenderTest, EachChannelCarriesWhatIsPatchedToIt) {
  // The two oscillators differ in Gamme alone, 3 against 4, which puts them an octave apart.
  // Swapped or mixed-up channels would therefore show in the pitches measured below. The trailing
  // notes after # are part of the script, so the tool must skip them too.
  outil.write("stereo.txt",
              "0 msg 3 NumOscillateur=0 Gamme=3 Accord=1 Frequence=0.5 Coefficient=0.5\n"
              "0 msg 3 NumOscillateur=1 Gamme=4 Accord=1 Frequence=0.5 Coefficient=0.5\n"
              "0 connect 1 35   # oscillator 1's saw replaces the left output\n"
              "0 connect 6 36   # oscillator 2's saw, an octave up, the right one\n");
  // A rate other than the default: the pitches in Hz must stay the same when the rate changes.
  const Rendu r = Rend("stereo.txt", {"--seconds", "1", "--rate", "48000"});
  // Stops here on a mismatch, because the frequency measurements below take 48000 as given.
  ASSERT_EQ(r.wav.Frequence, 48000);
  EXPECT_NEAR(SignalAnalysis::FrequenceDominante(r.Entre(r.gauche, 0.1, 1.0), 48000.0), 261.62, 1.0);
  EXPECT_NEAR(SignalAnalysis::FrequenceDominante(r.Entre(r.droite, 0.1, 1.0), 48000.0), 523.24, 1.0);
  EXPECT_GT(SignalAnalysis::Rms(r.Entre(r.droite, 0.1, 1.0)), 0.1);
}

TEST_F(KorvanaRenderTest, BadCommandLinesAndScriptLinesAreRefusedWithTheirLine) {
  // Curve files for the cases below: points.txt is valid with three values, one-point.txt is under
  // the minimum of two, and words.txt has a last value that is not a number.
  outil.write("ok.txt", "0 note on 60 100\n");
  outil.write("points.txt", "0 0.5 1\n");
  outil.write("one-point.txt", "0.5\n");
  outil.write("words.txt", "0 0.5 high\n");
  std::filesystem::create_directory(outil.file("folder"));
  struct Cas {
    std::vector<std::string> arguments;
    std::string script;  // written to s.txt when not empty
    int exit;
    // The whole first line of the error channel, compared exactly, so rewording a message in the
    // tool means changing it here. Empty for the runs that succeed.
    std::string premiereLigne;
  };
  const Cas cas[] = {
      {{"ok.txt", "-o", "out.wav", "--seconds", "0.5"}, "", 0, ""},
      {{"ok.txt", "-o", "out.wav", "--seconds", "0.05", "--rate", "1536000"}, "", 0, ""},
      {{"s.txt", "-o", "out.wav"}, "0 curve 3 points.txt\n0.1 curve 0 points.txt\n", 0, ""},
      {{}, "", 2, "korvana-render: missing SCRIPT (see korvana-render --help)"},
      {{"ok.txt"}, "", 2, "korvana-render: missing -o OUT.wav (see korvana-render --help)"},
      {{"ok.txt", "-o", "out.wav", "--seconds", "-1"}, "", 2,
       "korvana-render: --seconds: '-1' is not a number of seconds above 0 and at most 3600 (see korvana-render --help)"},
      {{"ok.txt", "-o", "out.wav", "--seconds", "nan"}, "", 2,
       "korvana-render: --seconds: 'nan' is not a number of seconds above 0 and at most 3600 (see korvana-render --help)"},
      {{"ok.txt", "-o", "out.wav", "--seconds", "3601"}, "", 2,
       "korvana-render: --seconds: '3601' is not a number of seconds above 0 and at most 3600 (see korvana-render --help)"},
      {{"ok.txt", "-o", "out.wav", "--rate", "44.1"}, "", 2,
       "korvana-render: --rate: '44.1' is not a whole number from 8000 to 1536000 (see korvana-render --help)"},
      {{"ok.txt", "-o", "out.wav", "--host-block", "0"}, "", 2,
       "korvana-render: --host-block: '0' is not a whole number from 1 to 1048576 (see korvana-render --help)"},
      {{"ok.txt", "-o", "out.wav", "--level", "3"}, "", 2,
       "korvana-render: unknown option '--level' (see korvana-render --help)"},
      {{"folder", "-o", "out.wav"}, "", 2, "korvana-render: folder: not a regular file"},
      {{"missing.txt", "-o", "out.wav"}, "", 2, "korvana-render: missing.txt: no such file"},
      {{"ok.txt", "-o", "out.wav", "--input", "ok.txt"}, "", 2, "korvana-render: --input ok.txt: not a WAV file"},
      {{"s.txt", "-o", "out.wav"}, "0 note on 60 100\n1e300 note off 60\n", 2,
       "korvana-render: s.txt line 2: time '1e300' is not a number of seconds from 0 to 3600"},
      {{"s.txt", "-o", "out.wav"}, "100000 note on 60 100\n", 2,
       "korvana-render: s.txt line 1: time '100000' is not a number of seconds from 0 to 3600"},
      {{"s.txt", "-o", "out.wav"}, "# start\n-1 note on 60 100\n", 2,
       "korvana-render: s.txt line 2: time '-1' is not a number of seconds from 0 to 3600"},
      {{"s.txt", "-o", "out.wav"}, "0 connect 63 0\n", 2,
       "korvana-render: s.txt line 1: OUTPUT '63' is not a whole number from 0 to 62"},
      {{"s.txt", "-o", "out.wav"}, "0 connect 0 77\n", 2,
       "korvana-render: s.txt line 1: INPUT '77' is not a whole number from 0 to 76"},
      {{"s.txt", "-o", "out.wav"}, "0 disconnect -1\n", 2,
       "korvana-render: s.txt line 1: INPUT '-1' is not a whole number from 0 to 76"},
      {{"s.txt", "-o", "out.wav"}, "0 note on 60\n", 2,
       "korvana-render: s.txt line 1: expected 'note on KEY VELOCITY' or 'note off KEY'"},
      {{"s.txt", "-o", "out.wav"}, "0 msg 8\n", 2,
       "korvana-render: s.txt line 1: no message code '8' (tools/korvana-render/README.md lists them)"},
      {{"s.txt", "-o", "out.wav"}, "0 msg 3 Gamme=1.5\n", 2,
       "korvana-render: s.txt line 1: Gamme takes a whole number, not '1.5'"},
      {{"s.txt", "-o", "out.wav"}, "0 msg 3 Volume=1\n", 2,
       "korvana-render: s.txt line 1: no field 'Volume' in the message record"},
      {{"s.txt", "-o", "out.wav"}, "0 curve 4 points.txt\n", 2,
       "korvana-render: s.txt line 1: TRACKER '4' is not a whole number from 0 to 3"},
      {{"s.txt", "-o", "out.wav"}, "0 curve 0 none.txt\n", 2,
       "korvana-render: s.txt line 1: curve file none.txt: no such file"},
      {{"s.txt", "-o", "out.wav"}, "0 curve 0 one-point.txt\n", 2,
       "korvana-render: s.txt line 1: curve file one-point.txt: holds 1 points, a curve has 2 to 255"},
      {{"s.txt", "-o", "out.wav"}, "0 curve 0 words.txt\n", 2,
       "korvana-render: s.txt line 1: curve file words.txt: 'high' is not a number a curve point holds"},
      {{"s.txt", "-o", "out.wav"}, "0 play 60\n", 2,
       "korvana-render: s.txt line 1: unknown command 'play' (note, msg, connect, disconnect or curve)"},
  };
  for (const Cas& c : cas) {
    // A case without a script may find the s.txt of an earlier one in the folder; that is
    // harmless, as such cases do not name it.
    if (!c.script.empty()) outil.write("s.txt", c.script);
    // Without this, the file left by an earlier success would make a later refusal look as if it
    // had written output.
    std::filesystem::remove(outil.file("out.wav"));
    const ToolRun run = outil.run("korvana-render", c.arguments);
    const std::string quoi = c.arguments.empty() ? "(none)" : c.arguments[0] + " " + c.script;
    EXPECT_EQ(run.exit, c.exit) << quoi << run.err;
    EXPECT_EQ(run.firstErrorLine(), c.premiereLigne) << quoi;
    // A refused run must leave no output file behind, not even a partial one.
    EXPECT_EQ(std::filesystem::exists(outil.file("out.wav")), c.exit == 0) << quoi;
  }
}

TEST_F(KorvanaRenderTest, HelpGoesToStandardOutput) {
  for (const char* aide : {"--help", "-h"}) {
    const ToolRun run = outil.run("korvana-render", {aide});
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.err, "");
    // `rfind` with position 0 can match at the start alone, so this tests that the help begins
    // with the usage line.
    EXPECT_EQ(run.out.rfind("usage: korvana-render SCRIPT -o OUT.wav", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("exit status:"), std::string::npos);
  }
}

}  // namespace korvana_render_test
