// Draws the pictures of one or more descriptions (see
// tools/picture/PictureWriter.h) into a folder:
//
//   gen_picture OUTPUT_DIR DESCRIPTION...
//
// Each "picture PATH WxH" line gives OUTPUT_DIR/PATH, each "sheet PATH"
// line OUTPUT_DIR/PATH with its frames and the property list beside it.
// Colour names given in one description are known in the ones after it, so
// a palette file can come first.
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
    std::vector<picturegen::Picture> pictures;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "gen_picture: can not read " << argv[i] << "\n";
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        try {
            for (picturegen::Picture& p : reader.read(text.str(), argv[i]))
                pictures.push_back(std::move(p));
        } catch (const std::exception& e) {
            std::cerr << "gen_picture: " << e.what() << "\n";
            return 1;
        }
    }
    auto write = [&out](const std::string& relative, const picturegen::Canvas& canvas,
                        const armaturegen::SheetLayout* layout) {
        const std::filesystem::path path = out / relative;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        const std::string problem = picturegen::writePicture(path.string(), canvas);
        if (!problem.empty()) {
            std::cerr << "gen_picture: " << problem << "\n";
            return false;
        }
        bool ok = true;
        if (layout) {
            std::filesystem::path plist = path;
            plist.replace_extension(".plist");
            std::ofstream list(plist, std::ios::binary | std::ios::trunc);
            list << armaturegen::writeSheetPlist(*layout, path.filename().string());
            ok = static_cast<bool>(list);
        }
        if (!ok)
            std::cerr << "gen_picture: can not write " << path.string() << "\n";
        return ok;
    };
    for (const picturegen::Picture& picture : pictures)
        if (picture.sheet.empty() && !write(picture.path, picture.canvas, nullptr))
            return 1;
    for (const picturegen::PackedSheet& sheet : picturegen::packSheets(pictures))
        if (!write(sheet.path, sheet.canvas, &sheet.layout))
            return 1;
    return 0;
}
