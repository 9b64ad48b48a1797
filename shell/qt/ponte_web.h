#pragma once
// The object a page's bridge talks to over the web channel: one per window, so a command
// knows which window called it.

#include <nucleo/command_table.h>

#include <QObject>
#include <QString>

namespace shell {

class PonteWeb : public QObject {
    Q_OBJECT
public:
    PonteWeb(const nucleo::CommandTable& tabela, nucleo::WindowShell& janelas, std::string label,
             QObject* pai = nullptr);

public slots:
    // Answers through resposta(); async commands answer later from the worker pool.
    void invocar(const QString& id, const QString& comando, const QString& argumentos_json);
    // A link the page's click rule chose to open outside: the scheme is checked again here.
    void abrirLink(const QString& url);

signals:
    void resposta(const QString& id, bool ok, const QString& json);
    void evento(const QString& nome, const QString& json);

private:
    void responder(const QString& id, const nucleo::Reply& r);

    const nucleo::CommandTable& tabela_;
    nucleo::WindowShell& janelas_;
    std::string label_;
};

}  // namespace shell
