/*
 * Reads comma-separated blocks and colon-separated fields from a text, keeping one cursor into it.
 * Every failed read moves the cursor to the end, so later reads fail as well.
 */
#include "Classes/utility/StrReader.h"

#include <cstdlib>

#include "Classes/ccexception.h"

unsigned int StrReader::SplitCount() const
{
    // Counts the colons before the first comma. For example, "a:b:c,d" gives 3.
    unsigned int count = 1;
    for (char c : m_text) {
        if (c == ',') break;
        if (c == ':') ++count;
    }
    return count;
}

StrReader StrReader::ReadBlock(const char* message)
{
    std::string block;
    // Clamping the cursor keeps it at the text size even if it was past it.
    if (m_cursor >= m_text.size()) {
        m_cursor = static_cast<unsigned int>(m_text.size());
        if (message) throw ccexception(message);
        return StrReader();
    }
    ReadBlock(block, message);
    return StrReader(std::move(block));
}

StrReader& StrReader::ReadBlock(std::string& out, const char* message)
{
    if (m_cursor >= m_text.size()) {
        m_cursor = static_cast<unsigned int>(m_text.size());
        if (message) throw ccexception(message);
        return *this;
    }
    size_t end = m_text.find(',', m_cursor);
    if (end == std::string::npos) {
        out.assign(m_text, m_cursor, std::string::npos);
        m_cursor = static_cast<unsigned int>(m_text.size());
    } else {
        out.assign(m_text, m_cursor, end - m_cursor);
        // Steps over the comma. For example, on "1:2,3" the block is "1:2" and the cursor goes to
        // 4.
        m_cursor = static_cast<unsigned int>(end + 1);
    }
    return *this;
}

bool StrReader::nextField(std::string& field, const char* message)
{
    // A comma at the cursor ends the block, so the field is missing and not empty.
    if (m_cursor >= m_text.size() || m_text[m_cursor] == ',') {
        m_cursor = static_cast<unsigned int>(m_text.size());
        if (message) throw ccexception(message);
        return false;
    }
    size_t end = m_text.find_first_of(",:", m_cursor);
    if (end == std::string::npos) end = m_text.size();
    field.assign(m_text, m_cursor, end - m_cursor);
    m_cursor = static_cast<unsigned int>(end);
    // Only a colon is consumed. A following Get therefore stops at a comma until ReadBlock passes
    // it.
    if (end < m_text.size() && m_text[end] == ':') ++m_cursor;
    return true;
}

StrReader& StrReader::Get(std::string& out, const char* message)
{
    std::string field;
    if (nextField(field, message)) out = field;
    return *this;
}

StrReader& StrReader::Get(unsigned int& out, const char* message)
{
    std::string field;
    // atoi takes the leading number, so "12x" reads 12, and "-1" wraps to the largest unsigned
    // value.
    if (nextField(field, message)) out = static_cast<unsigned int>(std::atoi(field.c_str()));
    return *this;
}

StrReader& StrReader::Get(float& out, const char* message)
{
    std::string field;
    if (nextField(field, message)) out = static_cast<float>(std::atof(field.c_str()));
    return *this;
}
