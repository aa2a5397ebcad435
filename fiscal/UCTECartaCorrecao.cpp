/*
 * Checks, sends and records a correction letter for a CT-e, and holds the dialog where the clerk
 * types it. The button passes the field and value to Emitir(), which runs emitir() under the
 * common error handling. That method refuses bad input and incomplete settings first, then
 * advances the batch counter, reads the document, writes the event file, calls the library and
 * logs the answer. Only a registered event moves `NumeroCorrecao` in `Vendas`, the column that
 * gives the next letter its sequence. The dialog closes on that outcome alone.
 */
#include "fiscal/UCTECartaCorrecao.h"

#include "core/AjustesInstalacao.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/ConfiguracaoCTe.h"
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/UCTEletronico.h"
#include "platform/db/Sql.h"
#include "platform/db/Expect.h"
#include "platform/db/Transaction.h"
#include "platform/fiscal/DataHoraFiscal.h"
#include "platform/fiscal/EscritorXml.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace fiscal {

namespace {
const QString NamespaceCTeCCe = QStringLiteral("http://www.portalfiscal.inf.br/cte");
constexpr int MaximoValorCCe = 500;   // valorAlterado of the event schema

// Strips the punctuation of a typed registration number: "12.345/0001" gives "123450001".
QString digitosCCe(const QString& texto)
{
    QString r;
    for (const QChar c : texto)
        if (c.isDigit()) r += c;
    return r;
}
}

// The list is built once and shared by reference. Names are compared exactly, so "cfop" is not
// found where "CFOP" is.
const QStringList& CamposIdeCTe()
{
    // The identification group of the CT-e 3.00 layout, with the taker's
    // elements (toma3/toma4), which the letter may also name.
    static const QStringList campos = {
        "cUF", "cCT", "CFOP", "natOp", "mod", "serie", "nCT", "dhEmi", "tpImp", "tpEmis", "cDV", "tpAmb", "tpCTe",
        "procEmi", "verProc", "indGlobalizado", "cMunEnv", "xMunEnv", "UFEnv", "modal", "tpServ", "cMunIni",
        "xMunIni", "UFIni", "cMunFim", "xMunFim", "UFFim", "retira", "xDetRetira", "indIEToma", "toma3", "toma",
        "toma4", "CNPJ", "CPF", "IE", "xNome", "xFant", "fone", "enderToma", "email", "dhCont", "xJust"};
    return campos;
}

// Returns the refusal text, or an empty string when the table does not forbid the field. An
// unknown name also comes back empty, so the caller must first check it against CamposIdeCTe():
// "CFOP" is refused, "natOp" passes, and so would "abc".
QString RecusaCampoCCe(const QString& campo)
{
    struct Vedacao {
        QStringList campos;
        const char* motivo;
    };
    static const QList<Vedacao> vedados = {
        {{"dhEmi"}, "a data de emissão não pode ser corrigida"},
        {{"cUF", "cCT", "mod", "serie", "nCT", "tpEmis", "cDV"}, "o campo faz parte da chave de acesso do CT-e"},
        // Who takes the service and under which registration.
        {{"toma3", "toma", "toma4", "CNPJ", "CPF", "IE"}, "a correção mudaria o tomador do serviço"},
        // The operation, where the service starts and ends (the states give
        // the rate and the state the tax is due to) and whether the taker
        // is an ICMS contributor.
        {{"CFOP", "UFIni", "UFFim", "indIEToma"}, "a correção mudaria o imposto da prestação"},
        {{"tpCTe", "tpServ", "modal", "tpAmb"}, "a correção mudaria o tipo do documento ou o seu ambiente"},
    };
    QString motivo;
    // No field appears in two groups, so at most one reason is found and the order of the groups
    // does not matter. A field added to a second group would get the reason of the later one.
    for (const Vedacao& v : vedados)
        if (v.campos.contains(campo)) motivo = QString::fromUtf8(v.motivo);
    if (motivo.isEmpty()) return {};
    return QStringLiteral("A carta de correção não pode alterar %1: %2. Para isso, cancele o CT-e e emita outro.")
        .arg(campo, motivo);
}

// Elements are written in the order of the calls, and each Abre() needs its Fecha() in reverse
// order, so a new element has to be placed where the schema expects it.
QByteArray ArquivoCartaCorrecao(const DadosArquivoCCe& d)
{
    EscritorXml x;
    x.Literal(QStringLiteral("<?xml version=\"1.0\"?>"));
    x.Abre(QStringLiteral("eventoCTe"), {{QStringLiteral("xmlns"), NamespaceCTeCCe}, {QStringLiteral("versao"), QStringLiteral("3.00")}});
    // The event's Id ends with the sequence, as the schema demands.
    x.Abre(QStringLiteral("infEvento"),
           {{QStringLiteral("Id"), QStringLiteral("ID110110") + d.chave + QStringLiteral("%1").arg(d.sequencia, 2, 10, QLatin1Char('0'))}});
    // An access key starts with the two-digit code of the issuer's state, for instance 26 for
    // Pernambuco.
    x.Elemento(QStringLiteral("cOrgao"), d.chave.left(2));
    x.Elemento(QStringLiteral("tpAmb"), d.ambiente);
    x.Elemento(QStringLiteral("CNPJ"), digitosCCe(d.cnpj));
    x.Elemento(QStringLiteral("chCTe"), d.chave);
    x.Elemento(QStringLiteral("dhEvento"), d.dataHora);
    x.Elemento(QStringLiteral("tpEvento"), QStringLiteral("110110"));
    // Written here without padding, whereas the Id pads it to two digits: sequence 3 appears as
    // "3" here and as "03" at the end of the Id.
    x.Elemento(QStringLiteral("nSeqEvento"), QString::number(d.sequencia));
    x.Abre(QStringLiteral("detEvento"), {{QStringLiteral("versaoEvento"), QStringLiteral("3.00")}});
    x.Abre(QStringLiteral("evCCeCTe"));
    x.Elemento(QStringLiteral("descEvento"), QStringLiteral("Carta de Correcao"));
    x.Abre(QStringLiteral("infCorrecao"));
    x.Elemento(QStringLiteral("grupoAlterado"), QStringLiteral("ide"));
    x.Elemento(QStringLiteral("campoAlterado"), d.campo);
    x.Elemento(QStringLiteral("valorAlterado"), d.valor);
    x.Elemento(QStringLiteral("nroItemAlterado"), QStringLiteral("01"));
    x.Fecha(QStringLiteral("infCorrecao"));
    x.Elemento(QStringLiteral("xCondUso"), CondicoesUsoCCe);
    x.Fecha(QStringLiteral("evCCeCTe"));
    x.Fecha(QStringLiteral("detEvento"));
    x.Fecha(QStringLiteral("infEvento"));
    x.Fecha(QStringLiteral("eventoCTe"));
    return x.Bytes();
}

DesfechoCartaCorrecao CartaCorrecaoCTe::Emitir(const QString& campo, const QString& valor)
{
    // The last argument is the outcome when an error interrupts the steps, so Interrompido stands
    // both for a refusal in emitir() and for an exception thrown at any later step.
    return ui::ExecutarAcao([&] {
        return emitir(campo, valor);
    }, DesfechoCartaCorrecao::Interrompido);
}

// The order of the steps matters: everything that can be refused from the typed text and the
// settings alone is checked before the counter is written and the document read.
DesfechoCartaCorrecao CartaCorrecaoCTe::emitir(const QString& campoDigitado, const QString& valor)
{
    using D = DesfechoCartaCorrecao;
    // The authority refuses a letter naming no element of the group, one it
    // may not correct, or an empty or overlong value: nothing is spent on it.
    const QString campo = campoDigitado.trimmed();
    if (!CamposIdeCTe().contains(campo)) {
        ui::ErroPadrao(MensagemCampoInvalido);
        return D::Interrompido;
    }
    // Must follow the membership test above, because an unknown name would pass this one.
    const QString recusa = RecusaCampoCCe(campo);
    if (!recusa.isEmpty()) {
        ui::ErroPadrao(recusa);
        return D::Interrompido;
    }
    // Blanks alone count as empty, but the length is measured on the text as typed, and that
    // untrimmed text is what goes into the file and the library call. A value of exactly 500
    // characters passes.
    if (valor.trimmed().isEmpty() || valor.size() > MaximoValorCCe) {
        ui::ErroPadrao(MensagemValorVazio);
        return D::Interrompido;
    }

    db::Database& banco = *m_e.banco;
    const config::AjustesInstalacao& ajustes = config::Instalacao();
    const std::optional<QString> pasta = PastaFiscal();
    if (!pasta) {
        ui::ErroPadrao(MensagemSemPastaFiscal());
        return D::Interrompido;
    }
    // Parsed before anything is stored, since the counter is later written back as this number
    // plus one.
    const std::optional<int> lote = config::Inteiro(ajustes.LoteNFE);
    if (!lote) {
        ui::ErroPadrao(QStringLiteral("O valor de LoteNFE na seção [BDados] do arquivo de configuração não é um número."));
        return D::Interrompido;
    }
    QString certificado = ajustes.Certificado;
    const QString tipoCTe = ajustes.TipoCTe;
    QString erro;
    std::unique_ptr<bibliotecacte::ICteLibrary> biblioteca = BibliotecaCTeConfigurada(&erro);
    if (!biblioteca) {
        ui::ErroPadrao(erro);
        return D::Interrompido;
    }
    // This text in the setting means that no usable certificate name is stored, so the library is
    // asked for one.
    if (certificado == QStringLiteral("Inválido")) {
        const bibliotecacte::Certificado c = biblioteca->PegaNomeCertificado(certificado);
        if (c.resultado <= bibliotecacte::LimiteCertificadoEvento) {
            certificado = c.nome;
            // A failure to store the name is shown but does not stop the letter, which goes on
            // with the name just obtained.
            if (!config::Gravar(&config::AjustesInstalacao::Certificado, certificado, &erro)) ui::ErroPadrao(erro);
        } else {
            ui::MessageDlg(MensagemFalhaCertificados + QStringLiteral("\n\n") + c.mensagem, ui::TipoMensagem::Erro,
                           {ui::Botao::OK});
            // After a failed request the letter still goes on, with the returned name if there is
            // one, and that name is not stored in the settings.
            if (!c.nome.isEmpty()) certificado = c.nome;
        }
    }
    // The counter is stored before the document is read and the letter sent, so it stays advanced
    // whatever happens next: 41 becomes 42 even if the letter is then refused or rejected.
    if (!config::Gravar(&config::AjustesInstalacao::LoteNFE, QString::number(*lote + 1), &erro)) {
        ui::ErroPadrao(erro);
        return D::Interrompido;
    }

    const DocumentoFiscal doc = LerDocumentoFiscal(banco, m_e.chave);
    // The state belongs to the document's company, so it is known only after the document has been
    // read. Leaving here writes no file and calls no service.
    if (doc.empresa.Texto(QStringLiteral("UF")).trimmed() != QLatin1String("PE")) {
        ui::ErroPadrao(MensagemCartaForaDePE);
        return D::ForaDePE;
    }
    const ChaveAcesso chave = ChaveCTe(doc);
    // `NumeroCorrecao` holds the sequence to use now, not the last one used. NULL or 0 becomes 1
    // for a first letter; a stored 3 sends sequence 3.
    const int sequencia = std::max(1, doc.vendas.Valor(QStringLiteral("NumeroCorrecao")).toInt());
    const QDateTime agora = m_e.relogio ? m_e.relogio() : QDateTime::currentDateTime();
    // Formatted once and used in both the file and the library call, so the two carry the same
    // event time.
    const QString dataHora = DataHoraFiscal(agora);
    Subpasta(*pasta, QStringLiteral("Proc"));
    // Written before the send, so the file exists even when the call fails. The library does not
    // receive this file but the same values as separate arguments, so a change to the event's
    // content has to be made in both places. The name has no sequence in it: all letters of one
    // document share it.
    GravarArquivoFiscal(ArquivoEm(*pasta, QStringLiteral("Xml"), chave.semDigito() + QStringLiteral("-cce.xml")),
                        ArquivoCartaCorrecao({chave.chave, doc.empresa.Texto(QStringLiteral("CGC")), tipoCTe, sequencia,
                                              dataHora, campo, valor}));

    const QString bloco = biblioteca->geraInfCorrecao(QStringLiteral("ide"), campo, valor, QString());
    bibliotecacte::EventoCorrecao ev;
    {
        // The inner block limits the wait cursor to the library call, so it is gone before any
        // message appears.
        ui::CursorEspera espera;
        ev = biblioteca->EnviaCCe(AutorizadorCTe, tipoCTe.toInt(), certificado, QStringLiteral("3.00"), chave.chave,
                                  bloco, 1, sequencia, dataHora);
    }
    const QString documento = doc.vendas.Texto(QStringLiteral("Documento"));
    // Logged before the status is judged, so rejections and calls without an answer leave a trace
    // as well.
    AcrescentarLogFiscal(ArquivoEm(*pasta, QStringLiteral("Rec"), QStringLiteral("Log_rec.xml")),
                         {QStringLiteral("i = %1").arg(ev.status), QStringLiteral("DocumentoCorreção = ") + documento,
                          QStringLiteral("RetWs = ") + ev.retornoWS});

    if (ev.status == bibliotecacte::EventoRegistrado) {
        ui::ShowMessage(QStringLiteral("Correção homologada"));
        // The next letter of this document goes out with the next sequence.
        // Unless another workstation's letter has moved the sequence meanwhile.
        db::inTransaction(banco, [&] {
            // Compares with the value as it was read, not with `sequencia`: for a first letter the
            // column may be NULL while `sequencia` is already 1, and comparing with 1 would then
            // report a change that never happened. The check and the update share one transaction,
            // so no other letter can slip in between.
            db::Expect(banco, QStringLiteral("Vendas"))
                .equals(QStringLiteral("Chave"), m_e.chave)
                .equals(QStringLiteral("NumeroCorrecao"), doc.vendas.Valor(QStringLiteral("NumeroCorrecao")))
                .lock();
            // A letter sent with sequence 1 leaves 2 here, also when the column was NULL before.
            db::sql::exec(banco, QStringLiteral("UPDATE Vendas SET NumeroCorrecao = ? WHERE Chave = ?"),
                          {sequencia + 1, m_e.chave});
        });
        return D::Homologada;
    }
    // The sequence is left alone when the service gives no answer, so a new attempt goes out with
    // the same number.
    if (bibliotecacte::SemRespostaWS(ev.status)) {
        ui::MessageDlg(QStringLiteral("Falha na chamada do WS...\n\n") + ev.mensagem, ui::TipoMensagem::Erro, {ui::Botao::OK});
        return D::SemRespostaWS;
    }
    // Any other status counts as a rejection. The sequence stays unused here too, and the
    // corrected letter takes it again.
    ui::MessageDlg(QStringLiteral("Carta de correção rejeitada pelo WS...\n\n") + ev.mensagem, ui::TipoMensagem::Erro,
                   {ui::Botao::OK});
    return D::Rejeitada;
}

TFCTECartaCorrecao::TFCTECartaCorrecao(EntradaCartaCorrecao entrada, QWidget* pai)
    : QDialog(pai), m_carta(std::move(entrada))
{
    setObjectName(QStringLiteral("FCTECartaCorrecao"));
    setWindowTitle(QStringLiteral("Carta de correção"));
    auto* raiz = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral("Dados da correção"), this);
    auto* f = new QFormLayout(grupo);
    ECampoAlterado = new QLineEdit(grupo);
    ECampoAlterado->setObjectName(QStringLiteral("ECampoAlterado"));
    EValorAlterado = new QLineEdit(grupo);
    EValorAlterado->setObjectName(QStringLiteral("EValorAlterado"));
    // The same limit that emitir() tests. The box merely stops the typing early; the test there
    // remains the rule for callers that do not use this dialog.
    EValorAlterado->setMaxLength(MaximoValorCCe);
    EValorAlterado->setMinimumWidth(420);
    f->addRow(QStringLiteral("Campo alterado"), ECampoAlterado);
    f->addRow(QStringLiteral("Valor alterado"), EValorAlterado);
    raiz->addWidget(grupo);
    // Filled by nobody: the schema check of the event is the library's.
    auto* resultado = new QGroupBox(QStringLiteral("Resultado da Validação de Schema XML"), this);
    resultado->setObjectName(QStringLiteral("GBResultado"));
    auto* lr = new QVBoxLayout(resultado);
    lr->addWidget(new QLabel(resultado));
    raiz->addWidget(resultado);
    BitBtn1 = new QPushButton(QStringLiteral("Emitir carta de correção"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Enter on the focused button runs it; Enter in a box never does.
    BitBtn1->setAutoDefault(true);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BitBtn1);
    raiz->addLayout(botoes);
    // Enter moves to the next box; the button runs the letter.
    connect(ECampoAlterado, &QLineEdit::returnPressed, EValorAlterado, qOverload<>(&QWidget::setFocus));
    connect(EValorAlterado, &QLineEdit::returnPressed, BitBtn1, qOverload<>(&QWidget::setFocus));
    connect(BitBtn1, &QPushButton::clicked, this, &TFCTECartaCorrecao::BitBtn1Click);
}

void TFCTECartaCorrecao::BitBtn1Click()
{
    // Holds the outcome of the latest attempt, so a retry overwrites the earlier one.
    m_desfecho = m_carta.Emitir(ECampoAlterado->text(), EValorAlterado->text());
    // After any other outcome the dialog stays open with the typed text, and the clerk can correct
    // it and try again.
    if (m_desfecho == DesfechoCartaCorrecao::Homologada) accept();
}

}
