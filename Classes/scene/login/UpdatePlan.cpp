/*
 * Turns the text of update lists into a plan of files to delete, fetch or patch. ReadHex8 and
 * readFields decode the fixed columns, ParseListLine sorts each line into ignored, accepted or
 * refused, and IsSafeAssetPath rejects paths that could leave the assets folder or touch the
 * updater's own files. ResolvePlatformPath skips entries for other platforms and strips this
 * platform's prefix. PlanUpdate merges the lists newest first into a map keyed by target path,
 * then drops files whose local CRC already matches and totals the rest. It reaches local files
 * only through the caller's LocalCrcFn.
 */
#include "Classes/scene/login/UpdatePlan.h"

#include <algorithm>

#include "engine/platform/CCCommon.h"

namespace updater {

// The null pointer ends the list for IsRestartPath's loop.
const char* const updateRestartList[] = {"vorpane.dylib", "vorpane.so", nullptr};

bool IsRestartPath(const std::string& target)
{
    for (const char* const* p = updateRestartList; *p; ++p)
        if (target == *p) return true;
    return false;
}

// Reads exactly eight characters, so text must hold at least eight. For example, "0000001f" gives
// 31.
bool ReadHex8(const char* text, uint32_t* value)
{
    uint32_t v = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = text[i];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        v = v << 4 | d;
    }
    *value = v;
    return true;
}

bool IsSafeAssetPath(const std::string& path)
{
    // The checks on the whole string come first, so the per-component loop below only sees
    // relative paths with forward slashes.
    if (path.empty() || path.size() > kMaxAssetPathLength) return false;
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return false;
    if (path[0] == '/') return false;
    size_t begin = 0;
    bool first = true;
    for (;;) {
        const size_t end = std::min(path.find('/', begin), path.size());
        const std::string part = path.substr(begin, end - begin);
        // An empty part catches doubled or trailing slashes and refuses them: for example "a//b"
        // and "a/" both fail.
        if (part.empty() || part == "." || part == "..") return false;
        if (first) {
            if (part == "downloadCache") return false;
            // Only the first component is checked against the updater's names, and the two mark
            // files are refused only as the whole path. So "pkgVersion" is refused while
            // "pkgVersion/x" passes.
            if (end == path.size() && (part == "pkgVersion" || part == "versionMark")) return false;
        }
        first = false;
        if (end == path.size()) break;
        begin = end + 1;
    }
    return true;
}

bool ResolvePlatformPath(const std::string& path, const std::string& platform, std::string* target,
                         std::string* other)
{
    static const std::string kPrefix = "platforms/";
    // Examples: with platform "ios", "platforms/ios/x.png" gives target "x.png",
    // "platforms/android/x.png" returns false with other set to "android", and "platforms" with no
    // second slash stays as it is.
    if (path.compare(0, kPrefix.size(), kPrefix) == 0) {
        const size_t second = path.find('/', kPrefix.size());
        if (second != std::string::npos) {
            const std::string name = path.substr(kPrefix.size(), second - kPrefix.size());
            if (name != platform) {
                *other = name;
                return false;
            }
            *target = path.substr(second + 1);
            return true;
        }
    }
    *target = path;
    return true;
}

namespace {

bool readFields(const std::string& line, ListEntry* entry)
{
    uint32_t kindSize = 0;
    if (!ReadHex8(line.data(), &entry->finalCrc) || !ReadHex8(line.data() + 9, &entry->downloadCrc) ||
        !ReadHex8(line.data() + 18, &kindSize))
        return false;
    // The top two bits give kinds 0 to 3 and the low 30 bits the size. For example, "C0000010"
    // means kind 3 (delete) with size 16.
    entry->kind = kindSize >> 30;
    entry->size = kindSize & 0x3FFFFFFFu;
    // Character 26 is skipped without being checked, and the path runs to the end of the line.
    entry->path = line.substr(27);
    std::replace(entry->path.begin(), entry->path.end(), '\\', '/');
    return true;
}

} // namespace

LineKind ParseListLine(const std::string& line, ListEntry* entry, std::string* why)
{
    // The length test comes before reading line[17], so a short line without both TABs is simply
    // ignored.
    if (line.size() <= 17 || line[8] != '\t' || line[17] != '\t') return LineKind::NotEntry;
    if (line.size() < 28) {
        *why = "entry line too short";
        return LineKind::Refused;
    }
    // 27 columns of fields plus the longest allowed path gives at most 1051 characters.
    if (line.size() > 27 + kMaxAssetPathLength) {
        *why = "entry line too long";
        return LineKind::Refused;
    }
    ListEntry e;
    if (!readFields(line, &e)) {
        *why = "entry fields are not hexadecimal";
        return LineKind::Refused;
    }
    if (!IsSafeAssetPath(e.path)) {
        *why = "unsafe path";
        return LineKind::Refused;
    }
    *entry = std::move(e);
    return LineKind::Entry;
}

bool ParsePatchReply(const std::string& body, ListEntry* entry)
{
    std::string line = body;
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
        line.resize(line.size() - 2);
    else if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // These are the same length limits as ParseListLine. The kind read from the reply is then
    // replaced with kKindPatch.
    if (line.size() < 28 || line.size() > 27 + kMaxAssetPathLength) return false;
    ListEntry e;
    if (!readFields(line, &e) || !IsSafeAssetPath(e.path)) return false;
    e.kind = kKindPatch;
    *entry = std::move(e);
    return true;
}

bool PlanUpdate(const std::vector<UpdateListText>& lists, const std::string& platform, const LocalCrcFn& localCrc,
                UpdatePlan* plan, std::string* error)
{
    std::vector<const UpdateListText*> order;
    for (const UpdateListText& l : lists)
        order.push_back(&l);
    // Sorting is stable and newest first, so the first entry stored for a target comes from the
    // highest version. Lists with the same version keep their given order.
    std::stable_sort(order.begin(), order.end(),
                     [](const UpdateListText* a, const UpdateListText* b) { return a->version > b->version; });

    UpdatePlan result;
    for (const UpdateListText* list : order) {
        const std::string& text = list->text;
        size_t begin = 0;
        unsigned lineNumber = 0;
        while (begin < text.size()) {
            size_t end = text.find('\n', begin);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(begin, end - begin);
            begin = end + 1;
            ++lineNumber;
            if (!line.empty() && line.back() == '\r') line.pop_back();

            ListEntry entry;
            std::string why;
            const LineKind kind = ParseListLine(line, &entry, &why);
            if (kind == LineKind::NotEntry) continue;
            if (kind == LineKind::Refused) {
                *error = "update list of version " + std::to_string(list->version) + ", line " +
                         std::to_string(lineNumber) + ": " + why;
                return false;
            }
            std::string target, other;
            if (!ResolvePlatformPath(entry.path, platform, &target, &other)) {
                engine::CCLog("ignore download (%s != %s) %s", other.c_str(), platform.c_str(), entry.path.c_str());
                continue;
            }
            // A safe entry path can still strip down to an unsafe target, for example
            // "platforms/ios/pkgVersion" becomes "pkgVersion", so the target is checked again.
            if (!IsSafeAssetPath(target)) {
                *error = "update list of version " + std::to_string(list->version) + ", line " +
                         std::to_string(lineNumber) + ": unsafe path";
                return false;
            }
            const bool platformEntry = target != entry.path;
            UpdateFileInfo info;
            info.version = list->version;
            info.kind = entry.kind;
            info.finalCrc = entry.finalCrc;
            info.downloadCrc = entry.downloadCrc;
            info.size = entry.size;
            info.downloadPath = entry.path;
            auto it = result.pending.find(target);
            if (it != result.pending.end()) {
                engine::CCLog("overwrited by platform special %s", target.c_str());
                // Lists are visited newest first, so each later platform entry is older and
                // replaces the stored one. An ordinary entry never replaces what is already
                // stored.
                if (platformEntry) it->second = info;
                continue;
            }
            result.pending.emplace(target, info);
        }
    }

    for (auto it = result.pending.begin(); it != result.pending.end();) {
        // Deletions are never compared with local CRCs and are not added to the counts.
        if (it->second.kind == kKindDelete) {
            ++it;
            continue;
        }
        uint32_t crc = 0;
        // Without a LocalCrcFn, or when the file cannot be read, the CRC check fails and the file
        // stays in the plan.
        if (localCrc && localCrc(it->first, &crc) && crc == it->second.finalCrc) {
            engine::CCLog("ignore download %s", it->second.downloadPath.c_str());
            it = result.pending.erase(it);
            continue;
        }
        if (IsRestartPath(it->first)) result.restartNeeded = true;
        result.fileCount += 1;
        result.totalSize += it->second.size;
        ++it;
    }
    *plan = std::move(result);
    return true;
}

} // namespace updater
