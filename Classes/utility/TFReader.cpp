#include "Classes/utility/TFReader.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Classes/TemplateData/GlobalStringDefineTableManager.h"
#include "Classes/utility/TpkContainer.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"

using engine::CCLog;

namespace {

constexpr size_t kMaxFieldNameLength = 127;

// The end of the line starting at p: the first CR or LF, or end.
inline char* lineEnd(char* p, char* end)
{
    // Two vectorised searches beat a byte loop; most files use LF only, so
    // the CR search is cut to the LF's line.
    char* lf = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    char* limit = lf ? lf : end;
    char* cr = static_cast<char*>(std::memchr(p, '\r', static_cast<size_t>(limit - p)));
    return cr ? cr : limit;
}

// Past the line end at e (CR LF counts as one).
inline char* nextLine(char* e, char* end)
{
    if (e >= end) return end;
    if (*e == '\r' && e + 1 < end && e[1] == '\n') return e + 2;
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

TFReader::const_ref_string& TFReader::const_ref_string::operator=(const const_ref_string& other)
{
    if (this != &other) assign(other.m_str, -1, other.m_owner);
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
    m_text = new char[length + 1];
    if (length) std::memcpy(m_text, data, length);
    m_text[length] = '\0';
}

TFReader::TabFileReaderEx::~TabFileReaderEx()
{
    delete[] m_cells;
    delete[] m_text;
}

void TFReader::TabFileReaderEx::release()
{
    if (--m_refCount <= 0) delete this;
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

    // First pass: header lines, and a count of the data lines after the
    // first header. Line ends become NUL here, so the second pass walks
    // NUL-terminated lines.
    unsigned int counted = 0;
    char* firstData = nullptr;
    for (char* p = m_text; p < end;) {
        char* e = lineEnd(p, end);
        char* next = nextLine(e, end);
        const char kind = p < e ? *p : '\0';
        for (char* q = e; q < next; ++q) *q = '\0';
        if (kind == '$') {
            if (!readHeaderLine(p + 1, e)) return false;
        } else if (kind != '\0' && kind != '#' && !m_fields.empty()) {
            if (!firstData) firstData = p;
            ++counted;
        }
        p = next;
    }
    if (m_fields.empty() || counted == 0) {
        CCLog("[ERROR] TFReader %s : tab file is empty", m_name.c_str());
        return false;
    }

    const size_t fields = m_fields.size();
    m_cells = new char*[static_cast<size_t>(counted) * fields];

    // Second pass: split the rows into cells.
    unsigned int rows = 0;
    for (char* p = firstData; p < end;) {
        char* e = p + std::strlen(p);
        char* next = e + 1;
        if (*p == '\0' || *p == '#') {
            p = next;
            continue;
        }
        if (rows == counted) {
            CCLog("[ERROR] TFReader %s : validLineCount is %d limited, but a new readItemLine is appeared",
                  m_name.c_str(), static_cast<int>(counted));
            return false;
        }
        char** row = m_cells + static_cast<size_t>(rows) * fields;
        size_t col = 0;
        char* cell = p;
        for (; col < fields; ++col) {
            row[col] = cell;
            char* tab = static_cast<char*>(std::memchr(cell, '\t', static_cast<size_t>(e - cell)));
            if (!tab) {
                ++col;
                break;
            }
            *tab = '\0';
            cell = tab + 1;
            if (cell >= e) {  // a TAB just before the line end opens no cell
                ++col;
                break;
            }
        }
        for (; col < fields; ++col) row[col] = nullptr;
        ++rows;
        p = next;
    }
    if (rows != counted) {
        CCLog("[ERROR] TFReader %s : validLineCount is %d but readItemLine is %d", m_name.c_str(),
              static_cast<int>(counted), static_cast<int>(rows));
        return false;
    }
    m_rowCount = rows;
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

char* TFReader::TabFileReaderEx::GetItem(unsigned long row, const char* field)
{
    auto it = field ? m_fields.find(const_string(field)) : m_fields.end();
    if (it == m_fields.end()) {
        CCLog("[ERROR] TFReader %s : fieldname \"%s\" not exit", m_name.c_str(), field ? field : "");
        return nullptr;
    }
    if (row >= m_rowCount) {
        CCLog("[ERROR] TFReader %s : idIndex %d out of range %d", m_name.c_str(), static_cast<int>(row),
              static_cast<int>(m_rowCount));
        return nullptr;
    }
    if (it->second >= m_fields.size()) {
        CCLog("[CRITICAL ERROR] TFReader %s : subIndex %d out of range %d", m_name.c_str(),
              static_cast<int>(it->second), static_cast<int>(m_fields.size()));
        return nullptr;
    }
    return m_cells[row * m_fields.size() + it->second];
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

inline char* cellOf(TFReader::TabFileReaderEx* table, unsigned long row, const char* field)
{
    return table ? table->GetItem(row, field) : nullptr;
}

// Splits text at "," into at most max parts, each read with atoi; returns
// the number of parts the text has (which may exceed max).
int splitInts(const char* text, int* values, int max)
{
    int parts = 0;
    const char* p = text;
    while (true) {
        if (parts < max) values[parts] = std::atoi(p);
        ++parts;
        const char* comma = std::strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
    }
    return parts;
}

} // namespace

bool TFReader::Read(unsigned long row, const char* field, std::string& out) const
{
    const char* cell = cellOf(m_table, row, field);
    if (!cell) return false;
    out.assign(cell);
    return true;
}

bool TFReader::Read(unsigned long row, const char* field, int& out) const
{
    out = 0;
    const char* cell = cellOf(m_table, row, field);
    if (!cell || !*cell) return false;
    out = std::atoi(cell);
    return true;
}

bool TFReader::Read(unsigned long row, const char* field, unsigned int& out) const
{
    int value = 0;
    const bool ok = Read(row, field, value);
    out = static_cast<unsigned int>(value);
    return ok;
}

bool TFReader::Read(unsigned long row, const char* field, unsigned short& out) const
{
    int value = 0;
    const bool ok = Read(row, field, value);
    out = static_cast<unsigned short>(value & 0xFFFF);
    return ok;
}

bool TFReader::Read(unsigned long row, const char* field, float& out) const
{
    out = 0.0f;
    const char* cell = cellOf(m_table, row, field);
    if (!cell || !*cell) return false;
    out = static_cast<float>(std::atof(cell));
    return true;
}

bool TFReader::Read(unsigned long row, const char* field, bool& out) const
{
    out = false;
    const char* cell = cellOf(m_table, row, field);
    if (!cell || !*cell) return false;
    switch (*cell) {
    case 'T': case 'Y': case 't': case 'y':
        out = true;
        break;
    case 'F': case 'N': case 'f': case 'n':
        break;
    default:
        CCLog("BAD TRUE FALSE file: %s field: %s idx: %d", m_table->name().c_str(), field, static_cast<int>(row));
        break;
    }
    return true;
}

bool TFReader::Read(unsigned long row, const char* field, engine::CCPoint& out) const
{
    out = engine::CCPoint(0, 0);
    const char* cell = cellOf(m_table, row, field);
    if (!cell || !*cell) return false;
    out.x = static_cast<float>(std::atoi(cell));
    const char* comma = std::strchr(cell, ',');
    if (!comma) return false;
    out.y = static_cast<float>(std::atoi(comma + 1));
    return true;
}

bool TFReader::Read(unsigned long row, const char* field, engine::_ccColor3B& out) const
{
    const char* cell = cellOf(m_table, row, field);
    if (!cell || !*cell) return false;
    int v[3];
    if (splitInts(cell, v, 3) < 3) return false;
    out.r = static_cast<unsigned char>(v[0]);
    out.g = static_cast<unsigned char>(v[1]);
    out.b = static_cast<unsigned char>(v[2]);
    return true;
}

bool TFReader::Read(unsigned long row, const char* field, engine::_ccColor4B& out) const
{
    const char* cell = cellOf(m_table, row, field);
    if (!cell || !*cell) return false;
    int v[4];
    if (splitInts(cell, v, 4) < 4) return false;
    out.r = static_cast<unsigned char>(v[0]);
    out.g = static_cast<unsigned char>(v[1]);
    out.b = static_cast<unsigned char>(v[2]);
    out.a = static_cast<unsigned char>(v[3]);
    return true;
}

bool TFReader::Read(unsigned long row, const char* field, BaseFixedArray<unsigned int>& out) const
{
    const char* cell = cellOf(m_table, row, field);
    if (!cell || !*cell) return false;
    try {
        const char* p = cell;
        while (true) {
            out.push_back(static_cast<unsigned int>(std::atoi(p)));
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

bool TFReader::Read(unsigned long row, const char* field, const_ref_string& out) const
{
    char* cell = cellOf(m_table, row, field);
    if (!cell) return false;
    const_ref_string translated;
    if (MyApplyLanguagePack(cell, &translated) == 1)
        out = translated;
    else
        out.assign(cell, -1, m_table);
    return true;
}
