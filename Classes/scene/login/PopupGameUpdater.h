#pragma once

// The resource updater: brings the writable "assets/" folder from the local
// package version to a target version served by a plain HTTP server.
//
// The update runs in steps, each started by the answer to the previous
// request (one request at a time, through the shared HTTP client):
//   lists     one "modify.lst" per missing version, oldest first
//   planning  PlanUpdate (UpdatePlan.h) merges them and drops the files that
//             are already up to date
//   module    when the code module is to be replaced and the platform has
//             the module now in use, the server is asked for a binary patch
//   question  without Wi-Fi the player is asked before the download starts
//   files     deletions first, then each file fetched, checked, unpacked
//             (and for the module patch rebuilt) and stored, in path order
//   end       the version mark "assets/pkgVersion" is written only when no
//             file is left pending; then the dialog closes, asks for a
//             restart, or reports the failure with a way to try again
//
// The files go one request at a time, but without a pause between them:
// while a file is in flight, the requests of the files after it (a window
// bounded in count and in listed bytes, files without a kept partial
// download) wait in the HTTP client's queue, so its worker starts each as
// soon as the one before ends, over the same connection; their answers are
// held until their turn and handled in path order. A large file is written
// to its temporary file as it arrives and checked from there.
//
// Every file lands atomically: it is written under a temporary name in
// "assets/downloadCache/", flushed to the disk and renamed over its final
// name, so a crash or a kill leaves each file either old or new; the next
// run plans again from the old version mark and finishes the job. The
// writing, flushing and renaming happen on the store's threads
// (UpdateFileStore.h) while the next files arrive; a file counts as done
// when the store reports it in place, and the version mark waits for every
// file and for the flush of every folder they were named in.
//
// A transfer that breaks off is resumed with a ranged request (a capped
// number of times, with a growing pause); its bytes are appended only to an
// answer 206 whose Content-Range starts where the held bytes end, and an
// answer 200 replaces them. A large file is written as it arrives to its
// part file in "assets/downloadCache/parts/", beside what the bytes belong
// to (the file's key, URL and the server's validator, sent back as
// If-Range): a close, a crash or a kill leaves the part, and the next start
// asks only for the rest; it is thrown away when it can no longer be of the
// file listed (another key or URL, a validator the server no longer has, a
// range the server ignores). A smaller file held in memory keeps its bytes
// in a download-cache file when it fails or the dialog closes. A full disk
// ends the update with a message that says how much room it needs.
//
// The dialog loads its layout "UILayerLoading.json" and shows the status
// in a rich text and the progress in the layout's loading bar "loading"
// (its background "imgLoadingBG" appears when the download begins); every
// question and notice is a message box. The local package version and the
// platform string are those of the login globals; after an update they are
// read again and the login screen's version label follows. What the updater
// needs of the platform and the string table (texts, the network kind, the
// code module, restart) goes through updaterServices(), so that tests can
// stand in for them.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/scene/login/PackageContainer.h"
#include "Classes/scene/login/UpdateFileStore.h"
#include "Classes/scene/login/UpdatePlan.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class CCStaticRichText;

namespace engine {
namespace gui {
class LoadingBar;
}
namespace extension {
class CCHttpClient;
class CCHttpRequest;
class CCHttpResponse;
} // namespace extension
} // namespace engine

struct UpdaterServices {
    // The displayed text of a string-table key. Default: the string table.
    std::function<std::string(const char* key)> getString;
    // Whether the device is on Wi-Fi. Default: the platform bridge.
    std::function<bool()> isWifiConnected;
    // The bytes of the code module now in use; false when the platform has
    // none. Default: none (the bridge hands no module out on this platform).
    std::function<bool(std::vector<unsigned char>* bytes)> currentModule;
    // Restarts the application. Default: the platform bridge (which can not
    // restart on this platform and returns).
    std::function<void()> appRestart;
};

UpdaterServices& updaterServices();
void resetUpdaterServices();

class PopupGameUpdater : public UILayerEx::UIPopupLayer {
    // The popup is set up only with what it fetches.
    using UILayerEx::UIPopupLayer::init;

public:
    enum class State { Idle, Lists, ModuleQuery, Asking, Downloading, Done, Failed, Closed };

    struct UpdateListInfo {
        unsigned version = 0;
        std::string url;
        std::string text;
    };
    using UpdateFileInfo = updater::UpdateFileInfo;

    // The layout of the dialog.
    static const char* const kLayoutFile;
    // Most versions one update steps over (one list each).
    static constexpr unsigned kMaxVersionSpan = 1000;

    // Builds the dialog and opens it modally on the owner's popup chain,
    // which then holds it; the update starts at once. Null (nothing shown,
    // nothing fetched) without an owner or when the dialog can not be built.
    static PopupGameUpdater* PopupUpgrade(const std::string& url, unsigned target, unsigned extra, UILayerEx* owner);

    PopupGameUpdater();
    ~PopupGameUpdater() override;

    // Removes the temporary files that an update killed midway left in its
    // download folder (a start of the client, and of each update, does).
    static void removeStalePartials();

    // Loads the layout, puts up the status text and starts the update: the
    // checking text, then the first update list. False when the dialog base
    // or the layout fails. The extra number is not used.
    bool init(const std::string& url, unsigned target, unsigned extra);

    // Once per frame: progress display and pending retries.
    void update(float dt) override;
    void onShow() override;
    void onClose() override;

    void UpgradeSelf(const std::string& url, unsigned target, unsigned extra);
    void OnHttpRequestCompleted(engine::extension::CCHttpClient* client, engine::extension::CCHttpResponse* response);
    void UpdateCompeleted(bool quiet);
    // Message-box handlers.
    void RestartGame();
    void RetryList();
    void AcceptMobileData();
    void DeclineMobileData();

    // Inspection (tests, the benchmark).
    State state() const { return m_state; }
    const std::map<std::string, UpdateFileInfo>& pendingFiles() const { return m_pending; }
    const std::map<std::string, UpdateFileInfo>& finishedFiles() const { return m_finished; }
    unsigned listVersion() const { return m_listVersion; }
    uint64_t totalSize() const { return m_totalSize; }
    unsigned fileCount() const { return m_fileCount; }
    bool restartNeeded() const { return m_restartNeeded; }
    const std::string& step() const { return m_step; }
    uint64_t bytesDone() const { return m_bytesDone; }
    CCStaticRichText* statusText() const { return m_pStatusText; }
    engine::gui::LoadingBar* progressBar() const { return m_pProgressBar; }
    const engine::CCPoint& rootPosition() const { return m_rootPosition; }
    bool busy() const
    {
        return m_currentRequest != nullptr || m_retryPending || !m_ahead.empty() || m_readyResponse != nullptr ||
               m_ending;
    }
    // What the dialog waits for, in words; empty when it waits for nothing.
    std::string busyWith() const
    {
        std::string what;
        if (m_currentRequest) what += " a request";
        if (m_retryPending) what += " a retry";
        if (!m_ahead.empty()) what += " " + std::to_string(m_ahead.size()) + " request(s) ahead";
        if (m_readyResponse) what += " an answer waiting for room in the store";
        if (m_ending) what += " the store's last files";
        return what;
    }

    // Retry policy of a broken transfer: a transfer that brought new bytes
    // is resumed at once, however often; after attempts in a row that
    // brought none (an empty answer among them), at most maxRetries further
    // requests, the n-th after baseDelay * 2^(n-1) seconds.
    void setRetryPolicy(int maxRetries, float baseDelay)
    {
        m_maxRetries = maxRetries;
        m_retryBaseDelay = baseDelay;
    }

private:
    void OnModifyLstDownload(engine::extension::CCHttpResponse* response);
    void OnDllCmpInfoDownload(engine::extension::CCHttpResponse* response);
    void OnFileReply(engine::extension::CCHttpResponse* response);
    void OnFileDownload(bool succeeded, const std::string& error);
    void StartUpgrade();
    bool GenerateFileList();
    void BeginDownload();
    void BeginUpgrade();
    void DownloadFileRetry();
    void fetchEntry(const std::string& target);
    void fetchAfter(const std::string& target);
    void DownloadFile(const std::string& url, const char* tag, const std::string* target);
    void sendCurrent(const std::string& url, const char* tag);
    // A ranged request when rangeFrom is not 0 (If-Range with the
    // validator when there is one); the body goes to file when one is given,
    // after the rangeFrom bytes it holds.
    engine::extension::CCHttpRequest* sendRequest(const std::string& url, const char* tag, uint32_t maxSize,
                                                  size_t rangeFrom, const std::string& file,
                                                  const std::string& validator);
    std::string fileUrl(const UpdateFileInfo& info) const;
    // Sends the requests of the files after the current one, up to the
    // window's bounds; drops them all (and their answers).
    void fillAhead();
    void dropAhead();
    void handleAnswer(engine::extension::CCHttpResponse* response);
    // The bytes done so far (finished files and the one in flight), and the
    // bar's percent from them.
    void countBytesDone();
    void showPercent();
    bool checkDownloadCache(const std::string& target, const UpdateFileInfo& info);
    void writeDownloadCache(const std::string& target, const UpdateFileInfo& info);
    // The part file of a large file and its information.
    std::string partPath(const std::string& target) const;
    std::string partInfoPath(const std::string& target) const;
    // Makes the target's part ready to go on from: the bytes kept when they
    // are of this file (same key and URL), else none. False when the file
    // must go through memory instead.
    bool openPart(const std::string& target, const UpdateFileInfo& info, const std::string& url);
    bool writePartInfo(const std::string& target, const UpdateFileInfo& info, const std::string& url);
    // Records the server's validator of the part's bytes with them.
    void notePartValidator(const std::string& validator);
    void dropPart(const std::string& target, bool withBytes);
    void removeParts();
    // Notes a write that failed with that errno: a full disk ends the
    // update with its own message.
    void noteDiskError(int error);
    // Listed bytes of the files still to fetch.
    uint64_t bytesStillNeeded() const;
    bool localCrc(const std::string& target, uint32_t* crc);
    bool folderInsideAssets(const std::string& path);
    // Checks where the file goes and makes its folders; false with the
    // failure word when it can not go there.
    bool prepareStore(const std::string& storePath, std::string* failure);
    // Hands the target's file to the store, to be written as storePath.
    void storeFile(const std::string& target, const UpdateFileInfo& info, const std::string& storePath,
                   std::vector<char> bytes);
    // Stores a file whose body the client wrote to a temporary file, checked
    // by the zlib CRC-32 the client kept of its length bytes; false when it
    // must go through memory instead (a package, a patch).
    bool storeStreamed(const std::string& temp, size_t length, uint32_t zlibCrc);
    // Takes the store's outcomes: a file in place is finished, one that
    // failed stays pending and is reported.
    void collectStored();
    // Whether the store holds as much as it may: answers then wait.
    bool storeFull() const;
    // Handles the current file's answer, and those of the files after it
    // that came already, while the store has room.
    void handleReady();
    // After the last file: once the store has every file in place and the
    // folders flushed, the update ends. A short wait may spare a frame.
    void finishWhenStored(bool mayWait);
    // Forgets what the store has not finished (a new start, a close).
    void dropStore();
    // Notes the folders of a file stored or removed, up to the assets
    // folder, for the flush before the version mark.
    void noteChangedFolders(const std::string& path);
    std::string newPartialPath();
    bool writeVersionMark();
    // Flushes the folder of path and each folder above it up to root (the
    // assets folder, with its slash) to the disk.
    void syncFoldersUpTo(const std::string& path, const std::string& root) const;
    void failList(const std::string& url, const std::string& reason);
    void failUpdate(const std::string& reason);
    void report(std::map<std::string, std::string> values);
    void showStatus(const std::string& text);
    void restartFromTop();
    void closeDialog();
    // Re-reads the local versions and refreshes the login screen's label
    // when the dialog is open on it.
    void refreshLocalVersion();
    void showMessage(const std::string& text, int type, engine::SEL_CallFunc ok, engine::SEL_CallFunc cancel);

    std::string assetsRoot() const;
    std::string formatText(const char* key, const std::vector<std::string>& args) const;

    State m_state = State::Idle;
    std::vector<UpdateListInfo> m_lists;
    size_t m_listIndex = 0;
    std::map<std::string, UpdateFileInfo> m_pending;
    std::map<std::string, UpdateFileInfo> m_finished;
    unsigned m_listVersion = 0;
    std::string m_url;
    unsigned m_target = 0;
    std::string m_baseUrl;
    engine::extension::CCHttpRequest* m_currentRequest = nullptr;
    std::string m_currentTarget;
    uint32_t m_expectedSize = 0;
    uint64_t m_totalSize = 0;
    unsigned m_fileCount = 0;
    engine::CCPoint m_textPosition;
    engine::CCPoint m_rootPosition;
    CCStaticRichText* m_pStatusText = nullptr;       // held by the layout
    engine::gui::LoadingBar* m_pProgressBar = nullptr; // held by the layout
    std::string m_checkingText;
    std::string m_currentName;
    float m_clock = 0;
    uint64_t m_bytesDone = 0;
    uint64_t m_finishedBytes = 0;
    uint64_t m_bytesThisSecond = 0;
    uint64_t m_remainingSeconds = 0;
    uint64_t m_secondsCounted = 0;
    uint64_t m_kilobytesCounted = 0;
    bool m_begun = false;
    bool m_restartNeeded = false;
    updater::PackageUnpacker m_unpacker;
    std::string m_step = "updateBegin";
    std::vector<char> m_downloadBuffer;
    // The CRC of the buffer when it holds one whole answer's bytes, as the
    // network thread worked it out.
    unsigned m_bufferCrc = 0;
    bool m_bufferCrcKnown = false;
    uint32_t m_moduleCrc = 0;
    uint32_t m_moduleTargetCrc = 0;

    int m_maxRetries = 5;
    float m_retryBaseDelay = 0.5f;
    int m_retries = 0;          // attempts in a row that brought no new bytes
    bool m_streamCurrent = false; // the current file goes to its part file
    std::string m_partValidator;  // the server's validator of its bytes
    bool m_diskFull = false;
    size_t m_heldAtSend = 0;    // bytes held when the current request went out
    bool m_retryPending = false;
    double m_retryAt = 0;
    double m_time = 0;
    std::string m_retryUrl;
    unsigned m_partialCounter = 0;
    std::vector<unsigned char> m_crcBuffer;
    // Folders whose new names may not be flushed to the disk yet (also
    // those of files an earlier run of this dialog stored).
    std::set<std::string> m_unsyncedFolders;
    // The assets folder with its links resolved, for this run.
    std::string m_realRoot;
    // The files with the store, by target: their entry and stored path.
    struct Storing {
        UpdateFileInfo info;
        std::string storePath;
    };
    std::map<std::string, Storing> m_storing;
    bool m_ending = false; // every file handled; waiting on the store
    UpdateFileStore m_store;

    // Requests sent ahead of their turn, in path order after the current
    // file, each with its answer once that has come.
    struct AheadRequest {
        std::string target;
        engine::extension::CCHttpRequest* request = nullptr;   // held
        engine::extension::CCHttpResponse* response = nullptr; // held, or null
    };
    std::deque<AheadRequest> m_ahead;
    uint64_t m_aheadBytes = 0;
    // The answer of the file just made current, waiting to be handled.
    engine::extension::CCHttpResponse* m_readyResponse = nullptr;
    bool m_closeWhenShown = false;
};

// Opens the updater (PopupGameUpdater::PopupUpgrade).
void ShowPopupGameUpdater(const std::string& url, unsigned target, unsigned extra, UILayerEx* owner);
