#pragma once

// A journal of the calls that decide what survives a power loss: fsync (of
// files and of folders), rename and unlink, with the paths they touched, in
// the order the process made them. The test program that links this file
// routes every such call through it (its definitions stand in front of the
// C library's, then do the same system call); nothing is recorded until a
// test starts the journal. A test may also stand in for the disk's answer
// to a flush: see onSync.
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct FileSyncEvent {
    enum Kind { kSync, kRename, kUnlink } kind;
    std::string path;  // the synced file or folder, the new name, the removed name
    std::string from;  // a rename's old name
};

class FileSyncJournal {
public:
    static void start();  // forgets what was recorded and records from now on
    static std::vector<FileSyncEvent> stop();  // stops and hands the record over

    // Called with the path of every flush before it is made (from whichever
    // thread makes it), journal started or not: an errno refuses the flush
    // with that error, 0 lets it go on. It may also hold the flush back
    // until the test lets it go. An empty function ends it.
    static void onSync(std::function<int(const std::string& path)> answer);
};

} // namespace testsupport
