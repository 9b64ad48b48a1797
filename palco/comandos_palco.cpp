/*
 * Registers three stage commands on a command table. Each handler captures the StageHandle
 * pointer, which may be null, and the verbose flag. info_palco rebuilds the phone address and its
 * QR code on every call. estado_remoto returns a copy of the store's document.
 * estado_remoto_gravar applies a patch and announces applied writes through the handle. A
 * process-wide counter of desk reads controls how often those reads are logged.
 */
#include <palco/comandos_palco.h>

#include <palco/pareamento.h>
#include <palco/qr.h>
#include <palco/servidor.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace palco {

namespace {

// Shared by every call of estado_remoto; it is atomic so increments from different threads are not
// lost.
std::atomic<std::uint64_t> g_leituras{0};

// Writes the line and its newline in one write call straight to stderr; the result is ignored.
void registrar_linha(const std::string& linha) {
    std::string s = linha + "\n";
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, s.data(), s.size());
}

}  // namespace

nucleo::Json info_palco_inativo() {
    // Has the same keys as info_palco, so pages read one shape whether or not the server runs.
    return nucleo::Json{{"ativo", false}, {"chave", ""}, {"endereco", ""}, {"porta", 0}, {"qr", ""}};
}

nucleo::Json info_palco(const StageHandle& palco) {
    // The LAN address is read on every call, so a changed network shows up in the next answer.
    std::string endereco = endereco_celular(endereco_lan(), palco.porta(), palco.chave());
    return nucleo::Json{{"ativo", true},
                        {"chave", palco.chave()},
                        {"endereco", endereco},
                        {"porta", palco.porta()},
                        {"qr", desenhar_qr(endereco)}};
}

void registrar_comandos_palco(nucleo::CommandTable& tabela, StageHandle* palco, bool verboso) {
    tabela.add("info_palco", {.run = [palco](const nucleo::Json&, const nucleo::Call&) {
                   return nucleo::Reply::success(palco ? info_palco(*palco) : info_palco_inativo());
               }});
    tabela.add("estado_remoto", {.run = [palco, verboso](const nucleo::Json&, const nucleo::Call&) {
                   // fetch_add returns the previous count, so the 1st, 26th, 51st and later reads
                   // in that pattern are logged (counts 0, 25, 50).
                   std::uint64_t antes = g_leituras.fetch_add(1);
                   if (verboso && antes % 25 == 0)
                       registrar_linha("[palco] leituras da mesa: " + std::to_string(antes));
                   // Without a server the answer is JSON null.
                   return nucleo::Reply::success(palco ? palco->store().ler() : nullptr);
               }});
    // The patch must be an object (the command layer refuses anything else): a top-level
    // value of another kind would replace the whole document.
    tabela.add("estado_remoto_gravar",
               {.arguments = {{"patch", nucleo::ArgumentType::object}},
                .run = [palco, verboso](const nucleo::Json& args, const nucleo::Call&) {
                    // validate has already ensured that patch exists and is an object.
                    const nucleo::Json& patch = args.at("patch");
                    if (verboso) {
                        std::string nomes;
                        // Joins the top-level keys in the object's iteration order, which is
                        // sorted for nlohmann::json: a patch with preset and params logs
                        // "params,preset".
                        for (auto it = patch.begin(); it != patch.end(); ++it)
                            nomes += (nomes.empty() ? "" : ",") + it.key();
                        registrar_linha("[palco] a mesa publicou: " + nomes);
                    }
                    // Without a server the patch is accepted and discarded.
                    if (!palco) return nucleo::Reply::success(nullptr);
                    ResultadoPatch r = palco->store().aplicar_patch(patch);
                    // The limit is reported in whole KiB (integer division).
                    if (r.tipo == ResultadoPatch::Tipo::grande)
                        return nucleo::Reply::failure("o estado do palco passaria de " +
                                                      std::to_string(k_limite_documento / 1024) + " KiB");
                    // Only applied writes are announced. Every outcome except grande answers
                    // success with r.documento; for a conflict that is the current document marked
                    // conflito.
                    if (r.tipo == ResultadoPatch::Tipo::aplicado && r.texto) palco->anunciar_escrita_da_mesa(*r.texto);
                    return nucleo::Reply::success(r.documento);
                }});
}

}  // namespace palco
