/*
 * Lays out a one-page freight receipt with the driver, the vehicle, blanks for the amounts, and
 * the signature lines. The constructor puts the company into a data source of a single row, so the
 * detail band, which holds the entire receipt, prints once. The sale's values are read from m_doc
 * as the band prints. PrepararComando then gives the heading its final form, with the logo in
 * place of the company's texts, and therefore has to run before the report is prepared.
 */
#include "fiscal/URel_ReciboFrete.h"

#include <QPageSize>

namespace fiscal {

namespace {
constexpr double LarguraLogoRecibo = 734;   // pixels: the logo fills the header
}

TFRel_ReciboFrete::TFRel_ReciboFrete(const DocumentoFiscal& doc)
    : m_doc(doc),
      m_empresa({"RazaoSocial", "Endereco", "Bairro", "Cidade", "UF", "Email", "CGC", "Fone", "Inscricao"})
{
    report::Report& r = QRReciboFrete;
    r.title = QStringLiteral("Recibo de Frete");
    // The US Letter size in millimetres. With side margins of 10 it leaves the 195.9 mm used below
    // as the full line width.
    r.setPage(QPageSize(QSizeF(215.9, 279.4), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(10, 8, 10, 8));
    QVariantList linha;
    // Runs over the source's own field names, so the values keep the column order. A column
    // missing from the company's record adds a null instead of being skipped, which would shift
    // the values after it.
    for (const QString& c : m_empresa.fieldNames()) linha.append(m_doc.empresa.Tem(c) ? m_doc.empresa.Valor(c) : QVariant());
    m_empresa.addRow(linha);
    r.setDataSource(&m_empresa);

    report::Band& b = r.detail();
    b.height = 200;
    // The name is copied into the returned function, which looks the column up at print time; a
    // column the sale lacks prints as empty text.
    const auto v = [this](const char* campo) {
        const QString nome = QString::fromLatin1(campo);
        return [this, nome]() -> QVariant { return m_doc.vendas.Tem(nome) ? m_doc.vendas.Texto(nome) : QString(); };
    };
    // Captures the band by reference and is called only while the constructor runs. The box is 5
    // mm high, enough for one line, so longer texts adjust it themselves.
    const auto rotulo = [&b](double x, double y, double w, const QString& texto, bool negrito = false) -> report::Text& {
        report::Text& t = b.label(x, y, w, 5, texto);
        t.font = report::fontePadrao(9, negrito);
        return t;
    };
    const auto valor = [&b](double x, double y, double w, std::function<QVariant()> f) -> report::Text& {
        report::Text& t = b.expression(x, y, w, 5, std::move(f));
        t.font = report::fontePadrao(9);
        return t;
    };

    // header: logo and the company fields
    QRImage1 = &b.image(0, 0, report::px(240), 22, QString());
    // With a label, the first 22 mm go to it and the value follows: `Endereço:` at 70 puts the
    // address at 92. Without one the value starts at x and is bold, as for the company's name.
    // Both texts are put in CabecalhoEmpresa so that PrepararComando can hide them; one left out
    // would print over the logo.
    const auto empresa = [&](double x, double y, double w, const QString& rot, const QString& campo) {
        if (!rot.isEmpty()) CabecalhoEmpresa.append(&rotulo(x, y, 22, rot));
        report::Text& t = b.field(x + (rot.isEmpty() ? 0 : 22), y, w, 5, campo);
        t.font = report::fontePadrao(9, rot.isEmpty());
        CabecalhoEmpresa.append(&t);
    };
    empresa(70, 0, 120, {}, QStringLiteral("RazaoSocial"));
    empresa(70, 5, 100, QStringLiteral("Endereço:"), QStringLiteral("Endereco"));
    empresa(70, 10, 40, QStringLiteral("Bairro:"), QStringLiteral("Bairro"));
    empresa(132, 10, 30, QStringLiteral("Cidade:"), QStringLiteral("Cidade"));
    empresa(70, 15, 10, QStringLiteral("UF:"), QStringLiteral("UF"));
    empresa(102, 15, 60, QStringLiteral("E-mail:"), QStringLiteral("Email"));
    empresa(70, 20, 40, QStringLiteral("CNPJ:"), QStringLiteral("CGC"));
    empresa(132, 20, 40, QStringLiteral("Fones:"), QStringLiteral("Fone"));
    empresa(70, 25, 40, QStringLiteral("Insc. Est.:"), QStringLiteral("Inscricao"));

    // title
    report::Text& titulo = rotulo(0, 34, 120, QStringLiteral("Recibo de Frete"));
    titulo.font = report::fontePadrao(14, true);
    titulo.font.setItalic(true);
    titulo.font.setUnderline(true);
    rotulo(140, 35, 10, QStringLiteral("N°"), true);
    valor(150, 35, 45, v("Documento")).font = report::fontePadrao(11, true);

    // driver
    double y = 46;
    // From here `y` is the running position in millimetres. Each block moves it on from the one
    // before, so changing one step shifts everything below it and the final band height.
    rotulo(0, y, 34, QStringLiteral("Nome do Motorista:"));
    valor(34, y, 160, v("NomeVendedor"));
    y += 6;
    rotulo(0, y, 18, QStringLiteral("Endereço:"));
    valor(18, y, 100, v("EnderecoVendedor"));
    rotulo(122, y, 13, QStringLiteral("Bairro:"));
    valor(135, y, 60, v("BairroVendedor"));
    y += 6;
    rotulo(0, y, 18, QStringLiteral("Município:"));
    valor(18, y, 70, v("CidadeVendedor"));
    rotulo(92, y, 8, QStringLiteral("UF:"));
    valor(100, y, 12, v("UFVendedor"));
    rotulo(122, y, 10, QStringLiteral("CEP:"));
    valor(132, y, 40, v("CEPVendedor"));
    y += 6;
    rotulo(0, y, 30, QStringLiteral("C.N.P.J / C.P.F: "));
    valor(30, y, 50, v("CGCVendedor"));
    rotulo(84, y, 8, QStringLiteral("RG:"));
    valor(92, y, 30, v("RGVendedor"));
    rotulo(126, y, 10, QStringLiteral("Fone:"));
    valor(136, y, 59, v("FoneVendedor"));
    y += 6;
    rotulo(0, y, 24, QStringLiteral("Proprietario:"));
    valor(24, y, 100, v("PlacaProprietario"));
    rotulo(126, y, 10, QStringLiteral("CPF:"));
    valor(136, y, 59, v("PlacaCPF"));

    // vehicle
    y += 9;
    rotulo(0, y, 13, QStringLiteral("Marca:"));
    valor(13, y, 50, v("MarcaCavalo"));
    rotulo(66, y, 10, QStringLiteral("Ano:"));
    valor(76, y, 16, v("AnoCavalo"));
    rotulo(96, y, 12, QStringLiteral("Placa:"));
    valor(108, y, 24, v("PlacaCavaloCadastro"));
    rotulo(136, y, 15, QStringLiteral("Chassis:"));
    valor(151, y, 44, v("ChassisCavalo"));
    b.line(0, y + 7, 195.9);

    // amounts, filled in by hand
    y += 11;
    rotulo(0, y, 100, QStringLiteral("Valor Frete  R$ ________________"));
    y += 7;
    rotulo(0, y, 100, QStringLiteral("Adiantamento R$ ______________"));
    y += 7;
    rotulo(0, y, 26, QStringLiteral("Mão de Obra: "));
    rotulo(26, y, 30, QStringLiteral("______ %R$"));
    rotulo(62, y, 12, QStringLiteral("INSS"));
    rotulo(74, y, 30, QStringLiteral("______ %R$"));

    // conditions
    y += 11;
    report::Text& declaro = rotulo(0, y, 195.9, QStringLiteral("Declaro ter recebido o valor líquido (saldo) referente a "
                                                               "efetiva conclusão dos serviços acima prestados"));
    declaro.wordWrap = true;
    y += 8;
    rotulo(0, y, 30, QStringLiteral("Prazo de Viagem"));
    rotulo(30, y, 30, QStringLiteral("________"));
    rotulo(50, y, 14, QStringLiteral("Horas"));
    y += 6;
    rotulo(0, y, 120, QStringLiteral("Caso não cumpra desconto de 33% do frete bruto"));

    // signatures
    y += 20;
    // Three columns of 60 mm with gaps of 6; the last ends at 192, inside the 195.9 available.
    for (const auto& [x, texto] : {std::pair{0.0, "LOCAL"}, std::pair{66.0, "DATA"}, std::pair{132.0, "ASS. DO MOTORISTA"}}) {
        b.line(x, y, 60);
        report::Text& t = rotulo(x, y + 1, 60, QString::fromUtf8(texto));
        t.alignment = Qt::AlignHCenter | Qt::AlignTop;
    }

    // warning
    y += 12;
    report::Text& atencao = rotulo(0, y, 195.9, QStringLiteral("ATENÇÃO"), true);
    atencao.alignment = Qt::AlignHCenter | Qt::AlignTop;
    y += 6;
    report::Text& aviso = rotulo(
        0, y, 195.9,
        QStringLiteral("POSTOS DE GASOLINA E SRS. MOTORISTAS, ESTE RECIBO DE FRETE TERÁ A VALIDADE ATÉ 30 DIAS APÓS SUA "
                       "EMISSÃO A PARTIR DESTA DATA NÃO TERÁ MAIS VALOR NEGOCIÁVEL EVITE A PERDA DO MESMO. "),
        true);
    aviso.wordWrap = true;
    // The warning wraps to a second line, which the standard 5 mm would not hold; the step of 11
    // after it clears the taller box.
    aviso.rect.setHeight(10);
    y += 11;
    rotulo(0, y, 60, QStringLiteral("_____/_____/_____"));
    // Replaces the provisional 200 with the space really used: `y` ends at 178, which makes the
    // band 186 mm high and keeps it within the 263.4 mm between the margins.
    b.height = y + 8;
}

// Works on the texts and picture the constructor created, and has no effect on pages already
// prepared.
void TFRel_ReciboFrete::PrepararComando(const QString& logo)
{
    // The word `Vazio` stands for no logo and is not taken as a file name; the picture then keeps
    // the empty name it was created with.
    if (logo != QLatin1String("Vazio")) QRImage1->fileName = logo;
    // The receipt never prints the company's data: the logo stands for it.
    for (report::Text* t : CabecalhoEmpresa) t->visible = false;
    // The picture starts out 240 pixels wide, leaving room for the company's texts beside it.
    // Widening it takes over that space, so it goes together with hiding them above, and both
    // happen even without a logo.
    QRImage1->rect.setWidth(report::px(LarguraLogoRecibo));
}

}
