#pragma once

// Replacing a file in one step. Every file the engine writes (property lists,
// user defaults, downloaded data) goes through here, so that a crash or a
// full disk in the middle of a write leaves the previous file whole.

#include <cstddef>
#include <string>

namespace engine {

// Writes `size` bytes to a new temporary file in the folder of `path`, flushes
// it to the disk, and renames it over `path`. Readers see either the old file
// whole or the new one whole, never a mix. The folder must exist. A file that
// replaces an existing one keeps that file's permission bits. On failure the
// temporary file is removed, the old file is left as it was, the reason is
// logged once and false is returned.
bool ccWriteFileAtomically(const std::string& path, const void* data, size_t size);

inline bool ccWriteFileAtomically(const std::string& path, const std::string& text)
{
    return ccWriteFileAtomically(path, text.data(), text.size());
}

// Removes from the folder (not below it) the temporary files that writes
// killed midway left there: regular files named "<name>.tmp.XXXXXX", as this
// writer names them. Logs one line when it removed any; returns how many.
int ccRemoveInterruptedWrites(const std::string& folder);

// Flushes a folder's entries (names made, renamed or removed in it) to the
// disk, so that a rename or unlink done there survives a power loss. False
// when the folder can not be opened or the file system refuses; callers that
// can not do better go on.
bool ccSyncFolder(const std::string& folder);

// Called, when set, between the flush of the temporary file and the rename,
// with both paths. For tests that need to stop a writer at that point.
// Returns the previous hook; pass null to remove it.
using CCAtomicWriteHook = void (*)(const char* tempPath, const char* finalPath);
CCAtomicWriteHook ccAtomicWriteSetHook(CCAtomicWriteHook hook);

} // namespace engine
