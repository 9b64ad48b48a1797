/*
 * Holds each window as a map entry keyed by label, recording its options, fullscreen flag and
 * focus count, and appends every emitted event to a list. The test sets the Downloads folder or an
 * error for it. The overrides share one mutex, so concurrent creation of one label yields a single
 * window, though tests read the public fields directly.
 */
#pragma once
// An in-memory window shell for exercising the commands without a display.

#include "comandos/janela_shell.h"

#include <map>
#include <mutex>
#include <vector>

namespace shell::teste {

class JanelaShellFalsa : public JanelaShell {
public:
    struct Janela {
        OpcoesJanela opcoes;
        bool tela_cheia = false;
        int focos = 0;
    };

    std::filesystem::path downloads;
    std::optional<std::string> erro_downloads;
    std::map<std::string, Janela> janelas;
    std::vector<std::pair<std::string, std::string>> eventos;

    bool existe(const std::string& label) override {
        std::lock_guard l(m_);
        return janelas.count(label) > 0;
    }
    Falhou criar(const OpcoesJanela& o) override {
        std::lock_guard l(m_);
        // A second window with a label in use is refused with the label in the text, and the first
        // is kept.
        if (janelas.count(o.label)) return "rótulo em uso: " + o.label;
        janelas[o.label] = Janela{o};
        return std::nullopt;
    }
    Falhou focar(const std::string& label) override {
        std::lock_guard l(m_);
        if (!janelas.count(label)) return "sem janela";
        ++janelas[label].focos;
        return std::nullopt;
    }
    Falhou definir_titulo(const std::string& label, const std::string& t) override {
        std::lock_guard l(m_);
        if (!janelas.count(label)) return "sem janela";
        janelas[label].opcoes.titulo = t;
        return std::nullopt;
    }
    Resultado<bool> tela_cheia(const std::string& label) override {
        std::lock_guard l(m_);
        // Unknown labels are answered with "sem janela" before any operator[] use, which would
        // otherwise insert a default window.
        if (!janelas.count(label)) return Resultado<bool>::erro("sem janela");
        return janelas[label].tela_cheia;
    }
    Falhou definir_tela_cheia(const std::string& label, bool cheia) override {
        std::lock_guard l(m_);
        if (!janelas.count(label)) return "sem janela";
        janelas[label].tela_cheia = cheia;
        return std::nullopt;
    }
    void emitir(const std::string& e, const std::string& p) override {
        std::lock_guard l(m_);
        eventos.emplace_back(e, p);
    }
    // Takes no lock; a set erro_downloads is answered ahead of the folder.
    Resultado<std::filesystem::path> pasta_downloads() override {
        if (erro_downloads) return Resultado<std::filesystem::path>::erro(*erro_downloads);
        return downloads;
    }
    Falhou abrir_link(const std::string&) override { return std::nullopt; }

private:
    std::mutex m_;
};

}  // namespace shell::teste
