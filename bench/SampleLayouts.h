#pragma once

// Layout files for the screen benchmarks, written at start-up from their
// descriptions in tools/layout/samples as the bundle's are, into a
// temporary folder on the file search path that is removed at exit.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "tools/layout/LayoutFileWriter.h"

namespace benchsupport {

// Writes the layout file and the sprite sheets of one description into dir
// (which ends in '/'); false when a sheet cannot be written.
inline bool writeDescription(const std::string& text, const std::string& dir)
{
    const layoutgen::Description d = layoutgen::parseDescription(text);
    for (const layoutgen::Sheet& sheet : d.sheets) {
        std::ofstream(dir + sheet.name + ".plist") << layoutgen::writeSheetPlist(sheet, sheet.name + ".png");
        std::vector<unsigned char> pixels = layoutgen::sheetPixels(sheet.layout);
        engine::CCImage* image = new engine::CCImage();
        const bool ok = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()),
                                                 engine::CCImage::kFmtRawData, std::max(1, sheet.layout.width),
                                                 std::max(1, sheet.layout.height), 8) &&
                        image->saveToFile((dir + sheet.name + ".png").c_str(), false);
        image->release();
        if (!ok) return false;
    }
    std::ofstream(dir + d.name + ".json") << layoutgen::writeLayout(d, layoutgen::Generation::Newer);
    return true;
}

// The same for the description file of that name in tools/layout/samples;
// false when it is missing or empty.
inline bool writeSampleLayout(const char* name, const std::string& dir)
{
    std::ifstream in(std::filesystem::path(BENCH_SOURCE_DIR) / "tools" / "layout" / "samples" / name);
    std::stringstream text;
    text << in.rdbuf();
    return !text.str().empty() && writeDescription(text.str(), dir);
}

// A new folder /tmp/bench-<name>-XXXXXX/ (with the final '/'), removed when
// the program exits; empty when it cannot be made. One per program.
inline std::string temporaryFolder(const char* name)
{
    static std::string folder;
    std::string pattern = std::string("/tmp/bench-") + name + "-XXXXXX";
    if (!folder.empty() || !mkdtemp(pattern.data())) return "";
    folder = pattern + "/";
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    return folder;
}

// A temporary folder holding the named sample layouts, on the file search
// path; empty when one of them cannot be written.
inline std::string sampleLayoutFolder(const char* name, std::initializer_list<const char*> layouts)
{
    const std::string folder = temporaryFolder(name);
    if (folder.empty()) return "";
    for (const char* layout : layouts)
        if (!writeSampleLayout(layout, folder)) return "";
    engine::CCFileUtils::sharedFileUtils()->addSearchPath(folder.c_str());
    return folder;
}

} // namespace benchsupport
