#pragma once
// One HTTP/2 connection (h2c after the preface, or "h2" negotiated over TLS), framed by nghttp2
// and answered through the same routes as HTTP/1.1.

#include "rede/comum.h"

#include <nghttp2/nghttp2.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace palco::rede {

template <class Stream>
class SessaoH2 : public std::enable_shared_from_this<SessaoH2<Stream>> {
public:
    SessaoH2(Stream&& s, beast::flat_buffer&& b, std::shared_ptr<Compartilhado> p)
        : stream_(std::move(s)), entrada_(std::move(b)), palco_(std::move(p)) {}

    ~SessaoH2() {
        if (sessao_) nghttp2_session_del(sessao_);
    }

    void iniciar() {
        nghttp2_session_callbacks* cb = nullptr;
        nghttp2_session_callbacks_new(&cb);
        nghttp2_session_callbacks_set_on_begin_headers_callback(cb, &SessaoH2::ao_iniciar_cabecalhos);
        nghttp2_session_callbacks_set_on_header_callback(cb, &SessaoH2::ao_cabecalho);
        nghttp2_session_callbacks_set_on_data_chunk_recv_callback(cb, &SessaoH2::ao_dados);
        nghttp2_session_callbacks_set_on_frame_recv_callback(cb, &SessaoH2::ao_quadro);
        nghttp2_session_callbacks_set_on_stream_close_callback(cb, &SessaoH2::ao_fechar_fluxo);
        int rv = nghttp2_session_server_new(&sessao_, cb, this);
        nghttp2_session_callbacks_del(cb);
        if (rv != 0) return fechar(stream_);
        nghttp2_settings_entry ajustes[] = {{NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, 128},
                                            {NGHTTP2_SETTINGS_INITIAL_WINDOW_SIZE, 1 << 20}};
        nghttp2_submit_settings(sessao_, NGHTTP2_FLAG_NONE, ajustes, std::size(ajustes));
        auto dados = entrada_.data();
        if (dados.size() > 0 &&
            nghttp2_session_mem_recv(sessao_, static_cast<const uint8_t*>(dados.data()), dados.size()) < 0)
            return fechar(stream_);
        entrada_.clear();
        escrever();
        ler();
    }

private:
    struct Fluxo {
        std::string metodo, alvo;
        std::vector<std::pair<std::string, std::string>> cabecalhos;
        std::string corpo;
        bool grande = false;
        RespostaHttp resposta;
        std::size_t enviado = 0;
    };

    static SessaoH2* de(void* u) { return static_cast<SessaoH2*>(u); }

    static int ao_iniciar_cabecalhos(nghttp2_session*, const nghttp2_frame* f, void* u) {
        if (f->hd.type == NGHTTP2_HEADERS && f->headers.cat == NGHTTP2_HCAT_REQUEST) de(u)->fluxos_[f->hd.stream_id];
        return 0;
    }

    static int ao_cabecalho(nghttp2_session*, const nghttp2_frame* f, const uint8_t* nome, size_t nn,
                            const uint8_t* valor, size_t nv, uint8_t, void* u) {
        auto it = de(u)->fluxos_.find(f->hd.stream_id);
        if (it == de(u)->fluxos_.end()) return 0;
        std::string_view n(reinterpret_cast<const char*>(nome), nn), v(reinterpret_cast<const char*>(valor), nv);
        if (n == ":method") it->second.metodo = v;
        else if (n == ":path") it->second.alvo = v;
        else if (!n.empty() && n[0] != ':') it->second.cabecalhos.emplace_back(n, v);
        return 0;
    }

    static int ao_dados(nghttp2_session*, uint8_t, int32_t id, const uint8_t* d, size_t n, void* u) {
        auto it = de(u)->fluxos_.find(id);
        if (it == de(u)->fluxos_.end()) return 0;
        Fluxo& f = it->second;
        if (f.grande) return 0;
        if (f.corpo.size() + n > k_limite_corpo) {
            f.grande = true;
            std::string().swap(f.corpo);
            return 0;
        }
        f.corpo.append(reinterpret_cast<const char*>(d), n);
        return 0;
    }

    static int ao_quadro(nghttp2_session*, const nghttp2_frame* f, void* u) {
        if ((f->hd.type == NGHTTP2_HEADERS || f->hd.type == NGHTTP2_DATA) && (f->hd.flags & NGHTTP2_FLAG_END_STREAM))
            return de(u)->responder(f->hd.stream_id);
        return 0;
    }

    static int ao_fechar_fluxo(nghttp2_session*, int32_t id, uint32_t, void* u) {
        de(u)->fluxos_.erase(id);
        return 0;
    }

    static ssize_t ler_corpo(nghttp2_session*, int32_t, uint8_t* buf, size_t tam, uint32_t* flags,
                             nghttp2_data_source* fonte, void*) {
        auto* f = static_cast<Fluxo*>(fonte->ptr);
        std::size_t n = std::min(tam, f->resposta.corpo.size() - f->enviado);
        std::memcpy(buf, f->resposta.corpo.data() + f->enviado, n);
        f->enviado += n;
        if (f->enviado == f->resposta.corpo.size()) *flags |= NGHTTP2_DATA_FLAG_EOF;
        return ssize_t(n);
    }

    int responder(int32_t id) {
        auto it = fluxos_.find(id);
        if (it == fluxos_.end()) return 0;
        Fluxo& f = it->second;
        Pedido p;
        p.metodo = f.metodo;
        p.alvo = f.alvo;
        for (const auto& [n, v] : f.cabecalhos) p.cabecalhos.emplace_back(n, v);
        p.corpo = f.corpo;
        p.corpo_grande = f.grande;
        f.resposta = atender(*palco_, p);

        std::string status = std::to_string(f.resposta.status);
        std::string tamanho = std::to_string(f.resposta.corpo.size());
        std::vector<nghttp2_nv> nv;
        auto par = [&nv](const std::string& n, const std::string& v) {
            nv.push_back({reinterpret_cast<uint8_t*>(const_cast<char*>(n.data())),
                          reinterpret_cast<uint8_t*>(const_cast<char*>(v.data())), n.size(), v.size(),
                          NGHTTP2_NV_FLAG_NONE});
        };
        static const std::string k_status = ":status", k_tamanho = "content-length";
        par(k_status, status);
        for (const auto& [n, v] : f.resposta.cabecalhos) par(n, v);
        par(k_tamanho, tamanho);
        bool com_corpo = f.metodo != "HEAD" && !f.resposta.corpo.empty();
        nghttp2_data_provider provedor{};
        provedor.source.ptr = &f;
        provedor.read_callback = &SessaoH2::ler_corpo;
        return nghttp2_submit_response(sessao_, id, nv.data(), nv.size(), com_corpo ? &provedor : nullptr) == 0
                   ? 0
                   : NGHTTP2_ERR_CALLBACK_FAILURE;
    }

    void ler() {
        beast::get_lowest_layer(stream_).expires_after(k_ocioso);
        stream_.async_read_some(asio::buffer(leitura_), [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
            if (ec) return self->encerrar();
            if (nghttp2_session_mem_recv(self->sessao_, self->leitura_.data(), n) < 0) return self->encerrar();
            self->escrever();
            if (!self->encerrado_) self->ler();
        });
    }

    void escrever() {
        if (escrevendo_ || encerrado_) return;
        saida_.clear();
        for (;;) {
            const uint8_t* d = nullptr;
            ssize_t n = nghttp2_session_mem_send(sessao_, &d);
            if (n < 0) return encerrar();
            if (n == 0) break;
            saida_.append(reinterpret_cast<const char*>(d), std::size_t(n));
            if (saida_.size() >= 256 * 1024) break;
        }
        if (saida_.empty()) {
            if (!nghttp2_session_want_read(sessao_) && !nghttp2_session_want_write(sessao_)) encerrar();
            return;
        }
        escrevendo_ = true;
        asio::async_write(stream_, asio::buffer(saida_), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            self->escrevendo_ = false;
            if (ec) return self->encerrar();
            self->escrever();
        });
    }

    void encerrar() {
        if (encerrado_) return;
        encerrado_ = true;
        fechar(stream_);
    }

    Stream stream_;
    beast::flat_buffer entrada_;
    std::shared_ptr<Compartilhado> palco_;
    nghttp2_session* sessao_ = nullptr;
    std::map<int32_t, Fluxo> fluxos_;
    std::array<uint8_t, 16384> leitura_{};
    std::string saida_;
    bool escrevendo_ = false;
    bool encerrado_ = false;
};

}  // namespace palco::rede
