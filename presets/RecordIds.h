#pragma once
// Record ids shared by the tree cache and the bank exchange file: both describe banks, sub-banks
// and presets with the same four-character records.

namespace RecordIds {
constexpr const char* kBank = "BANK";
constexpr const char* kSubBankCount = "NBSB";
constexpr const char* kSubBank = "SBNK";
constexpr const char* kPresetCount = "NBPR";
constexpr const char* kPreset = "PRST";
}  // namespace RecordIds
