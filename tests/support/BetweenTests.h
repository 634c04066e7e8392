#pragma once

// What runs between two tests of a test program (the test main calls it
// when each test ends), so that a test sees only its own log lines and
// threads: every engine thread an ended test may have left working is
// stopped and waited for before the next test starts.
//  - the user defaults are purged: their writer thread, which saves a change
//    a moment after it was made (into the data folder of the test that made
//    it, perhaps removed by then), is stopped, and the next test reads them
//    from its own data folder;
//  - the HTTP client is destroyed: its worker cuts the transfer under way
//    (whose failure would otherwise be logged whenever it ends) and is
//    joined; the next test that sends gets a new client.

namespace testsupport {

void stopThreadsOfEndedTest();

} // namespace testsupport
