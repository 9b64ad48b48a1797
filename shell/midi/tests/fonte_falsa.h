#pragma once
// A MIDI backend in memory: the test sets the port list, refuses opens, and plays messages
// into open ports as the backend's thread would.

#include <shell/midi/fonte_midi.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace midi {

class FonteFalsa : public FonteMidi {
public:
    struct Estado {
        std::mutex m;
        std::vector<std::string> portas;
        std::set<std::string> recusar;
        std::map<std::string, AoReceber> abertas;
        std::vector<std::uint8_t> ao_abrir;  // a message each port sends the moment it opens
    };

    explicit FonteFalsa(std::shared_ptr<Estado> e) : e_(std::move(e)) {}

    std::vector<std::string> listar() override {
        std::lock_guard l(e_->m);
        return e_->portas;
    }

    std::unique_ptr<PortaAberta> abrir(const std::string& nome, AoReceber ao_receber) override {
        std::vector<std::uint8_t> saudacao;
        {
            std::lock_guard l(e_->m);
            if (e_->recusar.count(nome)) return nullptr;
            e_->abertas[nome] = ao_receber;
            saudacao = e_->ao_abrir;
        }
        if (!saudacao.empty()) ao_receber(saudacao.data(), saudacao.size());
        return std::make_unique<Porta>(e_, nome);
    }

    static void tocar(Estado& e, const std::string& porta, std::vector<std::uint8_t> bytes) {
        AoReceber cb;
        {
            std::lock_guard l(e.m);
            auto it = e.abertas.find(porta);
            if (it == e.abertas.end()) return;
            cb = it->second;
        }
        cb(bytes.data(), bytes.size());
    }

private:
    struct Porta : PortaAberta {
        Porta(std::shared_ptr<Estado> e, std::string nome) : e(std::move(e)), nome(std::move(nome)) {}
        ~Porta() override {
            std::lock_guard l(e->m);
            e->abertas.erase(nome);
        }
        std::shared_ptr<Estado> e;
        std::string nome;
    };
    std::shared_ptr<Estado> e_;
};

}  // namespace midi
