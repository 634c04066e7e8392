// Draws the pictures of one or more descriptions (see
// tools/picture/PictureWriter.h) into a folder:
//
//   gen_picture OUTPUT_DIR DESCRIPTION...
//
// Each "picture PATH WxH" line gives OUTPUT_DIR/PATH. Colour names given in
// one description are known in the ones after it, so a palette file can
// come first.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/picture/PictureWriter.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: gen_picture OUTPUT_DIR DESCRIPTION...\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    picturegen::DescriptionReader reader;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "gen_picture: can not read " << argv[i] << "\n";
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::vector<picturegen::Picture> pictures;
        try {
            pictures = reader.read(text.str(), argv[i]);
        } catch (const std::exception& e) {
            std::cerr << "gen_picture: " << e.what() << "\n";
            return 1;
        }
        for (const picturegen::Picture& picture : pictures) {
            const std::filesystem::path path = out / picture.path;
            std::error_code ec;
            std::filesystem::create_directories(path.parent_path(), ec);
            if (!picturegen::writePng(path.string(), picture.canvas)) {
                std::cerr << "gen_picture: can not write " << path.string() << "\n";
                return 1;
            }
        }
    }
    return 0;
}
