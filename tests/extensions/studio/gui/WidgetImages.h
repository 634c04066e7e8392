#pragma once

// Small images for the leaf-widget tests, written into a fresh temporary
// folder that goes away with the object: solid colour blocks, a character
// map of coloured cells and a bitmap font of block glyphs.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/CCImage.h"
#include "tests/support/TemporaryFolders.h"

namespace widgettest {

class WidgetImages {
public:
    WidgetImages()
    {
        const std::string made = testsupport::makeTemporaryFolder("widget-images-");
        EXPECT_FALSE(made.empty()) << "no temporary folder";
        m_dir = (made.empty() ? testsupport::temporaryBase() : made) + "/";
    }
    ~WidgetImages()
    {
        for (const std::string& file : m_files) {
            std::remove(file.c_str());
        }
        std::remove(m_dir.c_str());
    }
    WidgetImages(const WidgetImages&) = delete;
    WidgetImages& operator=(const WidgetImages&) = delete;

    // A w x h PNG of one colour (0xRRGGBBAA); answers its path.
    std::string solid(const std::string& name, int w, int h, unsigned int colour)
    {
        return png(name, w, h, [colour](int, int) { return colour; });
    }

    // A PNG whose pixel (x, y), y down, has colourAt(x, y).
    template <class F>
    std::string png(const std::string& name, int w, int h, F colourAt)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned int c = colourAt(x, y);
                unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = static_cast<unsigned char>(c >> 24);
                p[1] = static_cast<unsigned char>(c >> 16);
                p[2] = static_cast<unsigned char>(c >> 8);
                p[3] = static_cast<unsigned char>(c);
            }
        }
        const std::string path = m_dir + name;
        engine::CCImage* image = new engine::CCImage();
        const bool ok = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()),
                                                 engine::CCImage::kFmtRawData, w, h, 8) &&
                        image->saveToFile(path.c_str(), false);
        image->release();
        EXPECT_TRUE(ok) << "could not write " << path;
        m_files.push_back(path);
        return path;
    }

    // A character map of 8 x 8 cells, 4 a row, 2 rows: red, green, blue,
    // white, then black, red, green, blue.
    std::string charMap()
    {
        static const unsigned int cells[8] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF,
                                              0x000000FF, 0xFF0000FF, 0x00FF00FF, 0x0000FFFF};
        return png("cells.png", 32, 16, [](int x, int y) { return cells[(y / 8) * 4 + x / 8]; });
    }

    // A bitmap font whose "A" is a red 8 x 8 block and "B" a green one,
    // each advancing 10; line height 8.
    std::string blockFont()
    {
        const std::string page = png("blocks.png", 16, 8, [](int x, int) { return x < 8 ? 0xFF0000FFu : 0x00FF00FFu; });
        const std::string path = m_dir + "blocks.fnt";
        FILE* f = std::fopen(path.c_str(), "w");
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fprintf(f,
                         "info face=\"Blocks\" size=8 bold=0 italic=0 padding=0,0,0,0 spacing=0,0\n"
                         "common lineHeight=8 base=8 scaleW=16 scaleH=8 pages=1 packed=0\n"
                         "page id=0 file=\"blocks.png\"\n"
                         "chars count=2\n"
                         "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=10 page=0\n"
                         "char id=66 x=8 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=10 page=0\n");
            std::fclose(f);
        }
        m_files.push_back(path);
        (void)page;
        return path;
    }

private:
    std::string m_dir;
    std::vector<std::string> m_files;
};

} // namespace widgettest
