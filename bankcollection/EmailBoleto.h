#pragma once
// "Enviar email de cobrança" of the receivables list: the slip of each
// registered title (nosso número and remittance date) written to a PDF by
// the slip printer in its e-mail mode, mailed to the payer through the
// system's one SMTP sender and noted in the title's collection follow-up.
#include "bankcollection/EmissaoBoleto.h"
#include "bankcollection/TituloCobranca.h"
#include "platform/net/EmailSmtp.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db { class Database; }
class QWidget;

// What happened to the titles of one run.
struct ResultadoEmailBoleto {
    int enviados = 0;       // mailed and noted
    int naoEnviados = 0;    // passed over: no number or stamp, no address, no slip
    int falhas = 0;         // the server or the note failed
    QString mensagemFinal;  // the closing message shown
    bool configuracaoInvalida = false;
};

// The message of one title: sender, recipients, subject and the ten lines.
net::MensagemEmail MensagemEmailBoleto(const EmpresaCobranca& empresa, const TituloReceber& titulo,
                                       const QStringList& para, const QString& anexo);
// The recipients of the client's e-mail text, split on "," and ";": the
// valid addresses; each one refused (a line break, a malformed address) goes
// to `recusados`.
QStringList DestinatariosEmailBoleto(const QString& texto, QStringList* recusados);
// The attachment's name: "Boleto" + the client code (letters and digits only) + ".pdf".
QString NomeAnexoBoleto(const QString& cliente);

class EmailBoleto {
public:
    explicit EmailBoleto(db::Database& banco, emissaoboleto::SaidaCobranca& saida = emissaoboleto::SaidaPadrao());

    std::function<void(const QString&)> aviso;
    std::function<void(const QString&)> erro;
    // Progress of the run: called with (done, total); empty: none.
    std::function<void(int, int)> progresso;
    // Who notes the follow-up (the logged-in user by default).
    QString responsavel;
    QString impressoraBoleto;
    TextosCobranca textos;
    QDate hoje = QDate::currentDate();
    // The sender used (tests swap it; by default net::EnviarEmail).
    std::function<QString(const net::ConfiguracaoSmtp&, const net::MensagemEmail&)> enviar;

    // The titles `chaves2` in order; [EMail] read once from `ini`.
    ResultadoEmailBoleto Executar(const QList<qint64>& chaves2, QWidget* pai = nullptr);

private:
    db::Database& m_banco;
    emissaoboleto::SaidaCobranca& m_saida;
};
