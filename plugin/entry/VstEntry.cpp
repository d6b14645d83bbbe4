// The module's only exported functions. Compiled once per build, which tells the plug-in its
// identity through the definitions KORVANA_UNIQUE_ID (four characters), KORVANA_IS_SYNTH (0/1)
// and KORVANA_EFFECT_NAME.

#include "platform/vst/ModuleBoundary.h"
#include "plugin/CKorvanav.h"

namespace {

constexpr VstInt32 fourCharacters(const char (&text)[5]) {
  return (static_cast<VstInt32>(text[0]) << 24) | (static_cast<VstInt32>(text[1]) << 16) |
         (static_cast<VstInt32>(text[2]) << 8) | static_cast<VstInt32>(text[3]);
}

constexpr BuildIdentity kIdentity{fourCharacters(KORVANA_UNIQUE_ID), KORVANA_IS_SYNTH != 0, KORVANA_EFFECT_NAME};

// A construction that throws gives the host no instance, which it reports as a plug-in that
// could not be loaded.
AEffect* createInstance(const char* entry, HostCallback host) {
  return ModuleBoundary::run(entry, -1, static_cast<AEffect*>(nullptr), [host] {
    AudioEffectX* effect = CKorvanav::createEffectInstance(host, kIdentity);
    return effect != nullptr ? effect->getAeffect() : nullptr;
  });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(HostCallback host) {
  return createInstance("VSTPluginMain", host);
}

// Older hosts look for the entry under the name "main", which C++ reserves for programs.
extern "C" __attribute__((visibility("default"))) AEffect* legacyMain(HostCallback host) __asm__("main");
extern "C" AEffect* legacyMain(HostCallback host) { return createInstance("main", host); }
