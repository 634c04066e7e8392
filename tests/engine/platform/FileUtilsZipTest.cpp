/*
 * Checks reading entries out of zip archives. ZipFixture writes an archive with minizip holding
 * ordinary entries, an empty entry and two entries whose headers lie about their size or CRC. The
 * tests then compare the returned bytes, the reported size and the captured log lines for good
 * entries, bad arguments, a truncated entry and a CRC mismatch.
 */
#include <string>

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace file_utils_zip_test {

using namespace engine;

namespace {

std::string deflateRaw(const std::string& input)
{
    z_stream stream{};
    // Negative window bits give raw deflate with no zlib header or trailer. That is the form a raw
    // zip entry stores.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives a buffer large enough for a single Z_FINISH call to finish. total_out
    // then trims the string to the bytes produced.
    std::string out(deflateBound(&stream, input.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

uLong crcOf(const std::string& text)
{
    // A starting value of 0 begins a fresh CRC-32.
    return crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
}

void addEntry(zipFile zip, const char* name, const std::string& content)
{
    zip_fileinfo info{};
    // An ASSERT in a void helper returns only from the helper, so the test itself goes on after a
    // failure.
    ASSERT_EQ(zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(zip);
}

// An entry whose headers claim the given size and CRC, whatever its data.
void addForgedEntry(zipFile zip, const char* name, const std::string& content, uLong claimedSize, uLong claimedCrc)
{
    zip_fileinfo info{};
    // The final 1 opens the entry in raw mode: written bytes are stored as-is, already compressed.
    ASSERT_EQ(zipOpenNewFileInZip2(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 1),
              ZIP_OK);
    std::string packed = deflateRaw(content);
    zipWriteInFileInZip(zip, packed.data(), static_cast<unsigned>(packed.size()));
    // The raw close writes the given size and CRC into the headers instead of computed ones. That
    // lets an entry claim values its data does not match.
    zipCloseFileInZipRaw(zip, claimedSize, claimedCrc);
}

struct ZipFixture {
    filetest::TempDir dir;
    // dir is declared before archive, so it is constructed first and its path is ready here.
    std::string archive = dir.path() + "pack.zip";
    ZipFixture()
    {
        zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
        addEntry(zip, "a.txt", "alpha alpha alpha");
        addEntry(zip, "Dir/B.txt", "bravo");
        addEntry(zip, "empty.txt", "");
        // short.txt holds 5 bytes but claims 50. badcrc.txt has the right size but the CRC of
        // "hellO".
        addForgedEntry(zip, "short.txt", "hello", 50, crcOf("hello"));
        addForgedEntry(zip, "badcrc.txt", "hello", 5, crcOf("hellO"));
        // zipClose writes the central directory, without which the archive can not be read back.
        zipClose(zip, nullptr);
    }
};

} // namespace

TEST(FileUtilsZip, ReadsEntriesAndRejectsBadArguments)
{
    filetest::TempDir data;
    CCFileUtilsLinux::setDataDirectory(data.path());
    ZipFixture fixture;
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();
    testsupport::LogCapture log;

    struct Case {
        const char* archive;
        const char* entry;
        const char* expected;  // null: no data
    };
    const std::string archive = fixture.archive;
    const std::string missing = fixture.dir.path() + "none.zip";
    const std::string notZip = filetest::writeFile(fixture.dir.path() + "plain.zip", "not a zip");
    const Case cases[] = {
        {archive.c_str(), "a.txt", "alpha alpha alpha"},
        {archive.c_str(), "Dir/B.txt", "bravo"},
        {archive.c_str(), "empty.txt", ""},
        {archive.c_str(), "dir/b.txt", nullptr},  // names compare case-sensitively
        {archive.c_str(), "none.txt", nullptr},
        {missing.c_str(), "a.txt", nullptr},
        {notZip.c_str(), "a.txt", nullptr},
        {"", "a.txt", nullptr},
        {nullptr, "a.txt", nullptr},
        {archive.c_str(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The size starts at 77 so the test shows that each failure resets it to 0.
        unsigned long size = 77;
        unsigned char* bytes = fu->getFileDataFromZip(c.archive, c.entry, &size);
        // This builds the failure label, printing "(null)" for null arguments.
        std::string what = std::string(c.archive ? c.archive : "(null)") + " : " + (c.entry ? c.entry : "(null)");
        if (c.expected == nullptr) {
            EXPECT_EQ(bytes, nullptr) << what;
            EXPECT_EQ(size, 0u) << what;
        } else {
            ASSERT_NE(bytes, nullptr) << what;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), c.expected) << what;
        }
        delete[] bytes;
    }
    // "no entry" comes from "dir/b.txt" and "none.txt". "can not open zip archive" comes from the
    // missing file and the non-zip file. The empty and null arguments add neither line.
    EXPECT_EQ(log.count("no entry"), 2);
    EXPECT_EQ(log.count("can not open zip archive"), 2);
}

TEST(FileUtilsZip, ReportsTheBytesActuallyReadAndRefusesDamagedEntries)
{
    filetest::TempDir data;
    CCFileUtilsLinux::setDataDirectory(data.path());
    ZipFixture fixture;
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();
    testsupport::LogCapture log;

    // The header promises 50 bytes, the entry holds 5.
    unsigned long size = 0;
    unsigned char* bytes = fu->getFileDataFromZip(fixture.archive.c_str(), "short.txt", &size);
    ASSERT_NE(bytes, nullptr);
    // The size reported is the 5 bytes actually inflated, not the header's 50. The data is still
    // returned, with one log line.
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "hello");
    delete[] bytes;
    EXPECT_EQ(log.count("ends after 5 of 50 bytes"), 1);

    bytes = fu->getFileDataFromZip(fixture.archive.c_str(), "badcrc.txt", &size);
    // A CRC mismatch, unlike a short entry, returns no data at all.
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(log.count("fails its CRC check"), 1);
}

} // namespace file_utils_zip_test
