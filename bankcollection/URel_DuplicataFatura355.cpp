/*
 * Produces an invoice with its duplicata on one Letter page and a receipt slip on the next. The
 * constructor places empty labels and registers them by name; Abrir then loads the titles and
 * fills the payer, value and due-date labels. Each output method goes through Preparar, which
 * secures a receipt number before the pages are built. During that build BandaBeforePrint writes
 * what depends on the number and the loaded lists, so Abrir has to come before any output.
 */
#include "bankcollection/URel_DuplicataFatura355.h"

#include "bankcollection/URel_DuplicataCAR.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/ini/IniFile.h"

#include <stdexcept>

using report::px;

namespace {

// Creates a label and, when it has a name, registers it so that Rotulo can find it. Coordinates
// are design pixels, converted here by px. A name used twice would leave only the later label
// reachable, which is why the two halves use different names.
report::Text& rotuloFatura(report::Band& b, QHash<QString, report::Text*>& r, const QString& nome, double x, double y,
                           double w, double h, const QString& texto = {})
{
    report::Text& t = b.label(px(x), px(y), px(w), px(h), texto);
    if (!nome.isEmpty()) r.insert(nome, &t);
    return t;
}

// Title, receipt number, value and due date columns of one half.
void colunasFatura(report::Band& b, QHash<QString, report::Text*>& r, double y, const QString& titulo,
                   const QString& recibo, const QString& sufixo)
{
    report::Text& t = b.label(0, px(y), px(740), px(24), titulo);
    t.font = report::fontePadrao(15, true);
    t.alignment = Qt::AlignCenter;
    // The exact text FATURA selects the invoice heading; any other title gets the duplicata
    // heading.
    const QStringList cab = {titulo == u"FATURA" ? QStringLiteral("Fatura") : QStringLiteral("Duplicata"),
                             QStringLiteral("Valor R$"), QStringLiteral("Vencimento")};
    // The first cell shows the receipt number, and its label name is passed in whole because the
    // two halves do not follow one pattern. The other names come from the suffix: 02 gives
    // QRLValor02 and QRLVencimento02 for the invoice, 01 the same pair for the duplicata.
    const QStringList nomes = {recibo, QStringLiteral("QRLValor") + sufixo, QStringLiteral("QRLVencimento") + sufixo};
    for (int i = 0; i < 3; ++i) {
        // Three cells of 246 fill 738 of the 740 pixels, starting at 0, 246 and 492. The value
        // label is inset by 4 on each side, hence its width of 238.
        b.box(px(i * 246), px(y + 28), px(246), px(36));
        report::Text& c = b.label(px(i * 246), px(y + 29), px(246), px(14), cab.at(i));
        c.font = report::fontePadrao(8, true);
        c.alignment = Qt::AlignCenter;
        report::Text& v = rotuloFatura(b, r, nomes.at(i), i * 246 + 4, y + 46, 238, 15);
        v.font = report::fontePadrao(9);
        v.alignment = Qt::AlignCenter;
    }
}

}

TFRel_DuplicataFatura355::TFRel_DuplicataFatura355(db::Database& banco, const EmpresaCobranca& e,
                                                   const TextosCobranca& textos, bool perfil362, const QString& logo)
    : m_banco(banco), m_perfil362(perfil362), m_empresa(QStringList{QStringLiteral("RazaoSocial")})
{
    title = QStringLiteral("Fatura / Duplicata");
    setPage(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(10, 8, 10, 8));
    // One row makes the detail band print once, whatever the number of titles in QCAR.
    m_empresa.addRow({e.RazaoSocial});
    setDataSource(&m_empresa);
    const bool comLogo = !logo.isEmpty() && !IniFile::NaoConfigurado(logo);

    // PageHeaderBand1: the invoice above, the duplicata below.
    report::Band& b = detail();
    b.height = px(979);
    b.beforePrint = [this](report::Band&, bool&) { BandaBeforePrint(); };
    const auto imagem = [&](const QString& nome, double y) {
        // The image is created even without a logo and merely hidden, so Imagem finds both names
        // in either case.
        report::Image& i = b.image(0, px(y), px(120), px(60), comLogo ? logo : QString());
        i.visible = comLogo;
        m_imagens.insert(nome, &i);
    };
    imagem(QStringLiteral("QRImage1"), 0);
    CabecalhoDuplicata(b, comLogo ? 62 : 0, e);
    // With a logo the header moves down to 62, below the 60-pixel picture, and the cells start at
    // 136 instead of 76. Everything else in the invoice half is placed relative to yf.
    const double yf = comLogo ? 136 : 76;
    colunasFatura(b, m_rotulos, yf, QStringLiteral("FATURA"), QStringLiteral("QRRecibo"), QStringLiteral("02"));
    // The profile changes the heading over the memo, not the lines that BandaBeforePrint writes
    // into it.
    report::Text& tituloMemo = rotuloFatura(b, m_rotulos, QStringLiteral("QRLTituloFaturas"), 0, yf + 70, 200, 13,
                                            perfil362 ? QStringLiteral("NF / CTRC") : QStringLiteral("Faturas"));
    tituloMemo.font = report::fontePadrao(8, true);
    report::Text& memo = rotuloFatura(b, m_rotulos, QStringLiteral("QRMemo1"), 0, yf + 84, 200, 190);
    memo.font = report::fontePadrao(7);
    memo.wordWrap = true;
    // The payer block beside the memo.
    BlocoSacadoDuplicata(b, yf + 70, QStringLiteral("QRDBF"), m_rotulos, 210, 530);
    b.label(px(215), px(yf + 204), px(110), px(13), QStringLiteral("Valor por extenso:")).font = report::fontePadrao(8, true);
    rotuloFatura(b, m_rotulos, QStringLiteral("QRExtenso02"), 325, yf + 204, 415, 28).wordWrap = true;
    b.label(px(215), px(yf + 262), px(120), px(13), QStringLiteral("Data do Aceite"));
    b.line(px(420), px(yf + 260), px(310));
    b.label(px(420), px(yf + 262), px(310), px(13), QStringLiteral("Ass. Sacado")).alignment = Qt::AlignHCenter | Qt::AlignTop;

    // The duplicata half starts at a fixed height. With a logo the invoice half ends near 411 (136
    // + 262 + 13), above the dividing line at 490; keep that margin when adding to the upper half.
    const double yd = 500;
    b.line(0, px(yd - 10), px(740), 0.1).penColor = Qt::darkGray;
    imagem(QStringLiteral("QRImagem"), yd);
    CabecalhoDuplicata(b, comLogo ? yd + 62 : yd, e);
    const double yc = comLogo ? yd + 136 : yd + 76;
    colunasFatura(b, m_rotulos, yc, QStringLiteral("DUPLICATA"), QStringLiteral("QRRecibo01"), QStringLiteral("01"));
    rotuloFatura(b, m_rotulos, QStringLiteral("QRLTaxa01"), 0, yc + 68, 740, 13);
    BlocoSacadoDuplicata(b, yc + 84, QStringLiteral("QRDBD"), m_rotulos);
    b.label(px(5), px(yc + 216), px(110), px(13), QStringLiteral("Valor por extenso:")).font = report::fontePadrao(8, true);
    rotuloFatura(b, m_rotulos, QStringLiteral("QRLExtenso01"), 115, yc + 216, 620, 28).wordWrap = true;
    // The acceptance wording is fixed at construction from the profile; neither Abrir nor the
    // handler touches it.
    rotuloFatura(b, m_rotulos, QStringLiteral("QRLabel36"), 5, yc + 246, 730, 28,
                 perfil362 ? textos.AceiteFatura362 : textos.AceiteFatura)
        .wordWrap = true;
    b.label(px(5), px(yc + 290), px(200), px(13), QStringLiteral("Data do Aceite"));
    b.line(px(400), px(yc + 288), px(330));
    b.label(px(400), px(yc + 290), px(330), px(13), QStringLiteral("Ass. Sacado")).alignment = Qt::AlignHCenter | Qt::AlignTop;

    // QRBand1: the receipt of the original, on a page of its own.
    report::Band& r = b.child();
    r.height = px(832);
    // Starts the receipt slip on a new page; the detail band above already takes 979 pixels.
    r.forceNewPage = true;
    // The handler runs for this band too. It derives its captions from QCAR, QDuplicatas and
    // m_recibo alone, so the second run writes the same text.
    r.beforePrint = [this](report::Band&, bool&) { BandaBeforePrint(); };
    report::Text& recebemos = r.label(0, px(20), px(740), px(40),
                                      QStringLiteral("Recebemos o original da presente duplicata acompanhado dos respectivos "
                                                     "conhecimentos e/ou romaneios de cargas para conferência."));
    recebemos.wordWrap = true;
    recebemos.font = report::fontePadrao(10);
    r.line(0, px(120), px(330));
    r.label(0, px(124), px(330), px(13), QStringLiteral("Data")).alignment = Qt::AlignHCenter | Qt::AlignTop;
    r.line(px(400), px(120), px(330));
    r.label(px(400), px(124), px(330), px(13), QStringLiteral("Assinatura")).alignment = Qt::AlignHCenter | Qt::AlignTop;
}

bool TFRel_DuplicataFatura355::Abrir(const QString& chave)
{
    // Keeps titles that are not cancelled, have a non-zero value, are not received and have no
    // DataVendaCredito. The explicit IS NULL test is needed because NULL <> 'T' is not true in SQL
    // and would drop titles whose flag was never set. The order matters: the first row, with the
    // earliest due date, supplies the payer, value and due date of the page.
    QCAR = LerTitulosReceber(
        m_banco,
        QStringLiteral("c.Chave = ? AND (c.Cancelado IS NULL OR c.Cancelado <> 'T') AND c.Valor IS NOT NULL "
                       "AND c.Valor <> 0 AND c.Recebimento IS NULL AND c.DataVendaCredito IS NULL "
                       "ORDER BY c.Vencimento, c.Chave2"),
        {chave});
    // Cleared before the early return, so a document without open titles does not keep the source
    // lines of an earlier call.
    QDuplicatas.clear();
    if (QCAR.isEmpty()) return false;
    const TituloReceber& primeiro = QCAR.first();
    // Without a unification number nothing is listed (UNIF null matches no row).
    if (primeiro.Unificado) {
        // The left join keeps a source title that has no NFVenda row, with an empty NF. A title
        // with two such rows comes back twice, each time with the full title value, so the values
        // in this list must not be summed.
        db::sql::Statement q = db::sql::exec(
            m_banco,
            QStringLiteral("SELECT c.Vencimento, c.Documento, c.Valor, n.NF, n.Emissao AS EmissaoNF "
                           "FROM CAReceber c LEFT JOIN NFVenda n ON n.Chave = c.Chave "
                           "WHERE c.Origem = 'UA' AND c.Unificado = ? ORDER BY c.Vencimento, c.Chave2, n.Chave2"),
            {*primeiro.Unificado});
        while (q->next()) {
            LinhaFatura l;
            l.Vencimento = db::sql::fromDb(m_banco.backend(), db::FieldType::Date, q->value(0)).toDate();
            l.Documento = q->value(1).toString().trimmed();
            l.Valor = Currency::fromDouble(q->value(2).toDouble());
            l.NF = q->value(3).toString().trimmed();
            // EmissaoNF is read as a date and time and cut to its date, while Vencimento is read
            // as a plain date.
            l.EmissaoNF = db::sql::fromDb(m_banco.backend(), db::FieldType::DateTime, q->value(4)).toDateTime().date();
            QDuplicatas.append(l);
        }
    }
    // Both halves show the same payer; the prefixes QRDBF and QRDBD keep the labels of the two
    // blocks apart.
    PreencherSacadoDuplicata(m_rotulos, QStringLiteral("QRDBF"), primeiro);
    PreencherSacadoDuplicata(m_rotulos, QStringLiteral("QRDBD"), primeiro);
    // Writes the same value and due date into the duplicata cells (01) and the invoice cells (02).
    for (const QString& s : {QStringLiteral("01"), QStringLiteral("02")}) {
        Rotulo(QStringLiteral("QRLValor") + s).caption = formato::FormatFloat(QStringLiteral("#,##0.00"), primeiro.Valor);
        Rotulo(QStringLiteral("QRLVencimento") + s).caption = formato::DataBR(primeiro.Vencimento);
    }
    return true;
}

report::Text& TFRel_DuplicataFatura355::Rotulo(const QString& nome)
{
    report::Text* t = m_rotulos.value(nome);
    if (!t) throw std::out_of_range("rótulo desconhecido na fatura: " + nome.toStdString());
    return *t;
}

report::Image& TFRel_DuplicataFatura355::Imagem(const QString& nome)
{
    report::Image* i = m_imagens.value(nome);
    if (!i) throw std::out_of_range("imagem desconhecida na fatura: " + nome.toStdString());
    return *i;
}

QStringList TFRel_DuplicataFatura355::Linhas(const QString& memo)
{
    const QString t = Rotulo(memo).caption;
    // Splitting an empty string would return a list with one empty entry, so an empty caption is
    // answered with an empty list.
    return t.isEmpty() ? QStringList() : t.split(u'\n');
}

bool TFRel_DuplicataFatura355::TomarNumeroRecibo(QString* erro)
{
    // The number stays for the life of the object, so printing after a preview does not advance
    // the counter again. Use a separate report object for each document.
    if (m_recibo) return true;
    try {
        qlonglong guardado = 0;
        db::inTransaction(m_banco, [&] {
            // The call returns the advanced counter and the document takes the value before it:
            // when 42 comes back, 41 is printed.
            guardado = core::ProximoContadorEmpresa(m_banco, core::ContadorEmpresa::NumeroRecibo).numero - 1;
        });
        // Set only after the transaction has returned without an exception. A failed attempt
        // leaves m_recibo empty and the next call tries again.
        m_recibo = guardado;
        return true;
    } catch (const db::Error& e) {
        // Only database errors become a false result with a message; other exceptions pass on to
        // the caller.
        if (erro) *erro = e.mensagem();
        return false;
    }
}

void TFRel_DuplicataFatura355::BandaBeforePrint()
{
    // Without a number both receipt cells are left blank rather than showing zero.
    const QString numero = m_recibo ? QString::number(*m_recibo) : QString();
    Rotulo(QStringLiteral("QRRecibo")).caption = numero;
    Rotulo(QStringLiteral("QRRecibo01")).caption = numero;
    // Falls back to a default Currency when no title is loaded, so the handler can run before
    // Abrir.
    const Currency valor = QCAR.isEmpty() ? Currency() : QCAR.first().Valor;
    const QString extenso = ValorExtenso(formato::FloatToStr(valor.toDouble()), TabelaExtenso::Capitalizadas);
    Rotulo(QStringLiteral("QRLExtenso01")).caption = extenso;
    Rotulo(QStringLiteral("QRExtenso02")).caption = extenso;
    // The run of spaces is deliberate: the daily charge is written there by hand.
    Rotulo(QStringLiteral("QRLTaxa01")).caption = QStringLiteral("Apos o vencimento cobrar            ao dia.");
    QStringList linhas;
    // Each source title takes five memo lines, the last a single space that separates it from the
    // next; two titles give ten lines. Linhas returns the separators too. The due date of the line
    // is not printed.
    for (const LinhaFatura& l : QDuplicatas) {
        linhas << QStringLiteral("DATA     ") + formato::DataBR(l.EmissaoNF) << QStringLiteral("DOC       ") + l.Documento
               << QStringLiteral("NF         ") + l.NF
               << QStringLiteral("VALOR R$ ") + formato::FormatFloat(QStringLiteral("#,##0.###"), l.Valor)
               << QStringLiteral(" ");
    }
    Rotulo(QStringLiteral("QRMemo1")).caption = linhas.join(u'\n');
}

bool TFRel_DuplicataFatura355::Preparar(QString* erro)
{
    // The number must come first because BandaBeforePrint reads m_recibo while the pages are
    // prepared. If it cannot be taken, nothing is prepared.
    if (!TomarNumeroRecibo(erro)) return false;
    // Pages already prepared are reused, so label changes made after the first output do not
    // trigger a new preparation here.
    if (!prepared()) prepare();
    return true;
}

bool TFRel_DuplicataFatura355::Imprimir(QString* erro)
{
    if (!Preparar(erro)) return false;
    return printDirect({}, 1, erro);
}

bool TFRel_DuplicataFatura355::ExportarPdf(const QString& caminho, QString* erro)
{
    if (!Preparar(erro)) return false;
    return exportPdf(caminho, erro);
}

bool TFRel_DuplicataFatura355::Visualizar(QWidget* pai, QString* erro)
{
    // The number is taken before the window opens, so a preview uses one up even if nothing is
    // printed afterwards.
    if (!Preparar(erro)) return false;
    preview(pai);
    return true;
}
