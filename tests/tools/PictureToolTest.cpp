// The picture tool: shapes land where their description puts them, in
// their colours; text is drawn readable in its colour with an outline
// around it; faulty descriptions are refused with the line at fault; the
// written file keeps alpha only when the picture needs it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <png.h>

#include "tests/support/TemporaryFolders.h"
#include "tools/picture/PictureWriter.h"

namespace picture_tool_test {

namespace {

using picturegen::Colour;

// Expects the description to give exactly one picture; when it gives none, an empty canvas comes
// back so the failure is recorded without indexing an empty vector.
picturegen::Canvas draw(const std::string& description)
{
    picturegen::DescriptionReader reader;
    std::vector<picturegen::Picture> pictures = reader.read(description);
    EXPECT_EQ(pictures.size(), 1u);
    return pictures.empty() ? picturegen::Canvas() : pictures[0].canvas;
}

// Checks all four channels, alpha included, against tolerance; a tolerance of 0 demands the exact
// pixel.
void expectColour(const picturegen::Canvas& canvas, int x, int y, Colour want, int tolerance, const char* what)
{
    const Colour c = canvas.at(x, y);
    EXPECT_NEAR(c.r, want.r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.g, want.g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.b, want.b, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.a, want.a, tolerance) << what << " at " << x << "," << y;
}

TEST(PictureTool, ShapesLandWhereTheDescriptionPutsThem)
{
    // The named colour sea is defined before the picture and used by the first rect. The rect
    // spans x 10 to 39, so x 11 lies in its 3-pixel border and x 41 shows the fill.
    const picturegen::Canvas canvas = draw(R"(
colour sea #2040A0
# a comment line; "#" inside a value is a colour
picture a.png 100x60
fill #102030
rect 10,10 30x20 sea border=#FFFFFF borderwidth=3
rect 60,0 40x40 #FF000080 radius=20
gradient 0,50 100x10 #000000 #FFFFFF dir=right
circle 80,20 5 #00FF00
)");
    ASSERT_EQ(canvas.width, 100);
    ASSERT_EQ(canvas.height, 60);
    struct Case {
        int x, y;
        Colour want;
        const char* what;
    } cases[] = {
        {5, 5, {0x10, 0x20, 0x30, 255}, "fill"},
        {25, 20, {0x20, 0x40, 0xA0, 255}, "rect inside"},
        {11, 20, {255, 255, 255, 255}, "rect border"},
        {41, 20, {0x10, 0x20, 0x30, 255}, "right of the rect"},
        // Half-transparent red over the fill, and the rounded corner left out.
        {70, 20, {(255 + 0x10) / 2, 0x20 / 2, 0x30 / 2, 255}, "translucent circle-cornered rect"},
        {61, 1, {0x10, 0x20, 0x30, 255}, "outside the rounded corner"},
        {80, 20, {0, 255, 0, 255}, "circle centre"},
        {1, 55, {3, 3, 3, 255}, "gradient start"},
        {98, 55, {250, 250, 250, 255}, "gradient end"},
    };
    for (const Case& c : cases)
        expectColour(canvas, c.x, c.y, c.want, 4, c.what);
}

// Pixels of the canvas close to a colour, inside a box.
int countNear(const picturegen::Canvas& canvas, Colour want, int x0, int y0, int x1, int y1)
{
    // Counts the pixels in the half-open box [x0,x1) × [y0,y1) whose red, green and blue each lie
    // within 39 of want; alpha is ignored.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Colour c = canvas.at(x, y);
            n += std::abs(c.r - want.r) < 40 && std::abs(c.g - want.g) < 40 && std::abs(c.b - want.b) < 40 ? 1 : 0;
        }
    return n;
}

TEST(PictureTool, TextIsDrawnInItsColourAroundItsAnchorWithItsOutline)
{
    // Latin and Chinese, anchored by each alignment; white text with a red
    // outline on black.
    for (const char* align : {"left", "centre", "right"}) {
        // A black fill means any white or red can only come from the text, anchored at x = 150, y
        // = 40.
        const std::string description = std::string("picture t.png 300x80\nfill #000000\n") +
                                        "text 150,40 \"Login 登录\" size=28 colour=#FFFFFF stroke=#FF0000 align=" +
                                        align + "\n";
        const picturegen::Canvas canvas = draw(description);
        const Colour white{255, 255, 255, 255}, red{255, 0, 0, 255};
        const int left = countNear(canvas, white, 0, 0, 150, 80), right = countNear(canvas, white, 150, 0, 300, 80);
        SCOPED_TRACE(align);
        EXPECT_GT(left + right, 200) << "the glyphs keep their fill colour inside the outline";
        EXPECT_GT(countNear(canvas, red, 0, 0, 300, 80), 100) << "the outline shows";
        // The anchor sits at the middle column. Left alignment puts all the white right of x =
        // 150, right alignment puts it all left of it, and centred text must have more than 50
        // white pixels on each side.
        if (std::string(align) == "left") {
            EXPECT_EQ(left, 0);
        } else if (std::string(align) == "right") {
            EXPECT_EQ(right, 0);
        } else {
            EXPECT_GT(left, 50);
            EXPECT_GT(right, 50);
        }
        // No white in rows 0–9 or 70–79 shows that size-28 text stays centred vertically on y =
        // 40.
        EXPECT_EQ(countNear(canvas, white, 0, 0, 300, 10) + countNear(canvas, white, 0, 70, 300, 80), 0)
            << "the line is centred on its y";
    }
    // A button's caption sits on the button.
    const picturegen::Canvas button = draw("picture b.png 200x60\nbutton 0,0 200x60 \"OK\" colour=#3060C0 size=30\n");
    // The button is 200x60 at the origin, so its caption must show as white in the middle box. The
    // top edge at x = 100 is opaque and the corner pixel is transparent.
    EXPECT_GT(countNear(button, Colour{255, 255, 255, 255}, 70, 10, 130, 50), 30);
    EXPECT_EQ(button.at(100, 2).a, 255);
    EXPECT_EQ(button.at(0, 0).a, 0) << "the rounded corner stays see-through";
}

TEST(PictureTool, FaultyDescriptionsAreRefusedWithTheirLine)
{
    struct Case {
        const char* description;
        const char* message;
    } cases[] = {
        {"fill #000000", "before the first picture"},
        {"picture a.png 10x10\nrect 0,0 5x5 nosuch", "unknown colour \"nosuch\""},
        {"picture a.png 10x10\nrect 0,0 5x5 #12345", "#RRGGBB"},
        {"picture a.png 10x10\nrect 0;0 5x5 #123456", "a position X,Y"},
        {"picture a.png 10x10\nrect 0,0 5xq #123456", "expected a number"},
        {"picture a.png 10x10\nrect 0,0 5x5 #123456 bogus=1", "unknown option \"bogus\""},
        {"picture a.png 10x10\ntext 1,1 unquoted", "double quotes"},
        {"picture a.png 10x10\ntext 1,1 \"open", "unterminated quote"},
        {"picture a.png 10x10\nsparkle", "unknown line"},
        {"picture ../a.png 10x10", "inside the output folder"},
        {"picture /tmp/a.png 10x10", "relative"},
        {"picture a.gif 10x10", "a .png or .jpg file"},
        {"sheet s.jpg", "a sheet is a .png file"},
        {"picture a.png 0x10", "1 to 4096"},
        {"picture a.png 10x10\ngradient 0,0 5x5 #000000 #FFFFFF dir=up", "down or right"},
        {"frame a.png 10x10", "needs a sheet line"},
        {"sheet s.png\npicture b.png 4x4\nframe a.png 10x10", "needs a sheet line"},
        {"sheet s.png\nframe a.png 4x4\nframe a.png 10x10", "already has a frame \"a.png\""},
        {"sheet s.png\nframe {b,a}.png 4x4\nframe {c,a}.png 10x10", "already has a frame \"a.png\""},
        {"sheet s.png\nframe {a,b,a}.png 4x4", "already has a frame \"a.png\""},
        {"sheet s.png\nframe {a,,b}.png 4x4", "empty choice"},
        {"sheet s.png\nframe {}.png 4x4", "empty choice"},
        {"sheet s.png\nframe {a}_{b}.png 4x4", "at most one {A,B,...}"},
        {"sheet s.png\nframe a}.png 4x4", "at most one {A,B,...}"},
        {"sheet s.png\nframe {a,<b>}.png 4x4", "plain text"},
    };
    // Each description is read after a comment line under the name pics.txt. Each message must
    // start with "pics.txt:", contain the expected text, and give the faulty line as 2 plus the
    // newlines inside the description. For example, "picture a.png 10x10\nsparkle" has one newline
    // and is reported at ":3:".
    for (const Case& c : cases) {
        picturegen::DescriptionReader reader;
        try {
            reader.read(std::string("# first line\n") + c.description, "pics.txt");
            ADD_FAILURE() << "accepted: " << c.description;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_EQ(message.rfind("pics.txt:", 0), 0u) << message;
            const std::string line =
                ":" + std::to_string(2 + std::count(c.description, c.description + std::strlen(c.description), '\n')) + ":";
            EXPECT_NE(message.find(line), std::string::npos) << message;
        }
    }
}

TEST(PictureTool, SheetFramesArePackedApartInRowsAndCopiedWhole)
{
    // Two sheets interleaved with a plain picture; the wide frames of the
    // second sheet wrap onto a second row.
    picturegen::DescriptionReader reader;
    const std::vector<picturegen::Picture> pictures = reader.read(R"(
sheet ui/a.png
frame red.png 10x6
fill #FF0000
frame blue 4x8
fill #0000FF
picture plain.png 3x3
fill #00FF00
sheet ui/b.png
frame w1.png 600x5
fill #101010
frame w2.png 600x7
fill #202020
)");
    // Two frames, the plain picture, then two frames. The plain picture belongs to no sheet, and
    // the last two frames start a second sheet.
    ASSERT_EQ(pictures.size(), 5u);
    EXPECT_TRUE(pictures[2].sheet.empty()) << "a picture line ends the sheet";
    const std::vector<picturegen::PackedSheet> sheets = picturegen::packSheets(pictures);
    ASSERT_EQ(sheets.size(), 2u);

    struct Slot {
        size_t sheet;
        const char* name;
        int x, y, w, h;
        Colour colour;
    } slots[] = {
        {0, "red.png", 0, 0, 10, 6, {255, 0, 0, 255}},
        {0, "blue", 12, 0, 4, 8, {0, 0, 255, 255}},
        {1, "w1.png", 0, 0, 600, 5, {16, 16, 16, 255}},
        {1, "w2.png", 0, 7, 600, 7, {32, 32, 32, 255}},
    };
    // The slots table mixes both sheets, so one counter per sheet walks that sheet's slots in
    // their packed order.
    size_t index[2] = {0, 0};
    for (const Slot& want : slots) {
        const picturegen::PackedSheet& sheet = sheets[want.sheet];
        ASSERT_LT(index[want.sheet], sheet.layout.slots.size());
        const auto& got = sheet.layout.slots[index[want.sheet]++];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.w, want.w);
        EXPECT_EQ(got.h, want.h);
        expectColour(sheet.canvas, got.x, got.y, want.colour, 0, "first pixel");
        expectColour(sheet.canvas, got.x + got.w - 1, got.y + got.h - 1, want.colour, 0, "last pixel");
    }
    EXPECT_EQ(sheets[0].path, "ui/a.png");
    // Frames are packed 2 pixels apart: red spans x 0 to 9, blue starts at 12, the sheet is 12 + 4
    // = 16 wide and as tall as blue's 8 rows, and x 11 stays transparent. The two 600-wide frames
    // do not share a row: w2 starts at y = 5 + 2 = 7, making a sheet 7 + 7 = 14 tall.
    EXPECT_EQ(sheets[0].canvas.width, 16);
    EXPECT_EQ(sheets[0].canvas.height, 8);
    expectColour(sheets[0].canvas, 11, 0, Colour{0, 0, 0, 0}, 0, "the gap between frames");
    EXPECT_EQ(sheets[1].canvas.height, 14);

    const std::string plist = armaturegen::writeSheetPlist(sheets[0].layout, "a.png");
    // The frame named blue has no extension; the plist lists it as blue.png with its rect
    // {{12,0},{4,8}}.
    EXPECT_NE(plist.find("<key>blue.png</key>"), std::string::npos) << "frame names get the picture extension";
    EXPECT_NE(plist.find("{{12,0},{4,8}}"), std::string::npos);
}

TEST(PictureTool, AFrameOfSeveralNamesIsDrawnOnceAndListedUnderEach)
{
    // The frame between two others is drawn once: each of its names lies
    // on its pixels, and the frame after it packs on as after one frame.
    picturegen::DescriptionReader reader;
    // The braces expand into three names for one 10x6 frame.
    const std::vector<picturegen::Picture> pictures = reader.read(R"(
sheet ui/a.png
frame first.png 4x4
fill #FF0000
frame glow_{main,bag,hire}_01.png 10x6
fill #00FF00
frame last.png 4x4
fill #0000FF
)");
    const std::vector<picturegen::PackedSheet> sheets = picturegen::packSheets(pictures);
    ASSERT_EQ(sheets.size(), 1u);
    const struct {
        const char* name;
        int x;
        Colour colour;
    } slots[] = {
        {"first.png", 0, {255, 0, 0, 255}},        {"glow_main_01.png", 6, {0, 255, 0, 255}},
        {"glow_bag_01.png", 6, {0, 255, 0, 255}},  {"glow_hire_01.png", 6, {0, 255, 0, 255}},
        {"last.png", 18, {0, 0, 255, 255}},
    };
    const auto& got = sheets[0].layout.slots;
    ASSERT_EQ(got.size(), std::size(slots));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(slots[i].name);
        EXPECT_EQ(got[i].name, slots[i].name);
        EXPECT_EQ(got[i].x, slots[i].x);
        EXPECT_EQ(got[i].y, 0);
        expectColour(sheets[0].canvas, got[i].x, got[i].y, slots[i].colour, 0, "first pixel");
        expectColour(sheets[0].canvas, got[i].x + got[i].w - 1, got[i].y + got[i].h - 1, slots[i].colour, 0,
                     "last pixel");
    }
    EXPECT_EQ(sheets[0].canvas.width, 22);
    const std::string plist = armaturegen::writeSheetPlist(sheets[0].layout, "a.png");
    for (const char* name : {"glow_main_01.png", "glow_bag_01.png", "glow_hire_01.png"})
        EXPECT_NE(plist.find(std::string("<key>") + name + "</key>\n<dict>\n<key>frame</key><string>{{6,0},{10,6}}"),
                  std::string::npos)
            << name;
}

TEST(PictureTool, WrittenFilesKeepAlphaOnlyWhenThePictureNeedsIt)
{
    const std::string folder = testsupport::makeTemporaryFolder("picture-tool-");
    ASSERT_FALSE(folder.empty());
    // A fully filled picture must be written as RGB. A rect that leaves x 0–1 uncovered makes the
    // file RGBA, with a transparent first pixel.
    struct Case {
        const char* description;
        png_uint_32 format;
        Colour corner;
    } cases[] = {
        {"picture a.png 8x4\nfill #336699", PNG_FORMAT_RGB, {0x33, 0x66, 0x99, 255}},
        {"picture a.png 8x4\nrect 2,0 6x4 #336699", PNG_FORMAT_RGBA, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const picturegen::Canvas canvas = draw(c.description);
        const std::string path = folder + "/a.png";
        ASSERT_TRUE(picturegen::writePng(path, canvas));
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, 8u);
        EXPECT_EQ(image.height, 4u);
        // libpng is asked for RGBA whatever the file stores, so both cases use 4 bytes a pixel.
        // Byte (3 · 8 + 7) · 4 + 2 is then the blue of the far corner (7,3), which the rect at x
        // 2–7 covers.
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
        EXPECT_EQ(pixels[0], c.corner.r);
        EXPECT_EQ(pixels[3], c.corner.a);
        EXPECT_EQ(pixels[(3 * 8 + 7) * 4 + 2], 0x99) << "the far corner is filled";
    }
    // Writing into a folder that does not exist returns false.
    EXPECT_FALSE(picturegen::writePng(folder + "/no/such/folder/a.png", draw("picture a.png 1x1")));

    // A JPEG is written only for an opaque picture, and reads back close.
    const std::string jpeg = folder + "/a.jpg";
    // writePicture returns an error text, empty on success. A JPEG of a picture with transparent
    // pixels is refused with a message mentioning "see-through".
    EXPECT_NE(picturegen::writePicture(jpeg, draw("picture a.jpg 8x8\nrect 0,0 4x4 #336699")).find("see-through"),
              std::string::npos);
    ASSERT_EQ(picturegen::writePicture(jpeg, draw("picture a.jpg 8x8\nfill #336699")), "");
    // The image is read back through the engine loader and released, not deleted. The first
    // pixel's blue only has to come within 4 of 0x99, since JPEG is lossy.
    engine::CCImage* image = new engine::CCImage();
    ASSERT_TRUE(image->initWithImageFile(jpeg.c_str()));
    EXPECT_EQ(image->getWidth(), 8);
    EXPECT_NEAR(image->getData()[2], 0x99, 4);
    image->release();
    // Both files are removed first, so the folder is empty when it is removed last.
    std::remove(jpeg.c_str());
    std::remove((folder + "/a.png").c_str());
    std::remove(folder.c_str());
}

} // namespace

} // namespace picture_tool_test
