#pragma once

// A bundle folder for game-data tests: the resource folder holds the sample
// tables under "config/" (plain or packed), the data folder sits beside it,
// and both are torn down with the file utilities and user defaults.
#include <string>

#include "Classes/TemplateData.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "tests/Classes/TableTestSupport.h"
#include "tools/tables/SampleTables.h"

namespace tabletest {

class SampleBundle {
public:
    explicit SampleBundle(bool packed = false, const tables::SampleOptions& options = tables::SampleOptions())
    {
        engine::CCFileUtils::purgeFileUtils();
        engine::CCFileUtilsLinux::setResourceDirectory(m_dir.path() + "bundle");
        engine::CCFileUtilsLinux::setDataDirectory(m_dir.path() + "data");
        tables::writeSampleTables(configDir(), options, packed);
    }
    ~SampleBundle()
    {
        engine::CCUserDefault::purgeSharedUserDefault();
        engine::CCFileUtils::purgeFileUtils();
    }
    SampleBundle(const SampleBundle&) = delete;
    SampleBundle& operator=(const SampleBundle&) = delete;

    std::string configDir() const { return m_dir.path() + "bundle/config/"; }
    // Replaces one table (text after the byte-order mark) or removes it.
    void table(const std::string& name, const std::string& text) const { m_dir.table("bundle/config/" + name, text); }
    void bytes(const std::string& name, const Bytes& bytes) const { m_dir.write("bundle/config/" + name, bytes); }
    void remove(const std::string& name) const { std::remove((configDir() + name).c_str()); }

    // The full load, as the login does it.
    static void loadAll()
    {
        ConfigSearchPathScope paths;
        TemplateData::Instance()->LoadTemplateDatas();
    }

private:
    TableDir m_dir;
};

} // namespace tabletest
