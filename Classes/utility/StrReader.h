#pragma once

// A cursor over the small text format that some table cells and interface
// strings use: blocks separated by ",", and inside a block, fields separated
// by ":". Read a block with ReadBlock, then its fields with Get on the reader
// that ReadBlock returns. A read past the end throws ccexception with the
// caller's message; with a null message it quietly leaves the output alone.
#include <string>

class StrReader {
public:
    StrReader() = default;
    explicit StrReader(std::string text) : m_text(std::move(text)) {}

    // Number of ":"-separated fields in the first block of the whole text,
    // wherever the cursor stands (an empty first block counts as one field).
    unsigned int SplitCount() const;

    // The text from the cursor to the next "," (or the end) as a new reader;
    // the cursor moves past that ",". At the end: throws ccexception(message),
    // or gives an empty reader when message is null.
    StrReader ReadBlock(const char* message);
    // The same, copying the block into out (left unchanged at the end).
    StrReader& ReadBlock(std::string& out, const char* message);

    // The next field (up to ",", ":" or the end) as text, atoi or atof. A ":"
    // after the field is consumed, a "," is not. At the end of the text or on
    // a ",": the cursor moves to the end and message is thrown when not null.
    StrReader& Get(std::string& out, const char* message);
    StrReader& Get(unsigned int& out, const char* message);
    StrReader& Get(float& out, const char* message);

    unsigned int cursor() const { return m_cursor; }
    const std::string& text() const { return m_text; }

private:
    // The next field's text, or false (after moving to the end and throwing
    // when asked) when there is none.
    bool nextField(std::string& field, const char* message);

    unsigned int m_cursor = 0;
    std::string m_text;
};
