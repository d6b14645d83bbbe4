#pragma once
// Reading the generated pictures and report in the art tests.

#include <cstdint>
#include <string>
#include <vector>

namespace ArtFiles {

// A picture as straight RGBA bytes.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  bool valid() const { return width > 0; }
  const std::uint8_t* at(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  }
  int alpha(int x, int y) const { return at(x, y)[3]; }
  // Relative luminance of the pixel's colour, 0 to 1 (sRGB).
  double luminance(int x, int y) const;
  // Perceived brightness 0 to 255 (Rec. 601 weights), for coarse tests.
  double luma(int x, int y) const;
};

Pixels read(const std::string& path);

// Relative luminance of an sRGB colour given as bytes.
double luminance(int r, int g, int b);
double contrast(double l1, double l2);

// One line of the generator's report.
struct ReportLine {
  std::string kind;     // text, icon, socket, track, scale, tab, plate, control
  std::string picture;
  int x = 0, y = 0, w = 0, h = 0;  // box, or x1 y1 x2 y2 (track)
  int ink[3] = {0, 0, 0};          // text and icon colour
  std::string role;                // text: legend, title, label, badge, button; socket: input, output;
                                   // control: its kind (knob, input, door, toolbar, ...)
  std::string text;                // text: the letters; icon: the waveform; socket, track, scale: the
                                   // id; tab, plate: the module; control: its module, tag or name
};

std::vector<ReportLine> readReport(const std::string& path);

// The folder the build drew the pictures into.
std::string artworkDir();
// A fresh folder under TMPDIR (or /tmp).
std::string temporaryDir(const std::string& stem);

// Runs a shell command line; returns the exit code, with its standard output.
int run(const std::string& command, std::string* output = nullptr);

}  // namespace ArtFiles
