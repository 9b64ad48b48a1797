// PRISMOTRON: the desk window, the projection window and the native commands behind them.

#include "comandos/tabela_comandos.h"
#include "comandos_palco.h"
#include "comandos_shell.h"
#include "estado.h"
#include "mesa.h"
#include "qt/aplicacao_qt.h"
#include "qt/esquema_assets.h"
#include "qt/qt_janela_shell.h"
#include "qt/sinais.h"

#include <QApplication>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    shell::Estado estado;

    shell::TabelaComandos tabela;
    shell::registrar_comandos_shell(tabela);
    palco::registrar_comandos_palco(tabela);

    shell::preparar_ambiente_do_motor();
    shell::registrar_esquema();
    std::vector<std::string> args = shell::argumentos_do_motor(argc, argv);
    std::vector<char*> argv_motor;
    for (auto& a : args) argv_motor.push_back(a.data());
    argv_motor.push_back(nullptr);
    int argc_motor = int(args.size());

    QApplication app(argc_motor, argv_motor.data());
    QApplication::setApplicationName(QStringLiteral("prismotron"));
    QApplication::setApplicationVersion(QStringLiteral("0.8.0"));
    shell::encerrar_com_sinais();

    auto janelas = std::make_unique<shell::QtJanelaShell>(tabela, palco::web_assets());
    if (shell::Falhou erro = janelas->criar(shell::opcoes_mesa())) {
        std::cerr << "erro ao subir o PRISMOTRON: " << *erro << std::endl;
        return 1;
    }

    // Setup: the title is set again whatever the configuration said; errors are ignored.
    (void)janelas->definir_titulo(shell::k_label_mesa, shell::k_titulo_mesa);

    int codigo = app.exec();
    janelas.reset();
    return codigo;
}
