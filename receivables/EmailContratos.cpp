/*
 * Mails clients about contract titles, either a collection message with the slip attached or a
 * scheduling notice. Both paths read the title joined with its client and service, check the mail
 * settings and the client's address, build a plain text body and hand the message to the SMTP
 * code, where an empty error text means success. The collection run goes title by title, sharing
 * one temporary folder and one SMTP session, and turns the refusals it checks for into messages
 * instead of stopping. The scheduling notice handles a single title and writes nothing to the
 * database.
 */
#include "receivables/EmailContratos.h"

#include "core/Configuracao.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "receivables/EmissaoDuplicata.h"
#include "receivables/OperacoesContratos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

namespace receivables {

namespace {

// Joins with CRLF and closes the last line too: "a", "", "b" becomes a, a blank line and b, each
// ended by CRLF. Empty entries in the bodies below are therefore blank lines.
QString linhasEmailContrato(const QStringList& linhas) { return linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

struct TituloEmailContrato {
    QString documento, cliente, emailCliente, descricaoServico, nossoNumero;
    bool temCobranca = false;
    Currency valor;
};

// Both joins are LEFT, so a title whose client or service is not registered is still found, with
// those texts empty. An empty optional means that no row has this Chave2.
std::optional<TituloEmailContrato> lerTituloEmailContrato(db::Database& banco, qint64 chave2)
{
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT c.Documento, c.Cliente, cl.EMail, p.Descricao, c.NossoNumero, c.Cobranca, c.Valor "
                       "FROM Contratos c LEFT JOIN Cad_Clientes cl ON cl.Cliente = c.Cliente "
                       "LEFT JOIN Cad_Produtos p ON p.Produto = c.Servico WHERE c.Chave2 = ?"),
        {chave2});
    const bool tem = q->next();
    // A false from next() can also come from a failed fetch, so this check stands before the
    // missing row is taken as a title that does not exist.
    db::sql::checkFetch(*q);
    if (!tem) return std::nullopt;
    TituloEmailContrato t;
    t.documento = q->value(0).toString();
    t.cliente = q->value(1).toString();
    t.emailCliente = q->value(2).toString().trimmed();
    t.descricaoServico = q->value(3).toString();
    t.nossoNumero = q->value(4).toString().trimmed();
    // Only the presence of a value counts here: a Cobranca of 0 is still a collection, while NULL
    // is none.
    t.temCobranca = !q->value(5).isNull() && q->value(5).isValid();
    // The stored form of money depends on the back-end, so the value goes through fromDb before it
    // is taken as the raw integer of Currency.
    t.valor = Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, q->value(6)).toLongLong());
    return t;
}

// The attachment's name: "Boleto" + the client's code, kept inside the run's folder.
QString nomePdfBoleto(const QString& cliente)
{
    // Each character other than a letter, digit, hyphen or underscore becomes an underscore, so no
    // path separator or dot survives: " A/B.1 " gives BoletoA_B_1.pdf. Different codes can end in
    // the same name, as A/B and A.B do.
    QString c = cliente.trimmed();
    for (QChar& ch : c)
        if (!ch.isLetterOrNumber() && ch != u'-' && ch != u'_') ch = u'_';
    return QStringLiteral("Boleto") + c + QStringLiteral(".pdf");
}

QString erroEnvioContrato(const QString& erro) { return MensagemErroEnvioEmail + QStringLiteral("\rErro: ") + erro; }

}

EmpresaEmailContrato LerEmpresaEmailContrato(db::Database& banco)
{
    EmpresaEmailContrato e;
    // The order by Empresa fixes which company counts as the first one. With no row at all the
    // three texts stay empty and no error is raised.
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Email, Fantasia, RazaoSocial FROM Cad_Empresa ORDER BY Empresa"));
    if (q->next()) {
        e.email = q->value(0).toString().trimmed();
        e.fantasia = q->value(1).toString().trimmed();
        e.razaoSocial = q->value(2).toString().trimmed();
    }
    return e;
}

QString CorpoCobrancaContrato(Currency valor, const QString& descricaoServico, const QString& fantasia)
{
    return linhasEmailContrato(
        {QStringLiteral("Prezado cliente, "), QString(), QString(),
         QStringLiteral("Consta em nossos registros um boleto em aberto no valor de ") +
             formato::Format(QStringLiteral("%m"), {QVariant::fromValue(valor)}) + QStringLiteral(" referente à ") +
             descricaoServico + QStringLiteral(", favor providenciar devida regularização"),
         QString(), QStringLiteral("Caso já tenha feito tal pagamento favor desconsiderar este email."), QString(),
         QString(), QStringLiteral("Att,"), fantasia});
}

QString CorpoAgendamentoContrato(const QString& descricaoServico, const QString& pagina)
{
    QString link = QStringLiteral("para fazer o devido agendamento por favor entrar em nosso site e fazê-lo através do "
                                  "link \"Agendamento\"");
    // A blank page leaves the sentence ending at the site's own link; otherwise the trimmed
    // address is appended to the same line.
    if (!pagina.trimmed().isEmpty()) link += QStringLiteral(" ou usar o link ") + pagina.trimmed();
    return linhasEmailContrato({QStringLiteral("Prezado cliente,"), QString(), QString(), QString(),
                                QStringLiteral("Foi contratado um serviço em nossa empresa de (") + descricaoServico +
                                    QStringLiteral(") e seu agendamento já encontra-se disponível."),
                                QString(), QString(), link, QString(), QString(), QString(),
                                QStringLiteral("Cordialmente, "), QString(), QStringLiteral("Setor de agendamento"),
                                QString(), QString(), QString(),
                                QStringLiteral("Esta é uma mensagem automática, qualquer resposta a este email será "
                                               "descartada")});
}

// Each title ends in a message or in a sent e-mail, and the loop then moves on to the next. The
// return value counts accepted sends only, so it can be lower than the number of titles.
int EnviarCobrancaContratos(db::Database& banco, EmissaoBoletoContrato& boletos, const QList<qint64>& chaves2,
                            const QString& usuario, const AcompanhamentoEnvio& acomp)
{
    const auto mensagem = [&](const QString& m) {
        if (acomp.mensagem) acomp.mensagem(m);
    };
    const EmpresaEmailContrato empresa = LerEmpresaEmailContrato(banco);
    // The slips live in a folder of the user's own while they are mailed.
    QTemporaryDir pasta;
    // Stays empty until a title has passed all checks and has its PDF, so a run that sends nothing
    // creates no session.
    std::optional<net::SessaoSmtp> sessao;
    int enviados = 0, feitos = 0;
    for (qint64 chave2 : chaves2) {
        const std::optional<TituloEmailContrato> t = lerTituloEmailContrato(banco, chave2);
        if (!t) {
            mensagem(QStringLiteral("O título de contrato %1 não existe mais.").arg(chave2));
        } else if (t->nossoNumero.isEmpty() || !t->temCobranca) {
            mensagem(QStringLiteral("Título ") + t->documento +
                     QStringLiteral(" não possue nosso número ou cobrança, não será enviado"));
        } else {
            // The settings are read at each send, as the user may fix them meanwhile.
            QString recusa;
            const std::optional<net::ConfiguracaoSmtp> cfg = config::ConfiguracaoEmail(&recusa);
            // A client without an address is turned away here as well; when the settings gave no
            // reason in recusa, the general message is shown.
            if (!cfg || t->emailCliente.isEmpty()) {
                mensagem(recusa.isEmpty() ? MensagemEmailNaoConfigurado : recusa);
            } else if (!pasta.isValid()) {
                mensagem(erroEnvioContrato(QStringLiteral("não foi possível criar a pasta temporária do boleto.")));
            } else {
                const QString pdf = QDir(pasta.path()).filePath(nomePdfBoleto(t->cliente));
                // Titles of the same client share one file name. Removing a leftover first means
                // that the exists() test below can only be met by a slip written for this title.
                QFile::remove(pdf);
                QString motivo;
                const bool gravou = boletos.GravarPdf(chave2, pdf, &motivo) && QFile::exists(pdf);
                if (!gravou) {
                    mensagem(QStringLiteral("Título ") + t->documento + QStringLiteral(" sem boleto em PDF, não será enviado"));
                } else {
                    // Created from the settings read for the first title that gets this far, then
                    // reused for the later ones.
                    if (!sessao) sessao.emplace(*cfg);
                    net::MensagemEmail m;
                    m.remetente = empresa.email;
                    m.nomeRemetente = empresa.fantasia;
                    m.para = {t->emailCliente};
                    m.assunto = QStringLiteral("Título em aberto - ") + empresa.fantasia;
                    m.corpo = CorpoCobrancaContrato(t->valor, t->descricaoServico, empresa.fantasia);
                    m.anexos = {pdf};
                    const QString erro = sessao->Enviar(m);
                    if (!erro.isEmpty()) {
                        mensagem(erroEnvioContrato(erro));
                    } else {
                        // Counted before the note is written, since the e-mail has already gone
                        // out whether or not the note succeeds.
                        ++enviados;
                        // A database error while adding the note is reported and the run
                        // continues; letting it escape would leave the remaining titles unsent.
                        try {
                            AdicionarAcompanhamentoContrato(banco, chave2, NotaEmailCobrancaContrato, usuario);
                        } catch (const db::Error& e) {
                            mensagem(erroEnvioContrato(e.mensagem()));
                        }
                    }
                }
                // Runs after a failed write as well as after a send, so no slip waits in the
                // folder for the end of the run.
                QFile::remove(pdf);
            }
        }
        // Skipped titles count too, so the progress reaches its total: three titles with one
        // refused report 1, 2 and 3 of 3, while the function returns 2.
        ++feitos;
        if (acomp.progresso) acomp.progresso(feitos, int(chaves2.size()));
    }
    // Shown at the end of the loop whatever the outcome of each title, even when none was sent or
    // the list was empty.
    mensagem(MensagemProcessoConcluido);
    return enviados;
}

bool EnviarAgendamentoContrato(db::Database& banco, qint64 chave2, const std::function<void(const QString&)>& mensagem)
{
    const auto avisar = [&](const QString& m) {
        if (mensagem) mensagem(m);
    };
    const std::optional<TituloEmailContrato> t = lerTituloEmailContrato(banco, chave2);
    QString recusa;
    const std::optional<net::ConfiguracaoSmtp> cfg = config::ConfiguracaoEmail(&recusa);
    // A title that is gone, refused settings and a client without an address all end here, before
    // any connection is tried.
    if (!t || !cfg || t->emailCliente.isEmpty()) {
        avisar(recusa.isEmpty() ? MensagemEmailNaoConfigurado : recusa);
        return false;
    }
    const EmpresaEmailContrato empresa = LerEmpresaEmailContrato(banco);
    net::MensagemEmail m;
    m.remetente = empresa.email;
    m.nomeRemetente = empresa.fantasia;
    m.para = {t->emailCliente};
    m.assunto = QStringLiteral("Agendamento - ") + empresa.razaoSocial;
    m.corpo = CorpoAgendamentoContrato(t->descricaoServico, config::Instalacao().EMailPaginaAgendamento);
    // A single message needs no shared session, so this uses the one-shot call; its empty result
    // is what makes the function return true.
    const QString erro = net::EnviarEmail(*cfg, m);
    if (!erro.isEmpty()) {
        avisar(erroEnvioContrato(erro));
        return false;
    }
    avisar(QStringLiteral("EMail do agendamento enviado para:\r") + t->emailCliente);
    return true;
}

}
