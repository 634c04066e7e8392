#pragma once

// Planning of a resource update, apart from any dialog, GL or HTTP: the
// update lists ("modify.lst") of the versions to apply and the state of the
// local "assets/" folder go in, the files to delete, fetch or patch come out.
//
// A list line is an entry when its characters 8 and 17 are TABs:
//   0-7   final CRC (8 hexadecimal digits): the file as stored locally
//   9-16  download CRC: the bytes as served; 0 means "not checked"
//   18-25 kind (bits 31-30) and size in bytes (bits 29-0)
//   26    separator
//   27-   the path below "assets/" (and below the version folder on the
//         server); backslashes count as "/"
// Other lines are ignored. A path "platforms/<name>/<rest>" belongs to the
// platform <name> only and is stored as <rest>.
//
// Input comes from the network: an entry whose fields are not hexadecimal,
// that is too short to hold them, or whose path could leave "assets/" (see
// IsSafeAssetPath) makes the whole list unusable, so that the update fails
// instead of reaching a version whose files were never fetched.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace updater {

enum UpdateKind : unsigned {
    kKindFetch = 0,
    kKindPatch = 1,  // a binary patch of the code module
    kKindFetch2 = 2, // fetched like kind 0
    kKindDelete = 3,
};

// The longest path accepted from a list or a reply.
constexpr size_t kMaxAssetPathLength = 1024;

// One planned file, under its target path.
struct UpdateFileInfo {
    unsigned version = 0;   // version folder the file is fetched from
    unsigned kind = 0;      // UpdateKind
    uint32_t finalCrc = 0;  // CRC of the file as stored
    uint32_t downloadCrc = 0; // CRC of the served bytes, 0: not checked
    uint32_t size = 0;      // bytes served
    std::string downloadPath; // below the version folder
    bool operator==(const UpdateFileInfo& o) const
    {
        return version == o.version && kind == o.kind && finalCrc == o.finalCrc && downloadCrc == o.downloadCrc &&
               size == o.size && downloadPath == o.downloadPath;
    }
};

// One parsed entry line.
struct ListEntry {
    uint32_t finalCrc = 0;
    uint32_t downloadCrc = 0;
    unsigned kind = 0;
    uint32_t size = 0;
    std::string path; // as written, backslashes turned into "/"
};

enum class LineKind {
    NotEntry, // no TABs at 8 and 17: ignored
    Entry,
    Refused,  // looks like an entry but can not be used
};

// Parses one line (without its line end). On Refused, why says what is wrong.
LineKind ParseListLine(const std::string& line, ListEntry* entry, std::string* why);

// Whether a path taken from the network may name a file below "assets/":
// relative, not empty, at most kMaxAssetPathLength bytes, no NUL, no empty,
// "." or ".." component, and not one of the updater's own files (the
// version mark "pkgVersion", the launch mark "versionMark" and the folder
// "downloadCache").
bool IsSafeAssetPath(const std::string& path);

// The target path of an entry path: the path itself, or the rest after
// "platforms/<name>/" when <name> is this platform. False when the entry is
// for another platform (other set to its name).
bool ResolvePlatformPath(const std::string& path, const std::string& platform, std::string* target,
                         std::string* other);

// The code module, whose update ends with a restart.
extern const char* const updateRestartList[];
bool IsRestartPath(const std::string& target);

struct UpdateListText {
    unsigned version = 0;
    std::string text;
};

struct UpdatePlan {
    std::map<std::string, UpdateFileInfo> pending; // target path -> file
    unsigned fileCount = 0;   // files to fetch (deletions not counted)
    uint64_t totalSize = 0;   // their served bytes
    bool restartNeeded = false;
};

// What planning needs to know of a local file: its CRC, or false when it is
// missing or unreadable (then it is always fetched, whatever its final CRC).
using LocalCrcFn = std::function<bool(const std::string& target, uint32_t* crc)>;

// Merges the lists (any order; the newest version's ordinary entry wins for
// a target path unless some list has a platform entry for it, the oldest
// such entry then winning) and drops the files already up to date. False
// with error set when a list holds an unusable entry; the plan is then
// left as it was.
bool PlanUpdate(const std::vector<UpdateListText>& lists, const std::string& platform, const LocalCrcFn& localCrc,
                UpdatePlan* plan, std::string* error);

// The server's answer to the module patch query: one entry line whose TABs
// are not checked, without its final CR LF or CR. False when it is too
// short, not hexadecimal, or its path is unsafe.
bool ParsePatchReply(const std::string& body, ListEntry* entry);

// Reads 8 hexadecimal digits (either case); false on any other character.
bool ReadHex8(const char* text, uint32_t* value);

} // namespace updater
