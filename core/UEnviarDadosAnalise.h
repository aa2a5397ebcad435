#pragma once
// "Enviar dados para análise do suporte" (window "Enviando dados") and
// "Atualizar versão" (window "Atualizando versão"): each starts its work a
// second after it shows, runs it with the hourglass cursor and closes
// itself at the end or on a failure.
#include "core/JanelaSuporte.h"
#include "core/Suporte.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace suporte {

// What the two windows take from the program (tests give their own).
struct Dependencias {
    std::function<void()> copiaSeguranca;   // the backup command, run by the upload
    std::function<std::unique_ptr<net::Transferencia>(const Servidor&)> criarTransferencia;
    QString arquivoServidor;                // the user-only settings file
    QString razaoSocial;
    QString pastaTrabalho;
    // Starts the updater as the program ends, and asks the program to end.
    std::function<void(const QString& programa, const QStringList& argumentos)> iniciarAtualizador;
};

// The program's own: backup command, libcurl, the ini files, the company row.
Dependencias DependenciasPrograma();

// Registers "TFEnviarDadosAnalise" and "TFAtualizarVersaoInterno".
void RegistrarJanelas();

}

class TFEnviarDadosAnalise : public JanelaSuporte {
    Q_OBJECT
public:
    explicit TFEnviarDadosAnalise(suporte::Dependencias d, QWidget* parent = nullptr);
    void Executar() override;

private:
    suporte::Dependencias m_d;
};

class TFAtualizarVersaoInterno : public JanelaSuporte {
    Q_OBJECT
public:
    explicit TFAtualizarVersaoInterno(suporte::Dependencias d, QWidget* parent = nullptr);
    void Executar() override;

private:
    suporte::Dependencias m_d;
};
