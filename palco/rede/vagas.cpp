/*
 * Keeps the books of admitted connections for Vagas. Each Vaga sits in the owner's list from
 * admission until its destructor or an eviction takes it off. It reports idle and completion times
 * with relaxed atomic stores. Admission and eviction run under the owner's mutex. Two helpers size
 * the total from the process's descriptor limit.
 */
#include <palco/rede/vagas.h>

#include <palco/rede/limites.h>

#include <boost/asio/post.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <limits>

namespace palco::rede {

namespace {
std::int64_t agora() {
    // never 0, which means "working"
    return std::max<std::int64_t>(1, std::chrono::steady_clock::now().time_since_epoch().count());
}
}  // namespace

// A new place starts idle, with its arrival counted as its last completion. A connection that
// never sends a request is therefore a candidate as soon as it is the oldest.
Vaga::Vaga(std::shared_ptr<Vagas> dono, std::string endereco)
    : dono_(std::move(dono)), endereco_(std::move(endereco)), ociosa_desde_(agora()), concluiu_em_(agora()) {}

// dono_ keeps Vagas alive until the last place is gone, so soltar always has an owner to call.
Vaga::~Vaga() { dono_->soltar(*this); }

void Vaga::ociosa(bool sim) { ociosa_desde_.store(sim ? agora() : 0, std::memory_order_relaxed); }

void Vaga::concluiu() { concluiu_em_.store(agora(), std::memory_order_relaxed); }

void Vaga::ao_despejar(std::function<void()> fechar, boost::asio::any_io_executor ex) {
    std::lock_guard lock(dono_->trava_);
    // the place was taken while the connection passed from one stage to the next (the closer
    // posted then found the old stage gone): this stage closes at once
    if (!registrada_) {
        boost::asio::post(ex, std::move(fechar));
        return;
    }
    fechar_ = std::move(fechar);
    executor_ = std::move(ex);
}

std::shared_ptr<Vaga> Vagas::admitir(const std::string& endereco) {
    std::lock_guard lock(trava_);
    std::size_t mesmas =
        std::count_if(abertas_.begin(), abertas_.end(), [&](Vaga* v) { return v->endereco_ == endereco; });
    // The per-address eviction also lowers the total. Example: with a total of 100 and 4 per
    // address, an address holding 4 of 100 loses one, leaving 99, and the total check then passes.
    if (mesmas >= por_endereco_ && !despejar(&endereco)) return nullptr;
    if (abertas_.size() >= total_ && !despejar(nullptr)) return nullptr;
    std::shared_ptr<Vaga> v(new Vaga(shared_from_this(), endereco));
    abertas_.push_front(v.get());
    // The stored iterator lets soltar and despejar erase in constant time; std::list iterators
    // stay valid when other elements are erased.
    v->posicao_ = abertas_.begin();
    return v;
}

bool Vagas::despejar(const std::string* endereco) {
    Vaga* escolhida = nullptr;
    std::int64_t mais_antiga = std::numeric_limits<std::int64_t>::max();
    const std::int64_t parada_antes_de = agora() - sem_pedido_.count();
    for (Vaga* v : abertas_) {
        if (endereco && v->endereco_ != *endereco) continue;
        bool ociosa = v->ociosa_desde_.load(std::memory_order_relaxed) != 0;
        std::int64_t concluiu = v->concluiu_em_.load(std::memory_order_relaxed);
        // Candidates are idle places, or places whose last completion is older than sem_pedido.
        // The smallest concluiu_em_ wins. Ties go to the place nearest the front, which is the
        // most recently admitted.
        if ((ociosa || concluiu < parada_antes_de) && concluiu < mais_antiga) mais_antiga = concluiu, escolhida = v;
    }
    if (!escolhida) return false;
    abertas_.erase(escolhida->posicao_);
    // Once unregistered, the place is not erased again by soltar, and a stage that sets its closer
    // later is closed at once by ao_despejar.
    escolhida->registrada_ = false;
    if (escolhida->fechar_ && escolhida->executor_)
        boost::asio::post(escolhida->executor_, std::move(escolhida->fechar_));
    // Reset explicitly, because a moved-from std::function is left in an unspecified state.
    escolhida->fechar_ = nullptr;
    return true;
}

void Vagas::soltar(Vaga& v) {
    std::lock_guard lock(trava_);
    if (v.registrada_) abertas_.erase(v.posicao_);
    v.registrada_ = false;
}

std::size_t Vagas::abertas() const {
    std::lock_guard lock(trava_);
    return abertas_.size();
}

std::size_t subir_limite_de_descritores() {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return 1024;
    if (r.rlim_cur < r.rlim_max) {
        rlimit novo = r;
        novo.rlim_cur = r.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &novo) == 0) r = novo;
    }
    return r.rlim_cur == RLIM_INFINITY ? std::numeric_limits<std::size_t>::max() : std::size_t(r.rlim_cur);
}

std::size_t conexoes_para_o_processo() {
    rlimit r{};
    std::size_t limite = ::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur != RLIM_INFINITY ? std::size_t(r.rlim_cur)
                                                                                            : k_conexoes_total * 2;
    // Example: a soft limit of 1024 gives 512 before the clamp. std::clamp needs the minimum to be
    // no greater than the total.
    return std::clamp(limite / 2, k_conexoes_total_minimo, k_conexoes_total);
}

}  // namespace palco::rede
