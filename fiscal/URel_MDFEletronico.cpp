/*
 * Prints the DAMDFE, the paper form of an electronic freight manifest (MDF-e), on one A4 page.
 * DadosDoManifesto flattens the manifest's records into plain values, and the constructor writes
 * them as fixed labels into two bands, the page header and the summary, around an empty body. The
 * labels get their text during construction, so the data must be complete by then. That includes
 * the access key and the QR code text, which DadosDoManifesto does not fill in.
 */
#include "fiscal/URel_MDFEletronico.h"

#include "fiscal/URel_CTEletronico.h"
#include "fiscal/XmlMDFe.h"

namespace fiscal {

using report::Band;
using report::Text;

namespace {

// Width in millimetres of the outer frame and of the rules across the page; the boxes of the
// summary are placed by hand to match it.
constexpr double LarguraDamdfe = 197.1;

// The height follows from the type size: points to millimetres plus 30% for the line, so 9 pt
// gives 9 * 25.4 / 72 * 1.3, about 4.1 mm.
Text& damdfeRotulo(Band& b, double x, double y, double w, const QString& texto, double pontos = 9,
                   bool negrito = false)
{
    Text& t = b.label(x, y, w, pontos * 25.4 / 72 * 1.3, texto);
    t.font = report::fontePadrao(pontos, negrito);
    return t;
}

// A framed box with its 6 pt caption at the top and the 9 pt value below.
void damdfeCaixa(Band& b, double x, double y, double w, double h, const QString& titulo, const QString& valor)
{
    b.box(x, y, w, h, 0.2);
    Text& t = b.label(x + 0.5, y + 0.3, w - 1, 2.8, titulo);
    t.font = report::fontePadrao(6);
    Text& v = b.label(x + 0.8, y + 3.4, w - 1.6, 4.6, valor);
    v.font = report::fontePadrao(9);
}

// A centred caption, boxed or not.
void damdfeTitulo(Band& b, double x, double y, double w, double h, const QString& texto, bool caixa,
                  bool negrito = false)
{
    if (caixa) b.box(x, y, w, h, 0.2);
    Text& t = b.label(x, y, w, h, texto);
    // Bold also selects the larger size, 9 pt instead of 6.
    t.font = report::fontePadrao(negrito ? 9 : 6, negrito);
    t.alignment = Qt::AlignCenter;
}

}

// A company value; an empty row (no company registered) prints blanks.
static QString damdfeEmpresa(const Registro& e, const char* campo)
{
    const QString nome = QLatin1String(campo);
    return e.Tem(nome) ? e.Texto(nome) : QString();
}

// Writes the fewest digits that still identify the value, without an exponent or thousands
// separators and with a decimal comma: 1250.5 becomes "1250,5" and 1000 stays "1000".
QString PesoDAMDFE(double peso)
{
    return QString::number(peso, 'f', QLocale::FloatingPointShortest).replace(u'.', u',');
}

DadosDAMDFE DadosDoManifesto(const ManifestoMDFe& m)
{
    DadosDAMDFE d;
    const Registro& c = m.cabecalho;
    d.empresa = m.empresa;
    d.dataHoraEmissao = c.Texto(QStringLiteral("DataHoraEmissao"));
    d.protocolo = c.Texto(QStringLiteral("Protocolo"));
    d.documento = c.Texto(QStringLiteral("Documento"));
    d.placa = c.Texto(QStringLiteral("PlacaPrincipal"));
    d.cpf = c.Texto(QStringLiteral("CPF"));
    d.condutor = c.Texto(QStringLiteral("Condutor"));
    // The loading state falls back to the company's own state when the manifest has none, whether
    // null or empty.
    d.ufCarregamento = c.Valor(QStringLiteral("UF")).isNull() || c.Texto(QStringLiteral("UF")).isEmpty()
                           ? damdfeEmpresa(m.empresa, "UF")
                           : c.Texto(QStringLiteral("UF"));
    // The first document stands for the whole manifest. Without documents the state stays blank,
    // and the check is needed because first() must not be called on an empty list.
    if (!m.documentos.isEmpty()) d.ufDescarregamento = m.documentos.first().Texto(QStringLiteral("UF"));
    d.quantidadeDocumentos = int(m.documentos.size());
    // Gross weight summed over the same documents that are counted above.
    for (const Registro& r : m.documentos) d.pesoTotal += r.Real(QStringLiteral("Bruto"));
    return d;
}

TFRel_MDFEletronico::TFRel_MDFEletronico(const DadosDAMDFE& dados)
    : m_d(dados), m_empresa({QStringLiteral("CGC")})
{
    QREL_NF.title = QStringLiteral("DAMDFE");
    QREL_NF.setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 5, 8, 12));
    // One page over the company row, and one as well when there is none.
    if (!damdfeEmpresa(m_d.empresa, "CGC").isEmpty() || !damdfeEmpresa(m_d.empresa, "RazaoSocial").isEmpty())
        m_empresa.addRow({damdfeEmpresa(m_d.empresa, "CGC")});
    QREL_NF.setDataSource(&m_empresa);
    QREL_NF.printIfEmpty = true;
    // The body has nothing to show; the row exists only to drive the header and the summary.
    QREL_NF.detail().height = 0;
    cabecalho();
    resumo();
}

void TFRel_MDFEletronico::cabecalho()
{
    Band& b = QREL_NF.pageHeader();
    b.height = 115.6;
    const Registro& e = m_d.empresa;
    b.box(0, 0, LarguraDamdfe, 115.6, 0.2);
    b.line(0, 27, LarguraDamdfe);
    damdfeRotulo(b, 0, 29.1, 17, QStringLiteral("CPF/CNPJ:"));
    damdfeRotulo(b, 17.5, 29.1, 75, damdfeEmpresa(e, "CGC"), 9, true);
    damdfeRotulo(b, 93.1, 29.1, 5, QStringLiteral("IE:"));
    damdfeRotulo(b, 97.9, 29.1, 64, damdfeEmpresa(e, "Inscricao"), 9, true);
    damdfeRotulo(b, 0, 35.5, 31, QStringLiteral("Nome/Razão Social:"));
    damdfeRotulo(b, 31.2, 35.5, 131, damdfeEmpresa(e, "RazaoSocial"), 9, true);
    damdfeRotulo(b, 0, 41.8, 16, QStringLiteral("Endereço:"));
    damdfeRotulo(b, 16.4, 41.8, 146, damdfeEmpresa(e, "Endereco"), 9, true);
    damdfeRotulo(b, 0, 48.2, 16, QStringLiteral("Cidade:"));
    damdfeRotulo(b, 16.4, 48.2, 55, damdfeEmpresa(e, "Cidade"), 9, true);
    damdfeRotulo(b, 71.5, 48.2, 5, QStringLiteral("UF:"));
    damdfeRotulo(b, 76.7, 48.2, 8, damdfeEmpresa(e, "UF"), 9, true);
    damdfeRotulo(b, 86, 48.2, 11.5, QStringLiteral("EMail:"));
    damdfeRotulo(b, 97.9, 48.2, 99, damdfeEmpresa(e, "Email"), 9, true);
    b.line(0, 54.7, LarguraDamdfe);
    damdfeRotulo(b, 0.3, 57.1, 25, QStringLiteral("DAMDFE"), 14, true);
    damdfeRotulo(b, 25.4, 58.2, 171, QStringLiteral("Documento Auxiliar de Manifesto Eletrônico de Documentos Fiscais"));
    b.line(0, 65.3, LarguraDamdfe);

    // Code 128 C packs two digits into one symbol, so it takes digits only and an even number of
    // them; the 44 digits of an access key make 22 symbols.
    auto codigo = std::make_unique<report::TQuimbelQRBarCode>();
    codigo->setTipo(report::btCode128C);
    codigo->setEsquerda(2);
    codigo->setSuperior(2);
    codigo->setAltura(95);
    // No caption under the bars, since the key is printed as text in its own field below.
    codigo->setLegenda(false);
    // The bar code is placed in pixels while the layout is in millimetres; adding 0.5 before the
    // cast rounds to the nearest pixel.
    codigo->setPosicao(int(2.1 / report::MmPorPixel + 0.5), int(67.5 / report::MmPorPixel + 0.5));
    codigo->setHeight(int(23.5 / report::MmPorPixel));
    codigo->setTexto(m_d.chave);
    // The band takes over ownership, so codigo is empty from here on and the member is only a
    // pointer to the band's object.
    QRBarCodeChave = &b.add(std::move(codigo));

    QRImageQRCode = &b.image(163.0, 28.0, 32.3, 26.2, QString());
    // The bitmap is square, with one pixel per module, and the box is 32.3 by 26.2, so it has to
    // be stretched to fill it.
    QRImageQRCode->keepAspect = false;
    QRImageQRCode->image = ImagemQRCode(m_d.qrCode);

    b.line(0, 92.6, LarguraDamdfe);
    damdfeRotulo(b, 0.5, 92.9, 80, QStringLiteral("Chave de acesso"));
    damdfeRotulo(b, 0.8, 96.8, 120, m_d.chave);
    b.line(0, 103.2, LarguraDamdfe);
    damdfeRotulo(b, 0.5, 105.6, 80, QStringLiteral("Protocolo de autorização de uso"));
    damdfeRotulo(b, 0.8, 109.5, 120, m_d.protocolo);
}

void TFRel_MDFEletronico::resumo()
{
    Band& b = QREL_NF.summary();
    // Together with the 115.6 of the page header this makes 213 mm, within the 280 that the
    // margins leave on an A4 page. Growth beyond that would break the single page.
    b.height = 97.4;
    b.line(0, 0, LarguraDamdfe);
    // The manifest's model: 58.
    damdfeCaixa(b, 0, 0, 25.7, 10.8, QStringLiteral("Modelo"), QStringLiteral("58"));
    // The series comes from the company record, not from the manifest header. The boxes step by
    // 25.4 but are 25.7 wide, so neighbouring borders overlap and look like one line.
    damdfeCaixa(b, 25.4, 0, 25.7, 10.8, QStringLiteral("Série"), damdfeEmpresa(m_d.empresa, "SerieNF"));
    damdfeCaixa(b, 50.8, 0, 25.7, 10.8, QStringLiteral("Número"), m_d.documento);
    damdfeCaixa(b, 76.2, 0, 25.7, 10.8, QStringLiteral("FL"), {});
    damdfeCaixa(b, 101.6, 0, 61.9, 10.8, QStringLiteral("Data e hora de emissão"), m_d.dataHoraEmissao);
    damdfeCaixa(b, 163.2, 0, 16.9, 10.8, QStringLiteral("UF Carreg."), m_d.ufCarregamento);
    damdfeCaixa(b, 179.9, 0, 16.9, 10.8, QStringLiteral("UF Descar."), m_d.ufDescarregamento);
    damdfeTitulo(b, 0, 10.8, LarguraDamdfe, 5.3, QStringLiteral("Modal Rodoviário de Carga"), false, true);
    damdfeCaixa(b, 0, 16.1, 39.7, 10.8, QStringLiteral("CIOT"), {});
    // Counts all documents of the manifest; the NF-e box beside it stays blank and the NF box
    // holds a fixed 0.
    damdfeCaixa(b, 39.4, 16.1, 39.7, 10.8, QStringLiteral("Qtd. CT-e"), QString::number(m_d.quantidadeDocumentos));
    damdfeCaixa(b, 78.8, 16.1, 39.7, 10.8, QStringLiteral("Qtd NF-e"), {});
    damdfeCaixa(b, 118.3, 16.1, 39.7, 10.8, QStringLiteral("Qtd. NF"), QStringLiteral("0"));
    damdfeCaixa(b, 157.7, 16.1, 39.2, 10.8, QStringLiteral("Peso total (KG)"), PesoDAMDFE(m_d.pesoTotal));
    damdfeTitulo(b, 0, 26.7, 79.1, 6.6, QStringLiteral("Veículo"), true);
    damdfeTitulo(b, 79.9, 26.7, 115.9, 6.6, QStringLiteral("Condutor"), false);
    damdfeCaixa(b, 0, 33.1, 39.7, 10.8, QStringLiteral("Placa"), m_d.placa);
    damdfeCaixa(b, 39.4, 33.1, 39.7, 10.8, QStringLiteral("RNTRC"), {});
    // The two driver boxes are 27.8 high to reach 60.9, level with the toll boxes on the left,
    // which end at 60.8.
    damdfeCaixa(b, 78.8, 33.1, 39.7, 27.8, QStringLiteral("CPF"), m_d.cpf);
    damdfeCaixa(b, 118.3, 33.1, 78.6, 27.8, QStringLiteral("Nome"), m_d.condutor);
    damdfeTitulo(b, 0, 43.7, 79.1, 6.6, QStringLiteral("Vale pedágio"), true);
    damdfeCaixa(b, 0, 50.0, 26.5, 10.8, QStringLiteral("Responsavel (CNPJ)"), {});
    damdfeCaixa(b, 26.2, 50.0, 26.5, 10.8, QStringLiteral("Fornecedora (CNPJ)"), {});
    damdfeCaixa(b, 52.4, 50.0, 26.7, 10.8, QStringLiteral("Nº comprovante"), {});
    damdfeRotulo(b, 0.3, 61.1, 40, QStringLiteral("Observações"), 6);
    // An empty frame for remarks; it ends at 95.5, just inside the band.
    b.box(0.3, 65.9, 195.5, 29.6, 0.2);
}

}
