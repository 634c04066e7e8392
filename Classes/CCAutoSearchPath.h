#pragma once

// A search path for the length of a block: added to the file utilities'
// search paths on construction and removed again on destruction.
class CCAutoSearchPath {
public:
    explicit CCAutoSearchPath(const char* path);
    ~CCAutoSearchPath();
    CCAutoSearchPath(const CCAutoSearchPath&) = delete;
    CCAutoSearchPath& operator=(const CCAutoSearchPath&) = delete;

private:
    const char* m_path;
};
