// Listing rules, the poisoned lock and the process-tree test behind "the program's own streams".

#include <audio_app/audio_commands.h>
#include <audio_app/process_ancestry.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <stdexcept>

namespace audio_app {
namespace {

using Lista = std::vector<SoundApp>;

// One filter_apps case: the input list, the list expected back, and a name streamed out so a
// failure says which case broke.
struct CasoLista {
    std::string nome;
    Lista entrada;
    Lista esperado;
};

TEST(FiltrarAplicacoes, FilterSortAndDeduplicate) {
    const CasoLista casos[] = {
        {"sorted by lower-cased name, not by identifier",
         {{"z.a", "beta"}, {"a.z", "Gama"}, {"m.m", "Alfa"}},
         {{"m.m", "Alfa"}, {"z.a", "beta"}, {"a.z", "Gama"}}},
        {"names equal once lower-cased keep their order",
         {{"x.2", "Música"}, {"x.1", "MÚSICA"}, {"x.3", "música"}},
         {{"x.2", "Música"}, {"x.1", "MÚSICA"}, {"x.3", "música"}}},
        {"full Unicode lower case, compared as UTF-8 bytes, shorter first",
         {{"e.2", "Éter"}, {"e.1", "ZETA"}, {"e.3", "zet"}, {"e.4", "ΣΟΦΙΑ"}},
         {{"e.3", "zet"}, {"e.1", "ZETA"}, {"e.2", "Éter"}, {"e.4", "ΣΟΦΙΑ"}}},
        {"an identifier repeated next to itself gives one entry",
         {{"org.p", "Player"}, {"org.q", "Quadro"}, {"org.p", "player"}},
         {{"org.p", "Player"}, {"org.q", "Quadro"}}},
        {"missing identifier or name, and the program's own identifiers, are left out",
         {{"", "Sem id"},
          {"org.sem.nome", ""},
          {"com.mirafolk.prismotron", "Prismotron"},
          {"prismotron", "Outro nome"},
          {"org.ok", "Ok"}},
         {{"org.ok", "Ok"}}},
        {"com.apple. only from the media allow list, compared exactly",
         {{"com.apple.Music", "Música"},
          {"com.apple.finder", "Finder"},
          {"com.apple.music", "music"},
          {"com.apple.Safari", "Safari"},
          {"com.applesauce", "Sauce"}},
         {{"com.apple.Music", "Música"}, {"com.apple.Safari", "Safari"}, {"com.applesauce", "Sauce"}}},
    };
    // Every case passes "prismotron" as the program's own identifier, which is why both
    // "prismotron" and an identifier ending in ".prismotron" are dropped in the exclusion case.
    for (const auto& caso : casos) EXPECT_EQ(filter_apps(caso.entrada, "prismotron"), caso.esperado) << caso.nome;
}

TEST(Guarded, AHolderThatThrowsPoisonsTheValue) {
    Guarded<int> p(1);
    {
        // lock() returns an optional-like value that tests true when access is granted; the double
        // dereference reaches the int through it.
        auto a = p.lock();
        ASSERT_TRUE(a);
        **a = 2;
    }
    EXPECT_EQ(**p.lock(), 2);  // a normal release leaves it usable
    // The holder throws while still holding the lock, so the guard is released during unwinding,
    // and that is what marks the value poisoned.
    EXPECT_THROW(
        {
            auto a = p.lock();
            **a = 3;
            throw std::runtime_error("no meio");
        },
        std::runtime_error);
    EXPECT_TRUE(p.poisoned());
    // Once poisoned, lock() hands back an empty value instead of access, so later callers cannot
    // read the half-written 3.
    EXPECT_FALSE(p.lock().has_value());

    // an exception already in flight when the lock is taken does not count against its holder
    Guarded<int> q(0);
    try {
        throw std::runtime_error("antes");
    } catch (const std::runtime_error&) {
        // The lock is taken inside the catch block, while an exception thrown before the lock is
        // still being handled.
        auto a = q.lock();
        **a = 5;
    }
    EXPECT_FALSE(q.poisoned());
}

TEST(DescendeDe, ThisProcessAndItsChildrenOnly) {
    EXPECT_TRUE(descends_from(getpid(), getpid()));
    pid_t filho = fork();
    // The child blocks in pause() so it stays alive for the checks below; _exit keeps it from
    // running the test framework's exit handling.
    if (filho == 0) {
        pause();
        _exit(0);
    }
    EXPECT_TRUE(descends_from(filho, getpid()));
    // The parent is an ancestor of this process, not a descendant, and so is pid 1.
    EXPECT_FALSE(descends_from(getppid(), getpid()));
    EXPECT_FALSE(descends_from(1, getpid()));
    kill(filho, SIGKILL);
    // Reaping the killed child makes its pid vanish, so the last check sees no such process.
    waitpid(filho, nullptr, 0);
    EXPECT_FALSE(descends_from(filho, getpid()));  // gone
}

}  // namespace
}  // namespace audio_app
