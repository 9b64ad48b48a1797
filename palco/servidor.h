#pragma once
// The stage server: plain HTTP and HTTPS listeners on 0.0.0.0 with ports the system picks,
// serving the remote state endpoint and the embedded pages to phones, on its own threads.

#include <nucleo/asset_table.h>
#include <palco/estado_remoto.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace nucleo {
class EventEmitter;
}

namespace palco {

struct Compartilhado;
class Servidor;

// What the program keeps of a running stage server. Destroying it stops the server.
class StageHandle {
public:
    ~StageHandle();
    StageHandle(const StageHandle&) = delete;
    StageHandle& operator=(const StageHandle&) = delete;

    const std::string& chave() const;
    std::uint16_t porta() const { return porta_; }
    RemoteStateStore& store() const;
    // The HTTPS port, or none when HTTPS did not come up at start.
    std::optional<std::uint16_t> porta_https() const { return porta_https_; }

    // Hands over where events go (the window shell) so accepted phone writes reach every page as palco:estado.
    // Only the first call counts; it must outlive this handle.
    void entregar_aplicacao(nucleo::EventEmitter* aplicacao);

    // Tells the pages of the desk's own accepted write as palco:mesa, so the projection window
    // follows the desk without waiting for its next read (the desk does not listen to it).
    void anunciar_escrita_da_mesa(const std::string& documento) const;

private:
    friend std::variant<std::unique_ptr<StageHandle>, std::string> iniciar_palco(nucleo::AssetTable);
    StageHandle() = default;
    std::shared_ptr<Compartilhado> compartilhado_;
    std::uint16_t porta_ = 0;
    std::optional<std::uint16_t> porta_https_;
    std::unique_ptr<Servidor> servidor_;
};

// Binds the listeners, makes the key, the certificate and the store, and starts the server
// thread. The error text of the HTTP listener when it cannot be opened.
std::variant<std::unique_ptr<StageHandle>, std::string> iniciar_palco(nucleo::AssetTable assets = nucleo::web_assets());

// Start-up: starts the server and prints "[palco] controle do celular em " + the phone address
// to standard output, or the failure line to standard error and answers nullptr: the program
// then goes on without phone control.
std::unique_ptr<StageHandle> subir_palco(nucleo::AssetTable assets = nucleo::web_assets());

}  // namespace palco
