// Writes an armature in both file forms, with its sprite sheets, from a
// description (see ArmatureFileWriter.h):
//
//   gen_armature DESCRIPTION OUTPUT_DIR
//
// makes OUTPUT_DIR/<name>.ExportJson, OUTPUT_DIR/<name>.xml and, for every
// "sheet" line, OUTPUT_DIR/<sheet>.plist with OUTPUT_DIR/<sheet>.png: the
// sub-textures packed in one row, each a block of its own colour with a
// darker border.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include <png.h>

#include "tools/armature/ArmatureFileWriter.h"

namespace {

// Returns false if the file cannot be opened or any write fails, since the stream's state is
// checked after output.
bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

bool writePng(const std::string& path, const armaturegen::SheetLayout& layout)
{
    // The RGBA buffer starts zeroed, so pixels outside every slot stay transparent black; slots
    // must lie inside width by height, as indexing is unchecked.
    std::vector<unsigned char> pixels(static_cast<size_t>(layout.width) * layout.height * 4, 0);
    for (size_t i = 0; i < layout.slots.size(); ++i) {
        const auto& slot = layout.slots[i];
        // Each channel is 60 plus a value mod 196, so it stays within 60 to 255; slot 0 gets (60,
        // 140, 100) and slot 1 gets (157, 197, 231).
        const unsigned char r = static_cast<unsigned char>(60 + (i * 97) % 196);
        const unsigned char g = static_cast<unsigned char>(60 + (i * 57 + 80) % 196);
        const unsigned char b = static_cast<unsigned char>(60 + (i * 131 + 40) % 196);
        for (int y = slot.y; y < slot.y + slot.h; ++y) {
            for (int x = slot.x; x < slot.x + slot.w; ++x) {
                // The border is the slot's outermost one-pixel ring, darkened by halving each
                // channel.
                const bool border = x == slot.x || y == slot.y || x == slot.x + slot.w - 1 || y == slot.y + slot.h - 1;
                unsigned char* p = &pixels[(static_cast<size_t>(y) * layout.width + x) * 4];
                p[0] = border ? r / 2 : r;
                p[1] = border ? g / 2 : g;
                p[2] = border ? b / 2 : b;
                p[3] = 255;
            }
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on a write error, and both structs and the file are released before
    // returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, layout.width, layout.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go out top to bottom, each starting width times 4 bytes after the previous one.
    for (int y = 0; y < layout.height; ++y) {
        png_write_row(png, &pixels[static_cast<size_t>(y) * layout.width * 4]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The fclose result counts, so a failed final flush is reported as a write failure.
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 is for wrong usage, and 1 is for read, parse or write failures.
    if (argc != 3) {
        std::cerr << "usage: gen_armature DESCRIPTION OUTPUT_DIR\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "gen_armature: can not read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    armaturegen::Description d;
    try {
        // Parse errors are thrown and reported with the description's path.
        d = armaturegen::parseDescription(text.str());
    } catch (const std::exception& e) {
        std::cerr << "gen_armature: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    const std::string dir = std::string(argv[2]) + "/";
    // The && chain stops at the first failed write, so later files are not attempted.
    bool ok = writeText(dir + d.name + ".ExportJson", armaturegen::writeJson(d)) &&
              writeText(dir + d.name + ".xml", armaturegen::writeXml(d));
    // One layout serves every sheet, so the sheets differ only in the texture file name their
    // plist names.
    const armaturegen::SheetLayout layout = armaturegen::layoutSheet(d);
    for (const std::string& sheet : d.sheets) {
        ok = ok && writeText(dir + sheet + ".plist", armaturegen::writeSheetPlist(layout, sheet + ".png")) &&
             writePng(dir + sheet + ".png", layout);
    }
    if (!ok) {
        std::cerr << "gen_armature: can not write into " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
