/*
 * Draws a bank slip in three stacked sections on a single detail band, then fills and outputs it.
 * The constructor builds the geometry in design pixels and registers labels, dividers and logos by
 * name in hashes; these are the handles through which values are set later. Preencher accepts or
 * refuses the bank data, the caller sets the other captions through Rotulo, and the band's
 * beforePrint hook copies captions between sections and loads the bar code. m_valido gates the
 * output: while it is false the band is suppressed, and Imprimir and ExportarPdf return the stored
 * reason.
 */
#include "bankcollection/URel_Boleto.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <stdexcept>

using report::px;

namespace {

// The bar code drawn inside its own box: the bars are designed taller than
// the control and the control's box cuts them, as on the printed slip.
class BarrasBoleto : public report::TQuimbelQRBarCode {
public:
    std::unique_ptr<report::Element> capture(const report::Report&) const override
    {
        // The painted element keeps its own copy of the bar code, so a later setTexto on the live
        // control does not change a page already captured. The shared pointer lets copies of the
        // lambda share that one bar code.
        auto copia = std::make_shared<report::TQuimbelQRBarCode>(*this);
        return std::make_unique<report::PaintedElement>(rect, [copia](QPainter& p, const QRectF& r, double scale) {
            // The bars are set 68 high in a control 52 high, so without this clip they would run
            // 16 design pixels past the bottom of the box.
            p.setClipRect(r);
            copia->paint(p, r.topLeft(), scale * report::MmPorPixel);
        });
    }
};

// A neutral stand-in for a bank logo whose picture is not installed.
QImage logoNeutroBoleto(const QString& texto)
{
    QImage img(300, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(QRect(2, 2, 295, 55));
    QFont f = report::fontePadrao(20, true);
    // A pixel size replaces the 20 point size asked for above, which ties the text to the 60 pixel
    // height of the image whatever the screen resolution.
    f.setPixelSize(34);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, texto);
    return img;
}

// Names of the items of the payer's receipt (section 2) and of the
// compensation slip (section 3).
struct NomesRecibo {
    // The two tables below fill these fields by position, so a field added, removed or moved here
    // must change at the same place in both. All are char pointers, so the compiler would accept a
    // swapped pair and the captions would land in the wrong boxes.
    const char *mensagemA, *mensagemB, *venc, *cedente, *codCedente, *enderecoCedente, *nossoNum, *dtEmissao,
        *numDoc, *especieDoc, *aceite, *processamento, *valor, *usoBancoTitulo, *usoBanco, *tituloCip, *cip,
        *tituloCarteira, *carteira, *tituloEspecie, *especie, *mensagemItau, *instrucoes, *sacado, *endereco,
        *nomeAvalista, *enderecoAvalista, *sCip, *sEspecie, *sCarteira, *tituloInstrucoes, *tituloQuantidade;
};

const NomesRecibo NomesSecao2 = {
    "QRLMensagem01A", "QRLMensagem01B", "qrlVenc1", "qrlCedente1", "qrlCodCedente1", "QRLEnderecoCedente1",
    "qrlNossoNum1", "qrlDtEmissao", "qrlNumDoc1", "QRLEspecieDoc2", "QRLAceite1", "QRLProcessamento1", "qrlValor1",
    "QRLUsoBanco1", "QRLUsoBanco01", "QRLTituloCIP", "QRLCIP", "QRLTituloCarteira01", "QRLCarteira1",
    "QRLTituloEspecie1", "QRLEspecie1", "QRLMensagemItau1", "qrmInstrucoes", "qrlSacado1", "qrmEndereco",
    "QRLNomeAvalista1", "QRMEnderecoAvalista1", "QRSCIP", "QRSEspecie", "QRSCarteira01", "QRLTituloInstrucoes1", "QRLTituloQuantidade1"};

// The suffixes follow no rule that could be computed from the section number: the drawer is
// qrlCedente1 in section 2 and qrlCedente3 here, while the due date is qrlVenc1 and qrlVenc2.
// Upper and lower case also differ between the tables, and the hash lookup is case sensitive.
const NomesRecibo NomesSecao3 = {
    "QRLMensagem02A", "QRLMensagem02B", "qrlVenc2", "qrlCedente3", "qrlCodCedente2", "qrlEnderecoCedente3",
    "qrlNossoNum2", "qrlDtEmissao1", "qrlNumDoc2", "QRLEspecieDoc3", "QRLAceite2", "QRLProcessamento2", "qrlValor2",
    "QRLUsoBanco2", "QRLUsoBanco02", "QRLTituloCIP2", "QRLCIP2", "QRLTituloCarteira02", "QRLCarteira2",
    "QRLTituloEspecie2", "QRLEspecie2", "QRLMensagemItau2", "qrmInstrucoes1", "qrlSacado2", "qrmEndereco1",
    "QRLNomeAvalista2", "QRMEnderecoAvalista2", "QRSCIP2", "QRSEspecie2", "QRSCarteira02", "QRLTituloInstrucoes2", "QRLTituloQuantidade2"};

QString nomeBoleto(const char* s) { return QString::fromLatin1(s); }

}

TFRel_Boleto::TFRel_Boleto(const QString& pastaLogos)
    : m_linha(QStringList{QStringLiteral("Boleto")}), m_pastaLogos(pastaLogos)
{
    title = QStringLiteral("Boleto bancário");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 2, 5, 2));
    // A single row makes the detail band print once, which gives one slip per run.
    m_linha.addRow({1});
    setDataSource(&m_linha);
    report::Band& b = detail();
    b.height = px(1086);
    // This must be set before the first section is drawn, because rotulo and the section builders
    // reach the band through m_banda.
    m_banda = &b;
    // The hook reads m_valido at print time, not now, so the same layout can be refused, filled
    // again and printed. The copying between sections is skipped for a refused slip.
    b.beforePrint = [this](report::Band&, bool& imprimir) {
        if (!m_valido) {
            imprimir = false;
            return;
        }
        QRBand1BeforePrint();
    };

    // 1. Delivery receipt.
    secaoCabecalho(1, 0);
    rotulo(QStringLiteral("QRLTituloComprovante"), 232, 6, 268, 18, QStringLiteral("Comprovante de Entrega"), 10, true)
        .alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Draws one box of the delivery receipt, 24 high: the title takes y+1 to y+10 and the value
    // y+10 to y+23. An empty nomeValor leaves the box blank for handwriting, and an empty
    // nomeTitulo leaves the title out of the name hash.
    const auto caixa1 = [&](double x, double y, double w, const QString& t, const QString& nomeTitulo,
                            const QString& nomeValor, Qt::Alignment a = Qt::AlignLeft) {
        b.box(px(x), px(y), px(w), px(24));
        titulo(x, y, w, t, nomeTitulo);
        if (!nomeValor.isEmpty()) rotulo(nomeValor, x + 3, y + 10, w - 6, 13, {}).alignment = a | Qt::AlignVCenter;
    };
    caixa1(0, 30, 330, QStringLiteral("Baneficiário"), QStringLiteral("QRLTituloCedente1"), QStringLiteral("qrlCedente"));
    caixa1(330, 30, 170, QStringLiteral("Agência/Código do Baneficiário"), QStringLiteral("QRLTituloAgencia1"),
           QStringLiteral("qrlCodCedente"), Qt::AlignRight);
    caixa1(0, 54, 500, QStringLiteral("Endereço do Baneficiário"), QStringLiteral("QRLTituloEnderecoCedente1"),
           QStringLiteral("QRLEnderecoCedente"));
    caixa1(0, 78, 330, QStringLiteral("Pagador"), QStringLiteral("QRLTituloSacado1"), QStringLiteral("qrlSacado"));
    caixa1(330, 78, 170, QStringLiteral("Nosso Número/Cód. do Dcto"), {}, QStringLiteral("qrlNossoNum"), Qt::AlignRight);
    caixa1(0, 102, 100, QStringLiteral("Vencimento"), {}, QStringLiteral("qrlVenc"));
    caixa1(100, 102, 130, QStringLiteral("Nº do Documento"), {}, QStringLiteral("qrlNumDoc"));
    caixa1(230, 102, 60, QStringLiteral("Espécie"), {}, QStringLiteral("QRLEspecieDoc"));
    caixa1(290, 102, 210, QStringLiteral("Valor do Documento"), {}, QStringLiteral("qrlValor"), Qt::AlignRight);
    // The band does not copy this caption. QRLEspecieDoc2 and QRLEspecieDoc3 get their own "DM" in
    // secaoRecibo, so another document kind has to be set on all three labels.
    Rotulo(QStringLiteral("QRLEspecieDoc")).caption = QStringLiteral("DM");
    caixa1(0, 126, 230, QStringLiteral("Recebi(emos) o bloqueto/título com as características acima"), {}, {});
    caixa1(230, 126, 60, QStringLiteral("Data"), {}, {});
    caixa1(290, 126, 210, QStringLiteral("Assinatura"), {}, {});
    caixa1(0, 150, 100, QStringLiteral("Data"), {}, {});
    caixa1(100, 150, 400, QStringLiteral("Entregador"), {}, {});
    b.box(px(505), px(30), px(251), px(144));
    titulo(508, 31, 245, QStringLiteral("Motivos da não entrega (para uso da empresa entregadora)"));
    const QStringList motivos = {QStringLiteral("(  ) Mudou-se"), QStringLiteral("(  ) Ausente"),
                                 QStringLiteral("(  ) Não existe nº indicado"), QStringLiteral("(  ) Recusado"),
                                 QStringLiteral("(  ) Não procurado"), QStringLiteral("(  ) Endereço insuficiente"),
                                 QStringLiteral("(  ) Desconhecido"), QStringLiteral("(  ) Falescido"),
                                 QStringLiteral("(  ) Outros ")};
    // The first five reasons go down the left column and the rest down the right one. For i = 7, x
    // is 635 and y is 48 + 2 * 24 = 96.
    for (int i = 0; i < motivos.size(); ++i) {
        const double x = i < 5 ? 510 : 635;
        const double y = 48 + (i % 5) * 24;
        b.label(px(x), px(y), px(118), px(14), motivos.at(i)).font = report::fontePadrao(7);
    }
    b.line(0, px(193), px(756), 0.1).penColor = Qt::darkGray;

    // 2. Payer's receipt; 3. compensation slip.
    secaoRecibo(2, 218);
    b.line(0, px(637), px(756), 0.1).penColor = Qt::darkGray;
    secaoRecibo(3, 649);

    // Pictures and labels the caller shows when a bank needs them.
    const auto logo = [&](const QString& nome, double y, const QString& arquivo, const QString& neutro) {
        report::Image& img = b.image(px(2), px(y + 2), px(146), px(24), QString());
        const QString caminho = QDir(m_pastaLogos).filePath(arquivo);
        // The empty check matters because QDir takes an empty path as the current directory, and a
        // file of that name there would be loaded.
        if (!m_pastaLogos.isEmpty() && QFileInfo::exists(caminho)) img.image.load(caminho);
        if (img.image.isNull()) img.image = logoNeutroBoleto(neutro);
        img.visible = false;
        m_logos.insert(nome, &img);
    };
    // These are the tops of the three sections, the same numbers given to secaoCabecalho and
    // secaoRecibo above. Moving a section means changing both places, or its logos stay behind.
    const double topo[] = {0, 218, 649};
    for (int s = 1; s <= 3; ++s) {
        logo(QStringLiteral("QRLogoCEF0%1").arg(s), topo[s - 1], NomeLogoCaixa(), QStringLiteral("CAIXA"));
        logo(QStringLiteral("QRILogoBNB%1").arg(s), topo[s - 1], NomeLogoNordeste(), QStringLiteral("BNB"));
    }
    // Preencher writes the bar code digits here, but the label stays hidden until a caller sets it
    // visible.
    rotulo(QStringLiteral("QRLCodigoBarra"), 430, 1040, 320, 12, {}).visible = false;

    auto barras = std::make_unique<BarrasBoleto>();
    barras->setTipo(report::btCode2e5I);
    barras->setEsquerda(0);
    barras->setSuperior(0);
    barras->setAltura(68);
    barras->setLegenda(false);
    barras->setTexto(QString());
    barras->setHeight(52);
    barras->setPosicao(16, 1029);
    // The band takes ownership and m_barras is a plain pointer into it, valid as long as the band
    // keeps the item. Capture is virtual, so the clipping version still runs through the base
    // type.
    m_barras = &b.add(std::unique_ptr<report::TQuimbelQRBarCode>(std::move(barras)));
}

// Adds a label to the band and, when it has a name, makes it reachable through Rotulo. Positions
// are design pixels that px converts. The hash holds pointers to items the band created, and a
// repeated name would replace the earlier entry, leaving that label printed but out of reach.
report::Text& TFRel_Boleto::rotulo(const QString& nome, double x, double y, double w, double h, const QString& texto,
                                   double pontos, bool negrito)
{
    report::Text& t = m_banda->label(px(x), px(y), px(w), px(h), texto);
    t.font = report::fontePadrao(pontos, negrito);
    if (!nome.isEmpty()) m_rotulos.insert(nome, &t);
    return t;
}

report::Text& TFRel_Boleto::titulo(double x, double y, double w, const QString& texto, const QString& nome)
{
    return rotulo(nome, x + 2, y + 1, w - 4, 9, texto, 5.5);
}

// Draws the strip at the top of a section: bank name up to x = 150, bank code between the two
// vertical lines at 150 and 230, and a rule 28 below the top. The space right of 230 is left to
// the section's own heading.
void TFRel_Boleto::secaoCabecalho(int secao, double y)
{
    report::Band& b = *m_banda;
    rotulo(QStringLiteral("QRLNomeBanco%1").arg(secao), 2, y + 4, 146, 22, {}, 12, true).alignment =
        Qt::AlignLeft | Qt::AlignVCenter;
    b.vline(px(150), px(y), px(28), 0.5);
    report::Text& codigo = rotulo(QStringLiteral("QRLCodigoBanco%1").arg(secao), 150, y, 80, 28, {}, 20, true);
    codigo.alignment = Qt::AlignCenter;
    b.vline(px(230), px(y), px(28), 0.5);
    b.line(0, px(y + 28), px(756), 0.4);
}

// Draws sections 2 and 3 with the same geometry, shifted by y0; the name table, the heading and
// the footer differ. Each block starts where the previous one ends. For section 2, y0 = 218 gives
// y = 246, yu = 352, yi = 378, yp = 518 and yf = 590, which stays above the separator at 637.
void TFRel_Boleto::secaoRecibo(int secao, double y0)
{
    report::Band& b = *m_banda;
    const NomesRecibo& n = secao == 2 ? NomesSecao2 : NomesSecao3;
    const QString s = QString::number(secao);
    secaoCabecalho(secao, y0);
    if (secao == 2) {
        rotulo(QStringLiteral("QRLTituloRecibo"), 480, y0 + 6, 276, 18, QStringLiteral("Recibo do Pagador"), 10, true)
            .alignment = Qt::AlignRight | Qt::AlignVCenter;
    } else {
        rotulo(QStringLiteral("QRLCodigoNaoBarra"), 234, y0 + 4, 522, 22, {}, 12, true).alignment =
            Qt::AlignRight | Qt::AlignVCenter;
    }

    const double y = y0 + 28;
    // Anchors the value to the bottom of the box, so boxes of different heights line up: with h =
    // 32 it starts at yy + 18, with h = 24 at yy + 10. The result is null when nomeValor is null,
    // so only calls that pass a name may use it directly, as the two fixed captions below do.
    const auto caixa = [&](double x, double yy, double w, double h, const QString& t, const QString& nomeTitulo,
                           const char* nomeValor, Qt::Alignment a = Qt::AlignLeft) -> report::Text* {
        b.box(px(x), px(yy), px(w), px(h));
        titulo(x, yy, w, t, nomeTitulo);
        if (!nomeValor) return nullptr;
        report::Text& v = rotulo(nomeBoleto(nomeValor), x + 3, yy + h - 14, w - 6, 13, {});
        v.alignment = a | Qt::AlignVCenter;
        return &v;
    };

    // Left column.
    b.box(0, px(y), px(560), px(32));
    titulo(0, y, 560, QStringLiteral("Local de Pagamento"));
    rotulo(nomeBoleto(n.mensagemA), 3, y + 9, 554, 11, {}, 7);
    rotulo(nomeBoleto(n.mensagemB), 3, y + 20, 554, 11, {}, 7);
    caixa(0, y + 32, 560, 24, QStringLiteral("Baneficiário"), QStringLiteral("QRLTituloCedente") + s, n.cedente);
    caixa(0, y + 56, 560, 24, QStringLiteral("Endereço do Baneficiário"), QStringLiteral("QRLTituloEnderecoCedente") + s,
          n.enderecoCedente);
    caixa(0, y + 80, 156, 26, QStringLiteral("Data da Emissão"), {}, n.dtEmissao);
    caixa(156, y + 80, 134, 26, QStringLiteral("Número do Documento"), {}, n.numDoc);
    caixa(290, y + 80, 70, 26, QStringLiteral("Espécie Doc."), {}, n.especieDoc)->caption = QStringLiteral("DM");
    caixa(360, y + 80, 50, 26, QStringLiteral("Aceite"), {}, n.aceite)->caption = QStringLiteral("N");
    caixa(410, y + 80, 150, 26, QStringLiteral("Data do Processamento"), {}, n.processamento);

    // This row is made of separate lines instead of boxes, so that three of its dividers can be
    // registered and altered one by one through Divisor. The outer lines and the divider at 460
    // are not registered.
    const double yu = y + 106;
    b.line(0, px(yu), px(560));
    b.line(0, px(yu + 26), px(560));
    b.vline(0, px(yu), px(26));
    b.vline(px(100), px(yu), px(26));
    titulo(0, yu, 100, QStringLiteral("Uso do Banco"), nomeBoleto(n.usoBancoTitulo));
    rotulo(nomeBoleto(n.usoBanco), 3, yu + 12, 94, 13, {});
    titulo(100, yu, 56, QStringLiteral("CIP"), nomeBoleto(n.tituloCip));
    rotulo(nomeBoleto(n.cip), 103, yu + 12, 50, 13, QStringLiteral("000"));
    // This divider starts one row higher, at y + 80, where it lies on the edge shared by the date
    // and number boxes. Hiding it leaves that upper edge in place, because the boxes draw it too.
    m_divisores.insert(nomeBoleto(n.sCip), &b.vline(px(156), px(y + 80), px(56)));
    titulo(156, yu, 74, QStringLiteral("Carteira"), nomeBoleto(n.tituloCarteira));
    rotulo(nomeBoleto(n.carteira), 159, yu + 12, 68, 13, {});
    m_divisores.insert(nomeBoleto(n.sCarteira), &b.vline(px(230), px(yu), px(28)));
    titulo(230, yu, 100, QStringLiteral("Espécie"), nomeBoleto(n.tituloEspecie));
    rotulo(nomeBoleto(n.especie), 233, yu + 12, 94, 13, QStringLiteral("REAL"));
    m_divisores.insert(nomeBoleto(n.sEspecie), &b.vline(px(330), px(yu), px(28)));
    titulo(330, yu, 130, QStringLiteral("Quantidade"), nomeBoleto(n.tituloQuantidade));
    b.vline(px(460), px(yu), px(26));
    b.label(px(452), px(yu + 12), px(8), px(13), QStringLiteral("X")).font = report::fontePadrao(8);
    titulo(460, yu, 100, QStringLiteral("Valor"));

    const double yi = yu + 26;
    b.box(0, px(yi), px(560), px(140));
    titulo(0, yi, 560,
           QStringLiteral("Instruções (Todas as informações deste bloqueto são  de exclusiva responsabilidade do cedente)"),
           nomeBoleto(n.tituloInstrucoes));
    report::Text& itau = rotulo(nomeBoleto(n.mensagemItau), 3, yi + 10, 554, 11,
                                QStringLiteral("INSTRUÇÕES DE RESPONSABILIDADE DO BENEFICIÁRIO. QUALQUER DÚVIDA SOBRE "
                                               "ESTE BOLETO, CONTATE O BENEFICIÁRIO."),
                                5.5, true);
    // The notice is hidden by default and sits between the title and the instructions, which start
    // at yi + 22 whether it shows or not. The band copies captions but not visibility, so it must
    // be switched on in each section that needs it.
    itau.visible = false;
    rotulo(nomeBoleto(n.instrucoes), 3, yi + 22, 554, 100, {}).wordWrap = true;
    titulo(0, yi + 126, 300, secao == 2 ? QStringLiteral("Unidade Cedente:") : QStringLiteral("Unidade Baneficiário"));

    // Right column.
    caixa(560, y, 196, 32, QStringLiteral("Vencimento"), {}, n.venc, Qt::AlignRight);
    caixa(560, y + 32, 196, 24, QStringLiteral("Agência / Código do Baneficiário"), QStringLiteral("QRLTituloAgencia") + s,
          n.codCedente, Qt::AlignRight);
    caixa(560, y + 56, 196, 24, QStringLiteral("Nosso Número / Código do Documento"), {}, n.nossoNum,
          Qt::AlignRight);
    caixa(560, y + 80, 196, 26, QStringLiteral("(=) Valor do Documento"), {}, n.valor, Qt::AlignRight);
    caixa(560, yu, 196, 26, QStringLiteral("(-) Desconto"), {}, nullptr);
    // The four amount boxes of 35 add up to the 140 of the instructions box, so both columns end
    // at yp. A change to one height has to be balanced in the other column.
    caixa(560, yi, 196, 35, QStringLiteral("(-) Outras Deduções / Abatimento"), {}, nullptr);
    caixa(560, yi + 35, 196, 35, QStringLiteral("( + ) Mora/Multa/Juros"), {}, nullptr);
    caixa(560, yi + 70, 196, 35, QStringLiteral("(+) Outros Acréscimos"), {}, nullptr);
    caixa(560, yi + 105, 196, 35, QStringLiteral("(=) Valor Cobrado"), {}, nullptr);

    // Payer and drawer.
    const double yp = yi + 140;
    b.box(0, px(yp), px(756), px(72));
    titulo(0, yp, 60, QStringLiteral("Pagador"), QStringLiteral("QRLTituloSacado") + s);
    rotulo(nomeBoleto(n.sacado), 60, yp + 3, 690, 12, {});
    rotulo(nomeBoleto(n.endereco), 60, yp + 16, 690, 24, {}).wordWrap = true;
    titulo(0, yp + 52, 90, QStringLiteral("Sacador / avalista"));
    report::Text& avalista = rotulo(nomeBoleto(n.nomeAvalista), 90, yp + 43, 300, 12, {});
    // The guarantor's name and address start hidden, and the band copies neither their text nor
    // their visibility. A caller that needs them sets both sections.
    avalista.visible = false;
    report::Text& endAvalista = rotulo(nomeBoleto(n.enderecoAvalista), 390, yp + 43, 360, 24, {}, 7);
    endAvalista.visible = false;

    const double yf = yp + 72;
    if (secao == 2) {
        titulo(0, yf + 2, 540, QStringLiteral("Recebimento através do cheque nº do Banco:"));
        titulo(0, yf + 14, 540,
               QStringLiteral("Esta quitação só terá validade após pagamento do cheque pelo Banco sacado"));
        titulo(560, yf + 2, 196, QStringLiteral(" Autenticação Mecanica"));
    } else {
        titulo(480, yf + 2, 276, QStringLiteral(" Autenticação Mecanica - Ficha de Compensação"));
    }
}

// value() yields null for an unknown name without adding an entry to the hash, so TemRotulo and
// NomesRotulos stay accurate after a failed lookup.
report::Text& TFRel_Boleto::Rotulo(const QString& nome)
{
    report::Text* t = m_rotulos.value(nome);
    if (!t) throw std::out_of_range("rótulo desconhecido no boleto: " + nome.toStdString());
    return *t;
}

report::Shape& TFRel_Boleto::Divisor(const QString& nome)
{
    report::Shape* s = m_divisores.value(nome);
    if (!s) throw std::out_of_range("divisor desconhecido no boleto: " + nome.toStdString());
    return *s;
}

report::Image& TFRel_Boleto::Logo(const QString& nome)
{
    report::Image* i = m_logos.value(nome);
    if (!i) throw std::out_of_range("logotipo desconhecido no boleto: " + nome.toStdString());
    return *i;
}

// Splitting an empty string would give one empty line, so an empty memo is returned as an empty
// list. "A\nB" gives two lines, and DefinirLinhas joins them back into the same caption.
QStringList TFRel_Boleto::Linhas(const QString& memo)
{
    const QString t = Rotulo(memo).caption;
    return t.isEmpty() ? QStringList() : t.split(u'\n');
}

void TFRel_Boleto::DefinirLinhas(const QString& memo, const QStringList& linhas) { Rotulo(memo).caption = linhas.join(u'\n'); }

// Fills just the bank's part of the slip; payer, dates and amounts are left as the caller set
// them. On refusal the old captions stay in the labels, but m_valido keeps them from printing, and
// the reason replaces any earlier one.
bool TFRel_Boleto::Preencher(const DadosBoleto& d)
{
    if (!d.Erro.isEmpty()) {
        m_valido = false;
        m_erro = d.Erro;
        CodigoBarrasBoleto.clear();
        return false;
    }
    for (int s = 1; s <= 3; ++s) {
        Rotulo(QStringLiteral("QRLNomeBanco%1").arg(s)).caption = d.NomeBanco;
        Rotulo(QStringLiteral("QRLCodigoBanco%1").arg(s)).caption = d.CodigoBanco;
        // Visibility is assigned both ways, so a layout reused for another bank loses the logo of
        // the previous slip.
        Logo(QStringLiteral("QRLogoCEF0%1").arg(s)).visible = d.banco == Banco::Caixa;
        Logo(QStringLiteral("QRILogoBNB%1").arg(s)).visible = d.banco == Banco::Nordeste;
    }
    Rotulo(QStringLiteral("qrlNossoNum")).caption = d.NossoNumeroImpresso;
    Rotulo(QStringLiteral("QRLCodigoNaoBarra")).caption = d.LinhaDigitavel;
    Rotulo(QStringLiteral("QRLCodigoBarra")).caption = d.CodigoBarras;
    CodigoBarrasBoleto = d.CodigoBarras;
    m_valido = true;
    m_erro.clear();
    return true;
}

void TFRel_Boleto::QRBand1BeforePrint()
{
    m_barras->setTexto(CodigoBarrasBoleto);
    // Copies the caption alone, not font, alignment or visibility, and overwrites whatever was put
    // directly into the target. A misspelled name throws from Rotulo at print time, not while the
    // layout is built.
    const auto copiar = [this](const char* de, std::initializer_list<const char*> para) {
        const QString texto = Rotulo(nomeBoleto(de)).caption;
        for (const char* p : para) Rotulo(nomeBoleto(p)).caption = texto;
    };
    // The drawer's name starts from section 2, not from section 1, and so does the payer's name
    // further down. Setting qrlCedente or qrlSacado alone therefore leaves the lower sections
    // unchanged; qrlCedente1 and qrlSacado1 need their own value.
    copiar("qrlCedente1", {"qrlCedente3"});
    copiar("QRLEnderecoCedente", {"QRLEnderecoCedente1", "qrlEnderecoCedente3"});
    copiar("qrlCodCedente", {"qrlCodCedente1", "qrlCodCedente2"});
    copiar("qrlNossoNum", {"qrlNossoNum1", "qrlNossoNum2"});
    copiar("qrlVenc", {"qrlVenc1", "qrlVenc2"});
    copiar("qrlNumDoc", {"qrlNumDoc1", "qrlNumDoc2"});
    copiar("qrlValor", {"qrlValor1", "qrlValor2"});
    copiar("qrlSacado1", {"qrlSacado2"});
    copiar("QRLMensagem01A", {"QRLMensagem02A"});
    copiar("QRLMensagem01B", {"QRLMensagem02B"});
    copiar("qrlDtEmissao", {"qrlDtEmissao1"});
    copiar("QRLProcessamento1", {"QRLProcessamento2"});
    copiar("QRLCarteira1", {"QRLCarteira2"});
    copiar("QRLEspecie1", {"QRLEspecie2"});
    copiar("QRLAceite1", {"QRLAceite2"});
    // Titles are copied as well, so rewording one in section 1 carries through the page. It also
    // means a different wording given to these titles in secaoRecibo is replaced when the band
    // prints.
    copiar("QRLTituloCedente1", {"QRLTituloCedente2", "QRLTituloCedente3"});
    copiar("QRLTituloEnderecoCedente1", {"QRLTituloEnderecoCedente2", "QRLTituloEnderecoCedente3"});
    copiar("QRLTituloSacado1", {"QRLTituloSacado2", "QRLTituloSacado3"});
    copiar("QRLTituloAgencia1", {"QRLTituloAgencia2", "QRLTituloAgencia3"});
    copiar("QRLTituloInstrucoes1", {"QRLTituloInstrucoes2"});
    DefinirLinhas(QStringLiteral("qrmInstrucoes1"), Linhas(QStringLiteral("qrmInstrucoes")));
    DefinirLinhas(QStringLiteral("qrmEndereco1"), Linhas(QStringLiteral("qrmEndereco")));
}

bool TFRel_Boleto::Imprimir(QString* erro)
{
    // Without this check the job would go ahead with its band suppressed. Before the first
    // Preencher, m_erro holds its initial text, so a reason is available even then; erro may be
    // null if the caller does not want it.
    if (!m_valido) {
        if (erro) *erro = m_erro;
        return false;
    }
    return printDirect({}, 1, erro);
}

bool TFRel_Boleto::ExportarPdf(const QString& caminho, QString* erro)
{
    if (!m_valido) {
        if (erro) *erro = m_erro;
        return false;
    }
    return exportPdf(caminho, erro);
}
