/*
 * Builds the HTTPS listener's server context from DER bytes: TLS 1.2 or newer, no renegotiation,
 * the server's cipher order, the certificate with its matching private key, no client certificate,
 * and an ALPN callback. Each OpenSSL failure returns that error's text instead of a context.
 */
#include <palco/rede/tls.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace palco::rede {

namespace ssl = boost::asio::ssl;

namespace {

// OpenSSL calls this during the handshake with the client's offer in wire format. NOACK lets the
// handshake go on without ALPN when no protocol matches.
int escolher_alpn(SSL*, const unsigned char** saida, unsigned char* tam_saida, const unsigned char* oferta,
                  unsigned int tam_oferta, void*) {
    // A length-prefixed wire-format list; sizeof minus one leaves out the literal's closing NUL.
    static const unsigned char k_nossos[] = "\x02h2\x08http/1.1";
    unsigned char* escolhido = nullptr;
    // our order wins: h2 when the client offers it, then http/1.1
    if (SSL_select_next_proto(&escolhido, tam_saida, k_nossos, sizeof k_nossos - 1, oferta, tam_oferta) !=
        OPENSSL_NPN_NEGOTIATED)
        return SSL_TLSEXT_ERR_NOACK;
    *saida = escolhido;
    return SSL_TLSEXT_ERR_OK;
}

// Takes the oldest queued OpenSSL error, then clears the queue so the next call starts clean. When
// nothing was queued, the default text stays.
std::string texto_do_erro_ssl() {
    unsigned long e = ERR_get_error();
    char texto[256] = "erro desconhecido";
    if (e) ERR_error_string_n(e, texto, sizeof texto);
    ERR_clear_error();
    return texto;
}

}  // namespace

std::variant<std::unique_ptr<ssl::context>, std::string> contexto_tls(const MaterialHttps& m) {
    auto ctx = std::make_unique<ssl::context>(ssl::context::tls_server);
    SSL_CTX* c = ctx->native_handle();
    SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
    SSL_CTX_set_options(c, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    const auto* p = reinterpret_cast<const unsigned char*>(m.certificado_der.data());
    X509* cert = d2i_X509(nullptr, &p, long(m.certificado_der.size()));
    if (!cert) return texto_do_erro_ssl();
    // SSL_CTX_use_certificate keeps its own reference, so the parsed copy is freed whether or not
    // the call succeeded.
    int ok = SSL_CTX_use_certificate(c, cert);
    X509_free(cert);
    if (ok != 1) return texto_do_erro_ssl();
    p = reinterpret_cast<const unsigned char*>(m.chave_pkcs8_der.data());
    EVP_PKEY* chave = d2i_AutoPrivateKey(nullptr, &p, long(m.chave_pkcs8_der.size()));
    if (!chave) return texto_do_erro_ssl();
    ok = SSL_CTX_use_PrivateKey(c, chave);
    EVP_PKEY_free(chave);
    if (ok != 1 || SSL_CTX_check_private_key(c) != 1) return texto_do_erro_ssl();
    SSL_CTX_set_verify(c, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_alpn_select_cb(c, &escolher_alpn, nullptr);
    return ctx;
}

}  // namespace palco::rede
