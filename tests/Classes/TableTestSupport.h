#pragma once

// Helpers of the table tests: a temporary folder of table files written with
// or without the byte-order mark, plain or packed in the "tpk" container.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TemporaryFolders.h"
#include "tools/tables/TpkWriter.h"

namespace tabletest {

using Bytes = std::vector<unsigned char>;

inline Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes withBom(const std::string& text)
{
    Bytes b{0xEF, 0xBB, 0xBF};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

class TableDir {
public:
    TableDir()
    {
        const std::string folder = testsupport::makeTemporaryFolder("tables_");
        if (folder.empty()) ADD_FAILURE() << "no temporary folder";
        m_path = folder + "/";
    }
    ~TableDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TableDir(const TableDir&) = delete;
    TableDir& operator=(const TableDir&) = delete;

    const std::string& path() const { return m_path; }

    std::string write(const std::string& name, const Bytes& bytes) const
    {
        const std::string full = m_path + name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return full;
    }
    // A table file: the text after a byte-order mark.
    std::string table(const std::string& name, const std::string& text) const { return write(name, withBom(text)); }
    // The same table packed in a "tpk" container.
    std::string packed(const std::string& name, const std::string& text) const
    {
        return write(name, tables::tpkPack(withBom(text)));
    }

private:
    std::string m_path;
};

} // namespace tabletest
