#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "support/EngineTest.h"

namespace kvtest {

/// An engine whose content folder is a fresh temporary folder ("<dataDir>/assets"), where a test writes
/// the scene, template and resource files it needs.
class AssetTest : public EngineTest {
protected:
    engine::EngineSettings MakeSettings() override {
        engine::EngineSettings s = EngineTest::MakeSettings();
        s.assetsDir = dataDir() / "assets";
        return s;
    }
    std::filesystem::path assetsDir() const { return dataDir() / "assets"; }

    /// Writes `text` to `relativePath` under the content folder (folders are created).
    void WriteAsset(std::string_view relativePath, std::string_view text) {
        const std::filesystem::path file = assetsDir() / relativePath;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    /// Writes a resource file ("Resources/<relativePath>").
    void WriteResource(std::string_view relativePath, std::string_view text) {
        WriteAsset("Resources/" + std::string(relativePath), text);
    }
};

}  // namespace kvtest
