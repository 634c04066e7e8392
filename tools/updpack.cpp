// Builds what the update server serves for one version from two folders of
// files: the tree before and the tree after.
//
//   updpack OLD NEW OUT VERSION [--pack]
//
// OLD is the tree of the previous version ("-" for none) and NEW the tree of
// VERSION. Into OUT/assets_vNNNNNN/ it writes every file of NEW that is new
// or changed, a delete entry for every file of OLD that NEW lacks, and the
// update list "modify.lst". With --pack, the list and every file are served
// in the package container. When the code module "vorpane.dylib" changed,
// it also writes a binary patch from the old module to the new one under
// "patches/" and the answer to the module patch query,
// "<old crc>_<new crc>.size.vorpane.dylib".
//
// Files under "platforms/<name>/" are listed with that path, so a client of
// that platform stores them without the prefix.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Classes/scene/login/BinaryPatch.h"
#include "Classes/scene/login/PackageContainer.h"
#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::vector<char>>;

bool readTree(const std::string& root, Tree* tree)
{
    if (root == "-") return true;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::fprintf(stderr, "updpack: %s is not a folder\n", root.c_str());
        return false;
    }
    for (fs::recursive_directory_iterator it(root, ec), end; it != end && !ec; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string rel = fs::relative(it->path(), root).generic_string();
        std::ifstream in(it->path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "updpack: can not read %s\n", it->path().c_str());
            return false;
        }
        (*tree)[rel] = std::move(bytes);
    }
    if (ec) {
        std::fprintf(stderr, "updpack: can not walk %s: %s\n", root.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool writeFile(const fs::path& path, const std::vector<char>& bytes)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "updpack: can not write %s\n", path.c_str());
        return false;
    }
    return true;
}

unsigned crcOf(const std::vector<char>& bytes)
{
    return Crc32Append(0, bytes.data(), bytes.size());
}

std::vector<char> served(const std::vector<char>& bytes, bool pack)
{
    return pack ? updater::PackPackage(bytes.data(), bytes.size()) : bytes;
}

std::string entryLine(unsigned finalCrc, unsigned downloadCrc, unsigned kind, size_t size, const std::string& path)
{
    char head[40];
    std::snprintf(head, sizeof head, "%08x\t%08x\t%08x\t", finalCrc, downloadCrc,
                  (kind << 30) | static_cast<unsigned>(size & 0x3FFFFFFF));
    return head + path;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: updpack OLD NEW OUT VERSION [--pack]\n");
        return 2;
    }
    const std::string oldRoot = argv[1], newRoot = argv[2], outRoot = argv[3];
    const unsigned version = static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10));
    bool pack = false;
    for (int i = 5; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pack") == 0) {
            pack = true;
        } else {
            std::fprintf(stderr, "updpack: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (version == 0 || version > 999999) {
        std::fprintf(stderr, "updpack: the version must be 1 to 999999\n");
        return 2;
    }
    Tree before, after;
    if (!readTree(oldRoot, &before) || !readTree(newRoot, &after)) return 1;

    char folderName[32];
    std::snprintf(folderName, sizeof folderName, "assets_v%06u", version);
    const fs::path folder = fs::path(outRoot) / folderName;
    std::string list;
    for (const auto& [path, bytes] : after) {
        auto old = before.find(path);
        if (old != before.end() && old->second == bytes) continue;
        const std::vector<char> body = served(bytes, pack);
        if (!writeFile(folder / path, body)) return 1;
        list += entryLine(crcOf(bytes), crcOf(body), 0, body.size(), path) + "\n";

        if (path == "vorpane.dylib" && old != before.end()) {
            const std::vector<unsigned char> patch =
                MakeBinaryPatch(reinterpret_cast<const unsigned char*>(old->second.data()), old->second.size(),
                                reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            char name[96];
            std::snprintf(name, sizeof name, "%08x_%08x", crcOf(old->second), crcOf(bytes));
            const std::string patchPath = std::string("patches/") + name + ".vorpane.dylib";
            const std::vector<char> patchBody = served(std::vector<char>(patch.begin(), patch.end()), pack);
            if (!writeFile(folder / patchPath, patchBody)) return 1;
            const std::string reply = entryLine(crcOf(bytes), crcOf(patchBody), 1, patchBody.size(), patchPath) + "\r\n";
            if (!writeFile(folder / (std::string(name) + ".size.vorpane.dylib"),
                           std::vector<char>(reply.begin(), reply.end())))
                return 1;
        }
    }
    for (const auto& [path, bytes] : before)
        if (!after.count(path)) list += entryLine(0, 0, 3, 0, path) + "\n";

    if (!writeFile(folder / "modify.lst", served(std::vector<char>(list.begin(), list.end()), pack))) return 1;
    std::printf("%s: %zu line(s)\n", folder.c_str(), static_cast<size_t>(std::count(list.begin(), list.end(), '\n')));
    return 0;
}
