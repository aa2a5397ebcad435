#pragma once
// Database backup of SQL Server installations: one full backup a day,
// written by the server into the configured folder, one file per weekday
// (seven rolling copies), and a copy of the day's file kept on this
// workstation. The statement runs through an executor, so its text and the
// file handling are the same whether a server or a test runs it.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace backup {

// ".dom", ".seg", ".ter", ".qua", ".qui", ".sex", ".sab" by the day of the week.
QString Sufixo(const QDate& dia);

// The database name read from `Caminho`, checked (not empty, no control
// character, nothing a file name cannot hold) and written as a quoted
// identifier ([name], "]" doubled); nullopt when it cannot be a name.
std::optional<QString> IdentificadorBanco(const QString& nome);

// Text quoted with single quotes, inner quotes doubled.
QString EntreApostrofos(const QString& texto);

// The four-line backup statement (lines joined by "\n").
QString Instrucao(const QString& identificadorBanco, const QString& arquivo);

// Runs a statement on the server; throws db::Error on failure.
class Executor {
public:
    virtual ~Executor() = default;
    virtual void Executar(const QString& instrucao) = 0;
};

// Everything the backup reads of the installation.
struct Configuracao {
    QString tipoBancoDados;     // "Standard", "Interbase", "MSSQL"
    QString nomeBanco;          // `Caminho` of [BDados]
    QString pasta;              // `CaminhoBackup` of [BDados], as the server sees it
    QString pastaLocal;         // `CaminhoBackupLocal` of [BDados]: the copy on this workstation
    QString computador;         // this computer's name
};

inline const QString Vazio = QStringLiteral("Vazio");
inline const QString Invalido = QStringLiteral("Inválido");

// Settings as read by the automatic backup (`CaminhoBackup` defaulting to
// "Erro") or by the command (defaulting to "Inválido").
Configuracao LerConfiguracao(bool paraComando);
// The default local copy folder: "Backup" in the working folder.
QString PastaLocalPadrao();

// `nome` in `pasta`, with the separator the folder is written with (a
// server folder keeps its backslashes).
QString Juntar(const QString& pasta, const QString& nome);

// The server's file of the day: folder, separator, database name, suffix.
QString ArquivoServidor(const Configuracao& c, const QDate& dia);
// True when the server folder (\\NAME\... or //NAME/...) names this computer.
bool PastaNesteComputador(const QString& pasta, const QString& computador);

// What a run tells the user and whether the program must end.
struct Resultado {
    QStringList mensagens;      // shown in order
    QString erroFatal;          // not empty: shown and the program ends
    bool executou = false;      // a backup statement was run and succeeded
};

// The automatic backup of the creation step.
Resultado BackupAutomatico(const Configuracao& c, Executor& executor, const QDate& hoje);

// "Cópia de segurança"; `peloUpload`: called by the support upload, which
// shows no success message. An error of the statement is a message too.
Resultado CopiaSeguranca(const Configuracao& c, Executor& executor, const QDate& hoje, bool peloUpload);

// The menu command on the installation's own settings and main database;
// true when a backup file was written.
bool TMICopiaSegurancaClick(bool peloUpload = false);

// Registers "CopiaSeguranca" and the automatic backup as the last creation step.
void RegistrarInicio();

inline const QString MensagemStandard = QStringLiteral("Este processo não é permitido para tabelas paradox");
inline const QString MensagemInvalido = QStringLiteral("O CaminhoBackup está incorreto, a aplicação não pode continuar");
inline const QString MensagemServidor = QStringLiteral("O backup no servidor não está configurado corretamente.");
inline const QString MensagemVazio =
    QStringLiteral("Nenhuma cópia de segurança está configurada (CaminhoBackup = Vazio no arquivo de configuração).");
inline const QString MensagemInterbase =
    QStringLiteral("Este banco de dados (Interbase) tem a cópia de segurança feita no próprio servidor; "
                   "nenhuma cópia foi feita por este comando.");

}
