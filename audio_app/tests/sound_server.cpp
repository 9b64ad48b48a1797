#include <audio_app/tests/sound_server.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace audio_app::teste {

namespace fs = std::filesystem;

namespace {

std::string pasta_temporaria(const char* modelo) {
    std::string caminho = (fs::temp_directory_path() / modelo).string();
    if (!mkdtemp(caminho.data())) throw std::runtime_error("mkdtemp falhou");
    return caminho;
}

// The fields of /proc/<pid>/stat after the process's name (state first), empty when there is none.
std::string campos_de_stat(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string linha;
    std::getline(stat, linha);
    auto fecha = linha.rfind(')');
    return fecha == std::string::npos || linha.size() < fecha + 3 ? std::string() : linha.substr(fecha + 2);
}

// When the process began (clock ticks since boot), 0 when there is none: a pid alone may name
// another process once the first has ended, and these machines reuse pids within a test run.
unsigned long long inicio_do_processo(pid_t pid) {
    std::istringstream campos(campos_de_stat(pid));
    std::string campo;
    // state is field 3, the start time field 22
    for (int i = 3; i < 22; ++i) campos >> campo;
    unsigned long long inicio = 0;
    campos >> inicio;
    return inicio;
}

bool processo_vivo(pid_t pid) {
    if (kill(pid, 0) != 0) return false;
    // a zombie nobody reaps (no init in a container) is gone for our purposes
    std::string campos = campos_de_stat(pid);
    return campos.empty() || campos[0] != 'Z';
}

// Built before fork: the child of a threaded process must not allocate.
std::vector<char*> argv_de(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

[[noreturn]] void run(const std::vector<char*>& argv) {
    int nulo = open("/dev/null", O_RDWR);
    dup2(nulo, 0);
    dup2(nulo, 1);
    dup2(nulo, 2);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

ServidorSom::ServidorSom(bool com_saida) {
    pasta_ = pasta_temporaria("prismotron-som.XXXXXX");
    fs::create_directories(pasta_ + "/home");
    endereco_ = "unix:" + pasta_ + "/pulse/native";
    std::vector<std::string> args = {"/usr/bin/env",
                                     "XDG_RUNTIME_DIR=" + pasta_,
                                     "PULSE_RUNTIME_PATH=" + pasta_ + "/pulse",
                                     "HOME=" + pasta_ + "/home",
                                     "/usr/bin/pulseaudio",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "-n",
                                     "--use-pid-file=no",
                                     "--load=module-native-protocol-unix",
                                     "--log-target=file:" + pasta_ + "/pulse.log"};
    if (com_saida) args.push_back("--load=module-null-sink sink_name=teste rate=48000");
    auto argv = argv_de(args);
    pid_ = fork();
    if (pid_ == 0) run(argv);
    bool pronto = esperar_ate([&] {
        try {
            rodar("PULSE_SERVER=" + endereco_ + " pactl info > /dev/null 2>&1");
            return true;
        } catch (const std::exception&) {
            return false;
        }
    });
    if (!pronto) throw std::runtime_error("o servidor de som de teste não subiu");
}

ServidorSom::~ServidorSom() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code erro;
    fs::remove_all(pasta_, erro);
}

std::string rodar(const std::string& comando) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(comando.c_str(), "r"), pclose);
    if (!p) throw std::runtime_error("não rodou: " + comando);
    std::string saida;
    std::array<char, 4096> bloco;
    while (std::size_t n = fread(bloco.data(), 1, bloco.size(), p.get())) saida.append(bloco.data(), n);
    int estado = pclose(p.release());
    if (estado != 0) throw std::runtime_error("falhou: " + comando);
    return saida;
}

std::string arquivo_de_som(const std::string& nome, const std::string& sox_efeito) {
    // one folder for the whole run, removed when the run ends
    static const struct Pasta {
        std::string caminho = pasta_temporaria("prismotron-tons.XXXXXX");
        ~Pasta() {
            std::error_code erro;
            fs::remove_all(caminho, erro);
        }
    } pasta;
    std::string caminho = pasta.caminho + "/" + nome + ".wav";
    if (!fs::exists(caminho)) rodar("sox -q -n -r 48000 -c 2 -b 32 -e floating-point " + caminho + " " + sox_efeito);
    return caminho;
}

Tocador::Tocador(const std::string& arquivo, const std::string& nome, const std::string& id, bool filho,
                 const std::string& saida)
    : filho_(filho) {
    std::vector<std::string> args = {"/usr/bin/paplay", "--client-name=" + nome, "--property=application.name=" + nome,
                                     "--property=application.id=" + id, "--latency-msec=200"};
    if (!saida.empty()) args.push_back("--device=" + saida);
    args.push_back(arquivo);
    auto argv = argv_de(args);
    if (filho) {
        pid_ = fork();
        if (pid_ == 0) run(argv);
        return;
    }
    // detached: an intermediate child starts the player and leaves at once, so the player's
    // parent is no longer this process
    int canal[2];
    if (pipe(canal) != 0) throw std::runtime_error("pipe falhou");
    pid_t meio = fork();
    if (meio == 0) {
        close(canal[0]);
        setsid();
        pid_t neto = fork();
        if (neto == 0) {
            close(canal[1]);
            run(argv);
        }
        (void)!write(canal[1], &neto, sizeof neto);
        _exit(0);
    }
    close(canal[1]);
    if (read(canal[0], &pid_, sizeof pid_) != sizeof pid_) pid_ = -1;
    close(canal[0]);
    waitpid(meio, nullptr, 0);
    if (pid_ <= 0) throw std::runtime_error("o tocador não começou");
    inicio_ = inicio_do_processo(pid_);
}

Tocador::~Tocador() { encerrar(); }

void Tocador::encerrar() {
    if (pid_ <= 0) return;
    // a detached player that already ended (its sound ran out) may have left its pid to another
    // process: that one is not ours to stop
    if (!filho_ && (inicio_ == 0 || inicio_do_processo(pid_) != inicio_)) {
        pid_ = -1;
        return;
    }
    kill(pid_, SIGTERM);
    if (filho_) waitpid(pid_, nullptr, 0);
    else esperar_ate([this] { return !processo_vivo(pid_); });
    pid_ = -1;
}

int gravacoes_no_servidor() {
    // only this process's records: other clients of a shared server do not count
    std::string saida = rodar("pactl list source-outputs");
    std::string marca = "application.process.id = \"" + std::to_string(getpid()) + "\"";
    int n = 0;
    for (auto p = saida.find(marca); p != std::string::npos; p = saida.find(marca, p + 1)) ++n;
    return n;
}

bool esperar_ate(const std::function<bool()>& pronto, std::chrono::milliseconds limite) {
    auto fim = std::chrono::steady_clock::now() + limite;
    while (!pronto()) {
        if (std::chrono::steady_clock::now() >= fim) return pronto();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The whole run talks to one server: the one the environment names, else a private one.
class AmbienteSom : public ::testing::Environment {
public:
    void SetUp() override {
        signal(SIGPIPE, SIG_IGN);
        if (std::getenv("PULSE_SERVER")) return;
        servidor_ = std::make_unique<ServidorSom>(true);
        setenv("PULSE_SERVER", servidor_->endereco().c_str(), 1);
    }
    void TearDown() override { servidor_.reset(); }

private:
    std::unique_ptr<ServidorSom> servidor_;
};

}  // namespace audio_app::teste

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new audio_app::teste::AmbienteSom);
    return RUN_ALL_TESTS();
}
