// The curve scenes of korvana-snapshot, run as a user runs them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

namespace curve_scenes_test {

// Has to be usable from another folder, because `runScene` changes directory before it starts the
// tool.
const std::string kTool = KORVANA_BINARY_DIR "/bin/korvana-snapshot";

// The status stays -1 when the temporary folder cannot be made. The tests expect 0 or 2, so that
// failure is not mistaken for a result.
struct SceneRun {
  int status = -1;
  std::vector<std::string> lines;
};

// Runs the tool on `scene` with `steps`, in a folder of its own.
SceneRun runScene(const std::string& scene, const std::string& steps) {
  // An unset and an empty TMPDIR both fall back to /tmp. `mkdtemp` needs the six X at the end and
  // replaces them in place, so `folder` then holds the real name.
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/curve-scene-XXXXXX";
  SceneRun result;
  if (mkdtemp(folder.data()) == nullptr) return result;
  // The steps stand between double quotes and the scene name has no quotes at all, so neither may
  // contain characters the shell would interpret there, such as a double quote or a dollar sign.
  const ToolRun run = runShell("cd '" + folder + "' && '" + kTool + "' --scene " + scene + " --do \"" + steps + "\"");
  result.status = run.exit;
  std::istringstream stream(run.out);
  for (std::string line; std::getline(stream, line);) result.lines.push_back(line);
  // Done after the output is in memory; whatever the tool wrote into its folder goes with it.
  std::filesystem::remove_all(folder);
  return result;
}

// The values of a "curve K=v,v,..." line, as printed.
std::vector<std::string> values(const std::string& line) {
  // The values stay text, so the tests compare what was printed with no rounding in between:
  // "curve 0=0,0.5" gives "0" and "0.5".
  std::vector<std::string> result;
  std::istringstream stream(line.substr(line.find('=') + 1));
  for (std::string value; std::getline(stream, value, ',');) result.push_back(value);
  return result;
}

// Goes 150 to the right and 60 up, and releases where the drag ended so that the release adds no
// movement.
constexpr const char* kStroke =
    "press @curve.tl+100,100; drag @curve.tl+250,40; release @curve.tl+250,40";

TEST(CurveScenesTest, AStrokeAndItsUndoGiveTheRampBackExactly) {
  // This run never opens the window and serves as the reference for the curve before the stroke.
  const SceneRun ramp = runScene("curve-window", "curve 0 ramp; idle 10; print curve 0");
  ASSERT_EQ(ramp.status, 0);
  ASSERT_EQ(ramp.lines.size(), 1u);
  ASSERT_EQ(values(ramp.lines[0]).size(), 255u);

  const SceneRun run = runScene("curve-window", std::string("curve 0 ramp; open-curve 0; idle 60; ") + kStroke +
                                                   "; print curve 0; print undo; click @undo; idle 20; print curve 0; "
                                                   "print undo");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 4u);
  // The stroke must really change the curve, or the equality after the undo would prove nothing.
  // Press, drag and release together count as one undo step.
  EXPECT_NE(run.lines[0], ramp.lines[0]);
  EXPECT_EQ(run.lines[1], "undo=1 redo=0");
  EXPECT_EQ(run.lines[2], ramp.lines[0]);
  EXPECT_EQ(run.lines[3], "undo=0 redo=1");
}

TEST(CurveScenesTest, TheEraserZeroesTheMiddleAndACurveButtonEmptiesTheStacks) {
  const SceneRun run = runScene("curve-window",
                               "curve 0 ramp; open-curve 0; idle 60; click @tool1; press @curve.tl+150,120; "
                               "drag @curve.tl+250,120; release @curve.tl+250,120; print curve 0; print undo; "
                               "click @curve3; print undo");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 3u);
  const std::vector<std::string> curve = values(run.lines[0]);
  ASSERT_EQ(curve.size(), 255u);
  // The pane's 401 pixels span the 255 points: pixels 150 to 250 cover about points 95 to 159.
  for (size_t j = 100; j < 155; ++j) EXPECT_EQ(curve[j], "0") << "point " << j;
  // Points well outside the erased stretch, including both ends, must keep their non-zero ramp
  // values.
  for (size_t j : {0u, 80u, 170u, 254u}) EXPECT_NE(curve[j], "0") << "point " << j;
  EXPECT_EQ(run.lines[1], "undo=1 redo=0");
  // Both counts are 0. Had the button merely undone the stroke, redo would be 1.
  EXPECT_EQ(run.lines[2], "undo=0 redo=0");
}

TEST(CurveScenesTest, TheSmallViewLightsWhereTheTrackerPassed) {
  struct Case {
    std::string steps;
    std::string lit;
  };
  // The second case runs past the end of the curve: 254 is followed by 0, so the lit points print
  // as two ranges. The third repeats the steps of the first with the tracker off, and nothing may
  // light.
  const Case cases[] = {
      {"tracker 0 on; tracker-point 0 10 forward; idle 200; tracker-point 0 14 forward; idle 10", "lit=10-14"},
      {"tracker 0 on; tracker-point 0 250 forward; idle 200; tracker-point 0 3 forward; idle 10", "lit=250-254,0-2"},
      {"tracker 0 off; tracker-point 0 10 forward; idle 200; tracker-point 0 14 forward; idle 10", "lit=none"},
  };
  for (const Case& c : cases) {
    const SceneRun run = runScene("small-curve", "curve 0 ramp; " + c.steps + "; print lit 0");
    ASSERT_EQ(run.status, 0) << c.steps;
    EXPECT_EQ(run.lines, std::vector<std::string>{c.lit}) << c.steps;
  }
}

TEST(CurveScenesTest, CurveStepsRefuseWhatTheyDoNotKnow) {
  // The numbers are one past the end: trackers go from 0 to 3 and points from 0 to 254. The others
  // are words the steps do not know.
  for (const std::string steps : {"curve 4 ramp", "curve 0 square", "tracker-point 0 255 forward",
                                  "tracker-point 0 3 sideways", "tracker 0 maybe"}) {
    EXPECT_EQ(runScene("small-curve", steps).status, 2) << steps;
  }
  // The same step works in the tests above, where `open-curve` comes first; with no curve window
  // open it is refused.
  EXPECT_EQ(runScene("curve-window", "print undo").status, 2);
}

}  // namespace curve_scenes_test
