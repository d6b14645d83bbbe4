/*
 * Runs one editor session from command-line arguments and turns its outcome into an exit status.
 * readRequest checks all the arguments first, so a usage error is reported before an X connection
 * is opened or the plug-in is switched on. run then switches processing on, plays the timeline in
 * an EditorSession, switches processing off and writes the results. Parameters and screenshot come
 * before the verdict on X errors, so a run that fails on those errors has still delivered its
 * output.
 */
#include "tools/vsthost/EditorCommand.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include "tools/common/RgbPng.h"
#include "tools/vsthost/EditorSession.h"
#include "tools/common/NumberText.h"

namespace EditorCommand {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The usage messages spell out this limit and the idle rate's as 3600 and 1000, so number and text
// must change together.
constexpr double kLongestSeconds = 3600.0;
constexpr int kFastestIdleHz = 1000;
// Without --seconds the window stays open this long after the last step.
constexpr double kSecondsAfterLastStep = 1.0;
// What a host tells a plug-in before it shows the editor: its audio set-up, then processing on.
constexpr float kSampleRate = 44100.0f;
constexpr VstIntPtr kBlockSize = 512;

struct EditorRequest {
  EditorTimeline timeline;
  // Kept as text so that a message can quote it; empty means the closing time is worked out from
  // the steps.
  std::optional<std::string> seconds;  // as given
  std::string screenshot;
  std::vector<VstInt32> printed;
  bool failOnXErrors = false;
};

// Thrown while arguments are read and caught in run, which answers it with kExitUsage instead of
// kExitFailed.
struct UsageError {
  std::string message;
};

// Moves i on to the value, so the caller's loop goes on with the argument after it. The value is
// taken even if it starts with "--".
std::string valueAfter(const std::vector<std::string>& args, size_t& i) {
  if (i + 1 >= args.size()) throw UsageError{args[i] + " needs a value"};
  return args[++i];
}

// Needs the plug-in's parameter count because IDs are checked here, before anything is run.
EditorRequest readRequest(const std::vector<std::string>& args, VstInt32 parameterCount) {
  EditorRequest request;
  std::set<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Only --do may be repeated; its steps add up, while a second value for another flag would
    // silently replace the first.
    if (flag != "--do" && !given.insert(flag).second) throw UsageError{flag + " is given twice"};
    if (flag == "--seconds") {
      const std::string value = valueAfter(args, i);
      const std::optional<double> seconds = NumberText::Real(value);
      // Written as a negated range so that NaN, which fails every comparison, is refused too.
      if (!seconds || !(*seconds > 0.0 && *seconds <= kLongestSeconds)) {
        throw UsageError{"--seconds " + value + ": give a number of seconds above 0 and at most 3600"};
      }
      request.timeline.seconds = *seconds;
      request.seconds = value;
    } else if (flag == "--idle-hz") {
      const std::string value = valueAfter(args, i);
      const std::optional<int64_t> hz = NumberText::Integer(value);
      if (!hz || *hz < 1 || *hz > kFastestIdleHz) {
        throw UsageError{"--idle-hz " + value + ": give a whole number of idles a second from 1 to 1000"};
      }
      request.timeline.idleHz = static_cast<int>(*hz);
    } else if (flag == "--do") {
      std::string error;
      // Numbering runs on across several --do arguments: after a first one with two steps, the
      // second starts at step 3.
      const int first = static_cast<int>(request.timeline.steps.size()) + 1;
      std::vector<EditorStep> steps = EditorStep::parse(valueAfter(args, i), first, error);
      if (!error.empty()) throw UsageError{"--do: " + error};
      request.timeline.steps.insert(request.timeline.steps.end(), steps.begin(), steps.end());
    } else if (flag == "--fail-on-x-errors") {
      request.failOnXErrors = true;
    } else if (flag == "--screenshot") {
      request.screenshot = valueAfter(args, i);
    } else if (flag == "--print-params") {
      if (i + 1 >= args.size() || args[i + 1].starts_with("--")) throw UsageError{"--print-params needs parameter IDs"};
      // Takes words up to the next "--" flag. A word such as -1 has a single dash, so it is read
      // as an ID and refused by the range check.
      while (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
        const std::string& word = args[++i];
        const std::optional<int64_t> id = NumberText::Integer(word);
        if (!id || *id < 0 || *id >= parameterCount) {
          throw UsageError{"--print-params: no parameter " + word + " (ids are 0 to " +
                           std::to_string(parameterCount - 1) + ")"};
        }
        request.printed.push_back(static_cast<VstInt32>(*id));
      }
    } else {
      throw UsageError{"editor: unknown argument " + flag};
    }
  }

  std::vector<EditorStep>& steps = request.timeline.steps;
  // The timeline needs its steps in time order, yet they may be written in any order. The stable
  // sort keeps steps with equal times as given, so a press and a release at the same second do not
  // swap.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const EditorStep& a, const EditorStep& b) { return a.seconds < b.seconds; });
  const double lastStep = steps.empty() ? 0.0 : steps.back().seconds;
  if (!request.seconds) {
    // With the last step at 2.5 the window closes at 3.5; without steps it closes after 1 second.
    request.timeline.seconds = lastStep + kSecondsAfterLastStep;
  } else if (lastStep > request.timeline.seconds) {
    throw UsageError{"--do: step " + std::to_string(steps.back().number) + " (" + steps.back().text +
                     ") comes after the window closes (--seconds " + *request.seconds + ")"};
  }
  return request;
}

int failed(const std::string& message) {
  std::fprintf(stderr, "vsthost: %s\n", message.c_str());
  return kExitFailed;
}

}  // namespace

int run(PluginModule& plugin, const std::vector<std::string>& args) {
  EditorRequest request;
  try {
    request = readRequest(args, plugin.effect()->numParams);
  } catch (const UsageError& usage) {
    std::fprintf(stderr, "vsthost: %s\n", usage.message.c_str());
    return kExitUsage;
  }

  if ((plugin.effect()->flags & effFlagsHasEditor) == 0) {
    return failed("the plug-in has no editor (hasEditor is not among its flags)");
  }
  std::string error;
  const std::unique_ptr<X11Session> x11 = X11Session::open(error);
  if (x11 == nullptr) return failed(error);
  // The count belongs to the class and not to this connection, so the run is judged by the
  // difference from here on.
  const int errorsBefore = X11Session::errorCount();

  plugin.dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, kSampleRate);
  plugin.dispatch(EffectOpcode::SetBlockSize, 0, kBlockSize);
  plugin.dispatch(EffectOpcode::MainsChanged, 0, 1);
  EditorSession::Picture picture;
  try {
    // If something below throws EditorFailure, the session's destructor closes the editor before
    // the handler runs, so processing is switched off after the editor has gone in both outcomes.
    EditorSession session(plugin, *x11, stdout);
    session.run(request.timeline);
    // Must come before close(), which destroys the window whose pixels are read.
    if (!request.screenshot.empty()) picture = session.picture();
    session.close();
  } catch (const EditorFailure& failure) {
    plugin.dispatch(EffectOpcode::MainsChanged, 0, 0);
    return failed(failure.what());
  }
  plugin.dispatch(EffectOpcode::MainsChanged, 0, 0);

  AEffect* effect = plugin.effect();
  // Read after the session, so the values include what the steps changed.
  for (const VstInt32 id : request.printed) std::printf("%d\t%g\n", id, effect->getParameter(effect, id));
  if (!request.screenshot.empty() &&
      !RgbPng::write(request.screenshot, picture.size.width, picture.size.height, picture.rgb)) {
    return failed("cannot write " + request.screenshot + " (check that its folder exists and is writable)");
  }
  const int xErrors = X11Session::errorCount() - errorsBefore;
  if (xErrors > 0 && request.failOnXErrors) {
    return failed("the X server reported " + std::to_string(xErrors) + " errors, the first: " +
                  x11->describeFirstError() + " (a host that keeps Xlib's default error handler exits on it)");
  }
  // Without --fail-on-x-errors the errors are only mentioned on stderr and the status stays 0.
  if (xErrors > 0) std::fprintf(stderr, "vsthost: the X server reported %d errors (ignored)\n", xErrors);
  return kExitDone;
}

}  // namespace EditorCommand
