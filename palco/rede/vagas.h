#pragma once
// How many connections the stage server holds: at most so many per client address and so many
// in all. When a new connection finds no room, one held connection (of its own address when
// that address is full) is closed to make room: among those idle and those that have not
// completed a request for k_sem_pedido, busy or not, the one whose last completed request (or
// arrival) is oldest. When there is none, the new one is refused.

#include <palco/rede/limites.h>

#include <boost/asio/any_io_executor.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace palco::rede {

class Vagas;

// One admitted connection's place; freed when the last owner lets go of it.
class Vaga {
public:
    ~Vaga();
    const std::string& endereco() const { return endereco_; }
    // Waiting for the client (true) or working on a request (false). Called on every
    // request: one atomic store.
    void ociosa(bool sim);
    // A request was read whole and answered (or refused): the connection keeps its place.
    void concluiu();
    // How to close this connection when its place is taken: run on ex. Each stage of the
    // connection (handshake, protocol detection, session) sets its own.
    void ao_despejar(std::function<void()> fechar, boost::asio::any_io_executor ex);

private:
    friend class Vagas;
    Vaga(std::shared_ptr<Vagas> dono, std::string endereco);
    std::shared_ptr<Vagas> dono_;
    std::string endereco_;
    std::atomic<std::int64_t> ociosa_desde_;  // steady-clock ticks; 0 while working
    std::atomic<std::int64_t> concluiu_em_;   // steady-clock ticks: last completed request, or arrival
    std::list<Vaga*>::iterator posicao_;      // guarded by the owner's lock
    bool registrada_ = true;                  // guarded by the owner's lock
    std::function<void()> fechar_;            // guarded by the owner's lock
    boost::asio::any_io_executor executor_;   // guarded by the owner's lock
};

class Vagas : public std::enable_shared_from_this<Vagas> {
public:
    // sem_pedido: how long a busy connection may go without completing a request and keep its
    // place when a new one needs it
    Vagas(std::size_t total, std::size_t por_endereco, std::chrono::steady_clock::duration sem_pedido = k_sem_pedido)
        : total_(total), por_endereco_(por_endereco), sem_pedido_(sem_pedido) {}

    // A place for a new connection from endereco, or null when every held connection that
    // would have to make room is busy.
    std::shared_ptr<Vaga> admitir(const std::string& endereco);

    std::size_t abertas() const;
    std::size_t total() const { return total_; }
    std::size_t por_endereco() const { return por_endereco_; }

private:
    friend class Vaga;
    void soltar(Vaga& v);
    // Takes the connection that may lose its place (of endereco, or of all when null) off the
    // books and has it closed. False when none may.
    bool despejar(const std::string* endereco);

    const std::size_t total_, por_endereco_;
    const std::chrono::steady_clock::duration sem_pedido_;
    mutable std::mutex trava_;
    std::list<Vaga*> abertas_;
};

// The total for this process: k_conexoes_total, but no more than half of the descriptor
// limit (after raising it to the hard limit where allowed) and no less than the minimum.
std::size_t conexoes_para_o_processo();

// Raises the soft descriptor limit to the hard limit. The new soft limit.
std::size_t subir_limite_de_descritores();

}  // namespace palco::rede
