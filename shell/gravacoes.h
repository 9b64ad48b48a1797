#pragma once
// Takes written into the Downloads folder while they are recorded: the page appends each slice
// of video to "<name>.part", patches the file's head when the take ends, and renames it to its
// final name. Only ".webm" names are accepted, each reduced to a file name in Downloads.

#include <nucleo/reply.h>
#include <nucleo/window_shell.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The most one call may carry, as base64 text (6 MiB of data).
inline constexpr std::size_t k_max_pedaco_base64 = 8 * 1024 * 1024;

// The name reduced to a file name that ends in ".webm"; none otherwise.
std::optional<std::string> nome_de_gravacao(std::string_view nome);

// Strict base64 (with padding); none when the text is not base64.
std::optional<std::string> de_base64(std::string_view texto);

// File operations inside one folder, answering the file's size or path.
nucleo::Result<std::uint64_t> gravacao_abrir(const std::filesystem::path& pasta, const std::string& nome);
nucleo::Result<std::uint64_t> gravacao_escrever(const std::filesystem::path& pasta, const std::string& nome,
                                                std::uint64_t posicao, std::string_view dados);
nucleo::Result<std::filesystem::path> gravacao_concluir(const std::filesystem::path& pasta, const std::string& nome,
                                                        const std::string& final);
nucleo::Result<bool> gravacao_descartar(const std::filesystem::path& pasta, const std::string& nome);

// Takes opened by the commands and not yet concluded or discarded (the desk closed, or the
// program quit, in the middle of one): each is given its final name, "Gravação HH:MM:SS.webm"
// at the present local time, so it sits among the other takes. Called once the pages are gone;
// answers the paths written.
std::vector<std::filesystem::path> concluir_gravacoes_abertas();

// The commands: abrir {nome}, anexar {nome, dados}, escrever {nome, posicao, dados},
// concluir {nome, final}, descartar {nome}.
nucleo::Reply cmd_gravacao_abrir(nucleo::WindowShell& janelas, std::string_view nome);
nucleo::Reply cmd_gravacao_anexar(nucleo::WindowShell& janelas, std::string_view nome, std::string_view dados);
nucleo::Reply cmd_gravacao_escrever(nucleo::WindowShell& janelas, std::string_view nome, std::uint64_t posicao,
                                    std::string_view dados);
nucleo::Reply cmd_gravacao_concluir(nucleo::WindowShell& janelas, std::string_view nome, std::string_view final);
nucleo::Reply cmd_gravacao_descartar(nucleo::WindowShell& janelas, std::string_view nome);

}  // namespace shell
