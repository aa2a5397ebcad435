/*
 * Issues the service invoice (NFS-e) of one contract title and reprints it once authorised.
 * IniciarNFSeContrato checks the title, gives it an RPS number when it needs one and starts the
 * issue; Executar marks the title in EnvioNFSe, builds, signs and sends the batch, asks for the
 * answer and leaves the outcome to concluir. Contexto carries one run's files, settings and title
 * data, while the public members collect what the replies said. The transactions are short and the
 * authority is called outside them, so between them the mark, not a row lock, keeps other
 * workstations out. The RPS number must be committed before Executar starts, because it reads the
 * title again.
 */
#include "fiscal/EmissaoNFSe.h"

#include "core/Configuracao.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"
#include "core/UProgresso.h"
#include "fiscal/DocumentosNFSe.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/ValoresDocumentoFiscal.h"
#include "fiscal/URel_NFEletronicaServicoContratos.h"
#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Mensagens.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace fiscal {

namespace {

// The characters a title's `NFSe` holds, as its table declares them.
int larguraNFSe()
{
    const db::TableDef* t = db::Schema::find(QStringLiteral("Contratos"));
    const db::ColumnDef* c = t ? t->column(QStringLiteral("NFSe")) : nullptr;
    // A schema without the table, the column or a positive size falls back to 10 characters.
    return c && c->size > 0 ? c->size : 10;
}

// The static pointer keeps one progress window across the calls of a run. QPointer turns null when
// the window is destroyed, so a later call opens a new one instead of using a dead pointer.
void esperarNFSePadrao(int ms, int tentativa)
{
    // Attempt 0: the polls are over.
    static QPointer<TFProgresso> progresso;
    if (tentativa == 0) {
        if (progresso) progresso->Fechar();
        return;
    }
    if (!progresso) progresso = TFProgresso::Abrir(5);
    progresso->Posicao(tentativa);
    // With a zero interval the progress still moves, but no event loop is run.
    if (ms > 0) {
        QEventLoop laco;
        QTimer::singleShot(ms, &laco, &QEventLoop::quit);
        // The local loop lets the window repaint and the timer fire, while clicks and keys stay
        // out: the clerk cannot start another action from inside the wait.
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

// Tells whether a mark still counts as an issue under way. With the limit of 15 minutes (900
// seconds), a mark of 10:00:00 holds at 10:14:59 (899) and no longer at 10:15:00 (900). A null
// mark is invalid and gives false; one ahead of this clock gives a negative difference and still
// holds.
bool emEnvio(const QDateTime& marca, const QDateTime& agora)
{
    return marca.isValid() && marca.secsTo(agora) < MinutosEnvioNFSe * 60;
}

// Inside the caller's transaction: the title still not authorised, still
// holding the RPS `rps` and with no issue of another workstation under way;
// db::Stale otherwise. The row stays locked until the transaction ends.
void conferirTituloNFSe(db::Database& banco, qint64 chave2, const QString& rps, const QDateTime& agora)
{
    db::Expect(banco, QStringLiteral("Contratos")).equals(QStringLiteral("Chave2"), chave2)
        .notTrue(QStringLiteral("NFSeImpressa")).lock();
    // Read after the lock, so the RPS and the mark compared below cannot change before the
    // caller's own write in the same transaction.
    db::sql::Statement st =
        db::sql::exec(banco, QStringLiteral("SELECT NFSe, EnvioNFSe FROM Contratos WHERE Chave2 = ?"), {chave2});
    if (!st->next()) throw db::Stale();
    // A NULL number is compared as empty text, so a title that has no RPS yet matches a caller
    // that read none.
    const QString nfse = st->value(0).isNull() ? QString() : st->value(0).toString();
    const QDateTime marca = db::sql::fromDb(banco.backend(), db::FieldType::DateTime, st->value(1)).toDateTime();
    if (nfse != rps || emEnvio(marca, agora)) throw db::Stale();
}

}

QString MensagemNFSeNaoConfigurada()
{
    return QStringLiteral("NFSe não configurada no arquivo \"") + config::NomeArquivoIni + u'"';
}

QString ValidacaoFalhaNFSe::Texto() const
{
    QString t = mensagem + u'\n' + QStringLiteral("Qtde de Erros: ") + QString::number(quantidadeErros);
    if (!erros.isEmpty()) t += u'\n' + erros;
    return t;
}

// Built on the first call and handed out by reference: a seam changed here applies to issues and
// reprints started afterwards. enviarEmail is left empty on purpose of the lookup in concluir,
// which then falls back to EnviarEmailNFSe.
AmbienteNFSe& AmbientePadraoNFSe()
{
    static AmbienteNFSe a = [] {
        AmbienteNFSe r;
        r.agora = [] { return QDateTime::currentDateTime(); };
        r.imprimir = [](report::Report& rel) {
            QString erro;
            // A print failure is told here, and the seam still returns true; its callers do not
            // look at the value.
            if (!rel.printDirect({}, 1, &erro) && !erro.isEmpty()) ui::ErroPadrao(erro);
            return true;
        };
        r.esperar = esperarNFSePadrao;
        // Shows nothing until a window puts its own panel in this seam; the clerk still gets the
        // message box Executar shows before calling it.
        r.mostrarValidacao = [](const ValidacaoFalhaNFSe&) {};
        return r;
    }();
    return a;
}

// What one run of Executar shares with consultarAntes and concluir. It lives on Executar's stack,
// so nothing of it passes to the next run; the values read from replies are kept in the object's
// members instead.
struct EmissaoNFSe::Contexto {
    QString pasta;
    std::unique_ptr<bibliotecanfse::INfseLibrary> lib;
    DadosNFSe dados;
    FormaNFSe forma = FormaNFSe::Geral;
    QString certificado, ibge, cnpj, arquivoLote, arquivoLog;
    int ambiente = 2;
    qint64 numeroLote = 0;
    // The batch number as NumeroLoteNFSe writes it. It stays empty when an earlier issue is found
    // authorised, since no batch is numbered then.
    QString textoLote;
};

// Fills the seams the caller left empty from the defaults, so the rest of the class can call these
// four without testing them. enviarEmail is not filled here and has to be tested before use.
EmissaoNFSe::EmissaoNFSe(db::Database& banco, qint64 chave2, AmbienteNFSe ambiente)
    : m_banco(banco), m_chave2(chave2), m_amb(std::move(ambiente))
{
    const AmbienteNFSe& p = AmbientePadraoNFSe();
    if (!m_amb.agora) m_amb.agora = p.agora;
    if (!m_amb.imprimir) m_amb.imprimir = p.imprimir;
    if (!m_amb.esperar) m_amb.esperar = p.esperar;
    if (!m_amb.mostrarValidacao) m_amb.mostrarValidacao = p.mostrarValidacao;
}

// Needs c.arquivoLog, which Executar sets before its first call that logs.
void EmissaoNFSe::log(Contexto& c, const QStringList& linhas) { AcrescentarLogFiscal(c.arquivoLog, linhas); }

// Each value takes the last reply that carries it (the query's over the send's).
void EmissaoNFSe::lerRespostaNFSe(const QString& r)
{
    // An element that is missing or empty leaves the member as it was, so a query reply without a
    // protocol does not erase the one the send returned.
    const auto ler = [&](QString& destino, const char* elemento) {
        const QString e = QLatin1String(elemento);
        // The search text includes the closing bracket, so looking for Numero asks for <Numero>
        // and does not stop at <NumeroLote>.
        const QString v = BuscaXML(u'<' + e + u'>', r, QStringLiteral("</") + e + u'>');
        if (!v.isEmpty()) destino = v;
    };
    ler(Numero, "Numero");
    ler(CodigoVerificacao, "CodigoVerificacao");
    ler(Protocolo, "Protocolo");
    ler(NumeroLote, "NumeroLote");
    ler(DataRecebimento, "DataRecebimento");
}

// Stores an outcome and releases the title in one transaction: the mark, the fields and the
// security log entry are committed together or not at all. `rps` is the number the title held when
// the issue began, checked before `campos` may replace it.
void EmissaoNFSe::gravarTitulo(const QString& rps, const QList<std::pair<QString, QVariant>>& campos)
{
    db::Transaction t(m_banco);
    // The title as this issue marked it: not authorised meanwhile, the same RPS.
    db::Expect(m_banco, QStringLiteral("Contratos")).equals(QStringLiteral("Chave2"), m_chave2)
        .notTrue(QStringLiteral("NFSeImpressa")).equals(QStringLiteral("NFSe"), rps)
        .notNull(QStringLiteral("EnvioNFSe")).lock();
    // The mark is cleared after the check above, which requires it to be present. A second call in
    // the same run would therefore be refused.
    db::sql::exec(m_banco, QStringLiteral("UPDATE Contratos SET EnvioNFSe = NULL WHERE Chave2 = ?"), {m_chave2});
    for (const auto& [coluna, valor] : campos) {
        // Column names come from the fixed lists of this file only.
        db::sql::exec(m_banco, QStringLiteral("UPDATE Contratos SET %1 = ? WHERE Chave2 = ?").arg(coluna),
                      {valor, m_chave2});
    }
    // The log entry names the title by its Documento, which is read here because the callers pass
    // only the columns to write.
    QString documento;
    {
        db::sql::Statement st =
            db::sql::exec(m_banco, QStringLiteral("SELECT Documento FROM Contratos WHERE Chave2 = ?"), {m_chave2});
        if (st->next()) documento = st->value(0).toString();
    }
    core::RegistrarLogSeguranca(m_banco, QStringLiteral("Contratos"), documento, QStringLiteral("Editando"));
    t.commit();
}

// Runs the steps in order and returns at the first one that cannot go on, after telling the clerk
// why. An ErroFiscal thrown inside is shown and becomes Interrompida; a db::Stale is not caught
// here and reaches the caller.
ResultadoNFSe EmissaoNFSe::Executar()
{
    // The same object may run twice, and lerRespostaNFSe keeps old values when a reply lacks them,
    // so what the last run read must go first.
    Numero.clear();
    CodigoVerificacao.clear();
    Protocolo.clear();
    NumeroLote.clear();
    DataRecebimento.clear();
    Situacao.clear();
    Contexto c;
    try {
        const std::optional<QString> pasta = PastaFiscal();
        if (!pasta) {
            ui::MessageDlg(MensagemSemPastaFiscal(), ui::TipoMensagem::Erro, {ui::Botao::OK});
            return ResultadoNFSe::Interrompida;
        }
        c.pasta = *pasta;
        const QString nomeLib = config::Instalacao().BibliotecaNFSe;
        c.lib = bibliotecanfse::CriarBibliotecaNFSe(nomeLib);
        if (!c.lib) {
            ui::MessageDlg(bibliotecanfse::MensagemBibliotecaNFSeIndisponivel(nomeLib), ui::TipoMensagem::Erro,
                           {ui::Botao::OK});
            return ResultadoNFSe::Interrompida;
        }
        // Read before the title is marked, without a lock; the transaction below compares the
        // number again before anything relies on it.
        c.dados = LerDadosNFSe(m_banco, m_chave2);
        // The RPS number names the files and the document.
        static const QRegularExpression numeroRps(QStringLiteral("^[0-9]{1,15}$"));
        // From 1 to 15 digits and nothing else, so the text can become part of a file name: no
        // separators, spaces or letters.
        if (!numeroRps.match(c.dados.nfse).hasMatch()) {
            ui::MessageDlg(QStringLiteral("O título não tem um número de RPS válido na coluna NFSe (\"%1\").")
                               .arg(c.dados.nfse),
                           ui::TipoMensagem::Erro, {ui::Botao::OK});
            return ResultadoNFSe::Interrompida;
        }
        c.forma = FormaDaEmpresa(c.dados);

        // The title is this from here: another workstation's issue
        // under way, or a title authorised or renumbered since the start,
        // stops it before any number is taken or anything sent.
        const QString rps = c.dados.nfse;
        // Check and mark share one transaction. With the row locked from the check on, two
        // workstations starting together cannot both find the title free: the second sees the
        // first one's mark.
        db::inTransaction(m_banco, [&] {
            conferirTituloNFSe(m_banco, m_chave2, rps, m_amb.agora());
            db::sql::exec(m_banco, QStringLiteral("UPDATE Contratos SET EnvioNFSe = ? WHERE Chave2 = ?"),
                          {db::sql::toDb(m_banco.backend(), db::FieldType::DateTime, m_amb.agora()), m_chave2});
        });
        // However the issue ends, the mark goes (the outcome's write clears it first).
        struct Desmarcar {
            // This guard is created after the mark is committed, so a run refused with db::Stale
            // leaves the other workstation's mark alone. From here on an early return or an
            // exception also passes through its destructor.
            db::Database& banco;
            qint64 chave2;
            ~Desmarcar()
            {
                // The destructor may run while another exception is on its way up, and one
                // escaping from it would end the program; a database error is therefore swallowed.
                try {
                    db::inTransaction(banco, [&] {
                        db::sql::exec(banco, QStringLiteral("UPDATE Contratos SET EnvioNFSe = NULL WHERE Chave2 = ?"),
                                      {chave2});
                    });
                } catch (const db::Error&) {
                    // Left behind, the mark expires on its own.
                }
            }
        } desmarcar{m_banco, m_chave2};
        c.ibge = c.dados.ibgeEmpresa;
        c.cnpj = SomenteNumeros(c.dados.cgcEmpresa);
        // The same setting goes to the send and to the queries, so a batch is asked for in the
        // environment it was sent to.
        c.ambiente = config::Instalacao().TipoNFSe.trimmed().toInt();
        c.arquivoLog = ArquivoEm(c.pasta, QStringLiteral("Rec"), QStringLiteral("Log_rec.txt"));

        // 1. The certificate.
        c.certificado = config::Instalacao().Certificado;
        // "Inválido" is the setting's way of saying that no certificate has been chosen yet, so
        // the library is asked for one.
        if (c.certificado == u"Inválido") {
            const bibliotecanfse::CertificadoNFSe r = c.lib->PegaCertificadoNFSe();
            if (r.status < bibliotecanfse::LimiteCertificadoEscolhido)
                config::Gravar(&config::AjustesInstalacao::Certificado, r.nome);
            else
                ui::MessageDlg(QStringLiteral("Ocorreu uma falha no acesso ao repositório de certificados digitais...\n\n") +
                                   r.mensagem,
                               ui::TipoMensagem::Informacao, {ui::Botao::OK});
            c.certificado = r.nome;
        }

        // A title sent before is asked for first: one title, one NFS-e.
        if (c.dados.nfseImpressa != u"T" && !c.dados.reciboNFe.trimmed().isEmpty() && consultarAntes(c))
            return concluir(c, QString());

        // Nothing the municipality's schema refuses is numbered or sent.
        if (const QString faltam = MensagemCamposFaltandoNFSe(CamposFaltandoNFSe(c.dados)); !faltam.isEmpty())
            throw ErroFiscal(faltam);

        // 2. The batch number.
        bool ok = false;
        // The setting holds the last number used: "41" gives 42. Text that is not a number starts
        // the count at 1.
        c.numeroLote = config::Instalacao().LoteNFSE.trimmed().toLongLong(&ok) + 1;
        if (!ok) c.numeroLote = 1;
        // Saved before anything is signed or sent, so a number is spent even when the issue stops
        // later; the next issue takes the following one instead of repeating it.
        config::Gravar(&config::AjustesInstalacao::LoteNFSE, QString::number(c.numeroLote));
        c.textoLote = NumeroLoteNFSe(c.numeroLote);

        // 3. The files.
        const QString n = c.dados.nfse;
        // São Paulo takes another road: a text line instead of XML, a batch the library builds and
        // signs, and no polls or query after the send.
        const bool sp = c.forma == FormaNFSe::SaoPaulo;
        // The folders are prepared before the first file of the run is written into them.
        for (const char* sub : {"NFSe", "RPS", "Rec", "PDF"}) Subpasta(c.pasta, QLatin1String(sub));
        const QString arquivoRps =
            ArquivoEm(c.pasta, QStringLiteral("RPS"), n + (sp ? QStringLiteral("-rps.txt") : QStringLiteral("-rps.xml")));
        c.arquivoLote = ArquivoEm(c.pasta, QStringLiteral("NFSe"), n + QStringLiteral("-nfse.xml"));

        // 4-5. The RPS, written and read back.
        const QDate hoje = m_amb.agora().date();
        GravarArquivoFiscal(arquivoRps, sp ? LinhaRpsSaoPaulo(c.dados, hoje) : RpsXml(c.dados, hoje));
        // What is signed comes from the file, so the RPS kept on disk and the one sent start from
        // the same bytes.
        const QByteArray bytesRps = LerArquivoFiscal(arquivoRps);

        QString lote;
        const QString agoraLog = [&] { return m_amb.agora().toString(QStringLiteral("dd/MM/yy hh:mm")); }();
        if (!sp) {
            // 6. Signatures: nothing unsigned is sent.
            const bool contagem = c.forma == FormaNFSe::Contagem;
            // Signs one element and gives back the signed XML, or nothing after telling the clerk.
            // Contagem passes an empty tag and an empty attribute name; the other XML form names
            // the element and its "Id".
            const auto assinar = [&](const QString& xml, const QString& tag, const QString& palavra,
                                     const QString& tipo) -> std::optional<QString> {
                const bibliotecanfse::AssinaturaNFSe a = c.lib->AssinaXML(
                    xml, contagem ? QString() : tag, contagem ? QString() : QStringLiteral("Id"), c.certificado);
                // Logged before the status is tested, so a failed signature leaves its code and
                // message in the log too.
                log(c, {QStringLiteral("Documento = ") + n, QStringLiteral("Horario = ") + agoraLog,
                        QStringLiteral("Tipo = ") + tipo, QStringLiteral("i = ") + QString::number(a.status),
                        QStringLiteral("RetWs = ") + a.mensagem});
                if (a.status != bibliotecanfse::Assinado) {
                    ui::MessageDlg(QStringLiteral("Processo de assinatura \"%1\" falhou...(%2)").arg(palavra).arg(a.status),
                                   ui::TipoMensagem::Informacao, {ui::Botao::OK});
                    return std::nullopt;
                }
                return a.xmlAssinado;
            };
            // The order matters: the RPS is signed first, then placed in the batch, and the batch
            // is signed last. A change inside the batch after that would break its signature. This
            // `rps` is the signed XML and hides the outer `rps`, which is the title's number.
            const std::optional<QString> rps =
                assinar(QString::fromUtf8(bytesRps), QStringLiteral("InfRps"), QStringLiteral("Rps"),
                        QStringLiteral("Assinar_InfRPS"));
            if (!rps) return ResultadoNFSe::Interrompida;
            const std::optional<QString> assinado =
                assinar(QString::fromUtf8(LoteRpsXml(c.dados, c.numeroLote, *rps)), QStringLiteral("LoteRps"),
                        QStringLiteral("lote"), QStringLiteral("Assinar_Lote"));
            if (!assinado) return ResultadoNFSe::Interrompida;
            lote = *assinado;
        } else {
            // 7. São Paulo: the library makes the signed batch of the line.
            const bibliotecanfse::LoteSP r =
                c.lib->GeraLoteRPSSP(QString::fromLatin1(bytesRps), c.textoLote, c.cnpj, c.certificado, c.ibge);
            if (r.status != bibliotecanfse::LoteSPGerado) {
                ui::MessageDlg(QStringLiteral("Falha na validação XML..."), ui::TipoMensagem::Erro, {ui::Botao::OK});
                // This library call reports no error count, so the panel gets 0 and the returned
                // text in place of the list.
                m_amb.mostrarValidacao({r.mensagem, 0, r.retorno});
                return ResultadoNFSe::Interrompida;
            }
            lote = r.loteAssinado;
        }

        // 8. The signed batch.
        GravarArquivoFiscal(c.arquivoLote, lote.toUtf8());

        // 9. Validation.
        if (c.forma == FormaNFSe::Geral) {
            const bibliotecanfse::ValidacaoNFSe v = c.lib->ValidaXML(lote, c.ibge);
            if (v.status != bibliotecanfse::XmlValido) {
                ui::MessageDlg(QStringLiteral("Falha na validação XML..."), ui::TipoMensagem::Erro, {ui::Botao::OK});
                m_amb.mostrarValidacao({v.mensagem, v.quantidadeErros, v.erros});
                return ResultadoNFSe::Interrompida;
            }
        }

        // 10. Sending.
        const bibliotecanfse::EnvioNFSe e =
            c.lib->EnviaLoteRPS(c.ibge, c.certificado, c.ambiente, QStringLiteral("1"), lote, c.cnpj);
        if (e.status == bibliotecanfse::ChamadaAceita) {
            // São Paulo is not polled, so this is the one place where a new São Paulo issue gets
            // its Situacao; concluir decides by it.
            if (sp) Situacao = bibliotecanfse::SituacaoProcessadoComErro;
        } else {
            // A failed call does not end the issue: the reply is still filed and logged, the XML
            // forms go on to the polls, and concluir records the outcome.
            ui::MessageDlg(QStringLiteral("Erro na chamada do WS...") + QString::number(e.status) +
                               QStringLiteral("\n\n") + e.mensagem,
                           ui::TipoMensagem::Erro, {ui::Botao::OK});
        }
        GravarArquivoFiscal(ArquivoEm(c.pasta, QStringLiteral("Rec"), n + QStringLiteral("-rec.txt")), e.retorno.toUtf8());
        lerRespostaNFSe(e.retorno);
        // The protocol inside the reply comes first; the one the library returns separately fills
        // in when the reply has none.
        if (Protocolo.isEmpty()) Protocolo = e.protocolo;
        log(c, {QStringLiteral("Documento = ") + n, QStringLiteral("Horario = ") + agoraLog,
                QStringLiteral("Tipo = EnviaLoteRPS"), QStringLiteral("i = ") + QString::number(e.status),
                QStringLiteral("Protocolo = ") + Protocolo, QStringLiteral("RetWs = ") + e.retorno});

        QString ultima = e.retorno;
        if (!sp) {
            // 11. Polls, with a pause between attempts, then the query.
            bibliotecanfse::ArgumentosConsultaNFSe a{c.ibge, c.certificado, c.ambiente, QStringLiteral("1"), lote,
                                                    c.cnpj, SomenteNumeros(c.dados.imEmpresa), Protocolo};
            // The setting is in seconds: "30" gives 30000 ms. Empty, non-numeric or negative text
            // gives 0, which means polling without a pause.
            const int intervalo =
                qMax(0, config::Instalacao().IntervaloConsultaNFSe.trimmed().toInt()) * 1000;
            // Starts at 1, so the log shows 2 for the first poll and at most 6 for the fifth.
            int tentativas = 1;
            // At most five polls, ending early on a final situation. The first goes out at once
            // and the pauses carry attempts 2 to 5, so an interval of 30 seconds adds at most 120
            // seconds of waiting.
            for (int poll = 0; poll < 5 && !bibliotecanfse::SituacaoFinal(Situacao); ++poll) {
                if (poll > 0) m_amb.esperar(intervalo, poll + 1);
                const bibliotecanfse::SituacaoLoteNFSe s = c.lib->ConsultaSituacaoLoteRPS(a);
                Situacao = s.situacao;
                ++tentativas;
                log(c, {QStringLiteral("Documento NFSe = ") + n,
                        QStringLiteral("Horario = ") + m_amb.agora().toString(QStringLiteral("dd/MM/yy hh:mm")),
                        QStringLiteral("Tipo = ConsultaLoteRPS"), QStringLiteral("i = ") + QString::number(s.status),
                        QStringLiteral("Protocolo = ") + Protocolo, QStringLiteral("Situacao = ") + Situacao,
                        QStringLiteral("Tentativas = ") + QString::number(tentativas),
                        QStringLiteral("RetWsEnviaLote = ") + s.retorno});
            }
            // Above 2 means a second poll ran, and with it the first pause that could open the
            // progress window; attempt 0 closes it. After a single poll there is nothing to close.
            if (tentativas > 2) m_amb.esperar(0, 0);
            // Asked whatever the polls ended with, since this reply is the one read for the
            // invoice number. It does not touch Situacao, which keeps the last poll's value.
            const bibliotecanfse::ConsultaNFSe q = c.lib->ConsultaLoteRPS(a);
            lerRespostaNFSe(q.retorno);
            ultima = q.retorno;
            log(c, {QStringLiteral("Documento NFSe = ") + n,
                    QStringLiteral("Horario = ") + m_amb.agora().toString(QStringLiteral("dd/MM/yy hh:mm")),
                    QStringLiteral("Tipo = ConsultaLoteRPS"), QStringLiteral("i = ") + QString::number(q.status),
                    QStringLiteral("Protocolo = ") + Protocolo, QStringLiteral("Situacao = ") + Situacao,
                    QStringLiteral("Tentativas = ") + QString::number(tentativas),
                    QStringLiteral("RetWsEnviaLote = ") + q.retorno});
            // Told but not fatal: concluir still runs, so a title left unprocessed gets its
            // protocol recorded for the next attempt.
            if (q.status != bibliotecanfse::ChamadaAceita)
                ui::MessageDlg(QStringLiteral("Erro na chamada do WS...\n\n") + q.mensagem, ui::TipoMensagem::Erro,
                               {ui::Botao::OK});
        }
        return concluir(c, ultima);
    } catch (const ErroFiscal& e) {
        ui::MessageDlg(e.mensagem(), ui::TipoMensagem::Erro, {ui::Botao::OK});
        return ResultadoNFSe::Interrompida;
    }
}

// A title with a protocol already: the authority is asked for its NFS-e;
// true when it has one (the values are read).
bool EmissaoNFSe::consultarAntes(Contexto& c)
{
    const QString arquivoLote = ArquivoEm(c.pasta, QStringLiteral("NFSe"), c.dados.nfse + QStringLiteral("-nfse.xml"));
    // A title found authorised skips the steps that write files, so the path the e-mail needs is
    // set here.
    c.arquivoLote = arquivoLote;
    // The earlier batch may be missing on this machine; the query then goes out with an empty
    // batch and the stored protocol.
    const QString lote = QFile::exists(arquivoLote) ? QString::fromUtf8(LerArquivoFiscal(arquivoLote)) : QString();
    bibliotecanfse::ArgumentosConsultaNFSe a{c.ibge, c.certificado, c.ambiente, QStringLiteral("1"), lote, c.cnpj,
                                            SomenteNumeros(c.dados.imEmpresa), c.dados.reciboNFe};
    const bibliotecanfse::ConsultaNFSe q = c.lib->ConsultaLoteRPS(a);
    log(c, {QStringLiteral("Documento NFSe = ") + c.dados.nfse,
            QStringLiteral("Horario = ") + m_amb.agora().toString(QStringLiteral("dd/MM/yy hh:mm")),
            QStringLiteral("Tipo = ConsultaLoteRPS"), QStringLiteral("i = ") + QString::number(q.status),
            QStringLiteral("Protocolo = ") + c.dados.reciboNFe, QStringLiteral("Situacao = "),
            QStringLiteral("Tentativas = 1"), QStringLiteral("RetWsEnviaLote = ") + q.retorno});
    if (q.status != bibliotecanfse::ChamadaAceita) return false;
    lerRespostaNFSe(q.retorno);
    // Without a number there is no invoice to store, and Executar goes on to number and send a
    // batch.
    if (Numero.isEmpty()) return false;
    // The stored protocol was the one asked about, so it is kept over whatever the reply carried,
    // and concluir writes it back to the title.
    Protocolo = c.dados.reciboNFe;
    // No poll ran on this path, so the situation is set by hand; without it concluir would judge
    // the title by an empty one.
    Situacao = bibliotecanfse::SituacaoProcessado;
    return true;
}

// Turns the situation into the stored outcome. A situation that is not final leaves the title with
// its RPS and unauthorised, and a final one still needs a valid number. Authorisation is stored
// before the printout and the e-mail, so a printer or mail failure reported there leaves the title
// authorised.
ResultadoNFSe EmissaoNFSe::concluir(Contexto& c, const QString& ultima)
{
    if (!bibliotecanfse::SituacaoFinal(Situacao)) {
        // 12. Not processed: the first protocol and batch stay recorded.
        QList<std::pair<QString, QVariant>> campos{{QStringLiteral("Observacoes"), QStringLiteral("Não processada")}};
        // Written only when the title had none: a second failed attempt does not replace the
        // protocol by which the first batch can be asked for.
        if (c.dados.reciboNFe.isEmpty()) campos.append({QStringLiteral("ReciboNFe"), Protocolo});
        if (c.dados.loteNFe.isEmpty()) campos.append({QStringLiteral("LoteNFe"), c.textoLote + NumeroLote});
        gravarTitulo(c.dados.nfse, campos);
        ui::MessageDlg(QString(23, u' ') + QStringLiteral("****************** NFe não aprovada ******************\n\n") + ultima,
                       ui::TipoMensagem::Erro, {ui::Botao::OK});
        return ResultadoNFSe::NaoAprovada;
    }
    // The number names files and is stored: digits only, at most 15.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,15}$"));
    // Stops here with no field written. The title keeps its RPS number, and the guard in Executar
    // clears the mark.
    if (!digitos.match(Numero).hasMatch()) {
        ui::MessageDlg(QStringLiteral("A prefeitura devolveu um número de NFS-e inválido (\"%1\"); a nota não foi "
                                      "gravada. Consulte a NFS-e no portal da prefeitura.")
                           .arg(Numero.left(40)),
                       ui::TipoMensagem::Erro, {ui::Botao::OK});
        return ResultadoNFSe::Interrompida;
    }
    // 13. Authorised.
    gravarTitulo(c.dados.nfse, {{QStringLiteral("ProtocoloNFSe"), CodigoVerificacao.left(14)},
                  {QStringLiteral("NFSe"), Numero},
                  {QStringLiteral("NFSeImpressa"), QStringLiteral("T")},
                  {QStringLiteral("ReciboNFe"), Protocolo.left(50)},
                  {QStringLiteral("DataHoraNfe"), DataRecebimento.left(20)},
                  {QStringLiteral("LoteNFe"), Protocolo.left(50)}});
    // The PDF carries the municipality's number, while the batch keeps the RPS number in its name:
    // RPS 123 authorised as 4567 leaves "123-nfse.xml" and "4567.pdf".
    const QString pdf = ArquivoEm(c.pasta, QStringLiteral("PDF"), Numero + QStringLiteral(".pdf"));
    // The returned value is not used: a PDF that could not be written was already told, and the
    // result stays Autorizada.
    ImprimirNFSe(m_banco, m_chave2, m_amb, pdf);
    // Looked up in three steps: this issue's seam, then the default seams, then EnviarEmailNFSe
    // with the company's own address and name.
    const auto enviar = m_amb.enviarEmail ? m_amb.enviarEmail : AmbientePadraoNFSe().enviarEmail;
    if (enviar) enviar(c.dados.email, c.arquivoLote, pdf);
    else
        EnviarEmailNFSe(c.dados.emailEmpresa, c.dados.fantasia, c.dados.email, c.arquivoLote, pdf);
    return ResultadoNFSe::Autorizada;
}

bool ImprimirNFSe(db::Database& banco, qint64 chave2, const AmbienteNFSe& amb, const QString& pdf)
{
    TFRel_NFEletronicaServicoContratos rel(banco, chave2, config::Instalacao().LogoNFSe);
    rel.Preparar();
    bool ok = true;
    // An empty path means print only, as in a reprint.
    if (!pdf.isEmpty()) {
        QString erro;
        // A failed export does not stop the printing; it only makes the function return false.
        if (!rel.QRNFSe.exportPdf(pdf, &erro)) {
            ui::ErroPadrao(QStringLiteral("Não foi possível gravar o PDF \"%1\": %2").arg(QDir::toNativeSeparators(pdf), erro));
            ok = false;
        }
    }
    rel.ZerarCampos();
    const auto imprimir = amb.imprimir ? amb.imprimir : AmbientePadraoNFSe().imprimir;
    imprimir(rel.QRNFSe);
    return ok;
}

// Sorts the title into one of three cases: a new one gets an RPS number and is issued, one sent
// before is issued again under the number it has, and an authorised one is reprinted without a
// number, a mark or a call to the authority.
void IniciarNFSeContrato(db::Database& banco, qint64 chave2, const QString& nfse, const QString& tipoNFSe,
                         const std::function<void()>& emitir)
{
    if (nfse != u"Sim") {
        ui::ShowMessage(MensagemNFSeNaoConfigurada());
        return;
    }
    DadosNFSe d = LerDadosNFSe(banco, chave2);
    // One moment serves both tests of the mark, here and inside the transaction, so a mark cannot
    // count as expired in one and as live in the other.
    const QDateTime agora = AmbientePadraoNFSe().agora();
    // Another workstation's issue of this title is under way: nothing here
    // takes a number or sends (its outcome is read again afterwards).
    if (d.nfseImpressa != u"T" && emEnvio(d.envioNFSe, agora)) throw db::Stale();
    // A title sent before (or whose issue died on the way) keeps its RPS.
    const bool reenvio = (!d.reciboNFe.trimmed().isEmpty() || d.envioNFSe.isValid()) && !d.nfse.trimmed().isEmpty();
    if (d.nfseImpressa != u"T" && !reenvio) {
        // An RPS the municipality would refuse takes no number (a title sent
        // before is asked for first, whatever its client holds now), nor
        // one whose value or ISS rate the writer would refuse.
        QString faltam = MensagemCamposFaltandoNFSe(CamposFaltandoNFSe(d));
        // Values are looked at only when no field is missing, so the clerk gets one kind of
        // message at a time.
        if (faltam.isEmpty()) faltam = MensagemValoresForaDaNFSe(ValoresForaDaNFSe(d));
        if (!faltam.isEmpty()) {
            ui::MessageDlg(faltam, ui::TipoMensagem::Erro, {ui::Botao::OK});
            return;
        }
    }
    if ((d.nfseImpressa.isEmpty() || d.nfseImpressa == u"F") && !reenvio) {
        const QString digitos = SomenteNumeros(d.documento);
        // The leading zero makes a document without digits read as 0, and 18 characters always fit
        // in 64 bits. "12/34" becomes "01234" and then 1234.
        const qlonglong n = (QStringLiteral("0") + digitos).left(18).toLongLong();
        // The check, the counter and the title's new number share one transaction, so a failure on
        // the way does not leave a title half numbered.
        db::inTransaction(banco, [&] {
            // The title as read: another workstation's start or issue since
            // (a new RPS, an issue under way, an authorisation) is told.
            conferirTituloNFSe(banco, chave2, d.nfse, agora);
            qlonglong atual = 0;
            {
                db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT NFServico FROM Cad_Empresa"));
                if (st->next()) atual = st->value(0).toLongLong();
            }
            // A title whose document number equals the company's current counter takes no new one.
            // The empty document is tested apart because it reads as 0 and would match a counter
            // at 0.
            if (n != atual || d.documento.isEmpty()) {
                // An RPS number can also be typed in the contracts grid: one
                // another title not yet authorised holds is passed over (an
                // authorised title holds the municipality's own number).
                const auto ocupado = [&](qlonglong numero) {
                    // NFSe is a text column, so the number is looked for in each of the forms
                    // FormasDoNumero returns for the column's width.
                    const QVariantList formas = core::FormasDoNumero(numero, larguraNFSe());
                    QStringList marcas;
                    // One placeholder for each form: three forms give "?, ?, ?", and the values
                    // are bound in the same order after Chave2.
                    for (qsizetype i = 0; i < formas.size(); ++i) marcas << QStringLiteral("?");
                    // NULL is tested by name because in SQL a comparison with NULL is not true,
                    // and titles that were never printed would slip out of the count.
                    db::sql::Statement st = db::sql::exec(
                        banco,
                        QStringLiteral("SELECT COUNT(*) FROM Contratos WHERE Chave2 <> ? AND NFSe IN (%1) "
                                       "AND (NFSeImpressa IS NULL OR NFSeImpressa <> 'T')")
                            .arg(marcas.join(QStringLiteral(", "))),
                        QVariantList{chave2} + formas);
                    return st->next() && st->value(0).toLongLong() > 0;
                };
                const core::NumeroContador c = core::ProximoContadorEmpresa(
                    banco, core::ContadorEmpresa::NFServico, core::TabelaEmpresa::Cad_Empresa, 1, -1, ocupado);
                db::sql::exec(banco, QStringLiteral("UPDATE Contratos SET NFSe = ?, Observacoes = ? WHERE Chave2 = ?"),
                              {ZerosEsquerdaCurto(c.numero, 6), QStringLiteral("NF Serviço"), chave2});
                core::RegistrarLogSeguranca(banco, QStringLiteral("Contratos"), d.documento, QStringLiteral("Editando"));
            }
        });
    }
    // Reached after the numbering is committed. Executar reads the title again from the database,
    // so it finds the new RPS number, which `d` does not have.
    if (d.nfseImpressa != u"T") {
        // Type "2" is homologation; the clerk is warned before the issue starts, and the issue
        // goes on.
        if (tipoNFSe == u"2") ui::ShowMessage(MensagemNFSeHomologacao);
        if (emitir) emitir();
        else EmissaoNFSe(banco, chave2).Executar();
        return;
    }
    if (d.ufEmpresa != u"MG") {
        ui::ShowMessage(MensagemNFSeReimpressao);
        const AmbienteNFSe& amb = AmbientePadraoNFSe();
        // No PDF path is given, so a reprint goes to the printer and writes no file.
        ImprimirNFSe(banco, chave2, amb);
    } else {
        ui::ShowMessage(MensagemNFSeMG);
    }
}

}
