/*
 * Keeps video takes in the Downloads folder while they are recorded. Each command checks the name
 * with nome_de_gravacao, asks the window shell for the folder and runs one file operation on
 * "<name>.part": abrir creates or empties it, anexar and escrever decode base64 slices and write
 * them at the end or at a position, concluir gives it a free final name, and descartar removes it.
 * Opened takes sit in a process-wide set under a mutex until concluded or discarded, so
 * concluir_gravacoes_abertas can still name them at quit. Each operation opens and closes its own
 * descriptor, so no file stays open between calls.
 */
#include <shell/gravacoes.h>

#include <shell/downloads.h>

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <utility>

namespace shell {

using nucleo::Reply;
using nucleo::Result;
using nucleo::WindowShell;

namespace {

constexpr std::string_view k_webm = ".webm";
constexpr std::string_view k_parte = ".part";

// The text for an errno value followed by its number, read right after the failing call so errno
// is still that call's.
std::string texto_do_sistema(int codigo) {
    return std::string(std::strerror(codigo)) + " (os error " + std::to_string(codigo) + ")";
}

std::filesystem::path parte(const std::filesystem::path& pasta, const std::string& nome) {
    return pasta / (nome + std::string(k_parte));
}

// Closes the descriptor on every path out.
struct Arquivo {
    // May hold -1 from a failed open, which the destructor skips.
    int fd;
    ~Arquivo() {
        if (fd >= 0) ::close(fd);
    }
};

// pwrite may write fewer bytes than asked or be interrupted; the loop goes on from where it
// stopped until every byte is written, and stops at the first other error with errno set.
bool gravar_em(int fd, std::string_view dados, std::uint64_t posicao) {
    while (!dados.empty()) {
        ssize_t n = ::pwrite(fd, dados.data(), dados.size(), static_cast<off_t>(posicao));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        dados.remove_prefix(static_cast<std::size_t>(n));
        posicao += static_cast<std::uint64_t>(n);
    }
    return true;
}

template <typename T>
Result<T> erro_do_sistema() {
    return Result<T>::error(texto_do_sistema(errno));
}

// Takes between their opening and their end (the commands run on several threads).
struct TakesAbertos {
    std::mutex trava;
    // Pairs of folder and file name; the set keeps each take once however often it is opened.
    std::set<std::pair<std::filesystem::path, std::string>> takes;
};

TakesAbertos& abertos() {
    // A function-local static, built on the first call from whichever thread comes first.
    static TakesAbertos a;
    return a;
}

void lembrar(const std::filesystem::path& pasta, const std::string& nome) {
    std::lock_guard l(abertos().trava);
    abertos().takes.emplace(pasta, nome);
}

void esquecer(const std::filesystem::path& pasta, const std::string& nome) {
    std::lock_guard l(abertos().trava);
    abertos().takes.erase({pasta, nome});
}

}  // namespace

std::optional<std::string> nome_de_gravacao(std::string_view nome) {
    std::optional<std::string> arquivo = nome_final(nome);
    // The name must be longer than ".webm", so ".webm" alone, with nothing before it, is refused
    // while "cenas/take.webm" becomes "take.webm".
    if (!arquivo || arquivo->size() <= k_webm.size() || !arquivo->ends_with(k_webm)) return std::nullopt;
    return arquivo;
}

std::optional<std::string> de_base64(std::string_view texto) {
    if (texto.size() % 4 != 0) return std::nullopt;
    if (texto.empty()) return std::string();
    // Every 4 characters give at most 3 bytes, and EVP_DecodeBlock counts padding as if it were
    // data.
    std::string dados(texto.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(dados.data()),
                            reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    if (n < 0) return std::nullopt;
    // An 8-character text ending in "==" decodes to 6 bytes, less 2 of padding, leaving 4.
    std::size_t enchimento = texto.ends_with("==") ? 2 : texto.ends_with('=') ? 1 : 0;
    dados.resize(static_cast<std::size_t>(n) - enchimento);
    return dados;
}

Result<std::uint64_t> gravacao_abrir(const std::filesystem::path& pasta, const std::string& nome) {
    // O_TRUNC empties a ".part" of the same name left from an earlier take; the answer 0 is the
    // new size.
    Arquivo f{::open(parte(pasta, nome).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (f.fd < 0) return erro_do_sistema<std::uint64_t>();
    return std::uint64_t{0};
}

Result<std::uint64_t> gravacao_escrever(const std::filesystem::path& pasta, const std::string& nome,
                                        std::uint64_t posicao, std::string_view dados) {
    // never creates the file: a take that was not opened (or was discarded) takes no data
    Arquivo f{::open(parte(pasta, nome).c_str(), O_WRONLY | O_CLOEXEC)};
    if (f.fd < 0) return erro_do_sistema<std::uint64_t>();
    struct stat info {};
    if (::fstat(f.fd, &info) != 0) return erro_do_sistema<std::uint64_t>();
    const auto tamanho = static_cast<std::uint64_t>(info.st_size);
    // UINT64_MAX asks for an append at the present end of the file.
    if (posicao == UINT64_MAX) posicao = tamanho;
    // A position past the end is refused, so the file never gets a hole.
    if (posicao > tamanho) return Result<std::uint64_t>::error("posição além do fim da gravação");
    if (!gravar_em(f.fd, dados, posicao)) return erro_do_sistema<std::uint64_t>();
    // The new size: with 100 bytes on disk, 10 written at 20 answer 100, and 10 written at 95
    // answer 105.
    return std::max(tamanho, posicao + dados.size());
}

Result<std::filesystem::path> gravacao_concluir(const std::filesystem::path& pasta, const std::string& nome,
                                                const std::string& final) {
    // Never over an existing file: "x.webm", then "x (2).webm", "x (3).webm"...
    const std::string base = final.substr(0, final.size() - k_webm.size());
    const std::filesystem::path origem = parte(pasta, nome);
    for (int n = 1; n <= 999; ++n) {
        const std::filesystem::path destino =
            pasta / (n == 1 ? final : base + " (" + std::to_string(n) + ")" + std::string(k_webm));
        // link fails with EEXIST when the target exists, so no file is replaced; the ".part" name
        // is removed only after the new name exists.
        if (::link(origem.c_str(), destino.c_str()) == 0) {
            ::unlink(origem.c_str());
            return destino;
        }
        if (errno == EEXIST) continue;
        // a folder without hard links: a plain rename, which may replace
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV) {
            if (::rename(origem.c_str(), destino.c_str()) != 0) break;
            return destino;
        }
        break;
    }
    // Also reached after 999 taken names, with the last EEXIST as the error text.
    return erro_do_sistema<std::filesystem::path>();
}

Result<bool> gravacao_descartar(const std::filesystem::path& pasta, const std::string& nome) {
    bool algum = false;
    // Removes both the final name and the ".part"; a missing file is no error, and the answer says
    // whether either existed.
    for (const auto& caminho : {pasta / nome, parte(pasta, nome)}) {
        if (::unlink(caminho.c_str()) == 0) algum = true;
        else if (errno != ENOENT) return erro_do_sistema<bool>();
    }
    return algum;
}

namespace {

// Resolves the folder and the name, then runs the operation; any refusal becomes the answer.
template <typename F>
Reply em_downloads(WindowShell& janelas, std::string_view nome, F&& operacao) {
    // The name is checked before the folder is looked up, so a bad name never touches the disk.
    std::optional<std::string> arquivo = nome_de_gravacao(nome);
    if (!arquivo) return Reply::failure("nome de arquivo inválido");
    Result<std::filesystem::path> pasta = janelas.downloads_folder();
    if (!pasta.ok()) return Reply::failure(pasta.error_text());
    return operacao(pasta.value(), *arquivo);
}

template <typename T>
Reply responder(const Result<T>& r) {
    if (!r.ok()) return Reply::failure(r.error_text());
    // A path is answered as its text; sizes and booleans go to Reply::success as they are.
    if constexpr (std::is_same_v<T, std::filesystem::path>) return Reply::success(r.value().string());
    else return Reply::success(r.value());
}

Reply escrever(WindowShell& janelas, std::string_view nome, std::uint64_t posicao, std::string_view base64) {
    // Checked before decoding, so a text that is too large is never decoded into memory.
    if (base64.size() > k_max_pedaco_base64) return Reply::failure("pedaço de gravação grande demais");
    std::optional<std::string> dados = de_base64(base64);
    if (!dados) return Reply::failure("dados de gravação inválidos");
    return em_downloads(janelas, nome, [&](const std::filesystem::path& pasta, const std::string& arquivo) {
        return responder(gravacao_escrever(pasta, arquivo, posicao, *dados));
    });
}

}  // namespace

Reply cmd_gravacao_abrir(WindowShell& janelas, std::string_view nome) {
    return em_downloads(janelas, nome, [](const std::filesystem::path& pasta, const std::string& arquivo) {
        Result<std::uint64_t> r = gravacao_abrir(pasta, arquivo);
        if (!r.ok()) return Reply::failure(r.error_text());
        lembrar(pasta, arquivo);
        return Reply::success(parte(pasta, arquivo).string());
    });
}

Reply cmd_gravacao_anexar(WindowShell& janelas, std::string_view nome, std::string_view dados) {
    return escrever(janelas, nome, UINT64_MAX, dados);
}

Reply cmd_gravacao_escrever(WindowShell& janelas, std::string_view nome, std::uint64_t posicao,
                            std::string_view dados) {
    // UINT64_MAX is the append marker inside gravacao_escrever, so an explicit position may not
    // use it.
    if (posicao == UINT64_MAX) return Reply::failure("posição além do fim da gravação");
    return escrever(janelas, nome, posicao, dados);
}

Reply cmd_gravacao_concluir(WindowShell& janelas, std::string_view nome, std::string_view final) {
    std::optional<std::string> destino = nome_de_gravacao(final);
    if (!destino) return Reply::failure("nome de arquivo inválido");
    return em_downloads(janelas, nome, [&](const std::filesystem::path& pasta, const std::string& arquivo) {
        Result<std::filesystem::path> r = gravacao_concluir(pasta, arquivo, *destino);
        // Forgotten only on success, so a take that failed to conclude is tried again at quit.
        if (r.ok()) esquecer(pasta, arquivo);
        return responder(r);
    });
}

Reply cmd_gravacao_descartar(WindowShell& janelas, std::string_view nome) {
    return em_downloads(janelas, nome, [](const std::filesystem::path& pasta, const std::string& arquivo) {
        // Forgotten before the removal, so a take whose removal fails is not concluded at quit.
        esquecer(pasta, arquivo);
        return responder(gravacao_descartar(pasta, arquivo));
    });
}

std::vector<std::filesystem::path> concluir_gravacoes_abertas() {
    std::set<std::pair<std::filesystem::path, std::string>> takes;
    {
        std::lock_guard l(abertos().trava);
        // The set is emptied under the lock and worked through outside it, so commands still
        // running are not held up by the disk.
        takes.swap(abertos().takes);
    }
    std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    char hora[16];
    // no colons in a file name: FAT and exFAT sticks refuse them
    std::strftime(hora, sizeof hora, "%H-%M-%S", &local);
    // Every take gets the same name; gravacao_concluir then adds " (2)", " (3)" and so on as
    // needed.
    const std::string final = std::string("Gravação ") + hora + std::string(k_webm);
    std::vector<std::filesystem::path> escritos;
    for (const auto& [pasta, nome] : takes) {
        std::error_code erro;
        // The error_code form does not throw; a take whose ".part" is gone is skipped.
        if (!std::filesystem::exists(parte(pasta, nome), erro)) continue;
        Result<std::filesystem::path> r = gravacao_concluir(pasta, nome, final);
        if (r.ok()) escritos.push_back(r.value());
    }
    return escritos;
}

}  // namespace shell
