/*
 * Prints one duplicata or invoice band for each instalment of a freight document, in one of three
 * layouts. The constructor draws a single band and feeds the report a list of title indexes
 * instead of the titles themselves. Before each band prints, BandaBeforePrint takes the current
 * index and rewrites the same set of labels from that title and the document. The layout decides
 * which labels exist, so the constructor and the handler must agree on it.
 */
#include "bankcollection/URel_DuplicataFrete.h"

#include "bankcollection/URel_DuplicataCAR.h"
#include "core/Componentes.h"
#include "platform/format/Formato.h"
#include "platform/ini/IniFile.h"

#include <stdexcept>

using report::px;

TFRel_DuplicataFrete::TFRel_DuplicataFrete(Modelo modelo, const EmpresaCobranca& e, const DocumentoDuplicataFrete& doc,
                                           const QList<TituloReceber>& titulos, const QString& logo)
    : m_modelo(modelo), m_doc(doc), m_titulos(titulos), m_linhas(QStringList{QStringLiteral("Indice")})
{
    const bool fatura = modelo == Modelo::Fatura355;
    title = fatura ? QStringLiteral("Fatura") : QStringLiteral("Duplicata");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 8, 10, 8));
    // Each row carries only the position of a title in m_titulos, so three titles give rows 0, 1
    // and 2 and an empty list gives none.
    for (int i = 0; i < titulos.size(); ++i) m_linhas.addRow({i});
    setDataSource(&m_linhas);
    const bool comLogo = !logo.isEmpty() && !IniFile::NaoConfigurado(logo);

    // PageHeaderBand1: one duplicata per title.
    report::Band& b = detail();
    b.height = px(520);
    // Indice is read when the band prints, not now, so it belongs to the row being printed at that
    // moment.
    b.beforePrint = [this](report::Band&, bool&) { BandaBeforePrint(m_linhas.value(QStringLiteral("Indice")).toInt()); };
    // Creates an empty label and registers it under its name. Whatever the handler fills must be
    // made here or by BlocoSacadoDuplicata, since Rotulo throws for names missing from the map.
    const auto nomeado = [&](const QString& nome, double x, double y, double w, double h) -> report::Text& {
        report::Text& t = b.label(px(x), px(y), px(w), px(h), QString());
        m_rotulos.insert(nome, &t);
        return t;
    };
    // y runs down the band as a cursor: each block is placed at y and then adds its own height, so
    // a change to one block shifts those below it.
    double y = 0;
    if (modelo == Modelo::Duplicata) {
        // In either layout m_imagem stays null when there is no logo.
        if (comLogo) m_imagem = &b.image(0, 0, px(120), px(60), logo);
        CabecalhoDuplicata(b, comLogo ? 62 : 0, e);
        // The header starts at 62 below the logo or at 0 without it, and takes 76 pixels in both
        // cases: 62 + 76 = 138.
        y = comLogo ? 138 : 76;
        nomeado(QStringLiteral("QRLEmissao01"), 400, y, 340, 14).alignment = Qt::AlignRight | Qt::AlignVCenter;
        y += 20;
    } else {
        // The installation's header picture across the page.
        if (comLogo) m_imagem = &b.image(0, 0, px(740), px(90), logo);
        // Leaves 6 pixels below the 90-pixel picture; without one the heading starts at the top of
        // the band.
        y = comLogo ? 96 : 0;
        report::Text& grande = b.label(0, px(y), px(740), px(28), fatura ? QStringLiteral("FATURA") : QStringLiteral("DUPLICATA"));
        grande.font = report::fontePadrao(18, true);
        grande.alignment = Qt::AlignCenter;
        y += 34;
    }
    struct Caixa {
        QString titulo, nome;
    };
    // The list order is the printing order from left to right, and each entry pairs a heading with
    // the label name the handler fills. The default layout has an extra cell for the document's
    // own number, QRLFatura01; the other two show just the title's number.
    const QList<Caixa> caixas =
        modelo == Modelo::Duplicata
            ? QList<Caixa>{{QStringLiteral("Fatura nº"), QStringLiteral("QRLFatura01")},
                           {QStringLiteral("Valor R$"), QStringLiteral("QRLValor01")},
                           {QStringLiteral("Duplicata"), QStringLiteral("QRLDuplicata01")},
                           {QStringLiteral("Vencimento"), QStringLiteral("QRLVencimento01")}}
            : QList<Caixa>{{fatura ? QStringLiteral("Fatura") : QStringLiteral("Duplicata"), QStringLiteral("QRLDuplicata01")},
                           {QStringLiteral("Valor R$"), QStringLiteral("QRLValor01")},
                           {QStringLiteral("Vencimento"), QStringLiteral("QRLVencimento01")}};
    // The floating-point 740.0 keeps the cells filling the full width: four cells are 185 wide and
    // three are about 246.67. Integer division would cut the latter to 246 and leave a gap at the
    // right.
    const double largura = 740.0 / caixas.size();
    for (int i = 0; i < caixas.size(); ++i) {
        b.box(px(i * largura), px(y), px(largura), px(36));
        report::Text& t = b.label(px(i * largura), px(y + 1), px(largura), px(14), caixas.at(i).titulo);
        t.font = report::fontePadrao(8, true);
        t.alignment = Qt::AlignCenter;
        // The value sits in the lower part of the box, inset by 4 on both sides, so its width is 8
        // less than the cell.
        report::Text& v = nomeado(caixas.at(i).nome, i * largura + 4, y + 18, largura - 8, 15);
        v.font = report::fontePadrao(9);
        v.alignment = Qt::AlignCenter;
    }
    y += 42;
    nomeado(QStringLiteral("QRLTaxa01"), 0, y, 740, 14);
    y += 20;
    // Adds the payer labels to m_rotulos under the prefix QRDB, the same prefix the handler passes
    // when it fills them.
    BlocoSacadoDuplicata(b, y, QStringLiteral("QRDB"), m_rotulos);
    y += 138;
    b.label(px(5), px(y), px(110), px(13), QStringLiteral("Valor por extenso:")).font = report::fontePadrao(8, true);
    nomeado(QStringLiteral("QRLExtenso01"), 115, y, 620, 28).wordWrap = true;
    y += 36;
    if (modelo == Modelo::Duplicata) {
        b.label(px(5), px(y), px(730), px(13),
                QStringLiteral("Reconhecemos a exatidão desta DUPLICATA de VENDA MERCANTIL na  importância  acima,"));
        // The company name is built into the text here, so it is the same on each band.
        b.label(px(5), px(y + 14), px(730), px(13),
                QStringLiteral("que pagarei a ") + e.RazaoSocial + QStringLiteral(", ou a sua ORDEM na praça"));
        b.label(px(5), px(y + 28), px(730), px(13), QStringLiteral("e vencimento indicado."));
        b.label(px(5), px(y + 70), px(200), px(13), QStringLiteral("Data: ___/___/___"));
        b.line(px(400), px(y + 68), px(330));
        b.label(px(400), px(y + 72), px(330), px(13), QStringLiteral("Ass. sacado")).alignment = Qt::AlignHCenter | Qt::AlignTop;
        b.label(px(5), px(y + 94), px(30), px(13), QStringLiteral("Obs:")).font = report::fontePadrao(8, true);
        // Exists in the default layout only, like QRLEmissao01 and QRLFatura01; the handler has to
        // test the model before using any of the three.
        nomeado(QStringLiteral("QRDBObservacoes"), 40, y + 94, 695, 40).wordWrap = true;
    } else {
        // In these two layouts y is 366 here with a header picture and 270 without (34 + 42 + 20 +
        // 138 + 36), so the signature lines stay above the rule at 510.
        report::Text& r = b.label(px(5), px(y), px(730), px(30),
                                  QStringLiteral("Recebemos o original da presente ") +
                                      (fatura ? QStringLiteral("fatura") : QStringLiteral("duplicata")) +
                                      QStringLiteral(" acompanhado dos respectivos conhecimentos e/ou romaneios de "
                                                     "cargas para conferência."));
        r.wordWrap = true;
        b.line(px(5), px(y + 78), px(300));
        b.label(px(5), px(y + 82), px(300), px(13), QStringLiteral("Data do Aceite")).alignment = Qt::AlignHCenter | Qt::AlignTop;
        b.line(px(420), px(y + 78), px(310));
        b.label(px(420), px(y + 82), px(310), px(13), QStringLiteral("Ass. Sacado")).alignment = Qt::AlignHCenter | Qt::AlignTop;
    }
    b.line(0, px(510), px(740), 0.1).penColor = Qt::darkGray;
}

report::Text& TFRel_DuplicataFrete::Rotulo(const QString& nome)
{
    report::Text* t = m_rotulos.value(nome);
    if (!t) throw std::out_of_range("rótulo desconhecido na duplicata: " + nome.toStdString());
    return *t;
}

void TFRel_DuplicataFrete::BandaBeforePrint(int i)
{
    // An index outside the list changes nothing: the labels keep the text of the previous call.
    if (i < 0 || i >= m_titulos.size()) return;
    const TituloReceber& r = m_titulos.at(i);
    // These labels were created for the default layout alone; without this test Rotulo would throw
    // in the other two.
    if (m_modelo == Modelo::Duplicata) {
        Rotulo(QStringLiteral("QRLEmissao01")).caption =
            QStringLiteral("Emissão: ") + m_doc.Emissao.toString(QStringLiteral("dd/MM/yyyy"));
        Rotulo(QStringLiteral("QRLFatura01")).caption = m_doc.Documento;
        Rotulo(QStringLiteral("QRDBObservacoes")).caption = m_doc.Observacoes;
    }
    // The labels are shared by all the bands, so each value that differs between titles has to be
    // written again on every call, or the previous instalment's text would be printed.
    Rotulo(QStringLiteral("QRLValor01")).caption = formato::FormatFloat(QStringLiteral("#,##0.00"), r.Valor);
    // The title's own number goes here, while QRLFatura01 above takes the number of the whole
    // document.
    Rotulo(QStringLiteral("QRLDuplicata01")).caption = r.Documento;
    Rotulo(QStringLiteral("QRLVencimento01")).caption = formato::DataBR(r.Vencimento);
    TExtenso extenso;
    extenso.setValor(r.Valor.toDouble());
    Rotulo(QStringLiteral("QRLExtenso01")).caption = extenso.Extenso();
    Rotulo(QStringLiteral("QRLTaxa01")).caption = QStringLiteral("Apos o vencimento cobrar            ao dia.");
    // The payer: the document's client with the title's billing address.
    TituloReceber sacado = r;
    // The changes are made on a copy, so m_titulos keeps its data. Fields not overwritten here,
    // the billing address among them, still come from the title.
    sacado.Cliente = m_doc.Cliente;
    sacado.Nome = m_doc.Nome;
    sacado.Fone = m_doc.Fone;
    sacado.CGC = m_doc.CGC;
    sacado.Inscricao = m_doc.Inscricao;
    PreencherSacadoDuplicata(m_rotulos, QStringLiteral("QRDB"), sacado);
}
