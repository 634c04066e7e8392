// The updater's dialog on a layer of a running scene: it opens modally with
// its layout, the status text and the layout's loading bar follow the
// update frame by frame, and it fades away when the update is done; without
// its layout nothing opens and nothing is fetched.
#include "tests/Classes/scene/login/UpdaterTestSupport.h"

#include "tests/support/LocalHttpServer.h"

namespace updater_dialog_test {

using namespace updatertest;

namespace {

class UpdaterDialogTest : public UpdaterRig {};

TEST_F(UpdaterDialogTest, FollowsTheUpdateAndLeavesItsLayerWhenDone)
{
    testsupport::LocalHttpServer server;
    const std::string body(300000, 'b');
    char head[40];
    const unsigned crc = Crc32Append(0, body.data(), body.size());
    std::snprintf(head, sizeof head, "%08x\t%08x\t%08x\t", crc, crc, static_cast<unsigned>(body.size()));
    testsupport::HttpRoute list;
    list.body = std::string(head) + "b.bin\n";
    server.route("/assets_v000001/modify.lst", list);
    testsupport::HttpRoute file;
    file.body = body;
    file.chunkSize = 30000;
    file.chunkDelayMs = 20;
    file.headerDelayMs = 500; // the first notices come before any byte
    server.route("/assets_v000001/b.bin", file);
    strings["SD_UpgradeNotify"] = "<c=00ff00>%d/%d KB %d KB/s %d:%02d";
    strings["SD_CheckingPkgVersion"] = "to %03d from %d";

    ASSERT_NE(nullptr, open(server.url("/"), 1));
    // Modal on the layer's chain, the layout centred on the dialog, the
    // text in the layout at its place above the bar.
    EXPECT_EQ(m_updater, owner->GetPopupStack());
    EXPECT_EQ(owner->getRootWidget(), m_updater->getParent());
    CCStaticRichText* text = m_updater->statusText();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(m_updater->GetRootWidget(), text->getParent());
    EXPECT_EQ(10, text->getZOrder());
    EXPECT_FLOAT_EQ(320, text->getPositionX());
    EXPECT_FLOAT_EQ(540, text->getPositionY());
    EXPECT_EQ(386, text->getMaxLineWidth());
    EXPECT_EQ("to 001 from 0\n<c=ffff00>" + server.url("/assets_v000001/modify.lst"), text->getString());
    ASSERT_NE(nullptr, m_updater->progressBar());
    EXPECT_EQ(m_updater->progressBar(), seek(m_updater->GetRootWidget(), "loading"));
    EXPECT_FALSE(loadingBackgroundShown());

    std::vector<std::string> notices;
    ASSERT_TRUE(settle(20, [&] {
        if (text->getString().find("/292 KB") == std::string::npos) return;
        EXPECT_TRUE(loadingBackgroundShown());
        EXPECT_LE(percent(), 100);
        if (notices.empty() || notices.back() != text->getString()) notices.push_back(text->getString());
    }));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ("<c=00ff00>0/292 KB 0 KB/s 999:59", notices.front()) << "no speed measured yet";
    EXPECT_EQ(PopupGameUpdater::State::Closed, m_updater->state());
    EXPECT_EQ(100, percent());
    EXPECT_EQ(nullptr, owner->GetPopupStack());
    EXPECT_EQ(body, readFile(m_assets + "b.bin"));
    // The closing fade ends with the dialog taken off its layer.
    EXPECT_NE(nullptr, m_updater->getParent());
    play(0.4f);
    EXPECT_EQ(nullptr, m_updater->getParent());
}

// The string table's texts are formats: flags and widths are honoured, and
// a text whose conversions do not fit its numbers shows wrongly but safely.
TEST_F(UpdaterDialogTest, TextsFromTheStringTableAreFilledSafely)
{
    testsupport::LocalHttpServer server;
    const struct {
        const char* format;
        const char* shown;
    } cases[] = {
        {"%03d/%d", "012/3"},  {"%-4d|%x", "12  |3"}, {"100%% %d", "100% 12"},
        {"%s and %s", "12 and 3"}, {"%999d %n", "12 3"}, {"%d %d %d", "12 3 "},
        {"%", "%"},
    };
    setLocal({}, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        strings["SD_CheckingPkgVersion"] = c.format;
        ASSERT_NE(nullptr, open(server.url("/"), 12));
        EXPECT_EQ(std::string(c.shown) + "\n<c=ffff00>" + server.url("/assets_v000004/modify.lst"), statusText());
    }
}

TEST_F(UpdaterDialogTest, WithoutItsLayoutNothingOpensAndNothingIsFetched)
{
    testsupport::LocalHttpServer server;
    std::remove((dir + PopupGameUpdater::kLayoutFile).c_str());
    setLocal({}, 0);
    EXPECT_EQ(nullptr, open(server.url("/"), 1));
    EXPECT_EQ(nullptr, owner->GetPopupStack());
    EXPECT_EQ(0, engine::extension::CCHttpClient::getInstance()->getPendingCount());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(nullptr, PopupGameUpdater::PopupUpgrade(server.url("/"), 1, 0, nullptr)) << "no layer to open on";
}

} // namespace

} // namespace updater_dialog_test
