/*
 * Keeps every window as a map entry keyed by label, so tests can read back options, fullscreen
 * state and focus counts. Emitted events pile up in a list, and the test sets the Downloads folder
 * or its error directly. One mutex serialises the overrides, so threads racing to create a label
 * see one winner, but the public fields are read without it.
 */
#pragma once
// An in-memory window shell for exercising the commands without a display.

#include <nucleo/window_shell.h>

#include <map>
#include <mutex>
#include <vector>

namespace shell::teste {

class FakeWindowShell : public nucleo::WindowShell {
public:
    struct Janela {
        nucleo::WindowOptions opcoes;
        bool tela_cheia = false;
        int focos = 0;
    };

    std::filesystem::path downloads;
    std::optional<std::string> erro_downloads;
    std::map<std::string, Janela> janelas;
    std::vector<std::pair<std::string, std::string>> eventos;

    bool exists(const std::string& label) override {
        std::lock_guard l(m_);
        return janelas.count(label) > 0;
    }
    nucleo::MaybeError create(const nucleo::WindowOptions& o) override {
        std::lock_guard l(m_);
        // Creating a label already present fails with the label in the text and leaves the first
        // window as it was.
        if (janelas.count(o.label)) return "rótulo em uso: " + o.label;
        janelas[o.label] = Janela{o};
        return std::nullopt;
    }
    nucleo::MaybeError focus(const std::string& label) override {
        std::lock_guard l(m_);
        if (!janelas.count(label)) return "sem janela";
        ++janelas[label].focos;
        return std::nullopt;
    }
    nucleo::MaybeError set_title(const std::string& label, const std::string& t) override {
        std::lock_guard l(m_);
        if (!janelas.count(label)) return "sem janela";
        janelas[label].opcoes.title = t;
        return std::nullopt;
    }
    nucleo::Result<bool> is_fullscreen(const std::string& label) override {
        std::lock_guard l(m_);
        // Every per-label method answers "sem janela" for an unknown label before using
        // operator[], which would otherwise insert a default window.
        if (!janelas.count(label)) return nucleo::Result<bool>::error("sem janela");
        return janelas[label].tela_cheia;
    }
    nucleo::MaybeError set_fullscreen(const std::string& label, bool cheia) override {
        std::lock_guard l(m_);
        if (!janelas.count(label)) return "sem janela";
        janelas[label].tela_cheia = cheia;
        return std::nullopt;
    }
    void emit_event(const std::string& e, const std::string& p) override {
        std::lock_guard l(m_);
        eventos.emplace_back(e, p);
    }
    // Takes no lock; a set erro_downloads is answered ahead of the folder.
    nucleo::Result<std::filesystem::path> downloads_folder() override {
        if (erro_downloads) return nucleo::Result<std::filesystem::path>::error(*erro_downloads);
        return downloads;
    }
    nucleo::MaybeError open_link(const std::string&) override { return std::nullopt; }

private:
    std::mutex m_;
};

}  // namespace shell::teste
