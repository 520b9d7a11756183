#pragma once
// A fresh data folder and a fresh preference file state per test, as a new launch sees them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TestDataDir.h"
#include "engine/core/World.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Settings.h"
#include "game/persistence/LocalPrefs.h"

/// Compares two enciphered saves. On a difference it shows each as its size and a short
/// hex prefix, and what each deciphers to from the first differing character on,
/// rather than hundreds of raw bytes.
///   EXPECT_TRUE(SameCipher(ReadRaw(EncPath()), kMadeCipher));
inline ::testing::AssertionResult SameCipher(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    auto hex = [](const std::string& bytes) {
        std::string out;
        char buf[4];
        for (size_t i = 0; i < std::min<size_t>(bytes.size(), 16); ++i) {
            std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
            out += buf;
        }
        return out + (bytes.size() > 16 ? "..." : "");
    };
    Rijndael cipher;
    const std::string a = cipher.Decrypt(actual, LocalPrefs::EncryptionKey());
    const std::string e = cipher.Decrypt(expected, LocalPrefs::EncryptionKey());
    const size_t at = std::mismatch(a.begin(), a.begin() + static_cast<long>(std::min(a.size(), e.size())), e.begin()).first - a.begin();
    auto from = [&](const std::string& text) {
        if (text.empty()) return std::string("(does not decipher)");
        const size_t start = at > 20 ? at - 20 : 0;
        return "..." + text.substr(start, 80) + (start + 80 < text.size() ? "..." : "");
    };
    return ::testing::AssertionFailure() << "the ciphertexts differ\n  actual:   " << actual.size() << " bytes " << hex(actual)
                                         << "\n  expected: " << expected.size() << " bytes " << hex(expected)
                                         << "\n  deciphered, they part at character " << at << ":\n  actual:   " << from(a)
                                         << "\n  expected: " << from(e);
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { Fresh(); }

    static void Fresh() {
        LocalPrefs::Unload();
        Engine::Application::ResetForTests();
        LocalPrefs::onLoadError.Clear();
        LocalPrefs::onLoadFinish.Clear();
        LocalPrefs::onSaveFinish.Clear();
        Engine::Settings::Get().DeleteKey(LocalPrefs::EncryptionKeySetting);
        Engine::Settings::Get().DeleteKey(LocalPrefs::EncryptionIVSetting);
    }
    /// A new launch: the data object is dropped and read again from the files.
    static void Relaunch() {
        LocalPrefs::Unload();
        LocalPrefs::Data();
    }

    std::string PlainPath() const { return data_.File("PlayerData.xg"); }
    std::string EncPath() const { return data_.File("PlayerData\xE4\x95\xA1.xg"); }

    void WriteRaw(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string ReadRaw(const std::string& path) const {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }

    /// Files of the data folder whose names contain `fragment`.
    std::vector<std::string> FilesWith(const std::string& fragment) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(data_.Path())) {
            const std::string name = e.path().filename().string();
            if (name.find(fragment) != std::string::npos) out.push_back(e.path().string());
        }
        return out;
    }

    Engine::Testing::TestDataDir data_;
};
