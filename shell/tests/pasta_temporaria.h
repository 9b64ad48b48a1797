#pragma once
// A fresh Downloads folder per test, handed to the in-memory window shell, and removed after
// (write permission restored first, for the tests that take it away).

#include <shell/tests/fake_window_shell.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shell::teste {

inline std::string ler(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class PastaDeDownloadsTemporaria : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = std::filesystem::path(::testing::TempDir()) /
                ("downloads-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(pasta);
        std::filesystem::create_directories(pasta);
        janelas.downloads = pasta;
    }
    void TearDown() override {
        std::filesystem::permissions(pasta, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(pasta);
    }
    /** The folder's file names, sorted. */
    std::vector<std::string> arquivos() const {
        std::vector<std::string> nomes;
        for (auto& e : std::filesystem::directory_iterator(pasta)) nomes.push_back(e.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }
    std::filesystem::path pasta;
    FakeWindowShell janelas;
};

}  // namespace shell::teste
