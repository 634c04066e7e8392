// The tab-file reader: parsing, typed reads, shared ownership of cells, the
// "tpk" container, and the small array and cursor types of table cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/ccexception.h"
#include "Classes/utility/FixedArray.h"
#include "Classes/utility/StrReader.h"
#include "Classes/utility/TFReader.h"
#include "Classes/utility/TpkContainer.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"
#include "tests/Classes/TableTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tf_reader_test {

using tabletest::Bytes;
using tabletest::TableDir;

namespace {

// Parses in-memory text. The name appears in every log line, which is why the expected messages
// say "t.txt".
TFReader parse(const std::string& text, const char* name = "t.txt")
{
    TFReader r;
    r.create(reinterpret_cast<const unsigned char*>(text.data()), text.size(), name);
    return r;
}

// Every cell of a table, row by row, with "<null>" for cells a line did not
// reach.
std::vector<std::vector<std::string>> cells(const TFReader& r, const std::vector<const char*>& fields)
{
    std::vector<std::vector<std::string>> out;
    for (unsigned row = 0; row < r.GetItemCount(); ++row) {
        std::vector<std::string> line;
        for (const char* f : fields) {
            // GetItem gives null for a cell the line never reached, as opposed to "" for an empty
            // cell, so the two show up differently.
            const char* c = r.GetItem(static_cast<int>(row), f);
            line.push_back(c ? c : "<null>");
        }
        out.push_back(line);
    }
    return out;
}

using Rows = std::vector<std::vector<std::string>>;

} // namespace

TEST(TFReader, ParsesTablesAndRefusesMalformedOnes)
{
    struct Case {
        const char* what;
        std::string text;
        const char* log;  // a failure's log line (empty: the table loads)
        Rows rows;        // of the fields id, name, level when it loads
    };
    const Rows sword = {{"7", "sword", "3"}, {"8", "axe", "1"}};
    // The cases pin these rules. Lines before the '$' header, '#' lines and blank lines are
    // skipped. Cells past the field count are dropped. A repeated header line is accepted only
    // before the first data line. Any failure leaves no rows.
    const Case cases[] = {
        {"LF lines", "$id\tname\tlevel\n7\tsword\t3\n8\taxe\t1\n", "", sword},
        {"CR LF lines", "$id\tname\tlevel\r\n7\tsword\t3\r\n8\taxe\t1\r\n", "", sword},
        {"CR lines", "$id\tname\tlevel\r7\tsword\t3\r8\taxe\t1", "", sword},
        {"blank lines, comments and data above the header",
         "orphan\tline\n\n#note\n$id\tname\tlevel\n\n7\tsword\t3\n# between\n\r\n8\taxe\t1\n\n", "", sword},
        {"trailing TABs after the header names", "$id\tname\tlevel\t\t\n7\tsword\t3\n8\taxe\t1", "", sword},
        {"missing trailing cells", "$id\tname\tlevel\n7\tsword\n7\tsword\t\n7\t\t3\n7\n", "",
         {{"7", "sword", "<null>"}, {"7", "sword", "<null>"}, {"7", "", "3"}, {"7", "<null>", "<null>"}}},
        {"extra cells are dropped", "$id\tname\tlevel\n7\tsword\t3\tx\ty\n", "", {{"7", "sword", "3"}}},
        {"a repeated header line before the data", "$id\tname\tlevel\n$id\tname\tlevel\n7\tsword\t3\n", "",
         {{"7", "sword", "3"}}},
        {"a NUL byte ends the text", std::string("$id\tname\tlevel\n7\tsword\t3\n", 24) + '\0' + "8\taxe\t1\n",
         "", {{"7", "sword", "3"}}},
        {"header only", "$id\tname\tlevel\n", "[ERROR] TFReader t.txt : tab file is empty", {}},
        {"header with comments and blank lines", "$id\tname\tlevel\n#a\n\n\r\n", "tab file is empty", {}},
        {"no header", "7\tsword\t3\n", "[ERROR] TFReader t.txt : tab file is empty", {}},
        {"zero-length text", "", "[ERROR] TFReader t.txt : tab file is empty", {}},
        {"an empty name inside the header", "$a\t\tb\n1\t2\n",
         "[ERROR] TFReader t.txt : find null fieldname at 1 non-end line \"b\"", {}},
        {"an empty header", "$\n1\n", "fieldcout is invalid idx=0 and fieldset=0", {}},
        {"a repeated name", "$id\tid\n1\t2\n", "fieldcout is invalid idx=2 and fieldset=1", {}},
        {"a name of 128 bytes", "$" + std::string(128, 'n') + "\n1\n", "length >= 128", {}},
        {"a header line after the first data line", "$id\tname\tlevel\n7\tsword\t3\n$id\tname\tlevel\n",
         "[ERROR] TFReader t.txt : validLineCount is 1 limited, but a new readItemLine is appeared", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        TFReader r = parse(c.text);
        // An empty log text marks a case that loads. Otherwise exactly one matching line must
        // appear.
        if (*c.log) {
            EXPECT_FALSE(r.valid());
            EXPECT_EQ(log.count(c.log), 1) << "log: " << ::testing::PrintToString(log.lines());
            EXPECT_EQ(r.GetItemCount(), 0u);
            // An invalid reader still answers lookups, with null.
            EXPECT_EQ(r.GetItem(0, "id"), nullptr);
        } else {
            ASSERT_TRUE(r.valid()) << ::testing::PrintToString(log.lines());
            EXPECT_EQ(cells(r, {"id", "name", "level"}), c.rows);
        }
    }
}

TEST(TFReader, NameLimitsAndDuplicateLogs)
{
    testsupport::LogCapture log;
    // 127 bytes is the longest accepted field name; the 128-byte case above is refused.
    EXPECT_TRUE(parse("$" + std::string(127, 'n') + "\n1\n").ContainsKey(std::string(127, 'n').c_str()));
    EXPECT_FALSE(parse("$id\tid\n1\t2\n").valid());
    // The duplicate is reported with both field positions.
    EXPECT_EQ(log.count("[ERROR] TFReader t.txt : fieldname \"id\" is duplicate at 0 and 1"), 1);
}

TEST(TFReader, LookupsOfAbsentFieldsAndRowsAreLoggedAsMissing)
{
    TFReader r = parse("$id\tname\n7\tsword\n");
    testsupport::LogCapture log;
    EXPECT_EQ(r.GetItem(0, "nope"), nullptr);
    EXPECT_EQ(log.count("[ERROR] TFReader t.txt : fieldname \"nope\" not exit"), 1);
    EXPECT_EQ(r.GetItem(1, "id"), nullptr);
    // Row 1 is out of range for a table with a single row.
    EXPECT_EQ(log.count("[ERROR] TFReader t.txt : idIndex 1 out of range 1"), 1);
    // A negative row also gives null.
    EXPECT_EQ(r.GetItem(-1, "id"), nullptr);
    EXPECT_TRUE(r.ContainsKey("name"));
    EXPECT_FALSE(r.ContainsKey("nope"));
    // A reader that never parsed anything answers with "absent" instead of failing.
    EXPECT_FALSE(TFReader().ContainsKey("id"));
    EXPECT_EQ(TFReader().GetItem(0, "id"), nullptr);
}

TEST(TFReader, TypedReads)
{
    // Row 0 is fully filled, row 1 is mostly empty cells, and row 2 holds out-of-range and odd
    // values.
    TFReader r = parse(
        "$s\tu\ti\tf\tb\tp\tc\tarr\n"
        "text\t-1\t-42\t2.5\tYes\t10,20\t1,2,3,4\t1,2,3\n"
        "\t\t\t\tno\t10\t1,2\t\n"
        "x\t70000\t7\t0\t1\t-3,4\t257,-1,3\t1,2,3,4,5,6,7,8,9,10,11\n");
    ASSERT_TRUE(r.valid());
    testsupport::LogCapture log;

    std::string s = "keep";
    EXPECT_TRUE(r.Read(0, "s", s));
    EXPECT_EQ(s, "text");
    EXPECT_TRUE(r.Read(1, "s", s));
    EXPECT_EQ(s, "") << "an empty cell reads as the empty text";
    s = "keep";
    EXPECT_FALSE(r.Read(0, "none", s));
    EXPECT_EQ(s, "keep");

    unsigned u = 9;
    int i = 9;
    unsigned short us = 9;
    float f = 9;
    EXPECT_TRUE(r.Read(0, "u", u));
    // -1 read into an unsigned wraps to 4294967295.
    EXPECT_EQ(u, 4294967295u);
    EXPECT_TRUE(r.Read(0, "i", i));
    EXPECT_EQ(i, -42);
    EXPECT_TRUE(r.Read(2, "u", us));
    // Only the low 16 bits fit: 70000 - 65536 = 4464.
    EXPECT_EQ(us, 70000 & 0xFFFF);
    EXPECT_TRUE(r.Read(0, "f", f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    // Empty and missing cells give false with 0.
    EXPECT_FALSE(r.Read(1, "u", u));
    EXPECT_EQ(u, 0u);
    i = 9;
    EXPECT_FALSE(r.Read(1, "i", i));
    EXPECT_EQ(i, 0);
    f = 9;
    EXPECT_FALSE(r.Read(5, "f", f));
    EXPECT_EQ(f, 0.0f);

    bool b = false;
    // "Yes" reads as true and "no" as false. Any other text reads as false with a log line, yet
    // the Read still succeeds.
    EXPECT_TRUE(r.Read(0, "b", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(r.Read(1, "b", b));
    EXPECT_FALSE(b);
    b = true;
    EXPECT_TRUE(r.Read(2, "b", b)) << "a cell holding 1 reads, logged, as false";
    EXPECT_FALSE(b);
    EXPECT_EQ(log.count("BAD TRUE FALSE file: t.txt field: b idx: 2"), 1);

    engine::CCPoint p;
    EXPECT_TRUE(r.Read(0, "p", p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    // Without a comma, x still takes 10 while y is set to 0, and the Read fails.
    EXPECT_FALSE(r.Read(1, "p", p)) << "no comma";
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 0);

    engine::ccColor3B c3{9, 9, 9};
    EXPECT_TRUE(r.Read(0, "c", c3)) << "four parts read as three";
    EXPECT_EQ((std::vector<int>{c3.r, c3.g, c3.b}), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(r.Read(1, "c", c3)) << "two parts";
    EXPECT_EQ(c3.r, 1);
    engine::ccColor4B c4{9, 9, 9, 9};
    // "257,-1,3" has too few parts for four channels, so the Read fails and c4 keeps its 9s.
    EXPECT_FALSE(r.Read(2, "c", c4));
    EXPECT_EQ(c4.r, 9);
    EXPECT_TRUE(r.Read(0, "c", c4));
    EXPECT_EQ(c4.a, 4);
    // 257 becomes 1, and -1 becomes 255.
    EXPECT_TRUE(r.Read(2, "c", c3)) << "parts are taken modulo 256";
    EXPECT_EQ((std::vector<int>{c3.r, c3.g, c3.b}), (std::vector<int>{1, 255, 3}));

    FixedArray<unsigned int, 10ul> arr;
    EXPECT_TRUE(r.Read(0, "arr", arr));
    // The array is not cleared, so two reads of three parts leave six values.
    EXPECT_TRUE(r.Read(0, "arr", arr)) << "appends without clearing";
    EXPECT_EQ(arr.size(), 6u);
    FixedArray<unsigned int, 10ul> full;
    // Eleven parts overflow a capacity of 10. The first ten are kept, and the throw on the
    // eleventh is caught and logged, so the Read fails.
    EXPECT_FALSE(r.Read(2, "arr", full));
    EXPECT_EQ(full.size(), 10u);
    EXPECT_EQ(full[9], 10u);
    EXPECT_EQ(log.count("CATCHED EXCEPTION !!! what = FixedArray array is full"), 1);
    FixedArray<unsigned int, 10ul> none;
    EXPECT_FALSE(r.Read(1, "arr", none));
    EXPECT_EQ(none.size(), 0u);
}

TEST(TFReader, NumbersReadAsAtoiReadsThem)
{
    // Each expected value is computed by std::atoi on the same text, so the reader must agree with
    // it on spaces, signs, trailing letters and values too large to fit.
    const char* const cells[] = {"42", "  42", "\v-5", "+7", "-0", "12abc", "abc", "-", "2147483647", "2147483648",
                                 "-2147483649", "4294967295", "9223372036854775807", "9223372036854775808",
                                 "99999999999999999999", "-9223372036854775808", "-99999999999999999999", "1e3"};
    std::string text = "$n\n";
    for (const char* c : cells) text += std::string(c) + "\n";
    TFReader r = parse(text);
    ASSERT_EQ(r.GetItemCount(), std::size(cells));
    for (unsigned row = 0; row < std::size(cells); ++row) {
        int v = 0;
        EXPECT_TRUE(r.Read(row, "n", v));
        EXPECT_EQ(v, std::atoi(cells[row])) << cells[row];
    }
    // A field name in a reused buffer is looked up by its text each time.
    TFReader two = parse("$a\tb\n1\t2\n");
    // The field name is looked up by its text on each call, so a lookup keyed on the pointer would
    // read "a" twice.
    char name[2] = "a";
    int a = 0, b = 0;
    two.Read(0, name, a);
    name[0] = 'b';
    two.Read(0, name, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST(TFReader, DecimalsReadAsAtofReadsThem)
{
    // The expectation is std::atof narrowed to float. It is compared bit for bit, so -0 and 0
    // differ; NaN is checked with isnan because NaN never compares equal.
    const char* const cells[] = {"1.5", "-0.25", "+.5", "5.", ".", "0", "-0", "0.1", "3.14159", "100000.0001",
                                 "123456789012345", "1234567890123456", "0.000000000000001", "0.0000000000000001",
                                 "99999999999999.9", "1e3", "2.5E-1", " 2.5", "0x10", "1.5abc", "1.2.3", "-", "+",
                                 "inf", "nan", "16777217", "0.30000000000000004"};
    std::string text = "$f\n";
    for (const char* c : cells) text += std::string(c) + "\n";
    TFReader r = parse(text);
    ASSERT_EQ(r.GetItemCount(), std::size(cells));
    for (unsigned row = 0; row < std::size(cells); ++row) {
        float v = 9;
        EXPECT_TRUE(r.Read(row, "f", v));
        const float expected = static_cast<float>(std::atof(cells[row]));
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(v)) << cells[row];
        else
            EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << cells[row] << ": " << v << " != " << expected;
    }
    // Many short decimals, as tables write them, round exactly as atof does.
    std::string many = "$f\n";
    std::vector<std::string> values;
    // A fixed-seed linear congruential generator makes the same 2000 values on every run. k % 3
    // puts zero to two zeros after the point; for example, whole 123, fraction 45 and k % 3 = 2
    // give "123.0045".
    unsigned seed = 7;
    for (int k = 0; k < 2000; ++k) {
        seed = seed * 1103515245u + 12345u;
        const unsigned whole = (seed >> 8) % 100000, fraction = (seed >> 3) % 1000;
        const char* sign = (seed & 1) ? "-" : "";
        values.push_back(sign + std::to_string(whole) + "." + std::string(k % 3, '0') + std::to_string(fraction));
        many += values.back() + "\n";
    }
    TFReader m = parse(many);
    ASSERT_EQ(m.GetItemCount(), values.size());
    for (unsigned row = 0; row < values.size(); ++row) {
        float v = 0;
        m.Read(row, "f", v);
        ASSERT_EQ(v, static_cast<float>(std::atof(values[row].c_str()))) << values[row];
    }
}

TEST(TFReader, LongAndShortLinesSplitAsAPlainSplitDoes)
{
    // Random lines of 0 to 300 bytes with TABs at random places (runs of
    // them, at line ends, at every offset of the reader's blocks), split by
    // the rules the hard way: at most as many cells as fields, the rest of
    // the line ignored, no cell after a TAB that ends the line.
    unsigned seed = 12345;
    // Returns a value from 0 to n - 1 and advances the shared seed.
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (unsigned fields : {1u, 2u, 3u, 9u, 40u}) {
        SCOPED_TRACE(fields);
        std::string text = "$";
        std::vector<std::string> names;
        for (unsigned f = 0; f < fields; ++f) {
            names.push_back("f" + std::to_string(f));
            text += (f ? "\t" : "") + names.back();
        }
        text += "\n";
        Rows expected;
        for (int line = 0; line < 300; ++line) {
            std::string data;
            // density sets how often TABs appear: each byte is a TAB with chance 1 in density.
            const unsigned length = 1 + next(300), density = 1 + next(12);
            for (unsigned k = 0; k < length; ++k) data += next(density) == 0 ? '\t' : static_cast<char>('a' + next(26));
            if (data[0] == '#' || data[0] == '$') data[0] = 'x';
            // One text ends without a line end, one ends its lines with CR LF
            // (both line ends are counted before the cells are cut).
            text += data + (line == 299 && fields == 9 ? "" : fields == 3 ? "\r\n" : "\n");
            std::vector<std::string> row;
            size_t start = 0;
            // The reference split gives at most `fields` cells, and a TAB that ends the line
            // starts no further cell. For example, "ab\t" with 2 fields gives {"ab", "<null>"},
            // and "a\t\tb" with 3 fields gives {"a", "", "b"}.
            while (row.size() < fields) {
                const size_t tab = data.find('\t', start);
                if (tab == std::string::npos) {
                    row.push_back(data.substr(start));
                    break;
                }
                row.push_back(data.substr(start, tab - start));
                start = tab + 1;
                if (start == data.size()) break;
            }
            while (row.size() < fields) row.push_back("<null>");
            expected.push_back(row);
        }
        std::vector<const char*> fieldNames;
        for (const std::string& n : names) fieldNames.push_back(n.c_str());
        testsupport::LogCapture log;
        TFReader r = parse(text);
        ASSERT_TRUE(r.valid()) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(cells(r, fieldNames), expected);
    }
}

TEST(TFReader, ResolvedColumnsReadAndLogAsNamedFields)
{
    TFReader r = parse("$id\tname\n7\tsword\n8\n");
    TFReader wide = parse("$a\tb\tc\td\n1\t2\t3\t4\n");
    // column() resolves a name to an index once, with -1 for an unknown name. foreign has index 3,
    // which is valid only in the four-field table.
    const TFReader::Column name = r.column("name"), missing = r.column("nope"), foreign = wide.column("d");
    EXPECT_EQ(name.index, 1);
    EXPECT_EQ(missing.index, -1);
    // A column is read by row number, or from a row found once: the same
    // cells, the same log lines.
    using ReadText = bool (*)(const TFReader&, unsigned long, const TFReader::Column&, std::string&);
    using ReadInt = bool (*)(const TFReader&, unsigned long, const TFReader::Column&, int&);
    struct Form {
        const char* what;
        ReadText text;
        ReadInt number;
    };
    const Form forms[] = {
        {"by row number",
         [](const TFReader& t, unsigned long row, const TFReader::Column& c, std::string& out) { return t.Read(row, c, out); },
         [](const TFReader& t, unsigned long row, const TFReader::Column& c, int& out) { return t.Read(row, c, out); }},
        {"from a row",
         [](const TFReader& t, unsigned long row, const TFReader::Column& c, std::string& out) {
             // row() finds the line once, and the column is then read from that line.
             return t.Read(t.row(row), c, out);
         },
         [](const TFReader& t, unsigned long row, const TFReader::Column& c, int& out) {
             return t.Read(t.row(row), c, out);
         }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        testsupport::LogCapture log;
        std::string s;
        EXPECT_TRUE(form.text(r, 0, name, s));
        EXPECT_EQ(s, "sword");
        // Line "8" has no name cell, so the read fails without logging anything.
        EXPECT_FALSE(form.text(r, 1, name, s)) << "a cell the line did not reach";
        EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
        int v = 9;
        EXPECT_FALSE(form.number(r, 0, missing, v));
        EXPECT_EQ(log.count("[ERROR] TFReader t.txt : fieldname \"nope\" not exit"), 1);
        EXPECT_FALSE(form.number(r, 2, name, v));
        EXPECT_EQ(log.count("[ERROR] TFReader t.txt : idIndex 2 out of range 2"), 1);
        // A column resolved against a wider table reads nothing past this
        // one's rows.
        EXPECT_FALSE(form.number(r, 0, foreign, v));
        EXPECT_EQ(v, 0);
        EXPECT_EQ(log.count("[CRITICAL ERROR] TFReader t.txt : subIndex 3 out of range 2"), 1);
        // A reader with no table fails without logging, so only the three lines counted next
        // appear.
        EXPECT_FALSE(form.number(TFReader(), 0, name, v));
        EXPECT_EQ(log.lines().size(), 3u) << ::testing::PrintToString(log.lines());
    }
}

TEST(TFReader, TextCellsKeepTheirTableAlive)
{
    TFReader::const_ref_string name;
    {
        TFReader r = parse("$id\tname\n7\tsword\n");
        ASSERT_TRUE(r.Read(0, "name", name));
        // Two references: the reader and the string read from it.
        EXPECT_EQ(r.table()->referenceCount(), 2);
        // Copying a reader shares the same table and raises its count.
        TFReader shared = r;
        EXPECT_EQ(r.table()->referenceCount(), 3);
    }
    ASSERT_NE(name.owner(), nullptr);
    // After both readers are gone, the string alone keeps the table and its text alive.
    EXPECT_EQ(name.owner()->referenceCount(), 1);
    TFReader::const_ref_string copy = name;
    EXPECT_EQ(name.owner()->referenceCount(), 2);
    // Assigning an empty string drops name's reference; copy still holds the table.
    name = TFReader::const_ref_string();
    EXPECT_STREQ(copy.c_str(), "sword");
    const TFReader::const_ref_string& same = copy;
    copy = same;  // self-assignment keeps the text
    EXPECT_STREQ(copy.c_str(), "sword");
}

TEST(TFReader, FilesPlainPackedAndBroken)
{
    TableDir dir;
    const std::string text = "$id\tname\n1\t\xE5\x89\x91\n2\tbow\n";
    // withBom puts the byte-order mark in front. A table without it is refused as "not UTF8", as
    // the cases below show.
    Bytes good = tabletest::withBom(text);
    Bytes packed = tables::tpkPack(good);

    // These variants are built from the packed bytes by cutting the end, flipping a payload byte,
    // undoing the mask on the first payload byte, or changing the stored size and the magic.
    Bytes truncated(packed.begin(), packed.begin() + static_cast<long>(packed.size()) - 6);
    Bytes corrupt = packed;
    corrupt[kTpkHeaderSize + 4] ^= 0xFF;
    Bytes unmasked = packed;
    unmasked[kTpkHeaderSize] ^= kTpkMaskByte;
    Bytes shortSize = packed;
    // Byte 4 is changed by one in each direction, which the cases below refuse as a stored size
    // too small or too large.
    shortSize[4] = static_cast<unsigned char>(shortSize[4] - 1);
    Bytes longSize = packed;
    longSize[4] = static_cast<unsigned char>(longSize[4] + 1);
    Bytes hugeSize = packed;
    hugeSize[7] = 0x10;  // 256 MiB and more
    Bytes noBomInside = tables::tpkPack(tabletest::bytesOf(text));
    Bytes badMagic = packed;
    // Byte 3 follows "tpk", so without it the file is no longer taken as a container and is read
    // as plain text, which lacks the mark.
    badMagic[3] = 'x';
    // A megabyte of field names and empty lines that would ask for half a
    // terabyte of cells.
    std::string wide = "$";
    for (int f = 0; f < 65536; ++f) wide += "f" + std::to_string(f) + "\t";
    Bytes manyCells = tabletest::withBom(wide + "\n1\n" + std::string(1u << 20, '\n'));

    struct Case {
        const char* what;
        Bytes bytes;
        const char* log;  // empty: the table loads
    };
    const Case cases[] = {
        {"plain", good, ""},
        {"packed", packed, ""},
        {"without the byte-order mark", tabletest::bytesOf(text), "Error is not UTF8"},
        {"just the byte-order mark", tabletest::withBom(""), "tab file is empty"},
        {"truncated container", truncated, "Error is invalid pkt"},
        {"corrupt container", corrupt, "Error is invalid pkt"},
        {"unmasked first byte", unmasked, "Error is invalid pkt"},
        {"stored size too small", shortSize, "Error is invalid pkt"},
        {"stored size too large", longSize, "Error is invalid pkt"},
        {"stored size beyond the limit", hugeSize, "above the limit"},
        {"container without the mark inside", noBomInside, "Error is not UTF8"},
        {"magic without its NUL", badMagic, "Error is not UTF8"},
        {"header only of a container", Bytes(packed.begin(), packed.begin() + 8), "Error is invalid pkt"},
        {"three bytes tpk", tabletest::bytesOf("tpk"), "Error is not UTF8"},
        {"more lines and fields than a table may have", manyCells, "cells a table may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("table.txt", c.bytes);
        testsupport::LogCapture log;
        TFReader r;
        r.create(path.c_str());
        // Every load, good or bad, logs exactly one "loading" line naming the path.
        EXPECT_EQ(log.count("loading the tabfile " + path), 1);
        if (*c.log) {
            EXPECT_FALSE(r.valid());
            EXPECT_EQ(log.count(c.log), 1) << ::testing::PrintToString(log.lines());
            // A refusal logs the loading line plus one reason; only the size-limit case logs one
            // extra line.
            EXPECT_EQ(log.lines().size(), std::strcmp(c.log, "above the limit") == 0 ? 3u : 2u);
        } else {
            ASSERT_TRUE(r.valid());
            EXPECT_EQ(cells(r, {"id", "name"}), (Rows{{"1", "\xE5\x89\x91"}, {"2", "bow"}}));
            // The table's name is the full path it was loaded from.
            EXPECT_EQ(r.table()->name(), path);
        }
    }

    // An empty or missing file leaves no table and says nothing more.
    for (const std::string& path : {dir.write("empty.txt", {}), dir.path() + "missing.txt"}) {
        testsupport::LogCapture log;
        TFReader r;
        r.create(path.c_str());
        EXPECT_FALSE(r.valid());
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// A downloaded table may end anywhere: a file cut after any byte reads
// the rows and the parts of cells it holds, or is refused with one line,
// read in place or copied (a file that ends in a line end is parsed in its
// own buffer). Lines longer than the wide compares and both line ends are
// in it, so every end of the text meets every way of reading it.
TEST(TFReader, FilesCutAfterAnyByteReadWhatTheyHold)
{
    TableDir dir;
    const std::string note(80, 'n');
    const std::string text = "$id\tname\tnote\r\n1\t\xE5\x89\x91\t" + note + "\r\n#\r\n2\tbow\t" + note + "\n";
    const Bytes whole = tabletest::withBom(text);
    const Rows full = {{"1", "\xE5\x89\x91", note}, {"2", "bow", note}};
    // Every prefix is tried, from zero bytes up to the whole file.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        const std::string path = dir.write("cut.txt", Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        testsupport::LogCapture log;
        TFReader r;
        r.create(path.c_str());
        if (!r.valid()) {
            // A refused prefix logs at most the loading line and one reason.
            EXPECT_LE(log.lines().size(), 2u) << ::testing::PrintToString(log.lines());
            continue;
        }
        EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        const Rows got = cells(r, {"id", "name", "note"});
        ASSERT_LE(got.size(), full.size());
        for (size_t row = 0; row < got.size(); ++row) {
            for (size_t col = 0; col < 3; ++col) {
                if (got[row][col] != "<null>") {
                    // A cell cut short must be the start of the full cell; a cell not reached must
                    // be absent, never wrong text.
                    EXPECT_EQ(full[row][col].compare(0, got[row][col].size(), got[row][col]), 0)
                        << "row " << row << " column " << col << ": " << got[row][col];
                }
            }
        }
    }
}

TEST(TpkContainer, UnpacksWithoutTouchingTheCallersBytes)
{
    Bytes plain = tabletest::withBom("$id\n1\n");
    Bytes packed = tables::tpkPack(plain);
    const Bytes before = packed;
    // out is prefilled so the test can see that the unpack replaces its contents instead of
    // appending.
    Bytes out{1, 2, 3};
    EXPECT_EQ(TryUnpackData(packed.data(), packed.size(), &out), kTpkOk);
    EXPECT_EQ(out, plain);
    // Unpacking must leave the input bytes unchanged, so the same buffer unpacks again below.
    EXPECT_EQ(packed, before);
    EXPECT_EQ(TryUnpackData(packed.data(), packed.size(), &out), kTpkOk) << "a second unpack of the same bytes";

    // Failures leave out as it was.
    struct Case {
        Bytes bytes;
        int result;
    };
    Bytes small = packed;
    // The stored size is raised by 3, so the unpacked length no longer matches it.
    small[4] = static_cast<unsigned char>(small[4] + 3);
    Bytes huge = packed;
    huge[7] = 0xFF;
    // Dropping the last 3 bytes cuts the compressed stream, which fails during inflation.
    Bytes cut(packed.begin(), packed.end() - 3);
    const Case cases[] = {
        {Bytes(packed.begin(), packed.begin() + 7), kTpkOk},  // too short for a container
        {tabletest::bytesOf("tpq\0abcdefgh"), kTpkOk},
        {small, kTpkSizeMismatch},
        {huge, kTpkTooLarge},
        {cut, kTpkInflateError},
        {Bytes(packed.begin(), packed.begin() + 9), kTpkInflateError},
    };
    for (const Case& c : cases) {
        // Every case, including input too short or with a wrong magic, which returns kTpkOk, must
        // leave the prefilled out untouched.
        Bytes result{9};
        EXPECT_EQ(TryUnpackData(c.bytes.data(), c.bytes.size(), &result), c.result);
        EXPECT_EQ(result, Bytes{9});
    }

    // An empty file packs and unpacks.
    Bytes empty = tables::tpkPack(Bytes{});
    EXPECT_EQ(TryUnpackData(empty.data(), empty.size(), &out), kTpkOk);
    EXPECT_TRUE(out.empty());
}

TEST(TpkContainer, LargeFilesRoundTrip)
{
    Bytes big;
    // A byte pattern that is not all zeros, so the round trip covers real compression over 300000
    // bytes.
    for (unsigned i = 0; i < 300000; ++i) big.push_back(static_cast<unsigned char>((i * 7919u) >> 3));
    Bytes packed = tables::tpkPack(big);
    Bytes out;
    ASSERT_EQ(TryUnpackData(packed.data(), packed.size(), &out), kTpkOk);
    EXPECT_EQ(out, big);
}

TEST(FixedArray, ThrowsWhenFullOrOutOfRange)
{
    FixedArray<unsigned int, 10ul> a;
    EXPECT_EQ(a.capacity(), 10u);
    for (unsigned v = 0; v < 10; ++v) a.push_back(v);
    try {
        // The eleventh push throws ccexception with this text and leaves the ten values in place.
        a.push_back(10);
        FAIL() << "no exception";
    } catch (const ccexception& e) {
        EXPECT_STREQ(e.what(), "FixedArray array is full");
    }
    EXPECT_EQ(a[9], 9u);
    // Indexes at and past the capacity both throw.
    for (unsigned long index : {10ul, 11ul}) {
        try {
            (void)a[index];
            FAIL() << "no exception";
        } catch (const ccexception& e) {
            EXPECT_STREQ(e.what(), "FixedArray out of range");
        }
    }
    FixedArray<unsigned int, 10ul> empty;
    // Indexing is checked against the filled size, so index 0 of an empty array throws even though
    // it is within capacity.
    EXPECT_THROW((void)empty[0], ccexception);
}

TEST(StrReader, ReadsBlocksAndFields)
{
    // ',' separates blocks and ':' separates fields inside a block, so the first block "1:two:3.5"
    // has three fields.
    StrReader r("1:two:3.5,4:5");
    EXPECT_EQ(r.SplitCount(), 3u);
    // The message is the exception text used when no block is left.
    StrReader first = r.ReadBlock("no block");
    unsigned one = 0;
    std::string two;
    float three = 0;
    // Each Get returns the reader, so calls chain and read fields in order.
    first.Get(one, "a").Get(two, "b").Get(three, "c");
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(two, "two");
    EXPECT_FLOAT_EQ(three, 3.5f);
    try {
        // A Get with no field left throws, using its message as the text.
        first.Get(one, "fourth field missing");
        FAIL() << "no exception";
    } catch (const ccexception& e) {
        EXPECT_STREQ(e.what(), "fourth field missing");
    }
    EXPECT_EQ(r.SplitCount(), 3u) << "counts the first block wherever the cursor is";

    std::string block = "keep";
    r.ReadBlock(block, "second");
    EXPECT_EQ(block, "4:5");
    block = "keep";
    // With no block left and a null message, nothing is thrown and out keeps its value.
    r.ReadBlock(block, nullptr);
    EXPECT_EQ(block, "keep") << "no block left, no message: out unchanged";
    // With a null message, an exhausted reader returns an empty reader instead of throwing.
    EXPECT_EQ(r.ReadBlock(nullptr).text(), "");
    EXPECT_THROW(r.ReadBlock("end"), ccexception);

    // A Get on a "," does not cross into the next block.
    StrReader whole("7,8");
    unsigned v = 0;
    // The first Get reads 7 and stops at the ','. The second Get yields 0.
    whole.Get(v, nullptr);
    EXPECT_EQ(v, 7u);
    v = 0;
    whole.Get(v, nullptr);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(whole.cursor(), 3u);
    // An empty first block, and an empty string, each count as one field.
    EXPECT_EQ(StrReader(",x").SplitCount(), 1u);
    EXPECT_EQ(StrReader("").SplitCount(), 1u);
}

#ifdef TPKPACK_BINARY
TEST(TpkContainer, PackingToolOutputReadsBackAsThePlainFile)
{
    TableDir dir;
    std::string text = "$id\tname\tnote\n";
    for (int i = 0; i < 500; ++i)
        text += std::to_string(i) + "\t\xE9\x93\xA0\xE7\x94\xB2" + std::to_string(i % 7) + "\tline " +
                std::to_string(i * 31) + "\r\n";
    const std::string plain = dir.table("plain.txt", text);
    const std::string packed = dir.path() + "packed.txt";
    const std::string back = dir.path() + "back.txt";
    // The tool packs the plain file, and "-d" unpacks the result again.
    ASSERT_EQ(std::system((std::string(TPKPACK_BINARY) + " " + plain + " " + packed).c_str()), 0);
    ASSERT_EQ(std::system((std::string(TPKPACK_BINARY) + " -d " + packed + " " + back).c_str()), 0);

    TFReader a, b, c;
    a.create(plain.c_str());
    b.create(packed.c_str());
    c.create(back.c_str());
    ASSERT_TRUE(a.valid());
    ASSERT_TRUE(b.valid());
    ASSERT_TRUE(c.valid());
    const std::vector<const char*> fields = {"id", "name", "note"};
    // The packed and the unpacked files must read cell for cell the same as the plain file.
    EXPECT_EQ(cells(b, fields), cells(a, fields));
    EXPECT_EQ(cells(c, fields), cells(a, fields));
    EXPECT_EQ(a.GetItemCount(), 500u);
}
#endif

} // namespace tf_reader_test
