#pragma once
// The kit's entry points run on JUCE's message thread of the moment (the GUI thread). A call from
// any other thread is a fault that would corrupt the views: it is reported in the developers' log
// (DiagnosticLog) and the process stops.

namespace korvana::kit {

// Does nothing when JUCE has no message manager (pure drawing without JUCE's loop).
void requireMessageThread(const char* entryPoint);

}  // namespace korvana::kit
