// Atomic file replacement with POSIX calls: mkstemp in the target's folder,
// write, fsync, rename, then fsync the folder so the new name is durable too.
#include "engine/platform/CCAtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/platform/CCCommon.h"

namespace engine {

namespace {

// Optional callback given the temporary and final paths just before the rename. It is atomic so
// one thread can set it while another writes.
std::atomic<CCAtomicWriteHook> g_hook{nullptr};

// For the folder fsync and the log: "a/b/c" gives "a/b", "/c" gives "/" and a bare "c" gives ".".
std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    // write may take fewer bytes than asked, so the loop continues until everything is out. A call
    // interrupted by a signal (EINTR) is retried; any other error stops it.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

namespace {

// Whether the name is one that ccWriteFileAtomically gives its temporary
// files: the final name, ".tmp." and six of mkstemp's letters and digits.
bool isTemporaryName(const char* name)
{
    // For "save.dat.tmp.Ab3x9Z" (length 19, tail 11), the five characters from offset 8 must be
    // ".tmp." and the last six must be letters or digits. A name that is only ".tmp.XXXXXX" fails
    // the length test.
    const size_t length = std::strlen(name);
    const size_t tail = std::strlen(".tmp.XXXXXX");
    if (length <= tail || std::strncmp(name + length - tail, ".tmp.", 5) != 0)
        return false;
    for (size_t i = length - 6; i < length; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

} // namespace

int ccRemoveInterruptedWrites(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    // Adds a slash only when the folder lacks one, so "saves" and "saves/" build the same paths.
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const std::string path = prefix + entry->d_name;
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a matching name is neither followed
        // nor removed; only regular files are unlinked and counted.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    if (removed > 0)
        CCLog("removed %d temporary file(s) of writes interrupted in \"%s\"", removed, folder.c_str());
    return removed;
}

bool ccSyncFolder(const std::string& folder)
{
    // A folder's entries are flushed through a descriptor of the folder itself; O_DIRECTORY makes
    // the open fail on anything else.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return false;
    const bool ok = ::fsync(dfd) == 0;  // some file systems refuse it on folders
    ::close(dfd);
    return ok;
}

CCAtomicWriteHook ccAtomicWriteSetHook(CCAtomicWriteHook hook)
{
    return g_hook.exchange(hook);
}

bool ccWriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    if (path.empty() || path.back() == '/') {
        CCLog("can not write file \"%s\": not a file path", path.c_str());
        return false;
    }
    if (data == nullptr && size > 0) {
        CCLog("can not write file \"%s\": no data", path.c_str());
        return false;
    }

    // The temporary sits beside the target on the same file system, which rename needs in order to
    // replace the target in one step. mkostemp rewrites the six Xs in place, so the name is copied
    // into a writable buffer that ends with a zero.
    std::string pattern = path + ".tmp.XXXXXX";
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        CCLog("can not write file \"%s\": can not create a temporary file in %s: %s", path.c_str(),
              folderOf(path).c_str(), std::strerror(errno));
        return false;
    }
    const char* temp = tempName.data();

    // mkstemp makes the file private (0600). Keep the mode of the file being
    // replaced; a new file gets the usual 0644.
    struct stat old {};
    // Only permission bits are kept: a target at 0640 stays 0640. A path that stat can not read
    // gets 0644.
    mode_t mode = (::stat(path.c_str(), &old) == 0) ? (old.st_mode & 07777) : 0644;

    const char* failedStep = nullptr;
    int savedErrno = 0;
    if (!writeAll(fd, static_cast<const unsigned char*>(data), size))
        failedStep = "write";
    else if (::fchmod(fd, mode) != 0)
        failedStep = "set the mode of";
    else if (::fsync(fd) != 0)
        failedStep = "flush";
    // errno is saved before close, which may overwrite it, so the log shows the failed step's own
    // error.
    if (failedStep)
        savedErrno = errno;
    // Close runs even after a failure so the descriptor is released. A close error is reported
    // only when no earlier step failed.
    if (::close(fd) != 0 && !failedStep) {
        failedStep = "close";
        savedErrno = errno;
    }

    if (!failedStep) {
        if (CCAtomicWriteHook hook = g_hook.load())
            hook(temp, path.c_str());
        // rename swaps the name in one step, so readers see either the old contents or the new,
        // never a mix.
        if (::rename(temp, path.c_str()) != 0) {
            failedStep = "rename";
            savedErrno = errno;
        }
    }

    // On any failure the temporary is removed and the target keeps its previous contents, because
    // no rename took place.
    if (failedStep) {
        ::unlink(temp);
        CCLog("can not write file \"%s\": %s of the temporary file failed: %s", path.c_str(), failedStep,
              std::strerror(savedErrno));
        return false;
    }
    // Makes the new name durable. The result is ignored because the data is already in place and
    // some file systems refuse fsync on folders.
    ccSyncFolder(folderOf(path));
    return true;
}

} // namespace engine
