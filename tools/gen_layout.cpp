// Writes a UI layout in both file generations, with its sprite sheets,
// from a description (see tools/layout/LayoutFileWriter.h):
//
//   gen_layout DESCRIPTION OUTPUT_DIR [SHARED_FRAMES FOLDER]
//
// makes OUTPUT_DIR/<name>.json (the newer generation), OUTPUT_DIR/
// <name>_old.json (the older one) and, for every "sheet" line,
// OUTPUT_DIR/<sheet>.plist with OUTPUT_DIR/<sheet>.png. With a shared
// frames file (see layoutgen::parseSharedFrames) and the layout's FOLDER in
// the bundle, frames that another sheet carries are left out of the
// layout's own sheets and that sheet is listed among its textures.

#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/platform/CCImage.h"
#include "tools/layout/LayoutFileWriter.h"

namespace {

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The whole of a text file; false, saying so, when it cannot be read.
bool readText(const char* path, std::string& text)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << "gen_layout: can not read " << path << "\n";
        return false;
    }
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

bool writePng(const std::string& path, const layoutgen::Sheet& sheet)
{
    std::vector<unsigned char> pixels = layoutgen::sheetPixels(sheet.layout);
    engine::CCImage* image = new engine::CCImage();
    const bool ok = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()),
                                             engine::CCImage::kFmtRawData, std::max(1, sheet.layout.width),
                                             std::max(1, sheet.layout.height), 8) &&
                    image->saveToFile(path.c_str(), false);
    image->release();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::cerr << "usage: gen_layout DESCRIPTION OUTPUT_DIR [SHARED_FRAMES FOLDER]\n";
        return 2;
    }
    std::string text;
    if (!readText(argv[1], text)) return 1;
    const std::string dir = std::string(argv[2]) + "/";
    try {
        layoutgen::Description d = layoutgen::parseDescription(text);
        if (argc == 5) {
            std::string shared;
            if (!readText(argv[3], shared)) return 1;
            try {
                layoutgen::useSharedFrames(d, layoutgen::parseSharedFrames(shared), argv[4]);
            } catch (const std::exception& e) {
                std::cerr << "gen_layout: " << argv[3] << ": " << e.what() << "\n";
                return 1;
            }
        }
        bool ok = writeText(dir + d.name + ".json", layoutgen::writeLayout(d, layoutgen::Generation::Newer)) &&
                  writeText(dir + d.name + "_old.json", layoutgen::writeLayout(d, layoutgen::Generation::Older));
        for (const layoutgen::Sheet& sheet : d.sheets) {
            ok = ok && writeText(dir + sheet.name + ".plist", layoutgen::writeSheetPlist(sheet, sheet.name + ".png")) &&
                 writePng(dir + sheet.name + ".png", sheet);
        }
        if (!ok) {
            std::cerr << "gen_layout: can not write into " << argv[2] << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "gen_layout: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
