#pragma once

// Texts made from string-table formats, which come from data files and can
// arrive through an update: a filler that checks the text's conversions
// against the arguments given before it fills anything, so a text that asks
// for more, fewer or other values than the caller has is shown as it
// stands; and a cut of UTF-8 text to a byte budget that never splits a
// character. Every screen formats table texts through safeFormat; a text
// that came from the server is only ever an argument, never the format.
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
    FmtArg(long v) : kind(kInt), i(v) {}
    FmtArg(unsigned long v) : kind(kInt), i(static_cast<long long>(v)) {}
    FmtArg(long long v) : kind(kInt), i(v) {}
    FmtArg(unsigned long long v) : kind(kInt), i(static_cast<long long>(v)) {}
    FmtArg(double v) : kind(kDouble), d(v) {}
    FmtArg(const std::string& v) : kind(kText), s(v) {}
    FmtArg(const char* v) : kind(kText), s(v ? v : "") {}
};

// printf-style filling, checked first: the text must hold exactly one
// conversion per argument, in order, each of the argument's kind (d, i, u,
// x, X, o and c take integers, f, e, g and a numbers, s texts; length
// modifiers are ignored, the filler widens by itself). A text that does
// not fit its arguments, or that holds %n, %p, a '*' width, a numbered
// argument or a width or precision of more than three digits, is returned
// unformatted with one log line.
std::string safeFormat(const std::string& format, const FmtArg* first, const FmtArg* last);
inline std::string safeFormat(const std::string& format, std::initializer_list<FmtArg> args)
{
    return safeFormat(format, args.begin(), args.end());
}
inline std::string safeFormat(const std::string& format, const std::vector<FmtArg>& args)
{
    return safeFormat(format, args.data(), args.data() + args.size());
}

// Whether the text holds exactly one conversion per kind, in order, each
// of that kind, under the rules of safeFormat; when not, why says why. For
// a text that is checked once and then filled many times.
bool formatTakes(const std::string& format, std::initializer_list<FmtArg::Kind> kinds, std::string* why);

// The longest start of the text that fits in maxBytes bytes and ends on a
// character boundary: a multi-byte UTF-8 character that would be cut is
// left out whole.
std::string utf8Prefix(const std::string& text, size_t maxBytes);
