#pragma once

// The word splitter of the tools' text descriptions (layouts, pictures).

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace descriptiontext {

// Whether a "#" outside quotes ends the line (a comment) or is part of a
// word (as in a colour "#RRGGBB").
enum class Hash { EndsLine, InWord };

// Splits a line into words; a double-quoted part (with \" and \\) keeps
// its blanks. The second member tells whether the word held a quoted part.
inline std::vector<std::pair<std::string, bool>> words(const std::string& line, Hash hash)
{
    std::vector<std::pair<std::string, bool>> out;
    std::string word;
    bool inWord = false, quoted = false, inQuotes = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuotes) {
            if (c == '\\' && i + 1 < line.size()) {
                word += line[++i];
            } else if (c == '"') {
                inQuotes = false;
            } else {
                word += c;
            }
            continue;
        }
        if (c == '#' && hash == Hash::EndsLine) {
            break;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) {
                out.emplace_back(word, quoted);
            }
            word.clear();
            inWord = quoted = false;
            continue;
        }
        inWord = true;
        if (c == '"') {
            inQuotes = quoted = true;
        } else {
            word += c;
        }
    }
    if (inQuotes) {
        throw std::runtime_error("unterminated quote");
    }
    if (inWord) {
        out.emplace_back(word, quoted);
    }
    return out;
}

} // namespace descriptiontext
