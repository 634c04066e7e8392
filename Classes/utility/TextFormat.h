#pragma once

// Texts made from string-table formats, which come from data files: a
// filler that takes only the arguments given, converted to what each
// conversion asks for, so a text with more or other conversions than
// expected shows blanks instead of reading beyond them; and a cut of UTF-8
// text to a byte budget that never splits a character.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

// One argument of a string-table format.
struct FmtArg {
    enum Kind { kInt, kDouble, kText } kind;
    long long i = 0;
    double d = 0;
    std::string s;
    FmtArg(int v) : kind(kInt), i(v) {}
    FmtArg(unsigned int v) : kind(kInt), i(v) {}
    FmtArg(double v) : kind(kDouble), d(v) {}
    FmtArg(const std::string& v) : kind(kText), s(v) {}
    FmtArg(const char* v) : kind(kText), s(v ? v : "") {}
};

// printf-style filling that takes each conversion's value from the
// arguments, in order, converted to what the conversion asks for. A
// conversion without an argument left, and %n, %p and '*' widths, show
// nothing; widths and precisions are held to three digits.
std::string safeFormat(const std::string& format, const FmtArg* first, const FmtArg* last);
inline std::string safeFormat(const std::string& format, std::initializer_list<FmtArg> args)
{
    return safeFormat(format, args.begin(), args.end());
}
inline std::string safeFormat(const std::string& format, const std::vector<FmtArg>& args)
{
    return safeFormat(format, args.data(), args.data() + args.size());
}

// The longest start of the text that fits in maxBytes bytes and ends on a
// character boundary: a multi-byte UTF-8 character that would be cut is
// left out whole.
std::string utf8Prefix(const std::string& text, size_t maxBytes);
