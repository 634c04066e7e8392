#pragma once

// Which installed font face stands for a font name that the game asks for.
// The game's texts are Chinese, so the default face is one that covers
// Chinese (WenQuanYi Micro Hei when installed); the names the game uses for
// Chinese fonts ("simhei", "微软雅黑", ...) map to it, and the Latin names
// ("Helvetica", "arial", "Thonburi", "Marker Felt") to a plain sans face.

#include <string>

namespace engine {

struct CCFontFace {
    std::string file;    // font file
    int index = 0;       // face inside the file (collections)
    std::string family;  // family name as installed
};

// The face for a name: a font file when the name has a font extension and
// the file utilities find it; otherwise the family named by the name's last
// path component without extension, through the alias table or as an
// installed family. False when the name stands for nothing installed (the
// caller then takes the default face).
bool ccFindFontFace(const char* name, CCFontFace* face);

// The default face; false only when no font is installed at all.
bool ccDefaultFontFace(CCFontFace* face);

} // namespace engine
