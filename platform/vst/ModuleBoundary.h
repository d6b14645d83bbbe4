#pragma once
// No exception leaves the module: a C++ exception unwinding into a host ends the host, and a host
// cannot catch what it did not throw. Every call a host makes into the module (the entry, the
// dispatcher, the audio and parameter calls) runs its body through here once, at the boundary.
// An exception stops here, the call answers what it answers for something it did not do (no
// instance, 0, a silent block), and the developers' log names the call and the exception.

class ModuleBoundary {
 public:
  // `call` names the host's call in the log, with `number` (an opcode, a parameter index, a frame
  // count) when it is not negative.
  template <typename Answer, typename Body>
  static Answer run(const char* call, long number, Answer refused, Body&& body) noexcept {
    try {
      return body();
    } catch (...) {
      reportCaught(call, number);
      return refused;
    }
  }

 private:
  // Within a handler: names the exception being handled.
  static void reportCaught(const char* call, long number) noexcept;
};
