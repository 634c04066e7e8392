#pragma once

// Fixture folders for the file-system tests: a fresh temporary folder per
// test, removed afterwards, with helpers to lay out files in it.

#include <string>

namespace filetest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Absolute, ending in "/".
    const std::string& path() const { return m_path; }
    // The path of an entry of the folder.
    std::string file(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

// Writes the file, creating missing folders; returns the path.
std::string writeFile(const std::string& path, const std::string& content);
// The whole file, or "<missing>" when it can not be opened.
std::string readFile(const std::string& path);
bool exists(const std::string& path);
void removeFile(const std::string& path);
// Names of the entries of a folder, sorted.
std::string listFolder(const std::string& path);

// For a forked writer that is to be killed between writing its temporary file
// and renaming it: set reportFd to a pipe's write end and install
// stopBeforeRename as the atomic-write hook. The hook sends the temporary
// file's path (with its terminating NUL) down the pipe, then waits forever.
extern int reportFd;
void stopBeforeRename(const char* tempPath, const char* finalPath);

} // namespace filetest
