#pragma once
// The private secure scheme the windows load the program's own pages from.

#include <nucleo/asset_table.h>

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace shell {

inline constexpr const char* k_esquema = "prismotron";

// Must run before the application exists.
void registrar_esquema();

// prismotron://app/<pagina>
QUrl url_da_pagina(const std::string& pagina);

class EsquemaAssets : public QWebEngineUrlSchemeHandler {
public:
    explicit EsquemaAssets(nucleo::AssetTable tabela, QObject* pai = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* pedido) override;

private:
    nucleo::AssetTable tabela_;
};

}  // namespace shell
