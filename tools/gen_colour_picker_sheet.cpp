// Writes the colour picker's sprite sheet (see
// tools/colour_picker/ColourPickerSheet.h) into a bundle folder:
//
//   gen_colour_picker_sheet <bundle folder>
//
// gives <bundle folder>/extensions/CCControlColourPickerSpriteSheet.png and
// .plist.
#include <cstdio>

#include "tools/colour_picker/ColourPickerSheet.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_colour_picker_sheet <bundle folder>\n");
        return 2;
    }
    if (!colourpicker::writeSheet(argv[1])) {
        std::fprintf(stderr, "gen_colour_picker_sheet: can not write the sheet under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
