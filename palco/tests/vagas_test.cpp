/*
 * Tests Vagas, the connection slot table. admitir hands out a Vaga or nullptr, ociosa marks a slot
 * idle or busy, concluiu records a finished request, and ao_despejar registers a callback posted
 * on the given executor when the slot is taken for another. As the cases use it, the constructor
 * takes the total slots, the slots per address and the grace period for busy connections.
 */
#include <palco/rede/vagas.h>

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace palco::rede {
namespace {

using namespace std::chrono_literals;

// Admits up to n connections and marks each busy; it stops at the first refusal, so the returned
// size shows how many got in.
std::vector<std::shared_ptr<Vaga>> ocupadas(Vagas& v, const std::string& endereco, std::size_t n) {
    std::vector<std::shared_ptr<Vaga>> r;
    for (std::size_t i = 0; i < n; ++i) {
        r.push_back(v.admitir(endereco));
        if (!r.back()) return r;
        r.back()->ociosa(false);
    }
    return r;
}

TEST(Vagas, AFullAddressMakesRoomOnlyFromItsOwnIdleOrStalledConnections) {
    // 64 slots in total and 4 per address: only the per-address limit can be reached here.
    auto vagas = std::make_shared<Vagas>(64, 4, 1h);
    auto a = ocupadas(*vagas, "10.0.0.1", 4);
    ASSERT_EQ(a.size(), 4u);
    auto b = ocupadas(*vagas, "10.0.0.2", 2);
    // every connection of the address is working and fresh: the new one is refused, and no
    // other address's place is touched
    EXPECT_EQ(vagas->admitir("10.0.0.1"), nullptr);
    EXPECT_EQ(vagas->abertas(), 6u);
    // Marking one of the address's own connections idle lets it be given up for the new one.
    a[2]->ociosa(true);
    EXPECT_NE(vagas->admitir("10.0.0.1"), nullptr);
    EXPECT_EQ(vagas->abertas(), 5u) << "the idle one made room, then the new one let go of its place";
}

TEST(Vagas, WhenFullTheConnectionWhoseLastCompletedRequestIsOldestGoesBusyOrNot) {
    boost::asio::io_context ioc;
    // no grace: any busy connection may go, so the order alone decides
    auto vagas = std::make_shared<Vagas>(3, 3, 0s);
    std::vector<std::shared_ptr<Vaga>> abertas;
    std::vector<int> fechada;
    fechada.reserve(8);
    auto abrir = [&](const std::string& endereco) {
        auto v = vagas->admitir(endereco);
        if (!v) return false;
        v->ociosa(false);
        fechada.push_back(0);
        // Each callback sets the flag at its own index; fechada's storage is reserved up front, so
        // the captured reference stays valid as it grows.
        v->ao_despejar([&fechada, i = fechada.size() - 1] { fechada[i] = 1; }, ioc.get_executor());
        abertas.push_back(v);
        return true;
    };
    ASSERT_TRUE(abrir("10.0.0.9"));  // 0: stalled from the start
    ASSERT_TRUE(abrir("10.0.0.9"));  // 1: completed one request, long ago
    ASSERT_TRUE(abrir("10.0.0.5"));  // 2: the phone, polling
    abertas[1]->concluiu();
    abertas[2]->concluiu();
    ASSERT_TRUE(abrir("10.0.0.7"));
    // The table is full, so the fourth admission evicts connection 0, which never completed a
    // request.
    ioc.poll();
    EXPECT_EQ(fechada, (std::vector<int>{1, 0, 0, 0}));
    ASSERT_TRUE(abrir("10.0.0.8"));
    // restart is required because the previous poll left the context stopped once it ran out of
    // work.
    ioc.restart();
    ioc.poll();
    EXPECT_EQ(fechada, (std::vector<int>{1, 1, 0, 0, 0})) << "the phone's place is never the one taken";
}

TEST(Vagas, BusyConnectionsWithinTheirGraceAreNeverTakenForANewOne) {
    auto vagas = std::make_shared<Vagas>(4, 4, 1h);
    auto todas = ocupadas(*vagas, "10.0.0.1", 4);
    EXPECT_EQ(vagas->admitir("10.0.0.2"), nullptr);
    EXPECT_EQ(vagas->abertas(), 4u);
}

}  // namespace
}  // namespace palco::rede
