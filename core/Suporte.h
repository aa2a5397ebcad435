#pragma once
// Support upload and version update: the rules behind the windows
// "Enviando dados" and "Atualizando versão", with no widget in them.
//
// The upload makes a fresh backup, packs the day's backup file into
// "BKP<company>.zip" in the backup folder and sends it to the support
// server. The update fetches the package and its detached Ed25519
// signature, checks the signature against the configured public key,
// extracts the package into a staging folder that no entry can leave, and
// hands that folder to the configured updater, which runs as the program
// ends. Nothing in the program's folder changes here.
//
// The server's address, user and password, the public key and the updater
// command live in the user's own settings file (readable by its owner only,
// section [Suporte]); they are never shown or logged.
#include "platform/ini/IniFile.h"
#include "platform/net/Transferencia.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace suporte {

// ---- texts shown
inline const QString MensagemBackupNaoConfigurado = QStringLiteral("Impossível realizar esta ação, backup não configurado.");
inline const QString MensagemProblemaBackup = QStringLiteral("Existe um problema no backup, favor resolver");
inline const QString MensagemFalhaConexao =
    QStringLiteral("Falha na conexão, verifique a conexão com a Internet e tente novamente.");
inline const QString MensagemSistemaInvalido = QStringLiteral("Nome do sistema inválido, configure o Brivanta.ini.");
inline const QString MensagemAssinaturaInvalida =
    QStringLiteral("O pacote de atualização não confere com a assinatura do fornecedor e foi apagado. Nada foi alterado.");
inline const QString MensagemPacoteRecusado =
    QStringLiteral("O pacote de atualização foi recusado e apagado. Nada foi alterado.\n\n");
// "Problemas ao enviar arquivo \"<arquivo>\""
QString MensagemProblemaEnvio(const QString& arquivo);
// "Problemas ao descarregar arquivo \"AtualizarVersao.zip\""
QString MensagemProblemaDownload();

inline const QString Vazio = QStringLiteral("Vazio");
inline const QString Vazio2 = QStringLiteral("Vazio2");
inline const QString SistemaInvalido = QStringLiteral("Inválido");
inline const QString NomePacote = QStringLiteral("AtualizarVersao.zip");
inline const QString RemotoPacote = QStringLiteral("/Web/Download/AtualizarVersao.zip");
inline const QString RemotoAssinatura = QStringLiteral("/Web/Download/AtualizarVersao.zip.sig");

// ---- settings
// [BDados] of the installation's ini file.
struct Configuracao {
    QString caminhoBackup;   // `CaminhoBackup`
    QString caminho;         // `Caminho`
    QString sistema;         // `Sistema`
};
// From the installation's settings (config::Instalacao()).
Configuracao LerConfiguracao();

// [Suporte] of the user-only settings file: `Servidor` (ftps://, ftp:// with
// TLS or https:// base address), `Usuario`, `Senha`, `ArquivoCA`,
// `ChavePublica` (base64 of the 32-byte Ed25519 key that signs the update
// packages) and `Atualizador` (the updater program, started with the
// staging folder and the program's folder as its arguments).
struct Servidor {
    net::ServidorTransferencia transferencia;
    QString chavePublica;
    QString atualizador;
};
// nullopt with `problema` set when the file is readable by others than its
// owner or the server is not configured.
std::optional<Servidor> LerServidor(const QString& arquivo, QString* problema);

// ---- names
// The company part of the archive name: the first 20 characters of the
// company name, blanks included, keeping only letters, digits, blank, "-"
// and "_", so the name can never reach another folder.
QString NomeEmpresa(const QString& razaoSocial);
// CaminhoBackup + separator + Caminho + the weekday suffix of `dia`.
QString ArquivoBackup(const Configuracao& c, const QDate& dia);
// CaminhoBackup + separator + "BKP" + company part + ".zip".
QString ArquivoEnvio(const Configuracao& c, const QString& razaoSocial);
// "/Web/Upload/BKP" + company part + ".zip".
QString RemotoEnvio(const QString& razaoSocial);

// ---- runs
// What a run asks the window to do: the texts to show, in order.
struct Resultado {
    QStringList mensagens;
    bool fecharJanela = true;   // false: the window stays until the user closes it
    bool cancelado = false;
};

struct AmbienteEnvio {
    std::function<void()> copiaSeguranca;   // the backup command
    net::Transferencia* transferencia = nullptr;   // null: the server is not configured
    QString problemaServidor;                      // why it is not (shown instead of the connection message)
    net::ProgressoTransferencia progresso;
    QDate hoje = QDate::currentDate();
    QString razaoSocial;
};
Resultado EnviarDados(const Configuracao& c, AmbienteEnvio& a);

struct ResultadoAtualizacao : Resultado {
    QString pastaPreparada;     // not empty: start the updater with it and end the program
};
// `pastaTrabalho`: where the staging folder "Atualizacao" is made.
ResultadoAtualizacao PrepararAtualizacao(const Configuracao& c, const Servidor& s, net::Transferencia& t,
                                         const QString& pastaTrabalho, const net::ProgressoTransferencia& progresso);

// True when `assinatura` (64 bytes, raw or base64) signs the contents of
// `arquivo` under `chavePublica` (base64 of 32 bytes).
bool AssinaturaValida(const QString& arquivo, const QByteArray& assinatura, const QString& chavePublica);

}
