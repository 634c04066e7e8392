#pragma once

// The tab-file reader. A table file is UTF-8 text (with a byte-order mark)
// of TAB-separated cells under a "$" header line of field names; "#" lines
// are comments. The whole text is copied once and cut in place: every field
// name and cell becomes a NUL-terminated string inside that copy, so reading
// a cell never allocates. The table (TabFileReaderEx) is shared and counted:
// it lives while a TFReader handle or a const_ref_string text taken from it
// still refers to it. Files may come packed in the "tpk" container, which
// create(path) unpacks without the caller noticing.
//
// Main thread only: the reference count is a plain integer.
#include <cstdint>
#include <map>
#include <string>

#include "Classes/utility/FixedArray.h"

namespace engine {
class CCPoint;
struct _ccColor3B;
struct _ccColor4B;
}

// A pointer to NUL-terminated text and its length (-1: not worked out).
// Ordered bytewise, as the field index and the string table need.
struct const_string {
    const char* str = nullptr;
    int len = -1;

    const_string() = default;
    const_string(const char* s, int n = -1) : str(s), len(n) {}
    bool operator<(const const_string& other) const;
};

class TFReader {
public:
    class TabFileReaderEx;

    // A field resolved to its column once, for loaders that read many rows.
    // A name the header lacks resolves to -1 and reads as missing (logged).
    struct Column {
        const char* name = nullptr;
        int index = -1;
    };

    // A text cell that keeps its table alive.
    class const_ref_string {
    public:
        const_ref_string() = default;
        const_ref_string(const const_ref_string& other);
        const_ref_string(const_ref_string&& other) noexcept;
        const_ref_string& operator=(const const_ref_string& other);
        const_ref_string& operator=(const_ref_string&& other) noexcept;
        ~const_ref_string();

        // The text, or null when none was read.
        const char* c_str() const { return m_str; }
        // The text, or "" when none was read.
        const char* text() const { return m_str ? m_str : ""; }
        bool empty() const { return !m_str || !*m_str; }
        int length() const { return m_len; }
        TabFileReaderEx* owner() const { return m_owner; }

        // Points at text inside owner (which gains a reference), or at text
        // that needs no owner (null owner).
        void assign(const char* text, int length, TabFileReaderEx* owner);

    private:
        const char* m_str = nullptr;
        int m_len = -1;
        TabFileReaderEx* m_owner = nullptr;
    };

    class TabFileReaderEx {
    public:
        // Parses length bytes of table text (without the byte-order mark).
        // Null on failure, after logging why.
        static TabFileReaderEx* parse(const unsigned char* data, unsigned long length, const char* name);
        // The same without a copy: takes buffer (allocated with new[]), whose
        // text starts at offset, runs length bytes and is followed by a NUL
        // byte inside the buffer. The buffer is freed on failure too.
        static TabFileReaderEx* adopt(unsigned char* buffer, unsigned long offset, unsigned long length,
                                      const char* name);

        void retain() { ++m_refCount; }
        void release();
        int referenceCount() const { return m_refCount; }

        const std::string& name() const { return m_name; }
        unsigned int rowCount() const { return m_rowCount; }
        unsigned int fieldCount() const { return static_cast<unsigned int>(m_fields.size()); }
        bool hasField(const char* field) const;
        // Column of a field, or -1 when the header lacks it (not logged).
        int columnOf(const char* field) const;

        // The cell text; null (and logged) for an unknown field or a row out
        // of range; null (not logged) for a cell the data line did not reach.
        char* GetItem(unsigned long row, const char* field);
        // The same for a resolved column. Loaders read every cell of a large
        // table this way, so the found cell costs no call.
        [[gnu::always_inline]] char* GetItemAt(unsigned long row, const Column& column)
        {
            if (column.index >= 0 && static_cast<unsigned int>(column.index) < m_fieldCount && row < m_rowCount)
                return m_cells[row * m_fieldCount + static_cast<unsigned int>(column.index)];
            return missingItemAt(row, column);
        }
        // The cells of a row (fieldCount() of them), or null for a row out
        // of range.
        char** rowCells(unsigned long row) const
        {
            return row < m_rowCount ? m_cells + row * m_fieldCount : nullptr;
        }
        // GetItemAt for a column or row the table lacks: logs as GetItem.
        char* missingItemAt(unsigned long row, const Column& column);

    private:
        TabFileReaderEx(const char* name, const unsigned char* data, unsigned long length);
        TabFileReaderEx(const char* name, unsigned char* buffer, unsigned long offset, unsigned long length);
        ~TabFileReaderEx();
        TabFileReaderEx(const TabFileReaderEx&) = delete;
        TabFileReaderEx& operator=(const TabFileReaderEx&) = delete;

        bool build();
        bool readHeaderLine(char* line, char* end);
        // The column of a field name, or -1. Loaders ask for the same names
        // row after row, mostly as the same literal pointers: a small cache
        // keyed by the pointer (checked against the name, since a caller's
        // buffer may hold another name next time) spares the index lookup.
        int findColumn(const char* field);

        struct FieldCacheEntry {
            const char* key = nullptr;   // the caller's pointer
            const char* name = nullptr;  // the field name in the text
            int column = -1;
        };
        static constexpr unsigned kFieldCacheSize = 64;
        FieldCacheEntry m_fieldCache[kFieldCacheSize];

        std::string m_name;
        int m_refCount = 0;
        unsigned int m_length = 0;
        char* m_buffer = nullptr;  // owned; the text starts inside it
        char* m_text = nullptr;
        std::map<const_string, unsigned int> m_fields;
        unsigned int m_rowCount = 0;
        unsigned int m_fieldCount = 0;  // columns per row of m_cells
        char** m_cells = nullptr;
    };

    TFReader() = default;
    TFReader(const TFReader& other);
    TFReader& operator=(const TFReader& other);
    ~TFReader();

    // Reads a table file through the file utilities, unpacking a "tpk"
    // container. On any failure (logged) the handle holds no table.
    void create(const char* path);
    // Parses table text (after the byte-order mark) as a table named name.
    void create(const unsigned char* data, unsigned long length, const char* name);

    bool valid() const { return m_table != nullptr; }
    TabFileReaderEx* table() const { return m_table; }
    void reset();

    unsigned int GetItemCount() const;
    bool ContainsKey(const char* field) const;
    const char* GetItem(int row, const char* field) const;

    // The column of a field, resolved once.
    Column column(const char* field) const;

    // Typed cell reads, by field name or by resolved column. Each returns
    // true when a value was read. A missing cell (no table, unknown field,
    // row out of range, a cell the line did not reach) reads as false;
    // numbers, flags, points and colours also read an empty cell as false,
    // text reads it as the empty text. Supported types: std::string, int,
    // unsigned int, unsigned short, float, bool (T/Y/t/y true, F/N/f/n
    // false, anything else false and logged), engine::CCPoint ("x,y"),
    // engine::_ccColor3B and _ccColor4B ("r,g,b[,a]"), BaseFixedArray of
    // unsigned int ("a,b,..."; a full array logs and reads false), and
    // const_ref_string: text cells are offered to the language pack first,
    // and a text it supplies keeps the string table alive instead of this
    // table.
    template <class T>
    bool Read(unsigned long row, const char* field, T& out) const
    {
        return readCell(ref(row, field), out);
    }
    // Inlined: a loader reads every cell of a large table this way.
    template <class T>
    [[gnu::always_inline]] bool Read(unsigned long row, const Column& column, T& out) const
    {
        return readCell(ref(row, column), out);
    }

    // One row of the table, found once for a loader that reads many of its
    // columns: each read then checks only its column. A row out of range
    // (or no table) reads every column as missing, logged as by row number.
    struct Row {
        TabFileReaderEx* table = nullptr;
        unsigned long index = 0;
        char** cells = nullptr;  // null: out of range
        unsigned int fieldCount = 0;
    };
    Row row(unsigned long index) const
    {
        Row r;
        r.table = m_table;
        r.index = index;
        if (m_table) {
            r.cells = m_table->rowCells(index);
            r.fieldCount = r.cells ? m_table->fieldCount() : 0;
        }
        return r;
    }
    template <class T>
    [[gnu::always_inline]] bool Read(const Row& row, const Column& column, T& out) const
    {
        char* cell = static_cast<unsigned int>(column.index) < row.fieldCount
                         ? row.cells[static_cast<unsigned int>(column.index)]
                         : (row.table ? row.table->missingItemAt(row.index, column) : nullptr);
        return readCell(CellRef{row.table, row.index, column.name, cell}, out);
    }

private:
    // A cell found by a read, with what its log lines name.
    struct CellRef {
        TabFileReaderEx* table;
        unsigned long row;
        const char* field;
        char* cell;
    };
    CellRef ref(unsigned long row, const char* field) const;
    [[gnu::always_inline]] CellRef ref(unsigned long row, const Column& column) const
    {
        return {m_table, row, column.name, m_table ? m_table->GetItemAt(row, column) : nullptr};
    }
    static bool readCell(const CellRef& c, std::string& out);
    // The numbers are most of the cells a load reads: their reads are
    // inline, and so is the conversion of the common cell, a short
    // unsigned number (up to nine digits cannot overflow); any other goes
    // to atoi's full conversion.
    [[gnu::always_inline]] static int cellInt(const char* cell)
    {
        unsigned d = static_cast<unsigned char>(*cell - '0');
        if (d >= 10) return cellIntInFull(cell);
        uint32_t v = d;
        for (int digits = 1; digits < 9; ++digits) {
            d = static_cast<unsigned char>(cell[digits] - '0');
            if (d >= 10) return static_cast<int>(v);
            v = v * 10 + d;
        }
        return static_cast<unsigned char>(cell[9] - '0') >= 10 ? static_cast<int>(v) : cellIntInFull(cell);
    }
    static int cellIntInFull(const char* cell);
    [[gnu::always_inline]] static bool readCell(const CellRef& c, int& out)
    {
        out = 0;
        if (!c.cell || !*c.cell) return false;
        out = cellInt(c.cell);
        return true;
    }
    [[gnu::always_inline]] static bool readCell(const CellRef& c, unsigned int& out)
    {
        int value = 0;
        const bool ok = readCell(c, value);
        out = static_cast<unsigned int>(value);
        return ok;
    }
    [[gnu::always_inline]] static bool readCell(const CellRef& c, unsigned short& out)
    {
        int value = 0;
        const bool ok = readCell(c, value);
        out = static_cast<unsigned short>(value & 0xFFFF);
        return ok;
    }
    static bool readCell(const CellRef& c, float& out);
    static bool readCell(const CellRef& c, bool& out);
    static bool readCell(const CellRef& c, engine::CCPoint& out);
    static bool readCell(const CellRef& c, engine::_ccColor3B& out);
    static bool readCell(const CellRef& c, engine::_ccColor4B& out);
    static bool readCell(const CellRef& c, BaseFixedArray<unsigned int>& out);
    static bool readCell(const CellRef& c, const_ref_string& out);

    TabFileReaderEx* m_table = nullptr;
};

// Reads the table file at path into r; false (logged) when none was read.
inline bool openTable(TFReader& r, const char* path)
{
    r.create(path);
    return r.valid();
}
