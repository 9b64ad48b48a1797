#pragma once
// Saving a page's text into the user's Downloads folder.

#include <nucleo/reply.h>
#include <nucleo/window_shell.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The wanted name reduced to its last path component ("cenas/show.json" -> "show.json",
// "show/" -> "show"); none when no ordinary name is left ("", "/", ".", "a/..").
std::optional<std::string> nome_final(std::string_view nome);

// Writes through a temporary file in the same folder and renames it over the target, so a
// failed write never leaves a partial file. Answers the written path or the system's error.
nucleo::Result<std::filesystem::path> gravar_texto(const std::filesystem::path& pasta, const std::string& nome,
                                                   std::string_view conteudo);

nucleo::Reply salvar_em_downloads(nucleo::WindowShell& janelas, std::string_view nome, std::string_view conteudo);

}  // namespace shell
