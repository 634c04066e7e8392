#pragma once

// Where tests put their temporary files and folders: under $TMPDIR when it
// is set, else under /tmp. Every test takes its paths from here, so that one
// variable moves all of them (scripts/test.sh points it at a memory-backed
// file system when there is one).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testsupport {

// The folder temporary files go under, without a trailing "/".
inline std::string temporaryBase()
{
    const char* chosen = std::getenv("TMPDIR");
    std::string base = chosen != nullptr && chosen[0] != '\0' ? chosen : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

// A path in that folder. For names a test makes unique itself (a process
// id in them) and for mkstemp patterns.
inline std::string temporaryPath(const std::string& name)
{
    const std::string base = temporaryBase();
    return base == "/" ? "/" + name : base + "/" + name;
}

// Makes a fresh folder in that folder, named `prefix` and six random
// characters, open to the user alone; answers its path without a trailing
// "/". The caller removes it. When the folder can not be made (the
// temporary folder is gone, say, because the run was stopped), the test
// program ends at once with status 2 and one line on stderr saying why:
// no test ever gets an empty path, which its files and its clean-up would
// take from the root of the file system.
inline std::string makeTemporaryFolder(const std::string& prefix)
{
    std::string pattern = temporaryPath(prefix + "XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "can not make a temporary folder %s: %s (TMPDIR says where they go); the tests end\n",
                     pattern.c_str(), std::strerror(errno));
        std::fflush(stderr);
        std::_Exit(2);
    }
    return pattern;
}

} // namespace testsupport
