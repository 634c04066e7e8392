#pragma once

// XML property lists: the reader and writer behind the file utilities'
// dictionary and array files and behind the user-defaults store.
//
// Reading maps <dict> to CCDictionary (string keys), <array> to CCArray,
// <string> to CCString; <integer>, <real>, <true/> and <false/> become
// decimal text ("1"/"0" for booleans) or boxed values, by the mode; <data>
// and <date> values are skipped. Writing maps back CCDictionary, CCArray and
// CCString, and in the boxed mode CCBool, CCInteger, CCFloat and CCDouble;
// other objects are skipped.

#include <cstddef>
#include <string>

namespace engine {

class CCObject;

namespace plist {

enum class NumberMode {
    AsText,   // numbers and booleans read as CCString; boxed values not written
    AsBoxed,  // read as CCBool, CCInteger or CCDouble; boxed values written
};

// Parses a property-list document whose top value is a dictionary or an
// array (inside <plist> or bare). Returns that value, owned by the caller
// (reference count 1, nothing autoreleased), or null with the reason in
// *error. *skipped counts the data and date values left out.
CCObject* parse(const char* data, size_t size, NumberMode mode, std::string* error, int* skipped);

// Reads and parses a file. A missing file gives null without a word; a file
// that can not be read or parsed gives null and one log line naming the file
// and the reason; skipped data and date values are logged once per file.
CCObject* readFile(const std::string& path, NumberMode mode);

// The XML text of a dictionary or an array, ready to be written to a file.
std::string serialize(CCObject* root, NumberMode mode);

// The shortest decimal text that reads back as the same double / float.
std::string realToText(double value);
std::string floatToText(float value);

} // namespace plist
} // namespace engine
