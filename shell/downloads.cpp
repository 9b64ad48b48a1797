/*
 * Saves text files into the Downloads folder. nome_final reduces the requested name to its last
 * path component. gravar_texto writes into a temporary file in the target folder and renames it
 * into place, and salvar_em_downloads chains the name check, the window shell's folder lookup and
 * the write into a Reply.
 */
#include <shell/downloads.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <vector>

namespace shell {

using nucleo::Reply;
using nucleo::Result;
using nucleo::WindowShell;

namespace {

std::string texto_do_sistema(int codigo) {
    return std::string(std::strerror(codigo)) + " (os error " + std::to_string(codigo) + ")";
}

// write may be partial, so the loop continues until the whole text is written, retrying after
// EINTR and stopping at any other error.
bool gravar_tudo(int fd, std::string_view conteudo) {
    while (!conteudo.empty()) {
        ssize_t n = ::write(fd, conteudo.data(), conteudo.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        conteudo.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

// Splits on '/' and keeps the last part that is neither empty nor ".": "a/b/./" gives "b". "" and
// "/" give none, and a final ".." such as "x/.." is refused.
std::optional<std::string> nome_final(std::string_view nome) {
    std::optional<std::string_view> ultimo;
    std::size_t inicio = 0;
    // The condition is <= so the text after the last slash gets its own pass; a trailing slash
    // yields an empty part, which is skipped.
    while (inicio <= nome.size()) {
        std::size_t fim = nome.find('/', inicio);
        if (fim == std::string_view::npos) fim = nome.size();
        std::string_view parte = nome.substr(inicio, fim - inicio);
        if (!parte.empty() && parte != ".") ultimo = parte;
        inicio = fim + 1;
    }
    if (!ultimo || *ultimo == "..") return std::nullopt;
    return std::string(*ultimo);
}

Result<std::filesystem::path> gravar_texto(const std::filesystem::path& pasta, const std::string& nome,
                                           std::string_view conteudo) {
    std::filesystem::path destino = pasta / nome;
    // a short fixed name, so a target name near the length limit still gets a temporary
    std::string modelo = (pasta / ".prismotron-gravando.XXXXXX").string();
    std::vector<char> caminho_temporario(modelo.begin(), modelo.end());
    caminho_temporario.push_back('\0');

    // mkstemp fills in XXXXXX and creates the file exclusively; fchmod then widens its mode to
    // 0644.
    int fd = ::mkstemp(caminho_temporario.data());
    if (fd < 0) return Result<std::filesystem::path>::error(texto_do_sistema(errno));
    ::fchmod(fd, 0644);

    int erro = 0;
    // fsync before the rename, so the contents are on disk before the final name points at them.
    if (!gravar_tudo(fd, conteudo) || ::fsync(fd) != 0) erro = errno;
    if (::close(fd) != 0 && erro == 0) erro = errno;
    // The rename stays within the same folder, so the destination holds either its previous file
    // or the complete new one.
    if (erro == 0 && ::rename(caminho_temporario.data(), destino.c_str()) != 0) erro = errno;
    if (erro != 0) {
        ::unlink(caminho_temporario.data());
        return Result<std::filesystem::path>::error(texto_do_sistema(erro));
    }
    return destino;
}

Reply salvar_em_downloads(WindowShell& janelas, std::string_view nome, std::string_view conteudo) {
    std::optional<std::string> arquivo = nome_final(nome);
    if (!arquivo) return Reply::failure("nome de arquivo inválido");
    Result<std::filesystem::path> pasta = janelas.downloads_folder();
    if (!pasta.ok()) return Reply::failure(pasta.error_text());
    Result<std::filesystem::path> gravado = gravar_texto(pasta.value(), *arquivo, conteudo);
    if (!gravado.ok()) return Reply::failure(gravado.error_text());
    return Reply::success(gravado.value().string());
}

}  // namespace shell
