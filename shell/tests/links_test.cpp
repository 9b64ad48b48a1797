/*
 * Tests which links may leave the program: http, https, mailto and tel in any case pass, while
 * other schemes, a scheme appearing later in the text and the empty string are refused.
 */
#include <shell/links.h>

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(LinkExterno, OnlyWebMailAndPhoneSchemesLeaveTheProgram) {
    const std::pair<const char*, bool> casos[] = {
        {"https://exemplo.org/a", true},      {"HTTP://exemplo.org", true},
        {"mailto:vj@exemplo.org", true},      {"tel:+5511999999999", true},
        {"file:///etc/passwd", false},        {"javascript:alert(1)", false},
        {"prismotron://app/app.html", false}, {"ftp://exemplo.org", false},
        {"exemplo.org/https:", false},        {"", false},
    };
    for (auto [url, esperado] : casos) EXPECT_EQ(link_externo(url), esperado) << url;
}

}  // namespace
}  // namespace shell
