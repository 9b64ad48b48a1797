/*
 * Builds a self-signed HTTPS server certificate and its private key with OpenSSL and returns both
 * DER-encoded, or an error text naming the step that failed. The steps run in a fixed order: key,
 * certificate, serial, validity, names, public key, extensions, signature, then encoding. OpenSSL
 * objects are held in unique_ptrs with custom deleters, so every early return releases them.
 */
#include <palco/certificado.h>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

namespace palco {

namespace {

// Adapts an OpenSSL free function into a deleter type for std::unique_ptr.
template <class T, void (*F)(T*)>
struct Apagador {
    void operator()(T* p) const { F(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Apagador<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Apagador<X509, X509_free>>;
using Ext = std::unique_ptr<X509_EXTENSION, Apagador<X509_EXTENSION, X509_EXTENSION_free>>;

// Prefixes the step name to the first queued OpenSSL error, then clears the queue so a later
// step's text does not pick up this one's errors.
std::string erro_openssl(const char* passo) {
    unsigned long e = ERR_get_error();
    char texto[256] = {};
    if (e) ERR_error_string_n(e, texto, sizeof texto);
    ERR_clear_error();
    return std::string(passo) + (e ? std::string(": ") + texto : std::string());
}

bool adicionar_extensao(X509* cert, X509V3_CTX* ctx, int nid, const std::string& valor) {
    Ext ext(X509V3_EXT_conf_nid(nullptr, ctx, nid, valor.c_str()));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// Uses the i2d two-call convention: a call with a null output returns the length, and a second
// call writes into the buffer. A non-positive length gives an empty string, which the caller
// treats as failure.
std::string der(int (*escrever)(const void*, unsigned char**), const void* obj) {
    int n = escrever(obj, nullptr);
    if (n <= 0) return {};
    std::string saida(std::size_t(n), '\0');
    auto* p = reinterpret_cast<unsigned char*>(saida.data());
    escrever(obj, &p);
    return saida;
}

}  // namespace

std::variant<MaterialHttps, std::string> gerar_material_https(const std::optional<std::string>& lan) {
    // Generates an EC key on the P-256 curve.
    PKey chave(EVP_EC_gen("P-256"));
    if (!chave) return erro_openssl("chave EC");

    X509Ptr cert(X509_new());
    if (!cert) return erro_openssl("certificado");
    // Version 3 is required for the extensions added below.
    X509_set_version(cert.get(), X509_VERSION_3);

    // a random positive serial, as certificate generators do
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return erro_openssl("serial");
    // Clearing the top bit keeps the 16-byte serial positive when it is read as a DER INTEGER,
    // leaving 127 random bits.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    if (!bn || !BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()))) {
        // The BIGNUM is freed on both the failure and the success path.
        BN_free(bn);
        return erro_openssl("serial");
    }
    BN_free(bn);

    std::time_t agora = std::time(nullptr);
    // notBefore is 86400 seconds (one day) before now, so a device whose clock runs up to a day
    // behind still accepts the certificate.
    std::time_t inicio = agora - 86400;
    // Both times are offsets from inicio, so notAfter is one day ago plus 398 days.
    if (!X509_time_adj_ex(X509_getm_notBefore(cert.get()), 0, 0, &inicio) ||
        !X509_time_adj_ex(X509_getm_notAfter(cert.get()), 398, 0, &inicio))
        return erro_openssl("validade");

    X509_NAME* nome = X509_get_subject_name(cert.get());
    // A length of -1 makes OpenSSL measure the name itself; making the issuer equal to the subject
    // is what makes the certificate self-signed.
    if (!X509_NAME_add_entry_by_NID(nome, NID_commonName, MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(k_nome_certificado), -1, -1, 0) ||
        !X509_set_issuer_name(cert.get(), nome))
        return erro_openssl("nome");
    if (!X509_set_pubkey(cert.get(), chave.get())) return erro_openssl("chave pública");

    X509V3_CTX ctx;
    // With no config database and the certificate as both issuer and subject, "hash" derives the
    // subject key identifier from the certificate's own public key, which is why set_pubkey must
    // come first.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    std::string san = "DNS:localhost,IP:127.0.0.1";
    if (lan) san += ",IP:" + *lan;
    if (!adicionar_extensao(cert.get(), &ctx, NID_subject_alt_name, san) ||
        !adicionar_extensao(cert.get(), &ctx, NID_ext_key_usage, "serverAuth") ||
        !adicionar_extensao(cert.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE") ||
        !adicionar_extensao(cert.get(), &ctx, NID_subject_key_identifier, "hash"))
        return erro_openssl("extensões");

    // Signing comes after the extensions because the signature covers them.
    if (X509_sign(cert.get(), chave.get(), EVP_sha256()) <= 0) return erro_openssl("assinatura");

    MaterialHttps m;
    m.certificado_der =
        der([](const void* o, unsigned char** p) { return i2d_X509(static_cast<const X509*>(o), p); }, cert.get());
    // The key is exported in PKCS#8 form, and p8 is freed once encoded.
    PKCS8_PRIV_KEY_INFO* p8 = EVP_PKEY2PKCS8(chave.get());
    if (!p8) return erro_openssl("PKCS#8");
    m.chave_pkcs8_der =
        der([](const void* o,
               unsigned char** p) { return i2d_PKCS8_PRIV_KEY_INFO(static_cast<const PKCS8_PRIV_KEY_INFO*>(o), p); },
            p8);
    PKCS8_PRIV_KEY_INFO_free(p8);
    // An empty string from der marks an encoding failure.
    if (m.certificado_der.empty() || m.chave_pkcs8_der.empty()) return erro_openssl("DER");
    return m;
}

}  // namespace palco
