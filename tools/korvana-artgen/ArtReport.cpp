/*
 * Collects one line of plain text per printed item and writes the lines out in the order they were
 * added. Each recording method only formats and appends, so nothing reaches the disk until write
 * is called. The fields are separated by single spaces and read by position, which makes their
 * order part of the format.
 */
#include "tools/korvana-artgen/ArtReport.h"

#include <fstream>

namespace {

std::string box(juce::Rectangle<int> r) {
  return std::to_string(r.getX()) + " " + std::to_string(r.getY()) + " " +
         std::to_string(r.getWidth()) + " " + std::to_string(r.getHeight());
}

// Passing false leaves the alpha out, so the opaque colour 0xffe2e4e3 becomes "#e2e4e3", in lower
// case.
std::string hex(juce::Colour c) { return "#" + c.toDisplayString(false).toLowerCase().toStdString(); }

}  // namespace

void ArtReport::text(const std::string& picture, juce::Rectangle<int> r, juce::Colour ink,
                     const std::string& role, const std::string& text) {
  // The text comes last and in quotes because it may hold spaces of its own.
  lines_.push_back("text " + picture + " " + box(r) + " " + hex(ink) + " " + role + " \"" + text + "\"");
}

void ArtReport::icon(const std::string& picture, juce::Rectangle<int> r, juce::Colour ink,
                     const std::string& name) {
  lines_.push_back("icon " + picture + " " + box(r) + " " + hex(ink) + " " + name);
}

void ArtReport::socket(const std::string& picture, juce::Rectangle<int> r, bool output, int id) {
  lines_.push_back("socket " + picture + " " + box(r) + (output ? " output " : " input ") +
                   std::to_string(id));
}

void ArtReport::track(const std::string& picture, juce::Point<int> from, juce::Point<int> to,
                      int parameter) {
  lines_.push_back("track " + picture + " " + std::to_string(from.x) + " " + std::to_string(from.y) +
                   " " + std::to_string(to.x) + " " + std::to_string(to.y) + " " +
                   std::to_string(parameter));
}

void ArtReport::scale(const std::string& picture, juce::Rectangle<int> r, int parameter) {
  lines_.push_back("scale " + picture + " " + box(r) + " " + std::to_string(parameter));
}

void ArtReport::tab(const std::string& picture, juce::Rectangle<int> r, const std::string& module) {
  lines_.push_back("tab " + picture + " " + box(r) + " " + module);
}

void ArtReport::plate(const std::string& picture, juce::Rectangle<int> r, const std::string& module) {
  lines_.push_back("plate " + picture + " " + box(r) + " " + module);
}

void ArtReport::control(const std::string& picture, juce::Rectangle<int> r, const std::string& kind,
                        const std::string& what) {
  // An empty name becomes "-", so that the line keeps its full number of fields.
  lines_.push_back("control " + picture + " " + box(r) + " " + kind + " " + (what.empty() ? "-" : what));
}

bool ArtReport::write(const std::string& path) const {
  // Binary mode keeps '\n' as a single byte on every platform, and an existing file is replaced.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines_) out << line << '\n';
  // Flushing before the test brings out errors that buffering would hide; a file that could not be
  // opened also gives false.
  return static_cast<bool>(out.flush());
}
