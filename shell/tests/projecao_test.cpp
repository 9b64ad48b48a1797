/*
 * Tests the projection window commands against the in-memory shell. Opening makes one borderless
 * 1280 by 720 window labelled "projecao", and later calls focus it. Fullscreen needs that window
 * open, concurrent opens all succeed with one window, and the toggle changes only the named
 * window.
 */
#include <shell/comandos_shell.h>
#include <shell/projecao.h>
#include <shell/tests/fake_window_shell.h>

#include <gtest/gtest.h>
#include <thread>

namespace shell {
namespace {

TEST(Projecao, FullScreenBeforeOpeningIsRefused) {
    teste::FakeWindowShell janelas;
    nucleo::Reply r = projecao_tela_cheia(janelas, true);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "a janela de projeção não está aberta");
}

TEST(Projecao, OpensOneBorderlessWindowAndASecondCallFocusesIt) {
    teste::FakeWindowShell janelas;
    ASSERT_TRUE(abrir_projecao(janelas).ok());
    const auto& j = janelas.janelas.at("projecao");
    EXPECT_EQ(j.opcoes.page, "stage.html");
    EXPECT_EQ(j.opcoes.title, "PRISMOTRON — projeção");
    EXPECT_TRUE(j.opcoes.frameless);
    EXPECT_EQ(j.opcoes.width, 1280);
    EXPECT_EQ(j.opcoes.height, 720);
    // A fresh window is not focused; only the second call, which finds the label, counts a focus.
    EXPECT_EQ(j.focos, 0);

    ASSERT_TRUE(abrir_projecao(janelas).ok());
    EXPECT_EQ(janelas.janelas.size(), 1u);
    EXPECT_EQ(janelas.janelas.at("projecao").focos, 1);

    ASSERT_TRUE(projecao_tela_cheia(janelas, true).ok());
    EXPECT_TRUE(janelas.janelas.at("projecao").tela_cheia);
    ASSERT_TRUE(projecao_tela_cheia(janelas, false).ok());
    EXPECT_FALSE(janelas.janelas.at("projecao").tela_cheia);
}

TEST(Projecao, PressesRacingToCreateBothSucceedWithOneWindow) {
    teste::FakeWindowShell janelas;
    constexpr int k_threads = 8;
    std::vector<std::thread> threads;
    threads.reserve(k_threads);
    std::atomic<int> falhas{0};
    for (int i = 0; i < k_threads; ++i)
        threads.emplace_back([&] {
            // Threads that lose the creation race must still report success, so a label already in
            // use has to count as opened.
            if (!abrir_projecao(janelas).ok()) ++falhas;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(falhas, 0);
    EXPECT_EQ(janelas.janelas.size(), 1u);
}

TEST(Projecao, ToggleActsOnTheCallingWindowOnly) {
    teste::FakeWindowShell janelas;
    ASSERT_FALSE(janelas.create(nucleo::WindowOptions{.label = "main"}));
    ASSERT_TRUE(abrir_projecao(janelas).ok());
    ASSERT_TRUE(alternar_tela_cheia(janelas, "main").ok());
    EXPECT_TRUE(janelas.janelas.at("main").tela_cheia);
    EXPECT_FALSE(janelas.janelas.at("projecao").tela_cheia);
    ASSERT_TRUE(alternar_tela_cheia(janelas, "main").ok());
    EXPECT_FALSE(janelas.janelas.at("main").tela_cheia);
    EXPECT_FALSE(alternar_tela_cheia(janelas, "sumiu").ok());
}

}  // namespace
}  // namespace shell
