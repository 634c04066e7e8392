// Writes a scene file from a description (see tools/scene/SceneFileWriter.h):
//
//   gen_scene DESCRIPTION OUTPUT_FILE
//
// The resources the components name (images, maps, particles, armatures,
// layouts, attribute files) are not made here; the other generators make
// them.

#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/scene/SceneFileWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: gen_scene DESCRIPTION OUTPUT_FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "gen_scene: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string scene;
    try {
        scene = scenegen::writeScene(text.str());
    } catch (const std::exception& e) {
        std::cerr << "gen_scene: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << scene;
    if (!out) {
        std::cerr << "gen_scene: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
