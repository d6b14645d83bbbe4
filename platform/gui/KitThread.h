#pragma once
// The kit's entry points run on JUCE's message thread of the moment (the GUI thread). A call from
// any other thread is a fault that would corrupt the views: it is reported in the developers' log
// (DiagnosticLog) and refused (the entry point does nothing), never allowed to stop the host's
// process.

namespace korvana::kit {

// Whether the caller may go on: true on the message thread, and when JUCE has no message manager
// (pure drawing without JUCE's loop); false, with the report, anywhere else.
[[nodiscard]] bool onMessageThread(const char* entryPoint);

}  // namespace korvana::kit
