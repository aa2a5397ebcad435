/*
 * Builds the printed A4 form of an electronic freight document (CT-e), the DACTE, as a banded
 * report measured in millimetres. The constructor derives the access key, the complement flag, the
 * origin rows and the total weight, then draws page header, title, detail and page footer from
 * them, so those values must be ready before any band is built. Small helpers draw the framed
 * boxes, strips and party blocks. Some items are kept as member pointers because they are filled
 * or changed after they are drawn. Preparar runs last and prepares the report twice to obtain the
 * page total.
 */
#include "fiscal/URel_CTEletronico.h"

#include "platform/report/QrCodeItem.h"

#include <algorithm>

namespace fiscal {

using report::Band;
using report::Text;

namespace {

// The rows of boxes are laid out to add up to this width, for example 35 + 35 + 50 + 35 + 35 = 190
// in the cargo block. Most boxes carry literal widths, so changing this constant alone would move
// only the strips and the boxes computed from it.
constexpr double LarguraDacte = 190;   // A4 less the 10 mm margins

// The literals hold accented UTF-8 text. The same conversion is used for the texts that titulo
// compares with field values, so both sides of the comparison carry the same characters.
QString dacteTexto(const char* s) { return QString::fromUtf8(s); }

// A caption in small type at the top of a framed box, its value below.
Text& dacteCaixa(Band& b, double x, double y, double w, double h, const QString& titulo, const QString& valor,
                 double pontos = 7.5, bool negrito = false)
{
    b.box(x, y, w, h, 0.2);
    // The value sits at the foot of the box; a long caption wraps above it.
    const double yValor = std::max(2.9, h - (pontos * 25.4 / 72 * 1.25 + 0.6));
    // The caption gets the room above the value. In an 8 mm box at 7.5 points the value line takes
    // 7.5 * 25.4 / 72 * 1.25 + 0.6 = 3.91 mm, so the value starts 4.09 mm down and the caption has
    // 3.79 mm. The floor of 2.9 takes over only in boxes lower than about 6.8 mm at that size.
    Text& t = b.label(x + 0.6, y + 0.3, w - 1.2, yValor - 0.3, titulo);
    t.font = report::fontePadrao(5.5);
    t.wordWrap = true;
    Text& val = b.label(x + 0.8, y + yValor, w - 1.6, h - yValor - 0.2, valor);
    val.font = report::fontePadrao(pontos, negrito);
    val.wordWrap = true;
    // The value's text item is returned, not the caption's, so that callers can keep it and later
    // give it an expression or another caption, as the page number and the tax situation do.
    return val;
}

// A grey title strip across a block.
void dacteFaixa(Band& b, double y, double x, double w, const QString& titulo)
{
    // Here y comes before x, the reverse of dacteCaixa; both are doubles, so a swapped call still
    // compiles. The strip is 4 mm high, and callers place the next row 4 mm further down.
    b.box(x, y, w, 4, 0.2);
    Text& t = b.label(x, y + 0.4, w, 3.4, titulo);
    t.font = report::fontePadrao(6.5, true);
    t.alignment = Qt::AlignHCenter | Qt::AlignTop;
    t.background = QColor(225, 225, 225);
}

// One "CAPTION value" pair on a line of a party block.
void dacteParDeLinha(Band& b, double x, double y, double wTitulo, double wValor, const QString& titulo,
                     const QString& valor)
{
    // The value begins exactly where the caption's width ends, so wTitulo must hold the whole
    // caption. The height of 3.4 mm fits the 3.5 mm line pitch of dacteParte.
    Text& t = b.label(x, y, wTitulo, 3.4, titulo);
    t.font = report::fontePadrao(5.5, true);
    Text& v = b.label(x + wTitulo, y, wValor, 3.4, valor);
    v.font = report::fontePadrao(6.5);
}

// Filled by position in titulo, and every member is a QString, so reordering the members without
// reordering those initialisers would print values under the wrong captions without any compile
// error.
struct DadosParteDacte {
    QString nome, endereco, cidade, cep, cgc, inscricao, uf, fone;
};

// Draws one party as five lines in a frame 19 mm high. The last line starts at 0.5 + 4 * 3.5 =
// 14.5 mm and ends at 17.9 mm, so a sixth line would need a higher frame and a new offset for
// whatever stands below it.
void dacteParte(Band& b, double x, double y, double w, const QString& titulo, const DadosParteDacte& p)
{
    b.box(x, y, w, 19, 0.2);
    // l is the line pitch and m the start of the right-hand column. Value widths are derived from
    // w and m, which lets the same block serve at 95 mm and at the full 190 mm.
    const double l = 3.5, m = w / 2;
    dacteParDeLinha(b, x + 1, y + 0.5, 27, w - 29, titulo, p.nome);
    dacteParDeLinha(b, x + 1, y + 0.5 + l, 15, w - 17, dacteTexto("ENDEREÇO:"), p.endereco);
    dacteParDeLinha(b, x + 1, y + 0.5 + 2 * l, 15, m - 17, dacteTexto("MUNICÍPIO:"), p.cidade);
    dacteParDeLinha(b, x + m, y + 0.5 + 2 * l, 7, m - 8, dacteTexto("CEP:"), p.cep);
    dacteParDeLinha(b, x + 1, y + 0.5 + 3 * l, 13, m - 15, dacteTexto("CNPJ/CPF"), p.cgc);
    dacteParDeLinha(b, x + m, y + 0.5 + 3 * l, 22, m - 23, dacteTexto("INSCR. ESTADUAL:"), p.inscricao);
    dacteParDeLinha(b, x + 1, y + 0.5 + 4 * l, 5, 10, dacteTexto("UF:"), p.uf);
    // The country is a fixed text; DadosParteDacte has no member for it.
    dacteParDeLinha(b, x + 17, y + 0.5 + 4 * l, 8, 18, dacteTexto("PAÍS:"), dacteTexto("BRASIL"));
    dacteParDeLinha(b, x + m, y + 0.5 + 4 * l, 8, m - 9, dacteTexto("FONE:"), p.fone);
}

QString dacteNumero(double valor, const QString& mascara) { return report::formatarValor(QVariant(valor), mascara); }

}

// Draws a QR symbol at one pixel per module, leaving the scaling to the image item that shows it.
// The result is a null image when the text yields no modules.
QImage ImagemQRCode(const QString& texto)
{
    const auto modulos = report::modulosQr(texto);
    if (modulos.empty()) return {};
    const int n = int(modulos.size());
    // One white pixel is added on every side, so a symbol of 21 modules gives an image of 23 by 23
    // pixels. The loop below shifts each module by 1 in both directions to match.
    QImage img(n + 2, n + 2, QImage::Format_Mono);
    // In a Format_Mono image a pixel is an index into this table: 0 is white and 1 is black. That
    // is why fill(0) clears to white and setPixel is given 1 rather than a colour.
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    img.fill(0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (modulos[size_t(y)][size_t(x)]) img.setPixel(x + 1, y + 1, 1);
    return img;
}

// The column names given to m_linhas are the ones detalhe asks for through QR_CTe.field, so a
// rename has to be made in both places.
TFRel_CTEletronico::TFRel_CTEletronico(const DocumentoFiscal& doc, const OpcoesDACTE& opcoes)
    : m_doc(doc), m_op(opcoes),
      m_linhas({QStringLiteral("CNPJEmitente"), QStringLiteral("Serie"), QStringLiteral("NF"),
                QStringLiteral("NFeReferenciada")})
{
    QR_CTe.title = dacteTexto("Conhecimento de Transporte Eletrônico");
    QR_CTe.setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    // Must precede cabecalho, which copies the key into the bar code and into the text under it.
    m_chave = ChaveCTe(m_doc);
    // A document counts as a complement when it names a referenced key; blanks alone do not count.
    // The flag then decides the row list, the type box, the column heads and the detail columns.
    m_complemento = !v(QStringLiteral("NFeReferenciada")).trimmed().isEmpty();

    // The weight is summed over all carried NF-e even for a complement, because the rows are
    // replaced only after this loop. With three NF-e of 100, 200 and 50 the total is 350, although
    // a complement prints a single row.
    double peso = 0;
    for (const Registro& nf : m_doc.nfe) {
        peso += nf.Real(QStringLiteral("Peso"));
        m_linhas.addRow({nf.Texto(QStringLiteral("CNPJEmitente")), nf.Texto(QStringLiteral("Serie")),
                         nf.Texto(QStringLiteral("NF")), v(QStringLiteral("NFeReferenciada"))});
    }
    // The complemented key is printed once, whether or not NF-e were carried.
    if (m_complemento) {
        m_linhas.clear();
        m_linhas.addRow({QString(), QString(), QString(), v(QStringLiteral("NFeReferenciada"))});
    }
    // Formatted once here, since titulo places this text in its measure box; it must be set before
    // titulo runs.
    m_pesoTotal = dacteNumero(peso, QStringLiteral("#,##0.00"));
    // The report is given the address of the member, so m_linhas has to stay in place for as long
    // as the report uses it.
    QR_CTe.setDataSource(&m_linhas);

    // cabecalho has to come before DesenharQRCode, because it creates the image item that
    // DesenharQRCode writes through. With an empty QR text the frame on the page stays blank.
    cabecalho();
    titulo();
    detalhe();
    rodape();
    if (!m_op.qrCode.isEmpty()) DesenharQRCode(m_op.qrCode);
}

// Shorthand for a text field of the sales record; issuer fields come from m_doc.empresa instead.
QString TFRel_CTEletronico::v(const QString& campo) const { return m_doc.vendas.Texto(campo); }

void TFRel_CTEletronico::cabecalho()
{
    Band& b = QR_CTe.pageHeader();
    // The blocks below reach 82 mm: the issuer starts at 22, the type boxes at 56, and the route
    // at 74 with 8 mm of height. Anything added lower needs a greater height here.
    b.height = 86;
    const Registro& e = m_doc.empresa;
    const QString serie = SerieTexto();
    const QString documento = v(QStringLiteral("Documento"));

    // Receipt stub.
    b.box(0, 0, 150, 20, 0.2);
    Text& declaro = b.label(1, 0.5, 148, 6,
                            dacteTexto("DECLARO QUE RECEBI OS VOLUMES DESTE CONHECIMENTO EM PERFEITO ESTADO PELO QUE "
                                       "DOU POR CUMPRIDO O PRESENTE CONTRATO DE TRANSPORTE"));
    declaro.font = report::fontePadrao(6);
    declaro.wordWrap = true;
    // These five boxes are left empty to be filled in by hand. Their widths, 40 + 25 + 35 + 25 +
    // 25, make up the 150 mm of the stub's frame.
    dacteCaixa(b, 0, 7, 40, 13, dacteTexto("NOME:"), {});
    dacteCaixa(b, 40, 7, 25, 13, dacteTexto("RG:"), {});
    dacteCaixa(b, 65, 7, 35, 13, dacteTexto("ASSINATURA / CARIMBO"), {});
    dacteCaixa(b, 100, 7, 25, 13, dacteTexto("INÍCIO DA PRESTAÇÃO-DATA/HORA"), {});
    dacteCaixa(b, 125, 7, 25, 13, dacteTexto("TÉRMINO DA PRESTAÇÃO-DATA/HORA"), {});
    b.box(150, 0, 40, 20, 0.2);
    Text& cte = b.label(151, 1, 38, 5, dacteTexto("CT-E"));
    cte.font = report::fontePadrao(10, true);
    cte.alignment = Qt::AlignHCenter | Qt::AlignTop;
    dacteParDeLinha(b, 152, 8, 18, 18, dacteTexto("Nº DOCUMENTO:"), documento);
    dacteParDeLinha(b, 152, 13, 18, 18, dacteTexto("SÉRIE:"), serie);

    // Issuer.
    const double y0 = 22;
    b.box(0, y0, 85, 34, 0.2);
    QRImageLogo = &b.image(1, y0 + 1, 22, 22, QString());
    // "Vazio" is the option's marker for no logo; the item is still created, only without a file
    // name.
    if (m_op.logoDANFE != QLatin1String("Vazio")) QRImageLogo->fileName = m_op.logoDANFE;
    Text& razao = b.label(24, y0 + 1, 60, 8, e.Texto(QStringLiteral("RazaoSocial")));
    razao.font = report::fontePadrao(8, true);
    razao.wordWrap = true;
    // The separators are fixed, so an empty field still leaves its dash or slash in the line. The
    // text wraps inside 60 by 23 mm beside the logo.
    const QString endereco = QStringLiteral("IE: ") + e.Texto(QStringLiteral("Inscricao")) + QStringLiteral(" CNPJ: ") +
                             e.Texto(QStringLiteral("CGC")) + QStringLiteral(" - ") + e.Texto(QStringLiteral("Endereco")) +
                             QStringLiteral(" - ") + e.Texto(QStringLiteral("Bairro")) + QStringLiteral(" - ") +
                             e.Texto(QStringLiteral("Cidade")) + QStringLiteral(" / ") + e.Texto(QStringLiteral("UF")) +
                             QStringLiteral("  Tel.: ") + e.Texto(QStringLiteral("Fone")) + QStringLiteral("/") +
                             e.Texto(QStringLiteral("Fax")) + QStringLiteral(" Cep.: ") + e.Texto(QStringLiteral("CEP"));
    Text& end = b.label(24, y0 + 10, 60, 23, endereco);
    end.font = report::fontePadrao(6.5);
    end.wordWrap = true;

    // Title and modal.
    b.box(85, y0, 105, 12, 0.2);
    Text& dacte = b.label(86, y0 + 1, 25, 6, dacteTexto("DACTE"));
    dacte.font = report::fontePadrao(13, true);
    Text& aux = b.label(111, y0 + 1, 52, 10, dacteTexto("Documento Auxiliar do Conhecimento de Transporte Eletrônico"));
    aux.font = report::fontePadrao(6.5);
    aux.wordWrap = true;
    dacteCaixa(b, 164, y0, 26, 12, dacteTexto("MODAL"), dacteTexto("RODOVIÁRIO"), 7.5, true);

    // Numbering.
    const double yn = y0 + 12;
    dacteCaixa(b, 85, yn, 12, 10, dacteTexto("MODELO"), dacteTexto(" 57"));
    dacteCaixa(b, 97, yn, 11, 10, dacteTexto("SÉRIE"), serie);
    dacteCaixa(b, 108, yn, 20, 10, dacteTexto("NÚMERO"), documento);
    QRLTotalPaginas = &dacteCaixa(b, 128, yn, 11, 10, dacteTexto("FL"), {});
    // Evaluated while the pages are being prepared, since the current page is not known when the
    // band is built. It reads m_totalPaginas at that moment, which is how the second pass of
    // Preparar prints the right total. The captured this ties the report to the object's address.
    QRLTotalPaginas->expression = [this] {
        return QVariant(QStringLiteral("%1/%2").arg(QR_CTe.currentPage()).arg(m_totalPaginas));
    };
    dacteCaixa(b, 139, yn, 28, 10, dacteTexto("DATA E HORA DE EMISSÃO"), v(QStringLiteral("DataHoraNfe")));
    dacteCaixa(b, 167, yn, 23, 10, dacteTexto("INSC. SUFRAMA DESTINATÁRIO"), {});

    // Key with its bar code, and the QR code beside it.
    const double yk = yn + 10;
    b.box(85, yk, 80, 22, 0.2);
    // This component is measured in pixels, unlike the rest of the band, hence the divisions by
    // MmPorPixel. The height adds 0.5 before the cast in order to round, whereas the position is
    // simply truncated.
    auto codigo = std::make_unique<report::TQuimbelQRBarCode>();
    codigo->setTipo(report::btCode128C);
    codigo->setEsquerda(2);
    codigo->setSuperior(2);
    // Bars 9 mm tall, so a hand scanner reads the key off the paper.
    codigo->setAltura(2 + int(9 / report::MmPorPixel + 0.5));
    // Reads back the height just set, so it must follow setAltura; the 2 extra pixels leave room
    // under the bars.
    codigo->setHeight(codigo->Altura() + 2);
    // Three millimetres of quiet zone on either side keep the box's lines
    // out of the symbol.
    codigo->setPosicao(int(88 / report::MmPorPixel), int((yk + 0.5) / report::MmPorPixel));
    // Code 128 C packs two digits into each symbol, so the key has to consist of digits only and
    // be even in length; the 44 digits of a CT-e key make 22 pairs.
    codigo->setTexto(m_chave.chave);
    // Ownership passes to the band here and codigo is empty afterwards; any later access has to go
    // through QRBarCodeChave.
    QRBarCodeChave = &b.add(std::move(codigo));
    Text& tituloChave = b.label(86, yk + 11.5, 78, 3, dacteTexto("Chave de acesso"));
    tituloChave.font = report::fontePadrao(5.5);
    Text& chave = b.label(86, yk + 14.5, 78, 4, m_chave.chave);
    chave.font = report::fontePadrao(7.5, true);
    chave.alignment = Qt::AlignHCenter | Qt::AlignTop;
    b.box(165, yk, 25, 30, 0.2);
    // Created without a file; DesenharQRCode supplies the picture. The area is square like the
    // symbol, so filling it without keeping the aspect does not distort the modules.
    QRImageQRCode = &b.image(166, yk + 3.5, 23, 23, QString());
    QRImageQRCode->keepAspect = false;

    // Protocol.
    dacteCaixa(b, 85, yk + 22, 80, 8, dacteTexto("Protocolo de Autorização de Uso"),
               v(QStringLiteral("Selo")) + v(QStringLiteral("DataHoraNfe")), 7.5, true);

    // Type and operation, under the issuer.
    const double yt = y0 + 34;
    // Only two types are told apart, complement or normal, and the choice rests on the referenced
    // key alone.
    QRLTipoCTE = &dacteCaixa(b, 0, yt, 27, 9, dacteTexto("TIPO DO CT-E"),
                             m_complemento ? dacteTexto("Complemento de valores") : dacteTexto("0 - Normal"), 6);
    dacteCaixa(b, 27, yt, 17, 9, dacteTexto("TIPO DO SERVIÇO"), dacteTexto("Normal"), 6);
    dacteCaixa(b, 44, yt, 21, 9, dacteTexto("TOMADOR DO SERVIÇO"), v(QStringLiteral("FretePorConta")), 6);
    dacteCaixa(b, 65, yt, 20, 9, dacteTexto("FORMA DE PAGAMENTO"), v(QStringLiteral("Tipo")), 6);
    dacteCaixa(b, 0, yt + 9, 85, 9, dacteTexto("CFOP - NATUREZA DA PRESTAÇÃO"),
               v(QStringLiteral("CFOP2")) + QStringLiteral(" / ") + v(QStringLiteral("Natureza")), 6.5);

    // Route.
    const double yr = yt + 18;
    dacteCaixa(b, 0, yr, 95, 8, dacteTexto("INÍCIO DA PRESTAÇÃO"), v(QStringLiteral("CidadeColeta")));
    dacteCaixa(b, 95, yr, 95, 8, dacteTexto("TÉRMINO DA PRESTAÇÃO"), v(QStringLiteral("Cidade")));

    // The conference copy's memo over numbering, key and protocol.
    QRMemoConferencia = &b.label(86, yn + 2, 78, 36,
                                 dacteTexto("Documento sem valor fiscal\nApenas para conferência de valores\n"
                                            "Proibido circular junto com a mercadoria"));
    QRMemoConferencia->font = report::fontePadrao(11, true);
    QRMemoConferencia->color = QColor(190, 0, 0);
    QRMemoConferencia->wordWrap = true;
    QRMemoConferencia->alignment = Qt::AlignCenter;
    // The memo is always created and only its visibility depends on the option, so the pointer is
    // valid in both cases. It is added after the blocks it covers.
    QRMemoConferencia->visible = m_op.conferencia;
}

void TFRel_CTEletronico::titulo()
{
    Band& b = QR_CTe.titleBand();
    // The y steps below end at 94 mm: 38 for the two rows of parties, 24 for the cargo, 12 each
    // for value components and tax, then 8 for the strip and the column heads.
    b.height = 100;
    const DadosParteDacte remetente{v(QStringLiteral("RazaoRemetente")), v(QStringLiteral("EnderecoRemetente")),
                                    v(QStringLiteral("CidadeRemetente")), v(QStringLiteral("CEPRemetente")),
                                    v(QStringLiteral("CGCRemetente")), v(QStringLiteral("InscricaoRemetente")),
                                    v(QStringLiteral("UFRemetente")), v(QStringLiteral("FoneRemetente"))};
    const DadosParteDacte destinatario{v(QStringLiteral("Nome")), v(QStringLiteral("Endereco")),
                                       v(QStringLiteral("Cidade")), v(QStringLiteral("CEP")),
                                       v(QStringLiteral("CGC")), v(QStringLiteral("Inscricao")),
                                       v(QStringLiteral("Estado")), v(QStringLiteral("Fone"))};
    const DadosParteDacte consignatario{
        v(QStringLiteral("RazaoCosignatario")), v(QStringLiteral("EnderecoCosignatario")),
        v(QStringLiteral("CidadeCosignatario")), v(QStringLiteral("CEPCosignatario")),
        v(QStringLiteral("CGCCosignatario")), v(QStringLiteral("InscricaoCosignatario")),
        v(QStringLiteral("UFCosignatario")), v(QStringLiteral("FoneCosignatario"))};
    const QString paga = v(QStringLiteral("FretePorConta"));
    // The payer of the freight is picked by exact comparison, accents included. "Destinatário"
    // gives the recipient and "Cosignatário" the consignee; any other text, an empty one too,
    // falls back to the sender. The reference binds to one of the three local records, so nothing
    // is copied.
    const DadosParteDacte& tomador = paga == dacteTexto("Destinatário")   ? destinatario
                                     : paga == dacteTexto("Cosignatário") ? consignatario
                                                                          : remetente;
    dacteParte(b, 0, 0, 95, dacteTexto("REMETENTE:"), remetente);
    dacteParte(b, 95, 0, 95, dacteTexto("DESTINATÁRIO:"), destinatario);
    dacteParte(b, 0, 19, LarguraDacte, dacteTexto("TOMADOR DO SERVIÇO:"), tomador);

    // Cargo.
    double y = 38;
    dacteCaixa(b, 0, y, 80, 8, dacteTexto("PRODUTO PREDOMINANTE"), v(QStringLiteral("DescricaoNaturezaCarga")));
    dacteCaixa(b, 80, y, 65, 8, dacteTexto("OUTRAS CARACTERÍSTICAS DA CARGA"), {});
    dacteCaixa(b, 145, y, 45, 8, dacteTexto("VALOR TOTAL DA MERCADORIA"),
               dacteNumero(m_doc.vendas.Real(QStringLiteral("ValorNF")), QStringLiteral("#,##0.00")));
    y += 8;
    // estoque may be absent. The quantity box is then left empty, while "F. valor" further down
    // prints a zero amount in the same case.
    const QString quantidade =
        m_doc.estoque ? dacteNumero(m_doc.estoque->Real(QStringLiteral("Unidade")), QStringLiteral("#,##0.00")) : QString();
    dacteCaixa(b, 0, y, 35, 8, dacteTexto("QTD"), quantidade);
    dacteCaixa(b, 35, y, 35, 8, dacteTexto("TIPO MEDIDA"), {});
    dacteCaixa(b, 70, y, 50, 8, dacteTexto("QTD/UN MEDIDA"), m_pesoTotal + QStringLiteral("/") + m_op.unidadeProduto);
    dacteCaixa(b, 120, y, 35, 8, dacteTexto("CUBAGEM(M³)"), {});
    dacteCaixa(b, 155, y, 35, 8, dacteTexto("QTD. VOL."), {});
    y += 8;
    dacteCaixa(b, 0, y, 70, 8, dacteTexto("Seguradora:"), v(QStringLiteral("Seguradora")));
    dacteCaixa(b, 70, y, 40, 8, dacteTexto("RESPONSÁVEL"), v(QStringLiteral("ResponsavelSeguradora")));
    dacteCaixa(b, 110, y, 40, 8, dacteTexto("NÚMERO DA APÓLICE"), {});
    dacteCaixa(b, 150, y, 40, 8, dacteTexto("NÚMERO DA AVERBAÇÃO"), {});

    // Components of the value.
    y += 8;
    dacteFaixa(b, y, 0, LarguraDacte, dacteTexto("COMPONENTES DO VALOR DA PRESTAÇÃO DE SERVIÇO"));
    y += 4;
    const QString moeda = QStringLiteral("R$ #,##0.00");
    // A total supplied in the options is printed exactly as given, without the currency mask;
    // otherwise TotalFrete is formatted. Either way the same text fills both the service total and
    // the amount receivable.
    const QString total = m_op.totalTexto.isEmpty()
                              ? dacteNumero(m_doc.vendas.Real(QStringLiteral("TotalFrete")), moeda)
                              : m_op.totalTexto;
    const std::pair<const char*, QString> componentes[] = {
        {"Subtotal", dacteNumero(m_doc.vendas.Real(QStringLiteral("FretePeso")), moeda)},
        {"Ad Valorem", dacteNumero(m_doc.vendas.Real(QStringLiteral("AdValoremValor")), moeda)},
        {"Pedágio", dacteNumero(m_doc.vendas.Real(QStringLiteral("Pedagio")), moeda)},
        {"Outros", dacteNumero(m_doc.vendas.Real(QStringLiteral("Outros")), moeda)},
        {"F. valor", dacteNumero(m_doc.estoque ? m_doc.estoque->Real(QStringLiteral("CCadastro")) : 0.0, moeda)},
        {"VALOR TOTAL DO SERVIÇO", total},
        {"VALOR A RECEBER", total},
    };
    // Seven equal boxes of 190 / 7 = 27.14 mm. The 7 must match the number of entries in
    // componentes, or the row will not end at the right margin.
    const double wc = LarguraDacte / 7;
    // Entries from index 5 on, the two totals, are set in bold. Inserting a component before them
    // means raising that 5 as well.
    for (size_t i = 0; i < std::size(componentes); ++i)
        dacteCaixa(b, wc * double(i), y, wc, 8, dacteTexto(componentes[i].first), componentes[i].second, 7.5, i >= 5);

    // Tax.
    y += 8;
    dacteFaixa(b, y, 0, LarguraDacte, dacteTexto("INFORMAÇÕES RELATIVAS AO IMPOSTO"));
    y += 4;
    // The caption set here is the default; Preparar replaces it for an issuer under the Simples
    // regime, which is why the item is kept.
    QRLTributacao = &dacteCaixa(b, 0, y, 60, 8, dacteTexto("SITUAÇÃO TRIBUTÁRIA"),
                                dacteTexto("00-Tributação normal do ICMS"), 6.5);
    dacteCaixa(b, 60, y, 30, 8, dacteTexto("BASE DE CÁLCULO"),
               dacteNumero(m_doc.vendas.Real(QStringLiteral("Base")), QStringLiteral("#,##0.00")));
    dacteCaixa(b, 90, y, 20, 8, dacteTexto("AL. ICMS"),
               dacteNumero(m_doc.vendas.Real(QStringLiteral("ICMS")), QStringLiteral("#,##0.00")) + QStringLiteral("%"));
    dacteCaixa(b, 110, y, 30, 8, dacteTexto("VALOR ICMS"),
               dacteNumero(m_doc.vendas.Real(QStringLiteral("ICMSValor")), QStringLiteral("#,##0.00")));
    dacteCaixa(b, 140, y, 25, 8, dacteTexto("% RED. BC. CALC."), {});
    dacteCaixa(b, 165, y, 25, 8, dacteTexto("ICMS ST"), {});

    // Documents of origin: the column heads.
    y += 8;
    dacteFaixa(b, y, 0, LarguraDacte, dacteTexto("DOCUMENTOS ORIGINÁRIOS"));
    y += 4;
    // y is captured by value, so the lambda has to be defined after the last step of y; defined
    // earlier, it would put the heads on the strip.
    auto cabeca = [&b, y](double x, double w, const QString& t) {
        Text& c = b.label(x + 1, y + 0.5, w - 2, 3, t);
        c.font = report::fontePadrao(5.5, true);
    };
    b.box(0, y, LarguraDacte, 4, 0.2);
    // The heads must keep the x positions and widths of the columns in detalhe, which branches on
    // the same flag: one column for a complement, otherwise columns at 0, 40 and 100 mm.
    if (m_complemento) {
        cabeca(0, 120, dacteTexto("Chave do CTE complementado"));
    } else {
        cabeca(0, 40, dacteTexto("TIPO DOCUMENTO"));
        cabeca(40, 60, dacteTexto("CNPJ / CPF EMITENTE"));
        cabeca(100, 90, dacteTexto("SÉRIE / NÚMERO DOCUMENTO"));
    }
}

void TFRel_CTEletronico::detalhe()
{
    Band& b = QR_CTe.detail();
    // Header, title and footer take 86 + 100 + 60 = 246 of the 277 mm between the margins. A page
    // carrying all three has 31 mm left, enough for eight rows of this height.
    b.height = 3.6;
    // Each column gets a function instead of a fixed text, because its value changes with the
    // current row of m_linhas. The 1 mm inset is the one used for the column heads.
    auto coluna = [&b](double x, double w, std::function<QVariant()> f) {
        Text& t = b.expression(x + 1, 0.2, w - 2, 3.3, std::move(f));
        t.font = report::fontePadrao(6.5);
    };
    if (m_complemento) {
        coluna(0, 120, [this] { return QR_CTe.field(QStringLiteral("NFeReferenciada")); });
    } else {
        // The document type is the same for every row, so this column reads no field.
        coluna(0, 40, [] { return QVariant(QStringLiteral("Outras")); });
        coluna(40, 60, [this] { return QR_CTe.field(QStringLiteral("CNPJEmitente")); });
        coluna(100, 90, [this] {
            return QVariant(QR_CTe.field(QStringLiteral("Serie")).toString() + QStringLiteral(" / ") +
                            QR_CTe.field(QStringLiteral("NF")).toString());
        });
    }
}

void TFRel_CTEletronico::rodape()
{
    Band& b = QR_CTe.pageFooter();
    // The rows below end at 59 mm, the last one starting at 45 with 14 mm of height. Boxes given
    // an empty value print only their frame and caption.
    b.height = 60;
    Text& obs = dacteCaixa(b, 0, 0, LarguraDacte, 12, dacteTexto("OBSERVAÇÕES"), v(QStringLiteral("Observacoes")), 6.5);
    obs.wordWrap = true;
    dacteFaixa(b, 12, 0, LarguraDacte, dacteTexto("INFORMAÇÕES ESPECÍFICAS DO MODAL RODOVIÁRIO - LOTAÇÃO"));
    dacteCaixa(b, 0, 16, 35, 9, dacteTexto("RNTRC DA EMPRESA"), m_doc.empresa.Texto(QStringLiteral("RNTCR")));
    dacteCaixa(b, 35, 16, 35, 9, dacteTexto("CIOT"), {});
    dacteCaixa(b, 70, 16, 40, 9, dacteTexto("DATA PREVISTA DE ENTREGA"), v(QStringLiteral("Entrega")));
    b.box(110, 16, 80, 9, 0.2);
    Text& lei = b.label(111, 17, 78, 7,
                        dacteTexto(" ESSE CONHECIMENTO DE TRANSPORTE ATENDE A LEGISLAÇÃO DE TRANSPORTE RODOVIÁRIO EM VIGOR"));
    lei.font = report::fontePadrao(6);
    lei.wordWrap = true;
    // Two strips of 95 mm share this line; the vehicle boxes below fill the left half and the toll
    // voucher boxes the right.
    dacteFaixa(b, 25, 0, 95, dacteTexto("IDENTIFICAÇÃO DO CONJUNTO TRANSPORTADOR"));
    dacteFaixa(b, 25, 95, 95, dacteTexto("INFORMAÇÕES REFERENTES AO VALE PEDÁGIO"));
    dacteCaixa(b, 0, 29, 25, 8, dacteTexto("TIPO"), v(QStringLiteral("MarcaCavalo")));
    dacteCaixa(b, 25, 29, 25, 8, dacteTexto("PLACA"), v(QStringLiteral("PlacaCavaloCadastro")));
    dacteCaixa(b, 50, 29, 15, 8, dacteTexto("UF"), v(QStringLiteral("UFVendedor2")));
    dacteCaixa(b, 65, 29, 30, 8, dacteTexto("RNTRC"), v(QStringLiteral("RNTCR")));
    dacteCaixa(b, 95, 29, 32, 8, dacteTexto("CNPJ FORNECEDOR:"), {});
    dacteCaixa(b, 127, 29, 32, 8, dacteTexto("NÚMERO COMPROVANTE:"), {});
    dacteCaixa(b, 159, 29, 31, 8, dacteTexto("CNPJ RESPONSÁVEL:"), {});
    dacteCaixa(b, 0, 37, 70, 8, dacteTexto("NOME DO MOTORISTA"), v(QStringLiteral("NomeVendedor2")));
    dacteCaixa(b, 70, 37, 50, 8, dacteTexto("CPF / CNPJ DO MOTORISTA"), v(QStringLiteral("CGCVendedor2")));
    dacteCaixa(b, 120, 37, 70, 8, dacteTexto("IDENTIFICAÇÃO DOS LACRES EM TRÂNSITO"), {});
    dacteCaixa(b, 0, 45, 120, 14, dacteTexto("USO EXCLUSIVO DO EMISSOR DO CT-e"), {});
    dacteCaixa(b, 120, 45, 70, 14, dacteTexto("RESERVADO AO FISCO"), {});
}

void TFRel_CTEletronico::DesenharQRCode(const QString& texto)
{
    // Replaces whatever image the item held. A text without modules gives a null image, so no
    // symbol is left over from an earlier call.
    QRImageQRCode->image = ImagemQRCode(texto);
}

// Adjusts the tax caption before the first pass, so both passes lay out the same text. For a
// document of three pages the first pass stores 3 and the second prints "1/3", "2/3" and "3/3";
// the page count of the second pass is returned.
int TFRel_CTEletronico::Preparar()
{
    if (m_doc.empresa.Texto(QStringLiteral("Simples")) == QLatin1String("T"))
        QRLTributacao->caption = dacteTexto("SIMPLES NACIONAL");
    m_totalPaginas = QR_CTe.prepare();
    // Again with the page total known, so every page prints "n/m".
    return QR_CTe.prepare();
}

}
