#include "Classes/scene/login/PopupGameUpdater.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Classes/CPActions.h"
#include "Classes/TemplateData.h"
#include "Classes/scene/login/BinaryPatch.h"
#include "Classes/scene/login/SceneLogin.h"
#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCAtomicFile.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "extensions/network/HttpClient.h"
#include "extensions/network/HttpRequest.h"
#include "extensions/network/HttpResponse.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "proj.linux/LocalPackages.h"
#include "proj.linux/PlatformBridge.h"

using engine::extension::CCHttpClient;
using engine::extension::CCHttpRequest;
using engine::extension::CCHttpResponse;
using updater::UpdateFileInfo;

namespace {

const char kModuleName[] = "vorpane.dylib";
const char kStagingFolder[] = "downloadCache/";
const char kPartialPrefix[] = "~part-";
// A large file's bytes, kept while it is fetched and across closes and
// crashes until it is whole: the bytes under "parts/", and beside them under
// "parts-info/" what they belong to (the file's key, its URL and the
// server's validator), both named by the target like the download cache.
const char kPartsFolder[] = "parts/";
const char kPartsInfoFolder[] = "parts-info/";
// The most a part's information file may hold.
const size_t kMaxPartInfo = 4096;
// Bounds of the requests sent ahead of their turn: their answers are held in
// memory until then.
const size_t kAheadFiles = 1024;
const uint64_t kAheadBytes = 8u << 20;
// A file of at least this many bytes goes straight to its part file rather
// than through memory, and is resumed from there.
const uint32_t kStreamFrom = 1u << 20;
// Bounds of the files handed to the store and not reported back: beyond
// them the answers wait (the bytes of those not written yet are held in
// memory).
const size_t kStoreFiles = 1024;
const uint64_t kStoreBytes = 8u << 20;
// How long the end of an update may wait at once for the store's last
// files, rather than look again at the next frame.
const std::chrono::milliseconds kEndWait(25);

UpdaterServices& services()
{
    static UpdaterServices s;
    return s;
}

std::string hex8(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
}

bool readWholeFile(const std::string& path, std::vector<char>* out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out->insert(out->end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The path with every byte other than the unreserved characters of a URL
// and "/" written as %XX: a list's path names a file, and "#", "?", "%" or
// a space in it must reach the server as part of that name.
std::string percentEncodedPath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return std::string();
    return buffer;
}

} // namespace

UpdaterServices& updaterServices()
{
    return services();
}

void resetUpdaterServices()
{
    services() = UpdaterServices();
}

namespace {

std::string updaterText(const char* key)
{
    if (services().getString) return services().getString(key);
    return StringTableText(key);
}

bool wifiConnected()
{
    return services().isWifiConnected ? services().isWifiConnected() : isWifiConnected();
}

bool currentModule(std::vector<unsigned char>* bytes)
{
    if (services().currentModule) return services().currentModule(bytes);
    // The bridge hands no module out on this platform (its answer carries
    // no size either), so the module is always fetched whole here.
    (void)bytes;
    return false;
}

void restartApplication()
{
    if (services().appRestart)
        services().appRestart();
    else
        appRestart();
}

// The local package version of the login globals, read from the data
// when nobody has read it yet in this process.
unsigned localPackageVersion()
{
    if (getGPkgVersion() < 0) loadLocalVersion();
    return static_cast<unsigned>(std::max(0, getGPkgVersion()));
}

std::string platformString()
{
    if (getGPkgVersion() < 0) loadLocalVersion();
    return getGPlatformStr();
}

} // namespace

PopupGameUpdater::PopupGameUpdater() = default;

PopupGameUpdater::~PopupGameUpdater()
{
    if (m_currentRequest) m_currentRequest->release();
}

std::string PopupGameUpdater::assetsRoot() const
{
    return engine::CCFileUtils::sharedFileUtils()->getWritablePath() + "assets/";
}

std::string PopupGameUpdater::formatText(const char* key, const std::vector<std::string>& args) const
{
    // The texts come from the string table; each printf-style conversion
    // takes the next argument. Flags, width and precision are honoured
    // ("%02d" pads the seconds), but a conversion never reads an argument
    // of another type: a number conversion given a text, or one whose
    // width is out of all reason, shows the argument as it is. So a text
    // whose conversions do not match the arguments shows wrongly but can
    // not crash.
    const std::string format = updaterText(key);
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::string spec = "%";
        while (j < format.size() && std::strchr("-+ #0123456789.lhzjt", format[j])) {
            if (!std::strchr("lhzjt", format[j])) spec += format[j];
            ++j;
        }
        if (j >= format.size()) {
            out += format.substr(i);
            break;
        }
        i = j;
        if (next >= args.size()) continue;
        const std::string& arg = args[next++];
        const char conversion = format[j];
        char buffer[128];
        int n = -1;
        // Width and precision of at most two digits each fit the buffer.
        bool sane = spec.size() <= 8;
        int digits = 0;
        for (char c : spec) {
            digits = c >= '0' && c <= '9' ? digits + 1 : 0;
            if (digits > 2) sane = false;
        }
        if (sane) {
            char* end = nullptr;
            const long long value = std::strtoll(arg.c_str(), &end, 10);
            const bool numeric = !arg.empty() && end && *end == '\0';
            if (numeric && std::strchr("diu", conversion))
                n = std::snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), value);
            else if (numeric && value >= 0 && std::strchr("xXo", conversion))
                n = std::snprintf(buffer, sizeof buffer, (spec + "ll" + conversion).c_str(),
                                  static_cast<unsigned long long>(value));
        }
        if (n >= 0 && static_cast<size_t>(n) < sizeof buffer)
            out += buffer;
        else
            out += arg;
    }
    return out;
}

void PopupGameUpdater::showStatus(const std::string& text)
{
    if (m_pStatusText) m_pStatusText->setString(text);
}

void PopupGameUpdater::report(std::map<std::string, std::string> values)
{
    values["isWifi"] = wifiConnected() ? "true" : "false";
    std::string label;
    for (const auto& kv : values)
        label += (label.empty() ? "" : ";") + kv.first + "=" + kv.second;
    LocalAnalytics::record("updateReport", label);
}

void PopupGameUpdater::showMessage(const std::string& text, int type, engine::SEL_CallFunc ok,
                                   engine::SEL_CallFunc cancel)
{
    // The box holds the dialog until it is gone, so its handlers can run.
    ShowMessage(text.c_str(), this, ok, static_cast<MessageBoxType>(type), cancel);
}

const char* const PopupGameUpdater::kLayoutFile = "UILayerLoading.json";

PopupGameUpdater* PopupGameUpdater::PopupUpgrade(const std::string& url, unsigned target, unsigned extra,
                                                 UILayerEx* owner)
{
    if (!owner) {
        engine::CCLog("the updater was asked for with no screen to open on: no update");
        return nullptr;
    }
    PopupGameUpdater* dialog = new PopupGameUpdater();
    if (!dialog->init(url, target, extra)) {
        engine::CCLog("the updater dialog could not be built (is %s in the data?): no update", kLayoutFile);
        dialog->release();
        return nullptr;
    }
    dialog->doModle(owner);
    dialog->release(); // the popup chain holds it now
    return dialog;
}

void ShowPopupGameUpdater(const std::string& url, unsigned target, unsigned extra, UILayerEx* owner)
{
    PopupGameUpdater::PopupUpgrade(url, target, extra, owner);
}

bool PopupGameUpdater::init(const std::string& url, unsigned target, unsigned extra)
{
    if (!UIPopupLayer::init() || !initRootWidget(kLayoutFile, true)) return false;
    engine::CCLog("init begin");
    m_step = "updateBegin";
    m_clock = 0;
    m_bytesDone = m_finishedBytes = m_bytesThisSecond = m_remainingSeconds = 0;
    m_secondsCounted = m_kilobytesCounted = 0;
    m_textPosition = engine::CCPoint(320, 540);
    engine::gui::Widget* root = GetRootWidget();
    m_pStatusText = CCStaticRichText::createWithString("", "simhei", 25);
    if (!m_pStatusText) return false;
    m_pStatusText->setMaxLineWidth(386);
    m_pStatusText->setPosition(m_textPosition);
    root->addNode(m_pStatusText, 10, -1);
    m_rootPosition = root->getPosition();
    m_pProgressBar = dynamic_cast<engine::gui::LoadingBar*>(seekWidgetByName("loading").get());
    if (!m_pProgressBar) engine::CCLog("%s has no loading bar \"loading\": the progress is not drawn", kLayoutFile);
    const unsigned local = localPackageVersion();
    m_checkingText = formatText("SD_CheckingPkgVersion", {std::to_string(target), std::to_string(local)});
    UpgradeSelf(url, target, extra);
    if (m_state == State::Lists) showStatus(m_checkingText + "\n<c=ffff00>" + m_currentName);
    scheduleUpdate();
    engine::CCLog("init end");
    return true;
}

void PopupGameUpdater::onShow()
{
    engine::CCLog("onShow");
    // Nothing was to be fetched: the dialog goes as soon as it is up.
    if (m_closeWhenShown) {
        m_closeWhenShown = false;
        close(false, false);
    }
}

void PopupGameUpdater::onClose()
{
    engine::CCLog("onClose");
    m_unpacker.release();
    dropStore();
    // A request still in flight holds this dialog as its target while the
    // dialog holds the request: the answer of a closed dialog goes nowhere,
    // and both can go.
    // What the file in flight holds stays for the next start: a large file's
    // part file as it is, the bytes held in memory as a download cache.
    if (!m_currentTarget.empty() && m_state == State::Downloading && !m_streamCurrent && !m_downloadBuffer.empty()) {
        auto it = m_pending.find(m_currentTarget);
        if (it != m_pending.end() && m_downloadBuffer.size() < it->second.size)
            writeDownloadCache(m_currentTarget, it->second);
    }
    if (m_currentRequest) {
        m_currentRequest->setResponseCallback(nullptr, nullptr);
        m_currentRequest->release();
        m_currentRequest = nullptr;
    }
    dropAhead();
}

void PopupGameUpdater::dropStore()
{
    m_store.cancel();
    m_storing.clear();
    m_ending = false;
}

void PopupGameUpdater::dropAhead()
{
    for (AheadRequest& a : m_ahead) {
        a.request->setResponseCallback(nullptr, nullptr);
        a.request->release();
        if (a.response) a.response->release();
    }
    m_ahead.clear();
    m_aheadBytes = 0;
    if (m_readyResponse) m_readyResponse->release();
    m_readyResponse = nullptr;
}

std::string PopupGameUpdater::newPartialPath()
{
    return assetsRoot() + kStagingFolder + kPartialPrefix + std::to_string(::getpid()) + "-" +
           std::to_string(m_partialCounter++);
}

std::string PopupGameUpdater::fileUrl(const UpdateFileInfo& info) const
{
    char folder[32];
    std::snprintf(folder, sizeof folder, "assets_v%06u/", info.version);
    return m_baseUrl + folder + percentEncodedPath(info.downloadPath);
}

void PopupGameUpdater::fillAhead()
{
    // Nothing goes out once the update is ending, on a full disk too (it
    // waits for the store's last files).
    if (m_currentTarget.empty() || m_state != State::Downloading || m_ending) return;
    const std::string& last = m_ahead.empty() ? m_currentTarget : m_ahead.back().target;
    const std::string staging = assetsRoot() + kStagingFolder;
    for (auto it = m_pending.upper_bound(last); it != m_pending.end(); ++it) {
        if (m_ahead.size() >= kAheadFiles || (!m_ahead.empty() && m_aheadBytes + it->second.size > kAheadBytes))
            return;
        if (it->second.kind == updater::kKindDelete) continue;
        // A large file goes to its part file, and a file with a kept part
        // asks for the rest with a range: both at their turn.
        if (it->second.size >= kStreamFrom) return;
        struct stat st;
        if (::stat((staging + updater::DownloadCacheFileName(it->first)).c_str(), &st) == 0) return;
        AheadRequest a;
        a.target = it->first;
        a.request = sendRequest(fileUrl(it->second), "file", it->second.size, 0, std::string(), std::string());
        m_aheadBytes += it->second.size;
        m_ahead.push_back(a);
    }
}

void PopupGameUpdater::UpgradeSelf(const std::string& url, unsigned target, unsigned)
{
    m_step = "UpgradeSelf";
    m_url = url;
    m_target = target;
    const unsigned local = localPackageVersion();
    if (target <= local) {
        // Nothing to fetch: the dialog must not stay up with nothing to do.
        engine::CCLog("update to version %u not needed: the local version is %u", target, local);
        closeDialog();
        return;
    }
    // One list per version is fetched and kept: a target far ahead (from a
    // damaged or hostile answer) must not allocate billions of them.
    if (target - local > kMaxVersionSpan) {
        failUpdate("version " + std::to_string(target) + " is more than " + std::to_string(kMaxVersionSpan) +
                   " versions past the local " + std::to_string(local));
        return;
    }
    m_baseUrl = url;
    if (m_baseUrl.empty() || m_baseUrl.back() != '/') m_baseUrl += '/';
    dropStore();
    m_pending.clear();
    m_finished.clear();
    m_lists.clear();
    dropAhead();
    m_realRoot.clear();
    m_listIndex = 0;
    m_listVersion = local;
    removeStalePartials();
    for (unsigned v = local + 1; v <= target && v != 0; ++v) {
        char text[32];
        std::snprintf(text, sizeof text, "assets_v%06u/modify.lst", v);
        m_lists.push_back({v, m_baseUrl + text, std::string()});
    }
    m_state = State::Lists;
    m_currentName = m_lists.front().url;
    DownloadFile(m_lists.front().url, "modifyLst", nullptr);
}

void PopupGameUpdater::DownloadFile(const std::string& url, const char* tag, const std::string* target)
{
    engine::CCLog("DownloadFile %s", url.c_str());
    m_downloadBuffer.clear();
    m_retries = 0;
    m_streamCurrent = false;
    m_currentTarget = target ? *target : std::string();
    if (target) {
        auto it = m_pending.find(*target);
        if (it != m_pending.end()) {
            checkDownloadCache(*target, it->second);
            if (it->second.size >= kStreamFrom) m_streamCurrent = openPart(*target, it->second, url);
        }
    }
    sendCurrent(url, tag);
    engine::CCLog("DownloadFile End");
}

void PopupGameUpdater::sendCurrent(const std::string& url, const char* tag)
{
    CCHttpRequest* request;
    if (m_streamCurrent) {
        const std::string part = partPath(m_currentTarget);
        struct stat st;
        m_heldAtSend = ::stat(part.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
        request = sendRequest(url, tag, m_expectedSize, m_heldAtSend, part, m_partValidator);
    } else {
        m_heldAtSend = m_downloadBuffer.size();
        request = sendRequest(url, tag, m_expectedSize, m_downloadBuffer.size(), std::string(), std::string());
    }
    if (m_currentRequest) m_currentRequest->release();
    m_currentRequest = request; // holds the creation reference
}

CCHttpRequest* PopupGameUpdater::sendRequest(const std::string& url, const char* tag, uint32_t maxSize,
                                             size_t rangeFrom, const std::string& file, const std::string& validator)
{
    CCHttpRequest* request = new CCHttpRequest();
    request->setUrl(url.c_str());
    request->setRequestType(CCHttpRequest::kHttpGet);
    request->setResponseCallback(this, httpresponse_selector(PopupGameUpdater::OnHttpRequestCompleted));
    request->setTag(tag);
    if (std::strcmp(tag, "file") == 0) {
        // A large file on a slow link takes as long as it takes while it
        // moves; the client cuts it only when it stalls. Its body is bounded
        // by the listed size (a whole answer to a ranged request is that
        // size too).
        request->setSlowTransferAllowed(true);
        if (maxSize > 0) request->setMaxResponseSize(maxSize);
        if (!file.empty()) {
            request->setResponseFile(file);
            request->setResponseFileOffset(rangeFrom);
        }
    }
    if (rangeFrom > 0) {
        char range[48];
        std::snprintf(range, sizeof range, "Range: bytes=%zu-", rangeFrom);
        std::vector<std::string> headers = {range};
        // Bytes of another file under the same name are not continued: the
        // server then answers with the whole file.
        if (!validator.empty()) headers.push_back("If-Range: " + validator);
        request->setHeaders(headers);
    }
    CCHttpClient::getInstance()->send(request);
    return request; // the caller holds the creation reference
}

void PopupGameUpdater::DownloadFileRetry()
{
    engine::CCLog("DownloadFileRetry");
    sendCurrent(m_retryUrl, "file");
    engine::CCLog("DownloadFileRetry End");
}

void PopupGameUpdater::update(float dt)
{
    m_time += dt;
    if (!m_storing.empty()) collectStored();
    // Answers that waited for room in the store, and the end that waits
    // for the store's last files.
    if (m_readyResponse && !storeFull()) handleReady();
    if (m_ending) {
        retain(); // the end may close the dialog
        finishWhenStored(false);
        release();
    }
    // The validator of a large file's bytes is kept with them as soon as
    // they begin to arrive, so that a kill does not lose it.
    if (m_streamCurrent && m_currentRequest) notePartValidator(m_currentRequest->getResponseValidator());
    if (m_retryPending && m_time >= m_retryAt) {
        m_retryPending = false;
        DownloadFileRetry();
    }
    if (!m_begun) return;

    countBytesDone();
    if (m_clock + dt > std::ceil(m_clock) && m_state == State::Downloading) {
        m_secondsCounted += 1;
        m_kilobytesCounted += m_bytesThisSecond >> 10;
        const uint64_t average = m_kilobytesCounted / m_secondsCounted;
        if (m_kilobytesCounted == 0 || average == 0)
            m_remainingSeconds = 59999;
        else
            m_remainingSeconds = ((m_totalSize > m_bytesDone ? m_totalSize - m_bytesDone : 0) >> 10) / average;
        showStatus(formatText("SD_UpgradeNotify",
                              {std::to_string(m_bytesDone >> 10), std::to_string(m_totalSize >> 10),
                               std::to_string(m_bytesThisSecond >> 10), std::to_string(m_remainingSeconds / 60),
                               std::to_string(m_remainingSeconds % 60)}));
        m_bytesThisSecond = 0;
    }
    m_clock += dt;
    showPercent();
}

void PopupGameUpdater::countBytesDone()
{
    // Between files (and after the last) only the finished bytes count.
    uint64_t current = 0;
    if (m_expectedSize != 0) {
        const int received = m_currentRequest ? m_currentRequest->getDownloadedBytes() : 0;
        current = std::min<uint64_t>(static_cast<uint64_t>(std::max(0, received)) + m_downloadBuffer.size(),
                                     m_expectedSize);
    }
    const uint64_t done = current + m_finishedBytes;
    if (done > m_bytesDone) m_bytesThisSecond += done - m_bytesDone;
    m_bytesDone = done;
}

void PopupGameUpdater::showPercent()
{
    const uint64_t totalKb = m_totalSize >> 10;
    const int percent = totalKb == 0 ? 100 : static_cast<int>(std::min<uint64_t>(100, (m_bytesDone >> 10) * 100 / totalKb));
    if (m_pProgressBar) m_pProgressBar->setPercent(percent);
}

void PopupGameUpdater::OnHttpRequestCompleted(CCHttpClient*, CCHttpResponse* response)
{
    if (!response) return;
    if (response->getHttpRequest() != m_currentRequest) {
        // An answer ahead of its turn waits for it; any other is one
        // nobody waits for.
        for (AheadRequest& a : m_ahead) {
            if (a.request != response->getHttpRequest() || a.response) continue;
            response->retain();
            a.response = response;
            break;
        }
        return;
    }
    response->retain();
    if (m_readyResponse) m_readyResponse->release();
    m_readyResponse = response;
    handleReady();
}

bool PopupGameUpdater::storeFull() const
{
    return m_storing.size() >= kStoreFiles || m_store.heldBytes() >= kStoreBytes;
}

void PopupGameUpdater::handleReady()
{
    // Each file made current may find its answer there already: handled
    // here in turn rather than from within the handling of the one before.
    // Holding the dialog: the last of them may close it.
    retain();
    while (CCHttpResponse* ready = m_readyResponse) {
        if (storeFull()) {
            collectStored();
            if (storeFull()) break; // the next frames go on
        }
        m_readyResponse = nullptr;
        handleAnswer(ready);
        ready->release();
    }
    fillAhead();
    // Several files may have ended in this frame, the last of them too: the
    // bar shows where they stand now.
    if (m_begun) {
        countBytesDone();
        showPercent();
    }
    release();
}

void PopupGameUpdater::handleAnswer(CCHttpResponse* response)
{
    if (response->getHttpRequest() != m_currentRequest) return;
    // The response holds the request as long as it is needed here.
    const std::string tag = m_currentRequest->getTag();
    m_currentRequest->release();
    m_currentRequest = nullptr;
    if (tag == "modifyLst")
        OnModifyLstDownload(response);
    else if (tag == "file")
        OnFileReply(response);
    else if (tag == "dll")
        OnDllCmpInfoDownload(response);
}

void PopupGameUpdater::OnModifyLstDownload(CCHttpResponse* response)
{
    const std::string url = response->getHttpRequest()->getUrl();
    if (m_listIndex >= m_lists.size() || m_lists[m_listIndex].url != url) return;
    if (!response->isSucceed()) {
        failList(url, response->getErrorBuffer());
        return;
    }
    const unsigned char* bytes = nullptr;
    unsigned long length = 0;
    const int rc = m_unpacker.TryUnpackData(0, *response->getResponseData(), &bytes, &length);
    if (rc != updater::kUnpackOk) {
        failList(url, "the list could not be unpacked (" + std::to_string(rc) + ")");
        return;
    }
    UpdateListInfo& list = m_lists[m_listIndex];
    list.text.assign(reinterpret_cast<const char*>(bytes), length);
    m_listVersion = list.version;
    ++m_listIndex;
    if (m_listIndex < m_lists.size()) {
        DownloadFile(m_lists[m_listIndex].url, "modifyLst", nullptr);
        return;
    }
    StartUpgrade();
}

void PopupGameUpdater::failList(const std::string& url, const std::string& reason)
{
    engine::CCLog("update list %s failed: %s; the player may try again", url.c_str(), reason.c_str());
    m_step = "CheckingUpdateListFail";
    m_state = State::Failed;
    report({{"file", url}, {"step", m_step}, {"state", "ml_fail"}});
    // The box's button fetches the list again and carries on from there.
    // The box's button (or a touch beside it) fetches the list again and
    // carries on from there.
    showMessage(formatText("SD_CheckingUpdateListFail", {url}), MBT_OK,
                callfunc_selector(PopupGameUpdater::RetryList),
                callfunc_selector(PopupGameUpdater::RetryList));
}

void PopupGameUpdater::RetryList()
{
    if (m_state != State::Failed || m_listIndex >= m_lists.size()) return;
    m_state = State::Lists;
    DownloadFile(m_lists[m_listIndex].url, "modifyLst", nullptr);
}

bool PopupGameUpdater::localCrc(const std::string& target, uint32_t* crc)
{
    // The writable folder is not trusted: what is not a plain file (a pipe
    // is not waited for) has no checksum, and a file of any length is
    // checked a buffer at a time.
    const std::string path = assetsRoot() + target;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    if (m_crcBuffer.size() < 1048576) m_crcBuffer.resize(1048576);
    uint32_t sum = 0;
    ssize_t n;
    while ((n = ::read(fd, m_crcBuffer.data(), m_crcBuffer.size())) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        sum = Crc32Append(sum, m_crcBuffer.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    if (n < 0) return false;
    *crc = sum;
    return true;
}

bool PopupGameUpdater::GenerateFileList()
{
    std::vector<updater::UpdateListText> texts;
    for (const UpdateListInfo& l : m_lists)
        texts.push_back({l.version, l.text});
    updater::UpdatePlan plan;
    std::string error;
    const bool ok = updater::PlanUpdate(
        texts, platformString(), [this](const std::string& t, uint32_t* crc) { return localCrc(t, crc); }, &plan,
        &error);
    std::vector<unsigned char>().swap(m_crcBuffer);
    if (!ok) {
        engine::CCLog("update refused: %s", error.c_str());
        return false;
    }
    m_pending = std::move(plan.pending);
    m_fileCount = plan.fileCount;
    m_totalSize = plan.totalSize;
    m_restartNeeded = plan.restartNeeded;
    return true;
}

void PopupGameUpdater::StartUpgrade()
{
    if (!GenerateFileList()) {
        failUpdate("GenerateFileList");
        return;
    }
    if (m_pending.empty()) {
        UpdateCompeleted(true);
        return;
    }
    auto module = m_pending.find(kModuleName);
    std::vector<unsigned char> bytes;
    if (module != m_pending.end() && module->second.kind != updater::kKindDelete && currentModule(&bytes) &&
        !bytes.empty()) {
        m_moduleCrc = Crc32Append(0, bytes.data(), bytes.size());
        m_moduleTargetCrc = module->second.finalCrc;
        char text[64];
        std::snprintf(text, sizeof text, "assets_v%06u/%08x_%08x.size.", module->second.version, m_moduleCrc,
                      m_moduleTargetCrc);
        const std::string url = m_baseUrl + text + kModuleName;
        m_state = State::ModuleQuery;
        const std::string target = kModuleName;
        DownloadFile(url, "dll", nullptr);
        m_currentTarget = target;
        engine::CCLog("StartQuery BCMP %s", url.c_str());
        return;
    }
    BeginDownload();
}

void PopupGameUpdater::OnDllCmpInfoDownload(CCHttpResponse* response)
{
    engine::CCLog("%s chk result %s", response->getHttpRequest()->getUrl(), response->isSucceed() ? "succ" : "fail");
    const std::string moduleTarget = m_currentTarget;
    auto module = m_pending.find(moduleTarget);
    if (response->isSucceed() && module != m_pending.end()) {
        const std::vector<char>& body = *response->getResponseData();
        updater::ListEntry entry;
        const std::string path = std::string(kModuleName);
        if (updater::ParsePatchReply(std::string(body.begin(), body.end()), &entry) &&
            entry.path.size() > path.size() &&
            entry.path.compare(entry.path.size() - path.size(), path.size(), path) == 0) {
            UpdateFileInfo patch;
            patch.version = module->second.version;
            patch.kind = updater::kKindPatch;
            patch.finalCrc = entry.finalCrc;
            patch.downloadCrc = entry.downloadCrc;
            patch.size = entry.size;
            patch.downloadPath = entry.path;
            m_totalSize = m_totalSize + patch.size - std::min<uint64_t>(m_totalSize + patch.size, module->second.size);
            m_pending.erase(module);
            m_pending[entry.path] = patch;
        } else {
            engine::CCLog("module patch answer refused; the module is fetched whole");
        }
    }
    BeginDownload();
}

void PopupGameUpdater::BeginDownload()
{
    if (wifiConnected()) {
        BeginUpgrade();
        engine::CCLog("StartUpgrade End1");
        return;
    }
    m_state = State::Asking;
    // The dialog moves up out of the question's way.
    if (engine::gui::Widget* root = GetRootWidget()) root->runAction(CPMoveBy::create(0.5f, engine::CCPoint(0, 180)));
    showMessage(formatText("SD_UpgradeWithoutWIFI", {std::to_string(m_fileCount), std::to_string(m_totalSize >> 10)}),
                MBT_OKCANCEL, callfunc_selector(PopupGameUpdater::AcceptMobileData),
                callfunc_selector(PopupGameUpdater::DeclineMobileData));
}

void PopupGameUpdater::AcceptMobileData()
{
    if (m_state == State::Asking) BeginUpgrade();
}

void PopupGameUpdater::DeclineMobileData()
{
    if (m_state != State::Asking) return;
    engine::CCLog("the player declined the download over mobile data");
    if (engine::gui::Widget* root = GetRootWidget()) root->runAction(CPMoveTo::create(0.5f, m_rootPosition));
    failUpdate("DeclinedMobileData");
}

void PopupGameUpdater::BeginUpgrade()
{
    engine::CCLog("BeginUpgrade");
    m_begun = true;
    m_state = State::Downloading;
    if (engine::gui::Widget* root = GetRootWidget()) {
        if (engine::gui::Widget* background = seekWidgetByName("imgLoadingBG").get()) background->setVisible(true);
        root->runAction(CPMoveTo::create(0.5f, m_rootPosition));
    }
    if (m_pending.empty()) {
        engine::CCLog("BeginUpgrade End1");
        UpdateCompeleted(true);
        return;
    }
    const std::string root = assetsRoot();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second.kind != updater::kKindDelete) {
            ++it;
            continue;
        }
        const std::string path = root + it->first;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
            it = m_pending.erase(it); // already gone
            continue;
        }
        if (!folderInsideAssets(path)) {
            engine::CCLog("%s lies outside the assets folder: not deleted", path.c_str());
            ++it;
            continue;
        }
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            engine::CCLog("could not delete %s: %s", path.c_str(), std::strerror(errno));
            ++it;
            continue;
        }
        // Its folder is flushed with the others before the version mark.
        noteChangedFolders(path);
        it = m_pending.erase(it);
    }
    auto first = std::find_if(m_pending.begin(), m_pending.end(),
                              [](const auto& kv) { return kv.second.kind != updater::kKindDelete; });
    if (first == m_pending.end()) {
        UpdateCompeleted(true);
        return;
    }
    fetchEntry(first->first);
}

void PopupGameUpdater::fetchEntry(const std::string& target)
{
    const UpdateFileInfo& info = m_pending.at(target);
    m_expectedSize = info.size;
    m_retryUrl = fileUrl(info);
    if (!m_ahead.empty() && m_ahead.front().target == target) {
        // Its request went out ahead: it becomes the current one.
        AheadRequest a = m_ahead.front();
        m_ahead.pop_front();
        m_aheadBytes -= std::min<uint64_t>(m_aheadBytes, info.size);
        engine::CCLog("DownloadFile %s", m_retryUrl.c_str());
        m_downloadBuffer.clear();
        m_retries = 0;
        m_heldAtSend = 0;
        m_streamCurrent = false;
        m_currentTarget = target;
        if (m_currentRequest) m_currentRequest->release();
        m_currentRequest = a.request;
        if (m_readyResponse) m_readyResponse->release();
        m_readyResponse = a.response;
        return;
    }
    dropAhead();
    DownloadFile(m_retryUrl, "file", &target);
    fillAhead();
}

void PopupGameUpdater::fetchAfter(const std::string& target)
{
    auto next = m_pending.upper_bound(target);
    while (next != m_pending.end() && next->second.kind == updater::kKindDelete)
        ++next;
    // On a full disk the files after it would only fail in turn.
    if (next == m_pending.end() || m_diskFull) {
        dropAhead();
        m_expectedSize = 0;
        finishWhenStored(true);
        return;
    }
    fetchEntry(next->first);
}

void PopupGameUpdater::OnFileReply(CCHttpResponse* response)
{
    const int code = response->getResponseCode();
    size_t held = 0; // the file's bytes held after this answer
    bool outOfPlace = false;
    m_bufferCrcKnown = false;
    if (m_streamCurrent) {
        const std::string part = partPath(m_currentTarget);
        held = response->getResponseFileBytes();
        if (code == 200 || code == 206) notePartValidator(response->getValidator());
        noteDiskError(response->getResponseFileError());
        if (response->isSucceed()) {
            if (storeStreamed(part, held, response->getResponseFileCrc())) {
                dropPart(m_currentTarget, false);
                return;
            }
            // A package or a patch is unpacked in memory.
            const bool read = readWholeFile(part, &m_downloadBuffer);
            dropPart(m_currentTarget, true);
            if (!read) m_downloadBuffer.clear();
            OnFileDownload(read, read ? std::string() : "the fetched file could not be read back");
            return;
        }
        outOfPlace = code == 206 && held == 0 && m_heldAtSend > 0;
        // Bytes up to the listed size that did not make the file (a body
        // cut off there) can not be continued.
        if (held >= m_expectedSize) dropPart(m_currentTarget, true);
    } else {
        const std::vector<char>& body = *response->getResponseData();
        if (code == 200) {
            // The whole file: the answer's bytes become the buffer, with
            // the CRC the network thread kept of them as they came.
            uint32_t zlibCrc = 0;
            m_bufferCrcKnown = response->getResponseDataCrc(&zlibCrc);
            if (m_bufferCrcKnown) m_bufferCrc = Crc32FromZlibCrc(zlibCrc, response->getResponseData()->size());
            m_downloadBuffer.clear();
            m_downloadBuffer.swap(*response->getResponseData());
        } else if (code == 206) {
            const long long start = response->getContentRangeStart();
            if (start == static_cast<long long>(m_downloadBuffer.size())) {
                m_downloadBuffer.insert(m_downloadBuffer.end(), body.begin(), body.end());
            } else {
                m_downloadBuffer.clear();
                outOfPlace = true;
            }
        }
        if (response->isSucceed() && !outOfPlace) {
            OnFileDownload(true, std::string());
            return;
        }
        held = m_downloadBuffer.size();
    }
    if (outOfPlace)
        engine::CCLog("ranged answer for %s does not start at the %zu bytes held: fetching it whole",
                      m_currentTarget.c_str(), m_heldAtSend);
    if (code == 416) {
        // The server has no such range: the bytes held are not of its file.
        engine::CCLog("the server has no bytes of %s after the %zu held: fetching it whole", m_currentTarget.c_str(),
                      m_heldAtSend);
        if (m_streamCurrent) {
            if (::truncate(partPath(m_currentTarget).c_str(), 0) != 0) dropPart(m_currentTarget, false);
        } else {
            m_downloadBuffer.clear();
        }
        held = 0;
    }
    // An attempt that brought new bytes starts the count again; attempts in
    // a row that brought none (an empty or broken answer, a range out of
    // place) give up on the file only after several, each after a longer
    // pause. So a large file on a slow or often broken link, or from a
    // server that now and then answers with nothing, still finishes. A file
    // the server does not have, or one the disk can not take, fails at once.
    const bool worthRetry = code != 404 && !m_diskFull && held < m_expectedSize;
    if (held > m_heldAtSend)
        m_retries = 0;
    else
        ++m_retries;
    if (worthRetry && m_retries <= m_maxRetries) {
        m_retryPending = true;
        // Back off after attempts that brought nothing; go on at once after
        // one that moved.
        m_retryAt = m_retries == 0 ? m_time : m_time + m_retryBaseDelay * std::ldexp(1.0, m_retries - 1);
        return;
    }
    OnFileDownload(false, outOfPlace ? std::string("ranged answer out of place") : response->getErrorBuffer());
}

void PopupGameUpdater::OnFileDownload(bool succeeded, const std::string& error)
{
    engine::CCLog("OnFileDownload");
    const std::string target = m_currentTarget;
    auto it = m_pending.find(target);
    if (it == m_pending.end()) return;
    const UpdateFileInfo info = it->second;

    if (!succeeded) {
        engine::CCLog("response failed");
        engine::CCLog("error buffer:%s", error.c_str());
        if (!m_downloadBuffer.empty() && m_downloadBuffer.size() < info.size) writeDownloadCache(target, info);
        m_step = "OnFileDownloadFailed";
        report({{"file", target}, {"step", m_step}, {"state", "download"}, {"reason", error}});
        fetchAfter(target);
        return;
    }

    m_finishedBytes += m_downloadBuffer.size();
    const unsigned char* bytes = nullptr;
    unsigned long length = 0;
    std::string failure;
    std::string storePath = target;
    MyVector<unsigned char> rebuilt;
    // The bytes of a whole answer are not read here for their CRC: the
    // network thread worked it out as they arrived.
    const unsigned servedCrc = m_bufferCrc;
    const bool servedCrcKnown = m_bufferCrcKnown;
    m_bufferCrcKnown = false;
    const int rc =
        m_unpacker.TryUnpackData(info.downloadCrc, m_downloadBuffer, &bytes, &length, servedCrcKnown ? &servedCrc : nullptr);
    if (rc != updater::kUnpackOk) {
        engine::CCLog("unpack %s failed (%d)", target.c_str(), rc);
        failure = "unpackdata";
    } else if (info.kind == updater::kKindPatch) {
        const std::string name = kModuleName;
        std::vector<unsigned char> module;
        const bool isModulePatch = info.downloadPath.size() > name.size() &&
                                   info.downloadPath.compare(info.downloadPath.size() - name.size(), name.size(), name) == 0;
        if (isModulePatch && currentModule(&module)) {
            const auto begin = std::chrono::steady_clock::now();
            const int result = RebuildBinaryFile(module.data(), module.size(), const_cast<unsigned char*>(bytes), length,
                                                 m_moduleCrc, m_moduleTargetCrc, rebuilt);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            engine::CCLog("RebuildBinaryFile( data, %08zx, realData, %08lx, %08x, %08x ) == %d use %f", module.size(),
                          length, m_moduleCrc, m_moduleTargetCrc, result, ms);
            if (result == 0) {
                bytes = rebuilt.data();
                length = rebuilt.size();
                storePath = kModuleName;
            } else {
                failure = "rebuild";
            }
        } else {
            engine::CCLog("patch %s has no module to apply to", target.c_str());
            failure = "rebuild";
        }
    }
    if (failure.empty()) {
        // Bytes stored as served were checked already when they carry a
        // download CRC equal to the final one.
        const bool asServed = bytes == reinterpret_cast<const unsigned char*>(m_downloadBuffer.data());
        const uint32_t crc = asServed && info.downloadCrc != 0 && info.downloadCrc == info.finalCrc ? info.finalCrc
                             : asServed && servedCrcKnown                                      ? servedCrc
                                                                                                 : Crc32Append(0, bytes, length);
        if (crc != info.finalCrc) {
            engine::CCLog("%s: the file's CRC %s is not the listed %s; not stored", target.c_str(), hex8(crc).c_str(),
                          hex8(info.finalCrc).c_str());
            failure = "crc";
        }
    }
    if (failure.empty() && !prepareStore(storePath, &failure))
        engine::CCLog("could not store %s (%s)", storePath.c_str(), failure.c_str());
    if (failure.empty()) {
        // Bytes stored as served leave the buffer (the next file's answer
        // replaces it anyway); others are copied out of their buffer.
        std::vector<char> owned;
        if (bytes == reinterpret_cast<const unsigned char*>(m_downloadBuffer.data()) && length == m_downloadBuffer.size())
            owned.swap(m_downloadBuffer);
        else
            owned.assign(reinterpret_cast<const char*>(bytes), reinterpret_cast<const char*>(bytes) + length);
        storeFile(target, info, storePath, std::move(owned));
    } else {
        report({{"file", storePath}, {"step", failure}, {"state", "dl_fail"}});
    }
    fetchAfter(target);
}

bool PopupGameUpdater::folderInsideAssets(const std::string& path)
{
    // The folder of the path must really lie inside "assets/", links
    // included. The assets folder's own place is looked up once a run.
    if (m_realRoot.empty()) m_realRoot = realPath(assetsRoot());
    const std::string realParent = realPath(path.substr(0, path.rfind('/')));
    return !m_realRoot.empty() && !realParent.empty() &&
           (realParent == m_realRoot || realParent.compare(0, m_realRoot.size() + 1, m_realRoot + "/") == 0);
}

bool PopupGameUpdater::prepareStore(const std::string& storePath, std::string* failure)
{
    if (!updater::IsSafeAssetPath(storePath)) {
        *failure = "unsafe";
        return false;
    }
    const std::string root = assetsRoot();
    const std::string writable = engine::CCFileUtils::sharedFileUtils()->getWritablePath();
    const std::string path = root + storePath;
    if (!mkdirEx(path, writable.size(), true) || !mkdirEx(root + kStagingFolder, writable.size(), false)) {
        *failure = "mkdir";
        return false;
    }
    if (!folderInsideAssets(path)) {
        *failure = "unsafe";
        return false;
    }
    return true;
}

void PopupGameUpdater::storeFile(const std::string& target, const UpdateFileInfo& info, const std::string& storePath,
                                 std::vector<char> bytes)
{
    m_storing[target] = Storing{info, storePath};
    // Its folders are flushed before the next version mark, whether this
    // run or a later one writes it (a file in place is not fetched again).
    noteChangedFolders(assetsRoot() + storePath);
    m_store.write(target, newPartialPath(), assetsRoot() + storePath, std::move(bytes));
}

void PopupGameUpdater::collectStored()
{
    for (const UpdateFileStore::Outcome& outcome : m_store.takeOutcomes()) {
        if (outcome.folder) {
            if (!outcome.failure.empty()) engine::CCLog("%s", outcome.detail.c_str());
            continue;
        }
        auto it = m_storing.find(outcome.key);
        if (it == m_storing.end()) continue;
        const Storing stored = it->second;
        m_storing.erase(it);
        if (outcome.failure.empty()) {
            m_finished[outcome.key] = stored.info;
            m_pending.erase(outcome.key);
        } else {
            noteDiskError(outcome.error);
            engine::CCLog("could not store %s (%s): %s", stored.storePath.c_str(), outcome.failure.c_str(),
                          outcome.detail.c_str());
            report({{"file", stored.storePath}, {"step", outcome.failure}, {"state", "dl_fail"}});
        }
    }
}

void PopupGameUpdater::finishWhenStored(bool mayWait)
{
    m_ending = true;
    collectStored();
    if (m_store.outstanding() > 0 && mayWait && m_store.waitFinished(kEndWait)) collectStored();
    if (m_store.outstanding() > 0) return; // the next frames look again
    if (m_pending.empty() && !m_unsyncedFolders.empty()) {
        // The names of the files stored reach the disk before the mark that
        // vouches for them. The folders are flushed together, which takes
        // about one flush: waited for here, once.
        for (const std::string& folder : m_unsyncedFolders)
            m_store.syncFolder(folder);
        m_unsyncedFolders.clear();
        if (m_store.waitFinished(kEndWait)) collectStored();
        if (m_store.outstanding() > 0) return;
    }
    m_ending = false;
    UpdateCompeleted(false);
}

void PopupGameUpdater::noteChangedFolders(const std::string& path)
{
    const std::string root = assetsRoot();
    for (std::string folder = path.substr(0, path.rfind('/')); folder.size() + 1 >= root.size();
         folder = folder.substr(0, folder.rfind('/'))) {
        m_unsyncedFolders.insert(folder);
        if (folder.size() + 1 == root.size()) break;
    }
}

bool PopupGameUpdater::storeStreamed(const std::string& temp, size_t length, uint32_t zlibCrc)
{
    const std::string target = m_currentTarget;
    auto it = m_pending.find(target);
    if (it == m_pending.end()) {
        ::unlink(temp.c_str());
        return true;
    }
    const UpdateFileInfo info = it->second;
    if (info.kind == updater::kKindPatch) return false;
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char head[sizeof updater::kPackageMagic] = {};
    const bool package = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                         std::memcmp(head, updater::kPackageMagic, sizeof head) == 0;
    ::close(fd);
    if (package) return false; // a package is unpacked in memory
    engine::CCLog("OnFileDownload");
    m_finishedBytes += length;
    // The bytes are stored as served: their CRC, kept by the HTTP client as
    // it wrote them, is checked against both, and the file is not read back.
    const uint32_t crc = Crc32FromZlibCrc(zlibCrc, length);
    std::string failure, why;
    if (info.downloadCrc != 0 && crc != info.downloadCrc) {
        failure = "unpackdata";
        why = "the transfer's CRC " + hex8(crc) + " is not the listed " + hex8(info.downloadCrc);
    } else if (crc != info.finalCrc) {
        failure = "crc";
        why = "the file's CRC " + hex8(crc) + " is not the listed " + hex8(info.finalCrc);
    }
    if (failure.empty()) prepareStore(target, &failure);
    if (failure.empty()) {
        // The store flushes it and renames it into place.
        m_storing[target] = Storing{info, target};
        noteChangedFolders(assetsRoot() + target);
        m_store.place(target, temp, assetsRoot() + target);
    } else {
        ::unlink(temp.c_str());
        engine::CCLog("could not store %s (%s)%s%s", target.c_str(), failure.c_str(), why.empty() ? "" : ": ",
                      why.c_str());
        report({{"file", target}, {"step", failure}, {"state", "dl_fail"}});
    }
    fetchAfter(target);
    return true;
}

void PopupGameUpdater::syncFoldersUpTo(const std::string& path, const std::string& root) const
{
    // The file's folder holds its new name; the folders above it hold the
    // names of folders made for it. The version mark is written only after
    // this, so it never names files that a power loss can take back.
    std::string folder = path.substr(0, path.rfind('/'));
    const std::string top = root.substr(0, root.size() - 1);
    for (;;) {
        if (!engine::ccSyncFolder(folder))
            engine::CCLog("could not flush the folder %s to the disk: %s", folder.c_str(), std::strerror(errno));
        if (folder.size() <= top.size()) break;
        folder = folder.substr(0, folder.rfind('/'));
    }
}

void PopupGameUpdater::removeStalePartials()
{
    const std::string folder =
        engine::CCFileUtils::sharedFileUtils()->getWritablePath() + "assets/" + kStagingFolder;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, kPartialPrefix, std::strlen(kPartialPrefix)) == 0 &&
            ::unlink((folder + e->d_name).c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    if (removed > 0) engine::CCLog("removed %d temporary file(s) of an interrupted update in %s", removed, folder.c_str());
}

std::string PopupGameUpdater::partPath(const std::string& target) const
{
    return assetsRoot() + kStagingFolder + kPartsFolder + updater::DownloadCacheFileName(target);
}

std::string PopupGameUpdater::partInfoPath(const std::string& target) const
{
    return assetsRoot() + kStagingFolder + kPartsInfoFolder + updater::DownloadCacheFileName(target);
}

bool PopupGameUpdater::openPart(const std::string& target, const UpdateFileInfo& info, const std::string& url)
{
    const std::string root = assetsRoot() + kStagingFolder;
    const std::string writable = engine::CCFileUtils::sharedFileUtils()->getWritablePath();
    if (!mkdirEx(root + kPartsFolder, writable.size(), false) ||
        !mkdirEx(root + kPartsInfoFolder, writable.size(), false)) {
        engine::CCLog("no folder %s%s for the part of %s: it is fetched through memory", root.c_str(), kPartsFolder,
                      target.c_str());
        return false;
    }
    const std::string key = updater::DownloadCacheKey(target, info.version, info.finalCrc, info.downloadCrc, info.size);
    const std::string part = partPath(target), infoPath = partInfoPath(target);
    // The information names the file the bytes are of; the writable folder
    // is not trusted, so it is read within a bound and its validator, sent
    // back to the server, must be one printable line.
    std::vector<char> text;
    struct stat st;
    bool kept = ::lstat(infoPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                static_cast<size_t>(st.st_size) <= kMaxPartInfo && readWholeFile(infoPath, &text);
    std::string validator;
    if (kept) {
        const std::string all(text.begin(), text.end());
        const std::string expected = key + "\n" + url + "\n";
        kept = all.compare(0, expected.size(), expected) == 0 && all.back() == '\n';
        if (kept) validator = all.substr(expected.size(), all.size() - expected.size() - 1);
        for (const char c : validator)
            kept = kept && c >= 0x20 && c < 0x7f;
    }
    bool partThere = ::lstat(part.c_str(), &st) == 0;
    // A session that ended after the last byte came but before the file was
    // checked and put in its place left the whole file: its last byte is
    // fetched again, and the file is checked and placed as any other.
    if (kept && partThere && S_ISREG(st.st_mode) && info.size > 0 && static_cast<uint64_t>(st.st_size) == info.size &&
        ::truncate(part.c_str(), static_cast<off_t>(info.size - 1)) == 0)
        partThere = ::lstat(part.c_str(), &st) == 0;
    if (kept && partThere && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) < info.size) {
        m_partValidator = validator;
        m_downloadBuffer.clear();
        engine::CCLog("%s goes on from the %lld bytes kept", target.c_str(), static_cast<long long>(st.st_size));
        return true;
    }
    if (partThere || ::lstat(infoPath.c_str(), &st) == 0) {
        engine::CCLog("the bytes kept of %s are not of the file listed now: fetched again", target.c_str());
        dropPart(target, true);
        if (::lstat(part.c_str(), &st) == 0) {
            engine::CCLog("%s can not be removed: %s is fetched through memory", part.c_str(), target.c_str());
            return false;
        }
    }
    m_partValidator.clear();
    // Bytes of a download cache start the part.
    if (!m_downloadBuffer.empty()) {
        std::string failure, detail;
        int error = 0;
        if (!UpdateFileStore::writeNewFile(part, m_downloadBuffer.data(), m_downloadBuffer.size(), &failure, &detail,
                                           &error)) {
            engine::CCLog("could not keep the part of %s (%s)", target.c_str(), detail.c_str());
            noteDiskError(error);
        }
        m_downloadBuffer.clear();
    }
    // Bytes whose file can not be named are not kept.
    if (writePartInfo(target, info, url)) return true;
    dropPart(target, true);
    return false;
}

bool PopupGameUpdater::writePartInfo(const std::string& target, const UpdateFileInfo& info, const std::string& url)
{
    const std::string key = updater::DownloadCacheKey(target, info.version, info.finalCrc, info.downloadCrc, info.size);
    const std::string text = key + "\n" + url + "\n" + m_partValidator + "\n";
    if (text.size() > kMaxPartInfo) {
        engine::CCLog("the address of %s is too long to keep its part", target.c_str());
        return false;
    }
    const std::string temp = newPartialPath();
    std::string failure, detail;
    int error = 0;
    if (!UpdateFileStore::writeNewFile(temp, text.data(), text.size(), &failure, &detail, &error) ||
        ::rename(temp.c_str(), partInfoPath(target).c_str()) != 0) {
        if (detail.empty()) {
            error = errno;
            detail = std::string("rename: ") + std::strerror(error);
        }
        engine::CCLog("could not note what the part of %s is (%s)", target.c_str(), detail.c_str());
        ::unlink(temp.c_str());
        noteDiskError(error);
        return false;
    }
    return true;
}

void PopupGameUpdater::notePartValidator(const std::string& validator)
{
    if (validator.empty() || validator == m_partValidator) return;
    m_partValidator = validator;
    auto it = m_pending.find(m_currentTarget);
    // Not noted (a full disk): the part stays known by its key and address.
    if (it != m_pending.end()) writePartInfo(m_currentTarget, it->second, m_retryUrl);
}

void PopupGameUpdater::dropPart(const std::string& target, bool withBytes)
{
    ::unlink(partInfoPath(target).c_str());
    if (withBytes && ::unlink(partPath(target).c_str()) != 0 && errno == EISDIR) ::rmdir(partPath(target).c_str());
}

void PopupGameUpdater::removeParts()
{
    // After a whole update no part is of a file still to fetch.
    for (const char* sub : {kPartsFolder, kPartsInfoFolder}) {
        const std::string folder = assetsRoot() + kStagingFolder + sub;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) continue;
        while (dirent* e = ::readdir(dir))
            if (e->d_type == DT_REG) ::unlink((folder + e->d_name).c_str());
        ::closedir(dir);
    }
}

void PopupGameUpdater::noteDiskError(int error)
{
    if ((error != ENOSPC && error != EDQUOT) || m_diskFull) return;
    engine::CCLog("the disk of %s is full: the update stops until space is freed", assetsRoot().c_str());
    m_diskFull = true;
}

uint64_t PopupGameUpdater::bytesStillNeeded() const
{
    // Bytes kept in a part count as stored already.
    uint64_t bytes = 0;
    for (const auto& kv : m_pending) {
        if (kv.second.kind == updater::kKindDelete) continue;
        struct stat st;
        const uint64_t kept = kv.second.size >= kStreamFrom && ::lstat(partPath(kv.first).c_str(), &st) == 0 &&
                                      S_ISREG(st.st_mode)
                                  ? static_cast<uint64_t>(st.st_size)
                                  : 0;
        bytes += kv.second.size - std::min<uint64_t>(kv.second.size, kept);
    }
    return bytes;
}

bool PopupGameUpdater::checkDownloadCache(const std::string& target, const UpdateFileInfo& info)
{
    m_downloadBuffer.clear();
    const std::string path = assetsRoot() + kStagingFolder + updater::DownloadCacheFileName(target);
    // The writable folder is not trusted: a cache file larger than the
    // header and the listed size can hold is refused before it is read.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > 8 + updater::kMaxCacheKeyLength + static_cast<uint64_t>(info.size)) {
        engine::CCLog("download cache %s is not a cache of %s (%lld bytes): deleted", path.c_str(), target.c_str(),
                      static_cast<long long>(st.st_size));
        ::unlink(path.c_str());
        return false;
    }
    std::vector<char> file;
    if (!readWholeFile(path, &file)) return false;
    ::unlink(path.c_str());
    const std::string key = updater::DownloadCacheKey(target, info.version, info.finalCrc, info.downloadCrc, info.size);
    if (!updater::DecodeDownloadCache(file, key, &m_downloadBuffer) || m_downloadBuffer.size() >= info.size)
        m_downloadBuffer.clear();
    return !m_downloadBuffer.empty();
}

void PopupGameUpdater::writeDownloadCache(const std::string& target, const UpdateFileInfo& info)
{
    const std::string root = assetsRoot();
    const std::string writable = engine::CCFileUtils::sharedFileUtils()->getWritablePath();
    if (!mkdirEx(root + kStagingFolder, writable.size(), false)) return;
    const std::string path = root + kStagingFolder + updater::DownloadCacheFileName(target);
    ::unlink(path.c_str());
    const std::string key = updater::DownloadCacheKey(target, info.version, info.finalCrc, info.downloadCrc, info.size);
    const std::vector<char> file = updater::EncodeDownloadCache(key, m_downloadBuffer.data(), m_downloadBuffer.size());
    if (file.empty()) return; // too long to keep
    const std::string temp = newPartialPath();
    std::string failure, detail;
    int error = 0;
    if (!UpdateFileStore::writeNewFile(temp, file.data(), file.size(), &failure, &detail, &error) ||
        ::rename(temp.c_str(), path.c_str()) != 0) {
        if (detail.empty()) detail = std::string("rename: ") + std::strerror(errno);
        noteDiskError(error);
        engine::CCLog("could not keep the partial download of %s (%s)", target.c_str(), detail.c_str());
        ::unlink(temp.c_str());
        return;
    }
    syncFoldersUpTo(path, root);
}

bool PopupGameUpdater::writeVersionMark()
{
    const std::string root = assetsRoot();
    const std::string writable = engine::CCFileUtils::sharedFileUtils()->getWritablePath();
    if (!mkdirEx(root + "pkgVersion", writable.size(), true) || !mkdirEx(root + kStagingFolder, writable.size(), false)) {
        engine::CCLog("the version mark could not be written: no folder %s", root.c_str());
        return false;
    }
    // The names of the files stored reach the disk before the mark that
    // vouches for them.
    for (const std::string& folder : m_unsyncedFolders)
        if (!engine::ccSyncFolder(folder))
            engine::CCLog("could not flush the folder %s to the disk: %s", folder.c_str(), std::strerror(errno));
    m_unsyncedFolders.clear();
    // A folder in the mark's place is a damaged mark: it goes, or no mark
    // could ever be written and every start would update again.
    const std::string markPath = root + "pkgVersion";
    struct stat st;
    if (::lstat(markPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::error_code ec;
        std::filesystem::remove_all(markPath, ec);
        if (ec)
            engine::CCLog("the version mark %s is a folder and could not be removed: %s", markPath.c_str(),
                          ec.message().c_str());
        else
            engine::CCLog("the version mark %s was a folder: removed", markPath.c_str());
    }
    const std::string text = std::to_string(m_listVersion);
    const std::string temp = newPartialPath();
    std::string failure, detail;
    int error = 0;
    if (!UpdateFileStore::writeNewFile(temp, text.data(), text.size(), &failure, &detail, &error)) {
        engine::CCLog("the version mark could not be written: %s", detail.c_str());
        noteDiskError(error);
        return false;
    }
    if (::rename(temp.c_str(), (root + "pkgVersion").c_str()) != 0) {
        engine::CCLog("the version mark could not be written: rename to %spkgVersion: %s", root.c_str(),
                      std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    syncFoldersUpTo(root + "pkgVersion", root);
    return true;
}

void PopupGameUpdater::UpdateCompeleted(bool quiet)
{
    engine::CCLog("UpdateCompeleted");
    const bool written = m_pending.empty() && writeVersionMark();
    if (!written) {
        failUpdate(m_step);
        return;
    }
    m_state = State::Done;
    removeParts();
    report({{"state", "succ"}});
    engine::CCLog("appRestart");
    if (m_restartNeeded) {
        const std::string text = updaterText("SD_UpgradeRestart");
        if (text.empty())
            RestartGame();
        else
            showMessage(text, MBT_OK, callfunc_selector(PopupGameUpdater::RestartGame),
                        callfunc_selector(PopupGameUpdater::RestartGame));
        return;
    }
    if (!quiet) showMessage(updaterText("SD_UpdateCompleted"), MBT_OK, nullptr, nullptr);
    refreshLocalVersion();
    closeDialog();
}

void PopupGameUpdater::refreshLocalVersion()
{
    loadLocalVersion();
    if (SceneLogin* login = dynamic_cast<SceneLogin*>(GetRootLayer())) login->UpdateVersionStr();
}

void PopupGameUpdater::closeDialog()
{
    m_state = State::Closed;
    if (GetRootLayer())
        close(false, false);
    else
        m_closeWhenShown = true; // not open yet: it closes when shown
}

void PopupGameUpdater::failUpdate(const std::string& reason)
{
    engine::CCLog("update to version %u failed (%s, %zu file(s) left); the player may try again", m_target,
                  reason.c_str(), m_pending.size());
    m_state = State::Failed;
    report({{"step", m_step}, {"state", "fail"}});
    // Dismissing the box beside its button does the same as the button, so
    // the dialog is never left without a way on. A full disk is no fault of
    // the link: the player is told how much room the rest of the update
    // takes (in MiB, rounded up) and how much there is, and tries again
    // once there is room.
    std::string text = updaterText("SD_UpdateFailed");
    if (m_diskFull) {
        struct statvfs vfs;
        const uint64_t free = ::statvfs(assetsRoot().c_str(), &vfs) == 0
                                  ? static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize
                                  : 0;
        const uint64_t mib = 1u << 20;
        text = formatText("SD_UpdateDiskFull",
                          {std::to_string((bytesStillNeeded() + mib - 1) / mib), std::to_string(free / mib)});
    }
    showMessage(text, MBT_OK, callfunc_selector(PopupGameUpdater::RestartGame),
                callfunc_selector(PopupGameUpdater::RestartGame));
}

void PopupGameUpdater::RestartGame()
{
    restartApplication();
    // Still running: this platform can not restart the application. A
    // finished update closes like one that needs no restart (nothing here
    // loads the module); a failed one starts again from its lists.
    if (m_state == State::Done) {
        refreshLocalVersion();
        closeDialog();
    } else if (m_state == State::Failed) {
        restartFromTop();
    }
}

void PopupGameUpdater::restartFromTop()
{
    engine::CCLog("update started again");
    m_begun = false;
    m_finishedBytes = m_bytesDone = m_bytesThisSecond = 0;
    m_clock = 0;
    m_secondsCounted = m_kilobytesCounted = 0;
    m_restartNeeded = false;
    m_retryPending = false;
    m_diskFull = false;
    m_step = "updateBegin";
    UpgradeSelf(m_url, m_target, 0);
}
