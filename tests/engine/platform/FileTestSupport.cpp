/*
 * Gives file-system tests a throwaway folder and small file helpers. TempDir makes a uniquely
 * named temporary folder and deletes its whole tree in its destructor. The free functions write,
 * read, test, remove and list entries with plain stdio and POSIX calls. stopBeforeRename writes a
 * temporary file's path to reportFd and then blocks for good, so a forked writer can be killed at
 * exactly that point.
 */
#include "tests/engine/platform/FileTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/TemporaryFolders.h"

namespace filetest {

namespace {

// This is the nftw callback. Returning remove's result makes the walk stop at the first entry that
// can not be removed.
int removeEntry(const char* path, const struct stat*, int, FTW*)
{
    return ::remove(path);
}

void makeParents(const std::string& path)
{
    // The search starts at index 1 so an absolute path's leading "/" is not made as a folder. Each
    // prefix up to a slash is created, and errors such as an existing folder are ignored. For
    // "/t/a/b.txt" this makes "/t" and "/t/a", never the file name itself.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
}

} // namespace

TempDir::TempDir()
{
    const std::string folder = testsupport::makeTemporaryFolder("rpgfiles.");
    if (folder.empty())
        throw std::runtime_error("no temporary folder");
    // The trailing slash lets callers append entry names directly.
    m_path = folder + "/";
}

TempDir::~TempDir()
{
    ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string writeFile(const std::string& path, const std::string& content)
{
    makeParents(path);
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr)
        throw std::runtime_error("can not write " + path);
    std::fwrite(content.data(), 1, content.size(), fp);
    std::fclose(fp);
    return path;
}

std::string readFile(const std::string& path)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    // A sentinel string instead of an exception makes a missing file show up as an ordinary
    // mismatch in a comparison.
    if (fp == nullptr)
        return "<missing>";
    std::string content;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0)
        content.append(buffer, n);
    std::fclose(fp);
    return content;
}

bool exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

void removeFile(const std::string& path)
{
    ::remove(path.c_str());
}

std::string listFolder(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

int reportFd = -1;

void stopBeforeRename(const char* tempPath, const char*)
{
    // The +1 sends the terminating NUL so the reader knows where the path ends.
    ssize_t ignored = ::write(reportFd, tempPath, std::strlen(tempPath) + 1);
    (void)ignored;
    // pause can return after a signal, so it loops. The process stays here until killed and never
    // reaches the rename.
    for (;;)
        ::pause();
}

} // namespace filetest
