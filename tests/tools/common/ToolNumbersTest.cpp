// Every tool reads its numbers whole: a number with anything after it is a wrong command line,
// refused with exit 2 and one line that names what was wrong, before any work is done.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/ToolHarness.h"

namespace tool_numbers_test {

// Each case gives one tool a number with a tail, such as 0.3junk, whose front part alone would
// read as a valid 0.3. The run has to refuse it and quote the bad word.
TEST(ToolNumbers, ANumberWithTextAfterItIsAUsageError) {
  ToolHarness tool;
  tool.write("notes.txt", "0 1 60\n");
  // The script exists so that the number is the only thing wrong: a missing input is refused with
  // exit 2 as well.
  tool.write("script.txt", "0 note on 60 100\n");
  const std::string instrument = std::string(KORVANA_BINARY_DIR) + "/lib/Korvanav2.so ";
  struct Case {
    std::string tool;
    std::string line;
    // Only the faulty piece of a longer argument: 2x for the list 1,10,7,2x, and 0.5junk for
    // 26=0.5junk.
    std::string badWord;
  };
  const Case cases[] = {
      {"vsthost", "render " + instrument + "-o out.wav --seconds 0.3junk", "0.3junk"},
      {"vsthost", "render " + instrument + "-o out.wav --rate 44100Hz", "44100Hz"},
      {"vsthost", "render " + instrument + "-o out.wav --block 64x", "64x"},
      {"vsthost", "render " + instrument + "-o out.wav --tempo 120bpm", "120bpm"},
      {"vsthost", "render " + instrument + "-o out.wav --set 26=0.5junk", "0.5junk"},
      {"korvana-render", "script.txt -o out.wav --seconds 0.3junk", "0.3junk"},
      {"korvana-render", "script.txt -o out.wav --rate 48k", "48k"},
      {"korvana-render", "script.txt -o out.wav --host-block 64x", "64x"},
      {"korvana-snapshot", "--scene knobs --seconds 0.3junk", "0.3junk"},
      {"korvana-snapshot", "--scene knobs --height 600px", "600px"},
      {"korvana-snapshot", "--scene knobs --skin 1x", "1x"},
      {"korvana-soundmap", "window --data . --seconds 0.3junk", "0.3junk"},
      {"korvana-soundmap", "render --data . --view map --out map.png --zoom 2x", "2x"},
      {"korvana-soundmap", "fixture --data . --presets 3x", "3x"},
      {"korvana-soundmap", "build --data . --stop-after-step 1x", "1x"},
      {"korvana-soundmap", "build --data . --weights 1,10,7,2x", "2x"},
      {"korvana-soundmap", "build --data . --set 26=0.5junk", "0.5junk"},
      {"presetlib", "--data . --create rename 0/0x Name", "0/0x"},
      {"ctlmap", "--data . --create assign Map cc 7x 26", "7x"},
      {"ctlmap", "--data . --create range Map 26 0.5junk 1", "0.5junk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool + " " + c.line);
    const ToolRun run = tool.run(c.tool, words(c.line));
    EXPECT_EQ(run.exit, 2);
    // The first line break has to be the last character, so there is exactly one line. Empty text
    // would pass too, because npos equals size() - 1 when the size is 0; the next check is the one
    // that demands a message.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE(run.firstErrorLine().find(c.badWord), std::string::npos) << run.err;
  }
}

}  // namespace tool_numbers_test
