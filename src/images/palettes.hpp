// Colour palettes of the images: three tables of 256 RGB byte triples,
// chosen by name in parameter group plot. Entries 0 to 254 carry data,
// entry 255 is the background colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orv {

// One palette: entry j has red, green and blue at bytes 3j, 3j+1, 3j+2.
using Palette = std::array<std::uint8_t, 768>;
// The three palettes of a run, palette 1 to 3 at index 0 to 2.
using PaletteSet = std::array<Palette, 3>;

// Fills one palette by its name ("gray" or "grey", "jet", "viridis",
// "plasma", "moreland", "puor"; case-sensitive, trailing blanks ignored)
// and sets entry 255 from the background colour ("black", "white", any
// other text a dark grey). Returns false for an unknown name, leaving the
// palette untouched.
bool build_palette(const std::string& name, const std::string& background, Palette& pal);

// Builds the three palettes from plotpars.palettes and
// plotpars.background_colour. Process 0 prints "     #i: name" for each on
// one line and ends the line after the third. An unknown name ends the run
// on every process ("ERROR in rgbpal ... ERROR: Unknown palette!").
void rgbpal(PaletteSet& pal);

}  // namespace orv
