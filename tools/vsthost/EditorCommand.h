#pragma once
// vsthost editor PLUGIN [--seconds S] [--idle-hz N] [--do "at T STEP; ..."] [--screenshot FILE.png]
//                       [--print-params ID ...] [--fail-on-x-errors]
// Hosts the plug-in's editor in an X11 window for S seconds (EditorSession), then prints the
// listed parameters as the VST interface reads them ("ID<TAB>VALUE") and writes the window as PNG.
// X protocol errors are counted and reported; with --fail-on-x-errors any one fails the run, as
// it ends a host that keeps Xlib's default error handler.

#include <string>
#include <vector>

class PluginModule;

namespace EditorCommand {

// The exit status: 0 done, 1 failed (the message says what to do), 2 wrong usage.
int run(PluginModule& plugin, const std::vector<std::string>& args);

}  // namespace EditorCommand
