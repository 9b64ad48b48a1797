#pragma once
// What every native command answers: a JSON result or one error text (Portuguese, or the
// text of the underlying system error). There are no numeric codes.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace shell {

using Json = nlohmann::json;

class Resposta {
public:
    static Resposta sucesso(Json valor = nullptr) { return Resposta(true, std::move(valor), {}); }
    static Resposta falha(std::string texto) { return Resposta(false, nullptr, std::move(texto)); }

    bool ok() const { return ok_; }
    const Json& valor() const { return valor_; }
    const std::string& erro() const { return erro_; }

private:
    Resposta(bool ok, Json valor, std::string erro) : ok_(ok), valor_(std::move(valor)), erro_(std::move(erro)) {}
    bool ok_;
    Json valor_;
    std::string erro_;
};

}  // namespace shell
