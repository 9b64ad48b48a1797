#include "comandos_palco.h"

#include "pareamento.h"
#include "qr.h"
#include "servidor.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace palco {

namespace {

std::atomic<std::uint64_t> g_leituras{0};

void registrar_linha(const std::string& linha) {
    std::string s = linha + "\n";
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, s.data(), s.size());
}

}  // namespace

shell::Json info_palco_inativo() {
    return shell::Json{{"ativo", false}, {"chave", ""}, {"endereco", ""}, {"porta", 0}, {"qr", ""}};
}

shell::Json info_palco(const StageHandle& palco) {
    std::string endereco = endereco_celular(endereco_lan(), palco.porta(), palco.chave());
    return shell::Json{{"ativo", true},
                       {"chave", palco.chave()},
                       {"endereco", endereco},
                       {"porta", palco.porta()},
                       {"qr", desenhar_qr(endereco)}};
}

void registrar_comandos_palco(shell::TabelaComandos& tabela, StageHandle* palco, bool verboso) {
    tabela.registrar("info_palco", {.executar = [palco](const shell::Json&, const shell::Chamada&) {
                         return shell::Resposta::sucesso(palco ? info_palco(*palco) : info_palco_inativo());
                     }});
    tabela.registrar("estado_remoto", {.executar = [palco, verboso](const shell::Json&, const shell::Chamada&) {
                         std::uint64_t antes = g_leituras.fetch_add(1);
                         if (verboso && antes % 25 == 0)
                             registrar_linha("[palco] leituras da mesa: " + std::to_string(antes));
                         return shell::Resposta::sucesso(palco ? palco->store().ler() : nullptr);
                     }});
    // The patch must be an object (the command layer refuses anything else): a top-level
    // value of another kind would replace the whole document.
    tabela.registrar("estado_remoto_gravar",
                     {.argumentos = {{"patch", shell::TipoArgumento::objeto}},
                      .executar = [palco, verboso](const shell::Json& args, const shell::Chamada&) {
                          const shell::Json& patch = args.at("patch");
                          if (verboso) {
                              std::string nomes;
                              for (auto it = patch.begin(); it != patch.end(); ++it)
                                  nomes += (nomes.empty() ? "" : ",") + it.key();
                              registrar_linha("[palco] a mesa publicou: " + nomes);
                          }
                          if (!palco) return shell::Resposta::sucesso(nullptr);
                          ResultadoPatch r = palco->store().aplicar_patch(patch);
                          if (r.tipo == ResultadoPatch::Tipo::grande)
                              return shell::Resposta::falha("o estado do palco passaria de " +
                                                            std::to_string(k_limite_documento / 1024) + " KiB");
                          if (r.tipo == ResultadoPatch::Tipo::aplicado && r.texto)
                              palco->anunciar_escrita_da_mesa(*r.texto);
                          return shell::Resposta::sucesso(r.documento);
                      }});
}

}  // namespace palco
