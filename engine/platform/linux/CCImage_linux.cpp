// CCImage on Linux: PNG (libpng), JPEG (libjpeg) and TIFF (libtiff) decoding
// and PNG / JPEG writing.
//
// The decoded pixels follow what the texture code expects of this platform:
// always four bytes per pixel with an alpha byte; when the source carries
// alpha (an alpha channel or a transparent colour) the colours are
// premultiplied and the image says so; an opaque source gets alpha 255.
#include "engine/platform/CCImage.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>

#include "engine/platform/CCAtomicFile.h"
#include "engine/platform/CCCommon.h"
#include "engine/support/CCByteOrder.h"

namespace engine {

namespace {

bool usableSize(unsigned long long width, unsigned long long height)
{
    return width > 0 && height > 0 && width <= CCImage::kMaxSide && height <= CCImage::kMaxSide &&
           width * height <= CCImage::kMaxPixels;
}

std::string sizeText(unsigned long long width, unsigned long long height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

void premultiply(unsigned char* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        unsigned a = pixels[3];
        if (a == 255)
            continue;
        pixels[0] = static_cast<unsigned char>((pixels[0] * a + 127) / 255);
        pixels[1] = static_cast<unsigned char>((pixels[1] * a + 127) / 255);
        pixels[2] = static_cast<unsigned char>((pixels[2] * a + 127) / 255);
    }
}

// ---------------------------------------------------------------- PNG

struct PngSource {
    // Start of the memory the PNG reader pulls from; pngRead copies from data + offset.
    const unsigned char* data;
    size_t length;
    // Counts the bytes already handed to libpng; pngRead keeps it at or below length.
    size_t offset;
};

// Holds the first error text libpng reports. pngFail fills it, and callers read it after a failed
// decode or encode.
struct PngFailure {
    std::string message;
};

// Read callback. Comparing count with length - offset, rather than offset + count with length,
// cannot wrap. A request past the end raises png_error, which jumps back through pngFail instead
// of handing libpng partial data.
void pngRead(png_structp png, png_bytep out, png_size_t count)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->length - source->offset)
        png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

// Error callback for both the read and the write structs. It keeps only the first message, so
// later follow-up errors cannot hide the first cause, and it substitutes a generic text when
// libpng passes none. It then jumps to the setjmp in decodePng or encodePng; libpng requires that
// an error handler never return.
void pngFail(png_structp png, png_const_charp message)
{
    PngFailure* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    if (failure && failure->message.empty())
        failure->message = message ? message : "corrupt data";
    png_longjmp(png, 1);
}

// Warnings are dropped and never stop a decode or an encode.
void pngIgnoreWarning(png_structp, png_const_charp) {}

// libpng reads each chunk in front of the image data whole into a buffer of
// the length the chunk claims, allocated and cleared before a byte of it is
// read, so a header claiming gigabytes in a file of a few bytes costs
// gigabytes. Each of these chunks must fit in the bytes present. The image
// data chunks are read piecewise and are not checked.
bool pngChunksFit(const unsigned char* data, size_t length, PngFailure* failure)
{
    // The caller only gets here after matching the eight-byte signature, so length is at least 8
    // and the subtraction below cannot wrap.
    size_t offset = 8; // after the signature
    // Each pass needs a full eight-byte chunk header (length, then type). A shorter tail ends the
    // walk with success and is left for libpng to reject.
    while (length - offset >= 8) {
        const uint32_t claimed = readBE32(data + offset);
        const unsigned char* type = data + offset + 4;
        // Stops at the first image data or end chunk, so only the chunks in front of the image
        // data are measured.
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return true;
        const size_t remaining = length - offset - 8;
        if (claimed > remaining) {
            // Type bytes that are not letters show as '?', so the message stays printable.
            char name[5] = {'?', '?', '?', '?', '\0'};
            for (int i = 0; i < 4; ++i)
                if (std::isalpha(type[i]))
                    name[i] = static_cast<char>(type[i]);
            char text[96];
            std::snprintf(text, sizeof(text), "chunk %s claims %lu bytes where %lu remain", name,
                          static_cast<unsigned long>(claimed), static_cast<unsigned long>(remaining));
            failure->message = text;
            return false;
        }
        // Skips the header, the data and the four-byte check sum; the min keeps offset within
        // length when the check sum is cut off. Example: length 100, offset 8 and a chunk claiming
        // 13 leave remaining 84 and move offset to 8+8+13+4 = 33.
        offset += 8 + size_t(claimed) + std::min<size_t>(4, remaining - claimed); // data and check sum
    }
    return true;
}

// Decodes into *pixels (malloc'd RGBA). Kept free of objects with
// destructors between setjmp and the jumps.
bool decodePng(const unsigned char* data, size_t length, unsigned char** pixelsOut, int* widthOut, int* heightOut,
               bool* alphaOut, PngFailure* failure)
{
    // Refuses oversized chunk claims before libpng allocates anything.
    if (!pngChunksFit(data, length, failure))
        return false;
    PngSource source = {data, length, 0};
    // failure becomes the error pointer, so pngFail records its message into the caller's
    // PngFailure.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, failure, pngFail, pngIgnoreWarning);
    if (png == nullptr) {
        failure->message = "libpng can not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        failure->message = "libpng can not start";
        return false;
    }
    // These are volatile so that values assigned after setjmp are still seen when a png_error
    // jumps back here.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    // Every later png_error lands here, whether it is raised in this function or in pngRead.
    // Freeing null pointers does nothing, so this block serves failures at any stage.
    if (setjmp(png_jmpbuf(png))) {
        std::free(pixels);
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    // libpng itself rejects a side above 65535 inside png_read_info, before usableSize is
    // consulted.
    png_set_user_limits(png, 0xFFFF, 0xFFFF);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    int colorType = png_get_color_type(png, info);
    // png_error does not return, so the code below only runs for a usable size.
    if (!usableSize(width, height)) {
        char text[64];
        std::snprintf(text, sizeof(text), "unusable size %lux%lu", static_cast<unsigned long>(width),
                      static_cast<unsigned long>(height));
        png_error(png, text);
    }

    // A tRNS chunk marks palette entries or a single colour as transparent, and it counts as alpha
    // just like an alpha channel.
    bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;
    // The transforms below all lead to 8-bit RGBA. For example, a 4-bit grey image without tRNS is
    // widened to 8 bits, copied to RGB, and then gains a 0xFF byte, giving 4 bytes per pixel.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparentColour)
        png_set_tRNS_to_alpha(png);
    // 16-bit samples are scaled down to 8 bits rather than truncated.
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Only opaque sources need the filler; sources with alpha already carry a fourth channel after
    // the steps above.
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Makes png_read_image run every interlace pass, so interlaced images come out as whole rows.
    png_set_interlace_handling(png);
    // Applies the requested transforms, so the row size checked next describes the output layout.
    png_read_update_info(png, info);
    // Refuses any combination of transforms that does not end at 4 bytes per pixel, so
    // png_read_image cannot write past the buffers sized below.
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected row layout");

    pixels = static_cast<unsigned char*>(std::malloc(size_t(width) * height * 4));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (pixels == nullptr || rows == nullptr)
        png_error(png, "no memory for the pixels");
    // Each row pointer addresses one contiguous buffer with a stride of width*4.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + size_t(y) * width * 4;
    png_read_image(png, rows);

    // rows is freed and the struct destroyed before returning; after this point nothing can jump
    // back to the setjmp block.
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    // libpng delivers straight alpha, so colours are multiplied here. Opaque images skip this step
    // because every alpha byte is 255 from the filler.
    if (alpha)
        premultiply(pixels, size_t(width) * height);
    *pixelsOut = pixels;
    *widthOut = static_cast<int>(width);
    *heightOut = static_cast<int>(height);
    *alphaOut = alpha;
    return true;
}

// ---------------------------------------------------------------- JPEG

struct JpegFailure {
    // This must be the first member: libjpeg sees cinfo->err as a pointer to it, and jpegFail and
    // jpegMessage cast that pointer back to the whole JpegFailure.
    jpeg_error_mgr manager;
    jmp_buf jump;
    // Filled before each jump, then copied out to the caller's buffer.
    char message[JMSG_LENGTH_MAX];
};

// Replaces error_exit, whose standard version ends the process. It formats the library's message
// into failure->message and jumps to the setjmp in decodeJpeg or encodeJpeg.
void jpegFail(j_common_ptr cinfo)
{
    JpegFailure* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, failure->message);
    longjmp(failure->jump, 1);
}

// Warnings are quiet, except that data ending early fails the decode (the
// library would otherwise fill the rest of the picture with grey).
void jpegMessage(j_common_ptr cinfo, int level)
{
    // Level -1 marks warnings. Only the end-of-data warning fails the decode; every other warning
    // or trace message is ignored.
    if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        JpegFailure* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
        std::snprintf(failure->message, sizeof(failure->message), "the data ends early");
        longjmp(failure->jump, 1);
    }
}

// Functions that set a jump point keep to plain data: the message goes out
// through a buffer of JMSG_LENGTH_MAX bytes.
bool decodeJpeg(const unsigned char* data, size_t length, unsigned char** pixelsOut, int* widthOut,
                int* heightOut, char* message)
{
    jpeg_decompress_struct cinfo;
    JpegFailure failure;
    // Cleared so the buffer copied out on failure always holds a terminated string.
    std::memset(failure.message, 0, sizeof(failure.message));
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFail;
    failure.manager.emit_message = jpegMessage;
    // These are volatile so their values after malloc survive a longjmp into the block below.
    unsigned char* volatile pixels = nullptr;
    unsigned char* volatile row = nullptr;
    // jpegFail, jpegMessage and the explicit longjmps below all arrive here. The whole message
    // buffer is copied into the caller's buffer of the same size.
    if (setjmp(failure.jump)) {
        std::free(pixels);
        std::free(row);
        jpeg_destroy_decompress(&cinfo);
        std::memcpy(message, failure.message, sizeof(failure.message));
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Large progressive pictures keep all their coefficients; a corrupt
    // header must not make that unbounded.
    cinfo.mem->max_memory_to_use = 512L * 1024 * 1024;
    // The decompressor reads directly from data, and the length is narrowed to unsigned long.
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
    // Any result other than JPEG_HEADER_OK is reported as no image.
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(failure.message, sizeof(failure.message), "no image in the data");
        longjmp(failure.jump, 1);
    }
    // The size is checked before jpeg_start_decompress, so an unusable header is refused before
    // the decoder allocates its working buffers.
    if (!usableSize(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(failure.message, sizeof(failure.message), "unusable size %ux%u", cinfo.image_width,
                      cinfo.image_height);
        longjmp(failure.jump, 1);
    }
    // libjpeg converts YCCK to CMYK, so both arrive as four components and are turned into RGB
    // below. Every other colour space, greyscale included, is requested as RGB with three
    // components.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);

    const unsigned width = cinfo.output_width;
    const unsigned height = cinfo.output_height;
    const unsigned components = static_cast<unsigned>(cinfo.output_components);
    // pixels receives the final RGBA. row holds one decoded scanline of `components` bytes per
    // pixel.
    pixels = static_cast<unsigned char*>(std::malloc(size_t(width) * height * 4));
    row = static_cast<unsigned char*>(std::malloc(size_t(width) * components));
    if (pixels == nullptr || row == nullptr) {
        std::snprintf(failure.message, sizeof(failure.message), "no memory for the pixels");
        longjmp(failure.jump, 1);
    }
    // Adobe writes CMYK inverted (0 = full ink).
    const bool inverted = cinfo.saw_Adobe_marker;
    // y is taken before each read because jpeg_read_scanlines advances output_scanline.
    while (cinfo.output_scanline < height) {
        unsigned y = cinfo.output_scanline;
        JSAMPROW rowPointer = row;
        // Getting fewer than one row back is treated as truncated data.
        if (jpeg_read_scanlines(&cinfo, &rowPointer, 1) != 1) {
            std::snprintf(failure.message, sizeof(failure.message), "the data ends early");
            longjmp(failure.jump, 1);
        }
        unsigned char* out = pixels + size_t(y) * width * 4;
        const unsigned char* in = row;
        for (unsigned x = 0; x < width; ++x, in += components, out += 4) {
            if (cmyk) {
                unsigned c = in[0], m = in[1], yl = in[2], k = in[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yl = 255 - yl;
                    k = 255 - k;
                }
                // Each channel is its remaining ink multiplied by the remaining black. For
                // example, c = 255 with k = 128 gives (32640+127)/255 = 128, and k = 0 gives black
                // whatever the colour.
                out[0] = static_cast<unsigned char>((c * k + 127) / 255);
                out[1] = static_cast<unsigned char>((m * k + 127) / 255);
                out[2] = static_cast<unsigned char>((yl * k + 127) / 255);
            } else {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
            // JPEG has no alpha, so every pixel is opaque and the caller leaves alpha false.
            out[3] = 255;
        }
    }
    // Finishing reads the rest of the stream; an error raised there still jumps to the block
    // above, which frees pixels and row.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    *pixelsOut = pixels;
    *widthOut = static_cast<int>(width);
    *heightOut = static_cast<int>(height);
    return true;
}

// ---------------------------------------------------------------- TIFF

struct TiffSource {
    // Start of the memory the TIFF callbacks read, seek in and map.
    const unsigned char* data;
    toff_t length;
    // Current read position; tiffSeek may set it beyond length.
    toff_t offset;
    // First error text from tiffError, empty until libtiff reports one.
    std::string message;
};

// Returns fewer bytes near the end and 0 once past it. Example: length 100, offset 90 and count 16
// copy 10 bytes and move offset to 100.
tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t count)
{
    TiffSource* source = static_cast<TiffSource*>(handle);
    if (count <= 0 || source->offset >= source->length)
        return 0;
    toff_t available = source->length - source->offset;
    toff_t n = static_cast<toff_t>(count) < available ? static_cast<toff_t>(count) : available;
    std::memcpy(out, source->data + source->offset, static_cast<size_t>(n));
    source->offset += n;
    return static_cast<tmsize_t>(n);
}

// The file is opened read-only, so the write callback reports that nothing was written.
tmsize_t tiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    TiffSource* source = static_cast<TiffSource*>(handle);
    // The base for whence is computed first; unknown values are then refused just below.
    uint64_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? source->offset : source->length);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return static_cast<toff_t>(-1);
    // Offsets are unsigned; a "negative" relative seek wraps around.
    uint64_t target = base + offset;
    // This catches a relative seek that would go below zero. With base 10, offset -20 wraps to a
    // target greater than base, so the seek fails; offset -4 gives 6 and is accepted. Seeks past
    // length succeed, and reads there return 0.
    if (whence != SEEK_SET && static_cast<int64_t>(offset) < 0 && target > base)
        return static_cast<toff_t>(-1);
    source->offset = target;
    return target;
}

int tiffClose(thandle_t)
{
    // Nothing to release; the bytes belong to the caller.
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->length;
}

// Hands libtiff the whole buffer as if mapped, so it can read strips without going through
// tiffRead.
int tiffMap(thandle_t handle, void** base, toff_t* size)
{
    TiffSource* source = static_cast<TiffSource*>(handle);
    *base = const_cast<unsigned char*>(source->data);
    *size = source->length;
    return 1;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

// Per-file error handler. It keeps only the first message, formatted up to 511 characters and
// prefixed by the module name, or by "TIFF" when there is none.
int tiffError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    TiffSource* source = static_cast<TiffSource*>(user);
    if (source && source->message.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof(text), format, args);
        source->message = std::string(module ? module : "TIFF") + ": " + text;
    }
    return 1;
}

// Warnings for our reads are dropped.
int tiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// libtiff's process-wide handlers print to standard error; the per-file
// handlers above take every message of our reads.
void silenceTiffGlobalHandlers()
{
    // call_once makes concurrent first decodes clear the global handlers exactly once per process.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

bool decodeTiff(const unsigned char* data, size_t length, unsigned char** pixelsOut, int* widthOut, int* heightOut,
                bool* alphaOut, std::string* error)
{
    // Runs before opening, so that no message from this read can reach the default process-wide
    // handlers.
    silenceTiffGlobalHandlers();
    TiffSource source{data, static_cast<toff_t>(length), 0, std::string()};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        *error = "TIFF: no memory";
        return false;
    }
    // Caps any single allocation libtiff makes for this file at 512 MiB.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, 512 * 1024 * 1024);
    // source is the user pointer that tiffError and tiffWarning receive, so the error text ends up
    // in source.message.
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, &source);
    // The name only labels the handle; every byte comes through the callbacks operating on source.
    TIFF* tif = TIFFClientOpenExt("image.tiff", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) {
        *error = "TIFF: " + (source.message.empty() ? std::string("not a readable TIFF file") : source.message);
        return false;
    }

    // TIFFRGBAImageOK and TIFFRGBAImageBegin write their reason for refusing into this buffer.
    char message[1024] = {0};
    TIFFRGBAImage img;
    // OK checks whether the RGBA interface can handle this image; Begin then prepares img.
    // TIFFRGBAImageEnd is only called once Begin has succeeded.
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&img, tif, 0, message)) {
        *error = std::string("TIFF: ") + (message[0] ? message : "unsupported image");
        TIFFClose(tif);
        return false;
    }
    const uint32_t width = img.width;
    const uint32_t height = img.height;
    // The size is checked only after Begin has read it, and before the raster is allocated.
    if (!usableSize(width, height)) {
        *error = "TIFF: unusable size " + sizeText(width, height);
        TIFFRGBAImageEnd(&img);
        TIFFClose(tif);
        return false;
    }
    // One packed 32-bit value per pixel, which is width*height*4 bytes.
    uint32_t* raster = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
    if (raster == nullptr) {
        *error = "TIFF: no memory for the pixels";
        TIFFRGBAImageEnd(&img);
        TIFFClose(tif);
        return false;
    }
    // Asks for row 0 at the top, matching the PNG and JPEG output.
    img.req_orientation = ORIENTATION_TOPLEFT;
    int ok = TIFFRGBAImageGet(&img, raster, width, height);
    // alpha and photometric are copied out before TIFFRGBAImageEnd tears img down.
    const int alphaKind = img.alpha;
    const bool grey = img.photometric == PHOTOMETRIC_MINISBLACK || img.photometric == PHOTOMETRIC_MINISWHITE;
    TIFFRGBAImageEnd(&img);
    TIFFClose(tif);
    if (!ok) {
        std::free(raster);
        *error = "TIFF: " + (source.message.empty() ? std::string("the image data is corrupt") : source.message);
        return false;
    }

    // The raster holds one packed value per pixel; lay it out as bytes.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(raster);
    const size_t count = size_t(width) * height;
    // The conversion is done in place: pixel i's value is read into v before its own four bytes
    // are overwritten, and no other pixel's bytes are touched, so the raster buffer becomes the
    // byte buffer.
    for (size_t i = 0; i < count; ++i) {
        uint32_t v = raster[i];
        bytes[i * 4 + 0] = static_cast<unsigned char>(TIFFGetR(v));
        bytes[i * 4 + 1] = static_cast<unsigned char>(TIFFGetG(v));
        bytes[i * 4 + 2] = static_cast<unsigned char>(TIFFGetB(v));
        bytes[i * 4 + 3] = static_cast<unsigned char>(TIFFGetA(v));
    }
    // Colour pictures with straight alpha come back premultiplied; grey ones
    // do not, so they are multiplied here. Premultiplied files are taken as
    // they are, except that no colour may exceed its alpha.
    if (alphaKind == EXTRASAMPLE_UNASSALPHA && grey) {
        // Grey images with straight alpha get the same rounding as PNG.
        premultiply(bytes, count);
    } else if (alphaKind != 0) {
        // Clamps each colour to its alpha. For example, a red of 200 with alpha 150 becomes 150,
        // keeping values valid for premultiplied use.
        for (size_t i = 0; i < count; ++i) {
            unsigned char* p = bytes + i * 4;
            p[0] = std::min(p[0], p[3]);
            p[1] = std::min(p[1], p[3]);
            p[2] = std::min(p[2], p[3]);
        }
    }
    *pixelsOut = bytes;
    *widthOut = static_cast<int>(width);
    *heightOut = static_cast<int>(height);
    *alphaOut = alphaKind != 0;
    return true;
}

// The fixed eight bytes every PNG file begins with; _initWithPlatformData compares against them to
// choose the PNG decoder.
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// ---------------------------------------------------------------- writing

void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    // Appends each piece libpng emits to the vector passed to png_set_write_fn, so the whole file
    // is built in memory.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is memory, so there is nothing to flush.
void pngFlush(png_structp) {}

// Rows are read from pixels with a stride of width*channels. channels 4 writes RGBA, and any other
// value writes RGB.
bool encodePng(const unsigned char* pixels, int width, int height, int channels, std::vector<unsigned char>* out,
               PngFailure* failure)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, pngFail, pngIgnoreWarning);
    // Fails with an empty message; saveToFileAs supplies a text for that case.
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    png_bytep* volatile rows = nullptr;
    // The || short-circuits, so setjmp is only armed once info exists. A missing info struct and
    // any later png_error share the same cleanup.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // rows is volatile so the free in the block above sees it after a jump.
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * size_t(height)));
    if (rows == nullptr)
        png_error(png, "no memory");
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + size_t(y) * width * channels);
    png_set_rows(png, info, rows);
    // Writes the header, every row and the end chunk in one call, taking the rows as they are.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    std::free(rows);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The encoded bytes come back in a malloc'd buffer.
bool encodeJpeg(const unsigned char* rgb, int width, int height, unsigned char** encoded, unsigned long* encodedSize,
                char* message)
{
    jpeg_compress_struct cinfo;
    JpegFailure failure;
    std::memset(failure.message, 0, sizeof(failure.message));
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFail;
    // jpeg_mem_dest writes through pointers to these, and the failure path reads buffer after a
    // longjmp, so both are volatile.
    unsigned char* volatile buffer = nullptr;
    unsigned long volatile size = 0;
    // On failure, any buffer that jpeg_mem_dest has already allocated is freed before returning.
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        std::memcpy(message, failure.message, sizeof(failure.message));
        return false;
    }
    jpeg_create_compress(&cinfo);
    // The library allocates and grows the buffer itself; its final address and size are stored
    // when compression finishes.
    jpeg_mem_dest(&cinfo, const_cast<unsigned char**>(&buffer), const_cast<unsigned long*>(&size));
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    // The input is three bytes per pixel, with rows width*3 bytes apart.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults depends on in_color_space, so that field must be set first. TRUE in the
    // quality call keeps the quantisation tables within baseline limits.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // Best quality: colour at full resolution.
    for (int i = 0; i < cinfo.num_components; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    // The sampling factors set above take effect here, since jpeg_start_compress reads them.
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes the end of the stream and fixes the final buffer and size.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    *encoded = buffer;
    *encodedSize = size;
    return true;
}

} // namespace

// Chooses the decoder from the leading bytes, never from a file name: the PNG signature, FF D8 FF
// for JPEG, and "II*\0" or "MM\0*" for little- and big-endian TIFF. Each error comes back prefixed
// with its format.
bool CCImage::_initWithPlatformData(const unsigned char* data, size_t length, std::string* error)
{
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Stays false for JPEG, whose decoder produces only opaque pixels.
    bool alpha = false;
    if (length >= 8 && std::memcmp(data, kPngSignature, 8) == 0) {
        PngFailure failure;
        if (!decodePng(data, length, &pixels, &width, &height, &alpha, &failure)) {
            *error = "PNG: " + failure.message;
            return false;
        }
    } else if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        char message[JMSG_LENGTH_MAX] = {0};
        if (!decodeJpeg(data, length, &pixels, &width, &height, message)) {
            *error = std::string("JPEG: ") + message;
            return false;
        }
    } else if (length >= 4 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0)) {
        if (!decodeTiff(data, length, &pixels, &width, &height, &alpha, error))
            return false;
    } else {
        *error = "not PNG, JPEG or TIFF data";
        return false;
    }
    // Reached only after a successful decode. The malloc'd buffer is not freed here; it is passed
    // to adopt together with the size and the alpha flag.
    adopt(pixels, width, height, 8, true, alpha);
    return true;
}

bool CCImage::saveToFile(const char* pszFilePath, bool bIsToRGB)
{
    // Chooses PNG when ".png" occurs anywhere in the path and JPEG otherwise. A null path is
    // passed on, and saveToFileAs logs and fails.
    const bool png = pszFilePath != nullptr && std::strstr(pszFilePath, ".png") != nullptr;
    return saveToFileAs(pszFilePath, png, bIsToRGB);
}

bool CCImage::saveToFileAs(const char* pszFilePath, bool png, bool bIsToRGB)
{
    // A null path, missing pixels or a zero side each fail with a log line before any encoding
    // starts.
    if (pszFilePath == nullptr || m_pData == nullptr || m_nWidth == 0 || m_nHeight == 0) {
        CCLog("CCImage: nothing to save%s%s", pszFilePath ? " to " : "", pszFilePath ? pszFilePath : "");
        return false;
    }
    const size_t count = size_t(m_nWidth) * m_nHeight;
    std::vector<unsigned char> pixels;
    int channels = 3;
    // Four channels are used only for PNG with alpha when RGB output was not asked for; JPEG
    // always gets three.
    if (png && m_bHasAlpha && !bIsToRGB) {
        // PNG stores straight alpha.
        channels = 4;
        pixels.assign(m_pData, m_pData + count * 4);
        // Undoes premultiplication with rounding. Colour 100 at alpha 128 gives (25500+64)/128 =
        // 199; 200 at alpha 100 gives 510, which clamps to 255. Alpha 0 and 255 leave the colours
        // as they are.
        if (m_bPreMulti) {
            for (size_t i = 0; i < count; ++i) {
                unsigned char* p = &pixels[i * 4];
                unsigned a = p[3];
                if (a == 0 || a == 255)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    unsigned v = (p[c] * 255u + a / 2) / a;
                    p[c] = static_cast<unsigned char>(v > 255 ? 255 : v);
                }
            }
        }
    } else {
        // The three-channel path copies the colour bytes as stored and drops alpha, so a
        // premultiplied image keeps its premultiplied colours.
        pixels.resize(count * 3);
        for (size_t i = 0; i < count; ++i) {
            pixels[i * 3 + 0] = m_pData[i * 4 + 0];
            pixels[i * 3 + 1] = m_pData[i * 4 + 1];
            pixels[i * 3 + 2] = m_pData[i * 4 + 2];
        }
    }

    std::vector<unsigned char> encoded;
    std::string error;
    if (png) {
        PngFailure failure;
        if (!encodePng(pixels.data(), m_nWidth, m_nHeight, channels, &encoded, &failure))
            error = "PNG: " + (failure.message.empty() ? std::string("libpng can not start") : failure.message);
    } else {
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        char message[JMSG_LENGTH_MAX] = {0};
        if (encodeJpeg(pixels.data(), m_nWidth, m_nHeight, &buffer, &size, message))
            encoded.assign(buffer, buffer + size);
        else
            error = std::string("JPEG: ") + message;
        // Freed whether or not encoding succeeded; on success its bytes have already been copied
        // into encoded.
        std::free(buffer);
    }
    // The file is only written after the whole encode has succeeded, and saveToFileAs returns the
    // result of that write.
    if (!error.empty()) {
        CCLog("CCImage: can not encode \"%s\": %s", pszFilePath, error.c_str());
        return false;
    }
    return ccWriteFileAtomically(pszFilePath, encoded.data(), encoded.size());
}

} // namespace engine
