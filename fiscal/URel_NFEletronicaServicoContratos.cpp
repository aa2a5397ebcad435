/*
 * Builds the printed service invoice of one contract title. The constructor loads the title,
 * company and client, fills QServicos with the title's services, and then lays out header, detail
 * and footer with functions that read those members during printing. Preparing the report runs the
 * band events: each service row adds to the running total, ISS base and ISS, and the footer
 * decides from the data source whether it is on the last page and may show them. The sums outlive
 * a preparation, so ZerarCampos has to run before another one.
 */
#include "fiscal/URel_NFEletronicaServicoContratos.h"

#include "fiscal/Arredondamentos.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"

#include <QFileInfo>

namespace fiscal {

using report::Band;
using report::Text;

namespace {

// The A4 width of 210 mm less the two side margins of 10 set in the constructor; change them
// together.
constexpr double LarguraNFSe = 190.0;

// The height follows the font: points to millimetres, plus 35 % for the line, so 8 pt gives about
// 3.8 mm. Text that needs several lines must have its height set afterwards, as the notes in
// rodape() do.
Text& nfseRotulo(Band& b, double x, double y, double w, const QString& texto, double pontos = 8, bool negrito = false)
{
    Text& t = b.label(x, y, w, pontos * 25.4 / 72 * 1.35, texto);
    t.font = report::fontePadrao(pontos, negrito);
    return t;
}

// `f` runs when the band prints, not here, so whatever it captures must still exist then.
Text& nfseValor(Band& b, double x, double y, double w, std::function<QVariant()> f, double pontos = 8,
                bool negrito = true)
{
    Text& t = b.expression(x, y, w, pontos * 25.4 / 72 * 1.35, std::move(f));
    t.font = report::fontePadrao(pontos, negrito);
    return t;
}

Text& nfseTitulo(Band& b, double y, const QString& texto)
{
    Text& t = b.label(0, y, LarguraNFSe, 4.5, texto);
    t.font = report::fontePadrao(9, true);
    t.alignment = Qt::AlignHCenter | Qt::AlignTop;
    return t;
}

// A column the record lacks reads as empty text. This also lets the page print when the title or
// company was not found and its record is still empty.
QString textoRegistroNFSe(const Registro& r, const char* campo)
{
    const QString n = QLatin1String(campo);
    return r.Tem(n) ? r.Texto(n) : QString();
}

}

// The bands keep functions that capture `this` and pointers to m_titulo and m_empresa, so the
// object must stay at the same address for as long as its report is used.
TFRel_NFEletronicaServicoContratos::TFRel_NFEletronicaServicoContratos(db::Database& banco, qint64 chave2,
                                                                       const QString& logotipo)
    : QServicos({QStringLiteral("DescricaoServico"), QStringLiteral("Fatura"), QStringLiteral("ValorISS"),
                 QStringLiteral("ISS")}),
      m_banco(banco)
{
    QRNFSe.title = QStringLiteral("NFSe");
    QRNFSe.setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 8, 10, 8));
    // A title without a matching service row still prints its header and footer.
    QRNFSe.printIfEmpty = true;
    const QList<Registro> titulos = LerLinhasFiscais(banco, QStringLiteral("Contratos"), QStringLiteral("Chave2 = ?"),
                                                     {chave2}, QStringLiteral("Chave2"));
    if (!titulos.isEmpty()) m_titulo = titulos.first();
    // No filter is applied: the first company in the order of Empresa becomes the service
    // provider.
    const QList<Registro> empresas =
        LerLinhasFiscais(banco, QStringLiteral("Cad_Empresa"), QStringLiteral("1 = 1"), {}, QStringLiteral("Empresa"));
    if (!empresas.isEmpty()) m_empresa = empresas.first();
    const QString cliente = textoRegistroNFSe(m_titulo, "Cliente");
    const QList<Registro> clientes = LerLinhasFiscais(banco, QStringLiteral("Cad_Clientes"),
                                                      QStringLiteral("Cliente = ?"), {cliente}, QStringLiteral("Cliente"));
    if (!clientes.isEmpty()) {
        // The client's lookups of the contracts window: the billing address in reused columns.
        const Registro& c = clientes.first();
        // The client's values are written into m_titulo under the names the header reads,
        // replacing any the title had. Banco2, for example, arrives as EnderecoCobranca, which the
        // client section prints in its address line. A column the client's row lacks overwrites
        // with empty text.
        for (const auto& [de, para] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"CGC", "CGC"}, {"DSP", "DSP"}, {"Nome", "Nome"}, {"EMail", "EMail"}, {"Banco2", "EnderecoCobranca"},
                 {"RefPessoal1", "BairroCobranca"}, {"RefPessoal2", "CidadeCobranca"}, {"AG2", "UFCobranca"},
                 {"CC2", "CEPCobranca"}})
            m_titulo.Definir(QLatin1String(para), textoRegistroNFSe(c, de));
    }
    // The services are loaded before the bands are laid out, and QServicos must remain alive while
    // the report uses it, since the report gets its address.
    abrirQServicos(chave2);
    QRNFSe.setDataSource(&QServicos);
    cabecalho(logotipo);
    detalhe();
    rodape();
    ZerarCampos();
}

// The inner join drops a title whose service is not registered or is not marked 'T'; QServicos
// then stays empty. The columns are read by position, so the SELECT order matters: description,
// value, rate.
void TFRel_NFEletronicaServicoContratos::abrirQServicos(qint64 chave2)
{
    db::sql::Statement st = db::sql::exec(
        m_banco,
        QStringLiteral("SELECT Cad_Produtos.Descricao DescricaoServico, Contratos.Valor Fatura, Cad_Produtos.ISS "
                       "FROM Contratos INNER JOIN Cad_Produtos ON Contratos.Servico = Cad_Produtos.Produto "
                       "WHERE Cad_Produtos.Servico = 'T' AND Contratos.Chave2 = ?"),
        {chave2});
    while (st->next()) {
        // The ISS of the title as the documents declare it: the value times
        // the service's rate, rounded once to the cent.
        const Currency fatura =
            Currency::fromRaw(db::sql::fromDb(m_banco.backend(), db::FieldType::Money, st->value(1)).toLongLong());
        // A null rate becomes 0 and so gives no ISS. A value of 1000.00 at 2.5 gives 25.00. The
        // rate is read third but stored last, after the ISS, to match the columns of QServicos.
        const Exact aliquota = Exact::fromDouble(st->value(2).toDouble());
        QServicos.addRow({st->value(0), QVariant::fromValue(fatura),
                          QVariant::fromValue(fatura.percent(aliquota, arredondamento::ISSDoServico)), aliquota.toDouble()});
    }
}

// The detail event only ever adds, so preparing twice without this call would turn a total of
// 100.00 into 200.00. TotalNota, BaseISS and ValorISS read zero afterwards and must be read before
// it. The notes and the last-page flag are left alone.
void TFRel_NFEletronicaServicoContratos::ZerarCampos()
{
    m_total = Currency();
    m_base = Currency();
    m_iss = Currency();
    m_aliquota = Exact();
    m_item = 0;
}

void TFRel_NFEletronicaServicoContratos::cabecalho(const QString& logotipo)
{
    Band& b = QRNFSe.pageHeader();
    b.height = 88;
    b.box(0, 0, LarguraNFSe, 88, 0.3);
    // The municipality's logo; an empty frame when none is configured.
    b.box(1, 1, 34, 24, 0.2);
    if (!logotipo.isEmpty() && QFileInfo::exists(logotipo)) b.image(1.5, 1.5, 33, 23, logotipo);
    Text& t1 = nfseRotulo(b, 36, 4, 80, QStringLiteral("NFSE"), 16, true);
    t1.alignment = Qt::AlignHCenter | Qt::AlignTop;
    Text& t2 = nfseRotulo(b, 36, 13, 80, QStringLiteral("Nota Fiscal de Serviços Eletrônica"), 11, true);
    t2.alignment = Qt::AlignHCenter | Qt::AlignTop;
    // One framed box of the right-hand column. The value's function keeps the `campo` pointer,
    // which is why literals are passed.
    const auto caixa = [&](double y, const QString& titulo, const char* campo) {
        b.box(118, y, 71, 8.5, 0.2);
        nfseRotulo(b, 119, y + 0.3, 69, titulo, 6);
        nfseValor(b, 119, y + 3.6, 69, [this, campo] { return textoRegistroNFSe(m_titulo, campo); }, 9);
    };
    caixa(0.5, QStringLiteral("NÚMERO DA NOTA"), "NFSe");
    caixa(9, QStringLiteral("DATA E HORA DE EMISSÃO"), "DataHoraNfe");
    caixa(17.5, QStringLiteral("CÓDIGO DE VERIFICAÇÃO"), "ProtocoloNFSe");
    b.line(0, 26.5, LarguraNFSe);

    // Draws the provider and the client with one layout. `cliente` selects the column names, as
    // the two records name the same data differently: the municipal registration is
    // InscricaoMunicipal in the company's and DSP in the client's. `r` is kept until printing and
    // must point to a member, not to a local.
    const auto secao = [&](double y, const QString& titulo, const Registro* r, bool cliente) {
        nfseTitulo(b, y, titulo);
        const auto v = [this, r](const char* c) { return [this, r, c] { return QVariant(textoRegistroNFSe(*r, c)); }; };
        nfseRotulo(b, 2, y + 5, 20, QStringLiteral("CPF/CNPJ:"));
        nfseValor(b, 22, y + 5, 70, v("CGC"));
        nfseRotulo(b, 95, y + 5, 30, QStringLiteral("Inscrição Municipal:"));
        nfseValor(b, 126, y + 5, 62, v(cliente ? "DSP" : "InscricaoMunicipal"));
        nfseRotulo(b, 2, y + 10, 30, QStringLiteral("Nome/Razão Social:"));
        nfseValor(b, 32, y + 10, 156, v(cliente ? "Nome" : "RazaoSocial"));
        nfseRotulo(b, 2, y + 15, 18, QStringLiteral("Endereço:"));
        // The address line is filled when the header prints.
        nfseValor(b, 20, y + 15, 168, [this, r, cliente] {
            const char* e = cliente ? "EnderecoCobranca" : "Endereco";
            const char* ba = cliente ? "BairroCobranca" : "Bairro";
            const char* ce = cliente ? "CEPCobranca" : "CEP";
            // The separators are fixed, so they print even when a part of the address is empty.
            return QVariant(textoRegistroNFSe(*r, e) + QStringLiteral(" - ") + textoRegistroNFSe(*r, ba) +
                            QStringLiteral(" - CEP: ") + textoRegistroNFSe(*r, ce));
        });
        nfseRotulo(b, 2, y + 20, 14, QStringLiteral("Cidade:"));
        nfseValor(b, 16, y + 20, 70, v(cliente ? "CidadeCobranca" : "Cidade"));
        nfseRotulo(b, 88, y + 20, 8, QStringLiteral("UF:"));
        nfseValor(b, 96, y + 20, 10, v(cliente ? "UFCobranca" : "UF"));
        nfseRotulo(b, 108, y + 20, 12, QStringLiteral("EMail:"));
        nfseValor(b, 120, y + 20, 68, v(cliente ? "EMail" : "Email"));
        b.line(0, y + 26, LarguraNFSe);
    };
    secao(27.5, QStringLiteral("PRESTADOR DE SERVIÇOS"), &m_empresa, false);
    secao(54.5, QStringLiteral("TOMADOR DE SERVIÇOS"), &m_titulo, true);
    nfseTitulo(b, 82, QStringLiteral("DISCRIMINAÇÃO DOS SERVIÇOS"));
    // Item numbers restart on each page, as the header prints at the top of each; the money totals
    // are not touched and run through the whole invoice.
    b.afterPrint = [this](Band&) { m_item = 0; };
}

void TFRel_NFEletronicaServicoContratos::detalhe()
{
    Band& b = QRNFSe.detail();
    b.height = 5;
    // At least two digits: 3 prints 03, and 123 stays 123.
    nfseValor(b, 2, 0.5, 10, [this] { return QString::number(m_item).rightJustified(2, u'0'); }, 8, false);
    Text& d = b.field(13, 0.5, 140, 4, QStringLiteral("DescricaoServico"));
    d.font = report::fontePadrao(8);
    Text& f = b.field(155, 0.5, 33, 4, QStringLiteral("Fatura"), QStringLiteral("R$ #,##0.00"));
    f.font = report::fontePadrao(8);
    f.alignment = Qt::AlignRight | Qt::AlignTop;
    // Runs before the row prints, so the item number is already raised when its text is evaluated
    // and the first row shows 01. The amounts are added here too, ready for the footer below.
    b.beforePrint = [this](Band&, bool&) {
        ++m_item;
        const Currency fatura = QServicos.value(QStringLiteral("Fatura")).value<Currency>();
        const Currency iss = QServicos.value(QStringLiteral("ValorISS")).value<Currency>();
        m_total += fatura;
        // Only rows with ISS enter the base. Services of 100.00 at 5 and 50.00 at 0 give a total
        // of 150.00, a base of 100.00, an ISS of 5.00 and a rate of 5: the row without ISS doesn't
        // overwrite the rate.
        if (iss > Currency()) {
            m_base += fatura;
            m_aliquota = Exact::fromDouble(QServicos.value(QStringLiteral("ISS")).toDouble());
        }
        m_iss += iss;
    };
}

void TFRel_NFEletronicaServicoContratos::rodape()
{
    Band& b = QRNFSe.pageFooter();
    b.height = 62;
    b.box(0, 0, LarguraNFSe, 62, 0.3);
    // m_ultima is set by the band's beforePrint, so this text already knows whether its own page
    // is the last; on earlier pages it is empty.
    nfseValor(b, 2, 1, 186, [this] {
        return m_ultima ? QStringLiteral("VALOR TOTAL DA NOTA = ") + formato::FormatFloat(QStringLiteral("#,##0.00"), m_total.toDouble())
                        : QString();
    }, 10);
    b.line(0, 7, LarguraNFSe);
    Text& rc = nfseRotulo(b, 2, 8, 70, QStringLiteral("CÓDIGO DA ATIVIDADE PRESTADA"), 7);
    Text& vc = nfseValor(b, 72, 8, 100, [this] { return textoRegistroNFSe(m_empresa, "CNAE"); }, 8);
    b.line(0, 13, LarguraNFSe);
    // Five equal boxes of 38 mm, starting at 0, 38, 76, 114 and 152.
    const double w = LarguraNFSe / 5;
    const QStringList titulos = {QStringLiteral("VALOR TOTAL DAS DEDUÇÕES"), QStringLiteral("BASE DE CÁLCULO"),
                                 QStringLiteral("ALÍQUOTA (%)"), QStringLiteral("VALOR DO ISS (R$)"),
                                 QStringLiteral("CRÉDITO P/ ABATIMENTO DO IPTU")};
    // Holds the values of the second, third and fourth boxes so that beforePrint can hide them.
    // The first and last boxes print only their titles.
    QList<Text*> valores;
    for (int i = 0; i < 5; ++i) {
        b.box(i * w, 13, w, 10, 0.2);
        nfseRotulo(b, i * w + 1, 13.5, w - 2, titulos[i], 6);
    }
    valores << &nfseValor(b, 1 * w + 1, 17.5, w - 2, [this] {
        return formato::FormatFloat(QStringLiteral("#,##0.00"), m_base.toDouble());
    }, 9);
    // The rate as registered: 2,5 % prints 2,5, not 3 (nor the ISS in cents
    // worked back over the base).
    valores << &nfseValor(b, 2 * w + 1, 17.5, w - 2, [this] {
        return formato::FormatFloat(QStringLiteral("#,##0.####"),
                                    m_aliquota.rounded(arredondamento::AliquotaImpressaNFSe).toDouble());
    }, 9);
    valores << &nfseValor(b, 3 * w + 1, 17.5, w - 2, [this] {
        return formato::FormatFloat(QStringLiteral("#,##0.00"), m_iss.toDouble());
    }, 9);
    nfseTitulo(b, 24, QStringLiteral("OUTRAS INFORMAÇÕES"));
    b.box(1, 29, LarguraNFSe - 2, 32, 0.2);
    Text& notas = nfseValor(b, 2, 30, LarguraNFSe - 4, [this] { return m_notas.join(u'\n'); }, 7, false);
    // The default height fits a single line of 7 pt, about 3.3 mm; the notes take several and get
    // 30 of the frame's 32 mm.
    notas.rect.setHeight(30);
    notas.wordWrap = true;
    // rc, vc and the pointers in `valores` refer to texts belonging to the band, not to locals of
    // rodape(), so they can still be used when the event runs. Visibility is set in both
    // directions each time, because the same texts serve every page.
    b.beforePrint = [this, &rc, &vc, valores](Band&, bool&) {
        // Only the last page carries the totals and the notes.
        m_ultima = QServicos.eof();
        rc.visible = vc.visible = m_ultima;
        for (Text* t : valores) t->visible = m_ultima;
        // The list is rebuilt for each page; otherwise the continuation text of page one would
        // remain above the notes of the last. After a preparation, Observacoes() returns what the
        // last footer left here.
        m_notas.clear();
        if (!m_ultima) {
            m_notas << TextoContinua;
            return;
        }
        m_notas << QStringLiteral("Esta NFS-e foi emitida com respaldo nas Leis 17.407/2008 e 17.408/2008");
        // A company marked T gets three more notes, four in all; any other value leaves the single
        // one above.
        if (textoRegistroNFSe(m_empresa, "Simples") == u"T")
            m_notas << QStringLiteral("O ISS desta NFS-e deverá ser recolhido através do Documento de Arrecadação do "
                                      "Simples Nacional(DAS).")
                    << QStringLiteral("Documento Emitido por ME ou EPP optante pelo SIMPLES NACIONAL, não gera direito "
                                      "a crédito Fiscal de ICMS, de ISS e de IPI.")
                    << QStringLiteral("O crédito gerado para abatimento do IPTU estará disponivél somente após o "
                                      "recolhimento do SIMPLES NACIONAL.");
    };
}

}
