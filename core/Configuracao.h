#pragma once
// The installation's two configuration files: the ini file "Brivanta.ini"
// and the path file "dados/Caminho.cfg", both in the working folder (the
// program reads one location for every window).
#include "core/AjustesInstalacao.h"
#include "platform/net/EmailSmtp.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace config {

inline const QString NomeArquivoIni = QStringLiteral("Brivanta.ini");
inline const QString ArquivoCaminhos = QStringLiteral("dados/Caminho.cfg");

// Working folder of the installation; defaults to the current folder.
// Tests point it at a temporary folder.
QString PastaTrabalho();
void DefinirPastaTrabalho(const QString& pasta);

// The e-mail settings of the installation ([EMail]); nullopt when the
// server, the user or the password is not configured, or when the password
// cannot be taken from the secrets file (*problema says why).
std::optional<net::ConfiguracaoSmtp> ConfiguracaoEmail(QString* problema = nullptr);

// The user's own secrets file (readable by its owner only) that keeps the
// passwords: [BDados] SenhaInterbase or SenhaMSSQL, [Conexoes] one key per
// logical database name, [EMail] Senha, [Suporte] the support server's keys.
// Every secret is read through segredos::Ler, which refuses it while others
// can read or change the file.
QString ArquivoSegredos();

// The workstation's short date format, fixed as a Brazilian workstation has it.
inline const QString FormatoDataCurta = QStringLiteral("dd/MM/yyyy");
// Reads a short date ("25/03/2024", also "5/3/2024"); invalid QDate when it is not one.
QDate LerDataCurta(const QString& texto);

// What the main window is built from: the start-up settings (config::
// Instalacao() has every setting) and the server's credentials.
struct ConfiguracaoInicial {
    QString TipoBancoDados;         // "Standard", "Interbase" or "MSSQL"
    QString Caminho, Caminho2, Caminho3;
    QString NomeAlias, NomeAlias2;
    QDate UltimoEstoque;
    QString ImpressoraDOS;
    QString Embalagem;
    int TipoCheque = 1;
    int CopiasCheque = 1;
    QString CaminhoRemessa;         // path file line 3
    QString CaminhoRetorno;         // path file line 4
    // Credentials of the server back-ends; never literals in the code. The
    // password comes from ArquivoSegredos(), or from an older installation's ini file.
    QString UsuarioServidor;
    QString SenhaServidor;
};

// Everything wrong with the start-up input, each message naming the file,
// the key or the folder; `avisos` are problems the program goes on with.
struct ResultadoLeitura {
    ConfiguracaoInicial valores;
    AjustesInstalacao ajustes;   // every setting, for config::IniciarInstalacao
    QStringList erros;
    QStringList avisos;
    bool iniAusente = false;   // no ini file: every value is its default
    bool ok() const { return erros.isEmpty(); }
};

// Reads and checks every start-up setting and the path file at once, so the
// main window is built only from input known to be good.
ResultadoLeitura LerConfiguracaoInicial();

// Lines 3 and 4 of the path file, read as the ini file is (each line UTF-8
// or Windows-1252, any mix of CR and LF ends), trailing blanks dropped.
// Fewer than four lines, no file or a file that is not text gives empty
// folders and a warning text naming the file.
struct Caminhos {
    QString remessa, retorno;
    QString aviso;
};
Caminhos LerArquivoCaminhos(const QString& arquivo);

// Stock cut-off upkeep: the last day of the previous month is written back
// when the stored date is earlier. Returns the date that holds afterwards;
// when the file cannot be written it stays whole, the date read holds and
// *erro says why.
QDate AtualizarUltimoEstoque(const QDate& lido, const QDate& hoje, QString* erro = nullptr);

}
