#include "Classes/utility/TFReader.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Classes/TemplateData/GlobalStringDefineTableManager.h"
#include "Classes/utility/TpkContainer.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"

using engine::CCLog;

namespace {

constexpr size_t kMaxFieldNameLength = 127;
// The most cells (lines times fields) a table's cell array is made for: a
// few kilobytes of names and of empty lines must not ask for gigabytes.
constexpr size_t kMaxCells = size_t{1} << 24;

// The end of the line starting at p: the first CR or LF, or end. Texts
// without any CR (most) need only the LF search.
inline char* lineEnd(char* p, char* end, bool hasCR)
{
    char* lf = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    char* limit = lf ? lf : end;
    if (!hasCR) return limit;
    char* cr = static_cast<char*>(std::memchr(p, '\r', static_cast<size_t>(limit - p)));
    return cr ? cr : limit;
}

// How many times c occurs in [p, end).
inline size_t countByte(const char* p, const char* end, char c)
{
    size_t n = 0;
#if defined(__SSE2__)
    // Sixteen bytes a compare; one call for the whole text rather than one a
    // line. Each compare leaves -1 in the bytes that match, subtracted into
    // sixteen byte counters, which are added up (one sum of absolute
    // differences) before any of them can pass 255: no bit count per
    // compare, which without the POPCNT instruction is a library call.
    const __m128i wanted = _mm_set1_epi8(c);
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        __m128i counts = zero;
        for (int k = 0; k < 255 && end - p >= 16; ++k, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, wanted));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        n += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
    if (p == end) return n;
#endif
    while ((p = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p))))) {
        ++n;
        ++p;
    }
    return n;
}

// Cuts the data line [p, e) at TAB into at most fields cells (fields >= 1),
// stored from row[0]; returns how many. The last column ends at the next TAB
// like the others, and what follows it is ignored; a TAB just before the
// line end opens no cell.
// Cells are a few bytes long, so rather than search for each TAB, the line
// is taken 64 bytes at a time into one 64-bit mask with a bit per TAB byte,
// which is then walked: four 16-byte compares with SSE2, else (and near the
// text's end) a bit per byte gathered from each eight-byte word. Bytes up
// to limit may be read (never written) past the line end.
inline size_t splitCells(char* p, char* e, const char* limit, char** row, size_t fields)
{
    constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
    constexpr uint64_t kTabs = 0x0909090909090909ull;
    // Multiplying by this moves bit 8i of a word to bit 56 + i.
    constexpr uint64_t kGather = 0x0102040810204080ull;
    size_t col = 0;
    row[col++] = p;
    for (char* q = p; q < e; q += 64) {
        const size_t n = static_cast<size_t>(e - q);
        const size_t words = n >= 64 ? 8 : (n + 7) / 8;
        uint64_t mask = 0;
#if defined(__SSE2__)
        if (q + 64 <= limit) {
            // Sixteen bytes a compare where the vector unit is there.
            const __m128i tabs = _mm_set1_epi8('\t');
            for (int k = 0; k < 4; ++k) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * k));
                mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tabs))))
                        << (16 * k);
            }
        } else
#endif
        for (size_t w = 0; w < words; ++w) {
            const char* at = q + 8 * w;
            uint64_t word = 0;
            if (at + 8 <= limit)
                std::memcpy(&word, at, 8);
            else
                std::memcpy(&word, at, static_cast<size_t>(e - at));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            word = __builtin_bswap64(word);  // byte i of the text in bits 8i..8i+7
#endif
            const uint64_t x = word ^ kTabs;
            // 0x80 in exactly the bytes that held a TAB (no carry crosses
            // bytes), then one bit per byte.
            const uint64_t tabs = ~(((x & kLow) + kLow) | x | kLow);
            mask |= (((tabs >> 7) * kGather) >> 56) << (8 * w);
        }
        if (n < 64) mask &= (uint64_t{1} << n) - 1;  // nothing past the line end
        for (; mask; mask &= mask - 1) {
            char* tab = q + __builtin_ctzll(mask);
            *tab = '\0';
            if (col == fields || tab + 1 >= e) return col;
            row[col++] = tab + 1;
        }
    }
    return col;
}

// Past the line end at e (CR LF counts as one; the text's end is not
// passed).
inline char* pastLineEnd(char* e)
{
    if (*e == '\0') return e;
    if (*e == '\r' && e[1] == '\n') return e + 2;
    return e + 1;
}

} // namespace

// --- const_string ---------------------------------------------------------------------

bool const_string::operator<(const const_string& other) const
{
    return std::strcmp(str ? str : "", other.str ? other.str : "") < 0;
}

// --- const_ref_string -----------------------------------------------------------------

TFReader::const_ref_string::const_ref_string(const const_ref_string& other)
    : m_str(other.m_str), m_len(-1), m_owner(other.m_owner)
{
    if (m_owner) m_owner->retain();
}

TFReader::const_ref_string::const_ref_string(const_ref_string&& other) noexcept
    : m_str(other.m_str), m_len(-1), m_owner(other.m_owner)
{
    other.m_str = nullptr;
    other.m_owner = nullptr;
}

TFReader::const_ref_string& TFReader::const_ref_string::operator=(const const_ref_string& other)
{
    if (this != &other) assign(other.m_str, -1, other.m_owner);
    return *this;
}

TFReader::const_ref_string& TFReader::const_ref_string::operator=(const_ref_string&& other) noexcept
{
    if (this != &other) {
        if (m_owner) m_owner->release();
        m_str = other.m_str;
        m_len = -1;
        m_owner = other.m_owner;
        other.m_str = nullptr;
        other.m_owner = nullptr;
    }
    return *this;
}

TFReader::const_ref_string::~const_ref_string()
{
    if (m_owner) m_owner->release();
}

void TFReader::const_ref_string::assign(const char* text, int length, TabFileReaderEx* owner)
{
    // Retain first: the new owner may be the one released below.
    if (owner) owner->retain();
    if (m_owner) m_owner->release();
    m_owner = owner;
    m_str = text;
    m_len = length;
}

// --- TabFileReaderEx ------------------------------------------------------------------

TFReader::TabFileReaderEx::TabFileReaderEx(const char* name, const unsigned char* data, unsigned long length)
    : m_name(name ? name : ""), m_length(static_cast<unsigned int>(length))
{
    m_buffer = new char[length + 1];
    if (length) std::memcpy(m_buffer, data, length);
    m_buffer[length] = '\0';
    m_text = m_buffer;
}

TFReader::TabFileReaderEx::TabFileReaderEx(const char* name, unsigned char* buffer, unsigned long offset,
                                           unsigned long length)
    : m_name(name ? name : ""), m_length(static_cast<unsigned int>(length))
{
    m_buffer = reinterpret_cast<char*>(buffer);
    m_text = m_buffer + offset;
    m_text[length] = '\0';
}

TFReader::TabFileReaderEx::~TabFileReaderEx()
{
    delete[] m_cells;
    delete[] m_buffer;
}

void TFReader::TabFileReaderEx::release()
{
    if (--m_refCount <= 0) delete this;
}

TFReader::TabFileReaderEx* TFReader::TabFileReaderEx::adopt(unsigned char* buffer, unsigned long offset,
                                                            unsigned long length, const char* name)
{
    auto* table = new TabFileReaderEx(name, buffer, offset, length);
    if (!table->build()) {
        delete table;
        return nullptr;
    }
    return table;
}

TFReader::TabFileReaderEx* TFReader::TabFileReaderEx::parse(const unsigned char* data, unsigned long length,
                                                            const char* name)
{
    auto* table = new TabFileReaderEx(name, data, length);
    if (!table->build()) {
        delete table;
        return nullptr;
    }
    return table;
}

bool TFReader::TabFileReaderEx::readHeaderLine(char* line, char* end)
{
    // line points after the "$"; end is the line end (already NUL).
    unsigned int names = 0;
    char* p = line;
    for (unsigned int pos = 0;; ++pos) {
        char* tab = static_cast<char*>(std::memchr(p, '\t', static_cast<size_t>(end - p)));
        char* nameEnd = tab ? tab : end;
        const size_t nameLength = static_cast<size_t>(nameEnd - p);
        if (nameLength > kMaxFieldNameLength) {
            CCLog("[ERROR] TFReader %s : fieldname \"%s\" length >= 128", m_name.c_str(), p);
            return false;
        }
        if (nameLength == 0) {
            char* rest = p;
            while (rest < end && *rest == '\t') ++rest;
            if (rest < end) {
                CCLog("[ERROR] TFReader %s : find null fieldname at %d non-end line \"%s\"", m_name.c_str(),
                      static_cast<int>(pos), rest);
                return false;
            }
            break;
        }
        *nameEnd = '\0';
        auto inserted = m_fields.emplace(const_string(p), pos);
        if (!inserted.second)
            CCLog("[ERROR] TFReader %s : fieldname \"%s\" is duplicate at %d and %d", m_name.c_str(), p,
                  static_cast<int>(inserted.first->second), static_cast<int>(pos));
        ++names;
        if (!tab) break;
        p = tab + 1;
    }
    if (names == 0 || names != m_fields.size()) {
        CCLog("[ERROR] TFReader %s : fieldcout is invalid idx=%d and fieldset=%d", m_name.c_str(),
              static_cast<int>(names), static_cast<int>(m_fields.size()));
        return false;
    }
    return true;
}

bool TFReader::TabFileReaderEx::build()
{
    if (m_length == 0) {
        CCLog("[ERROR] TFReader %s : tab file is empty", m_name.c_str());
        return false;
    }
    // A NUL byte ends the text: nothing after it could be told from the
    // cuts the parser makes.
    char* end = m_text + std::strlen(m_text);

    // One walk over the lines: header lines fill the field index, data lines
    // after the first header are cut into cells in place. Every line end
    // becomes NUL. The cell array is sized once, for the most lines the text
    // can hold; what comments and blank lines leave unused is never touched.
    const bool hasCR = std::memchr(m_text, '\r', static_cast<size_t>(end - m_text)) != nullptr;
    const size_t lineBound = 1 + countByte(m_text, end, '\n') + (hasCR ? countByte(m_text, end, '\r') : 0);
    size_t fields = 0;
    unsigned int rows = 0;
    bool headerAfterData = false;
    char* p = m_text;
    while (p < end) {
        char* e = lineEnd(p, end, hasCR);
        char* next = pastLineEnd(e);
        const char kind = *p;
        for (char* z = e; z < next; ++z) *z = '\0';
        if (kind == '$') {
            if (!readHeaderLine(p + 1, e)) return false;
            // Data lines were counted before this header: the table has a
            // header in its middle, refused once the whole text is checked.
            if (rows > 0) headerAfterData = true;
        } else if (p < e && kind != '#' && !m_fields.empty()) {
            if (!m_cells) {
                fields = m_fields.size();
                if (lineBound > kMaxCells / fields) {
                    CCLog("[ERROR] TFReader %s : %zu lines of %zu fields are more than the %zu cells a table may have",
                          m_name.c_str(), lineBound, fields, kMaxCells);
                    return false;
                }
                m_cells = new char*[lineBound * fields];
            }
            if (rows >= lineBound) {
                // The count of line ends above is what sized the cells.
                CCLog("[CRITICAL ERROR] TFReader %s : more lines than the %zu counted", m_name.c_str(), lineBound);
                return false;
            }
            char** row = m_cells + static_cast<size_t>(rows) * fields;
            for (size_t col = splitCells(p, e, end + 1, row, fields); col < fields; ++col) row[col] = nullptr;
            ++rows;
        }
        p = next;
    }
    if (m_fields.empty() || rows == 0) {
        CCLog("[ERROR] TFReader %s : tab file is empty", m_name.c_str());
        return false;
    }
    if (headerAfterData) {
        CCLog("[ERROR] TFReader %s : validLineCount is %d limited, but a new readItemLine is appeared",
              m_name.c_str(), static_cast<int>(rows));
        return false;
    }
    m_rowCount = rows;
    m_fieldCount = static_cast<unsigned int>(fields);
    return true;
}

bool TFReader::TabFileReaderEx::hasField(const char* field) const
{
    return field && m_fields.count(const_string(field)) > 0;
}

int TFReader::TabFileReaderEx::columnOf(const char* field) const
{
    if (!field) return -1;
    auto it = m_fields.find(const_string(field));
    return it == m_fields.end() ? -1 : static_cast<int>(it->second);
}

int TFReader::TabFileReaderEx::findColumn(const char* field)
{
    FieldCacheEntry& slot = m_fieldCache[(reinterpret_cast<uintptr_t>(field) >> 3) % kFieldCacheSize];
    if (slot.key == field && std::strcmp(slot.name, field) == 0) return slot.column;
    auto it = m_fields.find(const_string(field));
    if (it == m_fields.end()) return -1;
    slot.key = field;
    slot.name = it->first.str;
    slot.column = static_cast<int>(it->second);
    return slot.column;
}

char* TFReader::TabFileReaderEx::GetItem(unsigned long row, const char* field)
{
    const int column = field ? findColumn(field) : -1;
    if (column < 0) {
        CCLog("[ERROR] TFReader %s : fieldname \"%s\" not exit", m_name.c_str(), field ? field : "");
        return nullptr;
    }
    if (row >= m_rowCount) {
        CCLog("[ERROR] TFReader %s : idIndex %d out of range %d", m_name.c_str(), static_cast<int>(row),
              static_cast<int>(m_rowCount));
        return nullptr;
    }
    const size_t fields = m_fields.size();
    if (static_cast<size_t>(column) >= fields) {
        CCLog("[CRITICAL ERROR] TFReader %s : subIndex %d out of range %d", m_name.c_str(), column,
              static_cast<int>(fields));
        return nullptr;
    }
    return m_cells[row * fields + static_cast<size_t>(column)];
}

// --- TFReader -------------------------------------------------------------------------

TFReader::TFReader(const TFReader& other) : m_table(other.m_table)
{
    if (m_table) m_table->retain();
}

TFReader& TFReader::operator=(const TFReader& other)
{
    if (other.m_table) other.m_table->retain();
    if (m_table) m_table->release();
    m_table = other.m_table;
    return *this;
}

TFReader::~TFReader()
{
    reset();
}

void TFReader::reset()
{
    if (m_table) m_table->release();
    m_table = nullptr;
}

void TFReader::create(const char* path)
{
    reset();
    CCLog("loading the tabfile %s", path ? path : "");
    unsigned long size = 0;
    unsigned char* raw = engine::CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
    if (!raw || size == 0) {
        delete[] raw;
        return;
    }
    const unsigned char* bytes = raw;
    unsigned long length = size;
    std::vector<unsigned char> unpacked;
    if (size >= 3 && std::memcmp(raw, "tpk", 3) == 0) {
        if (TryUnpackData(raw, size, &unpacked) != kTpkOk) {
            CCLog("File %s Error is invalid pkt", path);
            delete[] raw;
            return;
        }
        bytes = unpacked.data();
        length = unpacked.size();
    }
    if (length <= 2 || bytes[0] != 0xEF || bytes[1] != 0xBB || bytes[2] != 0xBF) {
        CCLog("File %s Error is not UTF8", path);
        delete[] raw;
        return;
    }
    reset();
    const unsigned char last = bytes[length - 1];
    if (bytes == raw && (last == '\n' || last == '\r')) {
        // The file's own buffer becomes the table: its final line end turns
        // into the terminating NUL, which ends that line all the same.
        m_table = TabFileReaderEx::adopt(raw, 3, length - 4, path);
        if (m_table) m_table->retain();
        return;
    }
    create(bytes + 3, length - 3, path);
    delete[] raw;
}

void TFReader::create(const unsigned char* data, unsigned long length, const char* name)
{
    reset();
    m_table = TabFileReaderEx::parse(data, length, name);
    if (m_table) m_table->retain();
}

unsigned int TFReader::GetItemCount() const
{
    return m_table ? m_table->rowCount() : 0;
}

bool TFReader::ContainsKey(const char* field) const
{
    return m_table && m_table->hasField(field);
}

const char* TFReader::GetItem(int row, const char* field) const
{
    if (!m_table) return nullptr;
    if (row < 0) {
        CCLog("[ERROR] TFReader %s : idIndex %d out of range %d", m_table->name().c_str(), row,
              static_cast<int>(m_table->rowCount()));
        return nullptr;
    }
    return m_table->GetItem(static_cast<unsigned long>(row), field);
}

// --- Typed reads ----------------------------------------------------------------------
//
// Missing (no table, unknown field, row out of range, a cell the line did
// not reach) reads as false. Numbers, flags, points and colours also read an
// empty cell as false; text reads it as the empty text.

namespace {

// The digits from s on, after the value v already read, as strtol
// saturates them, narrowed to int as atoi does.
int parseLong(const char* s, uint64_t v, bool negative)
{
    constexpr uint64_t kLongMax = static_cast<uint64_t>(LONG_MAX);
    bool over = false;
    for (; *s >= '0' && *s <= '9'; ++s) {
        if (over) continue;
        if (v > kLongMax / 10 + 1) {
            over = true;
            continue;
        }
        v = v * 10 + static_cast<uint64_t>(*s - '0');
        if (v > kLongMax + 1) over = true;
    }
    long value;
    if (negative)
        value = over || v > kLongMax ? LONG_MIN : -static_cast<long>(v);
    else
        value = over || v > kLongMax ? LONG_MAX : static_cast<long>(v);
    return static_cast<int>(value);
}

// atoi, without the locale machinery of strtol but with its results: leading
// white space, an optional sign, decimal digits; a value beyond the range of
// long saturates there before it is narrowed to int, as atoi does here.
// Inlined into the number reads, which call it for most cells of a table.
[[gnu::always_inline]] inline int parseInt(const char* s)
{
    // Most cells are short unsigned numbers: up to nine digits cannot
    // overflow, so they need none of the checks below.
    if (static_cast<unsigned char>(*s - '0') < 10) {
        uint32_t v = static_cast<uint32_t>(*s - '0');
        int digits = 1;
        for (++s; static_cast<unsigned char>(*s - '0') < 10 && digits < 9; ++s, ++digits)
            v = v * 10 + static_cast<uint32_t>(*s - '0');
        if (static_cast<unsigned char>(*s - '0') >= 10) return static_cast<int>(v);
        // Longer: go on with the general path from the digits read so far.
        return parseLong(s, v, false);
    }
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool negative = false;
    if (*s == '-') {
        negative = true;
        ++s;
    } else if (*s == '+') {
        ++s;
    }
    return parseLong(s, 0, negative);
}

// atof for the plain decimals tables hold ("1.5", "-3", ".25"): an optional
// sign, then digits with at most one point and nothing after them. With at
// most 15 digits the digits as a whole number and the power of ten that
// scales them are both exact doubles, so the one division rounds exactly as
// atof does. Anything else (more digits, an exponent, white space, hex,
// trailing text) is left to atof.
double parseFloat(const char* s)
{
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = s;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint64_t digits = 0;
    int count = 0, scale = 0;
    bool point = false;
    for (;; ++p) {
        const unsigned d = static_cast<unsigned char>(*p - '0');
        if (d < 10) {
            if (++count > 15) return std::atof(s);
            digits = digits * 10 + d;
            if (point) ++scale;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (*p != '\0' || count == 0) return std::atof(s);
    const double value = static_cast<double>(digits) / kPow10[scale];
    return negative ? -value : value;
}

// Splits text at "," into at most max parts, each read with atoi; returns
// the number of parts the text has (which may exceed max).
int splitInts(const char* text, int* values, int max)
{
    int parts = 0;
    const char* p = text;
    while (true) {
        if (parts < max) values[parts] = parseInt(p);
        ++parts;
        const char* comma = std::strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
    }
    return parts;
}

} // namespace

// Where a read finds its cell: by field name or by a resolved column.
// Both log a missing field or row as GetItem does.
TFReader::CellRef TFReader::ref(unsigned long row, const char* field) const
{
    return {m_table, row, field, m_table ? m_table->GetItem(row, field) : nullptr};
}


bool TFReader::readCell(const CellRef& c, std::string& out)
{
    if (!c.cell) return false;
    out.assign(c.cell);
    return true;
}

int TFReader::cellIntInFull(const char* cell)
{
    return parseInt(cell);
}

bool TFReader::readCell(const CellRef& c, float& out)
{
    out = 0.0f;
    if (!c.cell || !*c.cell) return false;
    out = static_cast<float>(parseFloat(c.cell));
    return true;
}

bool TFReader::readCell(const CellRef& c, bool& out)
{
    out = false;
    if (!c.cell || !*c.cell) return false;
    switch (*c.cell) {
    case 'T': case 'Y': case 't': case 'y':
        out = true;
        break;
    case 'F': case 'N': case 'f': case 'n':
        break;
    default:
        CCLog("BAD TRUE FALSE file: %s field: %s idx: %d", c.table->name().c_str(), c.field, static_cast<int>(c.row));
        break;
    }
    return true;
}

bool TFReader::readCell(const CellRef& c, engine::CCPoint& out)
{
    out = engine::CCPoint(0, 0);
    if (!c.cell || !*c.cell) return false;
    out.x = static_cast<float>(parseInt(c.cell));
    const char* comma = std::strchr(c.cell, ',');
    if (!comma) return false;
    out.y = static_cast<float>(parseInt(comma + 1));
    return true;
}

bool TFReader::readCell(const CellRef& c, engine::_ccColor3B& out)
{
    if (!c.cell || !*c.cell) return false;
    int v[3];
    if (splitInts(c.cell, v, 3) < 3) return false;
    out.r = static_cast<unsigned char>(v[0]);
    out.g = static_cast<unsigned char>(v[1]);
    out.b = static_cast<unsigned char>(v[2]);
    return true;
}

bool TFReader::readCell(const CellRef& c, engine::_ccColor4B& out)
{
    if (!c.cell || !*c.cell) return false;
    int v[4];
    if (splitInts(c.cell, v, 4) < 4) return false;
    out.r = static_cast<unsigned char>(v[0]);
    out.g = static_cast<unsigned char>(v[1]);
    out.b = static_cast<unsigned char>(v[2]);
    out.a = static_cast<unsigned char>(v[3]);
    return true;
}

bool TFReader::readCell(const CellRef& c, BaseFixedArray<unsigned int>& out)
{
    if (!c.cell || !*c.cell) return false;
    try {
        const char* p = c.cell;
        while (true) {
            out.push_back(static_cast<unsigned int>(parseInt(p)));
            const char* comma = std::strchr(p, ',');
            if (!comma) break;
            p = comma + 1;
        }
    } catch (const ccexception& e) {
        CCLog("CATCHED EXCEPTION !!! what = %s", e.what());
        return false;
    }
    return true;
}

bool TFReader::readCell(const CellRef& c, const_ref_string& out)
{
    if (!c.cell) return false;
    // Only a text in the language-pack form can be replaced; the test keeps
    // the lookup off the common path.
    if (c.cell[0] == '#' && c.cell[1] == '{') {
        const_ref_string translated;
        if (MyApplyLanguagePack(c.cell, &translated) == 1) {
            out = std::move(translated);
            return true;
        }
    }
    out.assign(c.cell, -1, c.table);
    return true;
}

TFReader::Column TFReader::column(const char* field) const
{
    Column c;
    c.name = field;
    c.index = m_table && field ? m_table->columnOf(field) : -1;
    return c;
}

char* TFReader::TabFileReaderEx::missingItemAt(unsigned long row, const Column& column)
{
    if (column.index < 0) return GetItem(row, column.name);  // logs the unknown name
    if (row >= m_rowCount) {
        CCLog("[ERROR] TFReader %s : idIndex %d out of range %d", m_name.c_str(), static_cast<int>(row),
              static_cast<int>(m_rowCount));
        return nullptr;
    }
    // A column resolved against another table.
    CCLog("[CRITICAL ERROR] TFReader %s : subIndex %d out of range %d", m_name.c_str(), column.index,
          static_cast<int>(m_fieldCount));
    return nullptr;
}
