/*
 * Gathers a sale and draws it on the pre-printed invoice form. ImprimirPendencia takes the
 * window's state through LerNota, which adds the client's row and the products' units; Imprimir
 * builds a TFRel_NF14P from the result and hands it to Saida(). The constructor copies the lines
 * into a memory data source and places texts by position in the title, detail and footer bands.
 * Some texts are fixed at that moment, while others are functions run as the bands print, and
 * these see the ICMS totals that the detail band's event grows row by row.
 */
#include "fiscal/URel_NF14P.h"

#include "fiscal/Arredondamentos.h"
#include "fiscal/URel_RegistroEntrada.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"
#include "sales/UPendencias.h"

#include <QHash>

namespace fiscal::nf14p {

// Units are looked up once per product and kept in `unidades`, so three lines of one product cost
// one query. totalProdutos is stored as given, not recomputed from the lines.
NotaNF14P LerNota(db::Database& banco, const QString& cliente, const QList<qint64>& linhas, Currency totalProdutos,
                  const sales::DadosNF14P& dados, const QDate& data)
{
    NotaNF14P n;
    n.dados = dados;
    n.cliente = sales::LerClienteNota(banco, cliente);
    n.totalProdutos = totalProdutos;
    n.data = data;
    QHash<QString, QString> unidades;
    for (const sales::LinhaNota& l : sales::LerLinhasNota(banco, linhas)) {
        if (!unidades.contains(l.produto)) {
            const db::sql::Statement q = db::sql::exec(
                banco, QStringLiteral("SELECT Unidade FROM Cad_Produtos WHERE Produto = ?"), {l.produto});
            // A product without a row gets an empty unit, and that result is kept too, so its next
            // line does not query again.
            unidades.insert(l.produto, q->next() ? q->value(0).toString() : QString());
            db::sql::checkFetch(*q);
        }
        // The quantity keeps its stored sign, negative for an exit; the report turns the sign when
        // it prints and when it sums.
        n.linhas.append({l.produto, l.descricao, unidades.value(l.produto), l.quantidade, l.preco, l.icms});
    }
    return n;
}

// The function lives in a static and is returned by reference, so assigning to Saida() redirects
// the Imprimir calls that follow.
std::function<bool(report::Report&, QString*)>& Saida()
{
    static std::function<bool(report::Report&, QString*)> saida = [](report::Report& r, QString* erro) {
        return r.printDirect({}, 1, erro);
    };
    return saida;
}

// Nothing is returned to the caller: a failure ends in the message, with a general text when the
// output gave no reason.
void Imprimir(const NotaNF14P& nota)
{
    TFRel_NF14P rel(nota);
    QString erro;
    if (!Saida()(rel, &erro))
        ui::ErroPadrao(erro.isEmpty() ? QStringLiteral("Não foi possível imprimir a nota fiscal.") : erro);
}

void ImprimirPendencia(TFPendencias& janela, const sales::DadosNF14P& dados)
{
    Imprimir(LerNota(janela.Banco(), janela.Cliente.codigo, sales::LinhasListadas(janela.Banco(), janela.Filtro()),
                     janela.Estado.TotalPendencia, dados, TFPendencias::Hoje()));
}

}

namespace {
QFont fonteTimesNF(double pontos) { return fiscal::FonteRegistro(false, pontos); }

QString moedaNF(Currency v) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(v)}); }

// A box of the form: its place in the band (mm), font and alignment.
report::Text& caixaNF(report::Band& b, double x, double y, double w, const QString& texto, const QFont& fonte,
                      Qt::Alignment a = Qt::AlignLeft)
{
    // Points to millimetres, plus 30 % for the line: 10 pt is 3.53 mm and gives a box of about
    // 4.59 mm. The font must have its size in points, since Qt's pointSizeF() returns -1 for one
    // sized in pixels.
    const double altura = fonte.pointSizeF() * 25.4 / 72.0 * 1.3;
    report::Text& t = b.label(x, y, w, altura, texto);
    t.font = fonte;
    t.alignment = a | Qt::AlignTop;
    return t;
}

// For values known only while printing: the box starts with an empty text and the function
// supplies its content when the band prints.
report::Text& caixaNF(report::Band& b, double x, double y, double w, std::function<QVariant()> valor,
                      const QFont& fonte, Qt::Alignment a = Qt::AlignLeft)
{
    report::Text& t = caixaNF(b, x, y, w, QString(), fonte, a);
    t.expression = std::move(valor);
    return t;
}
}

TFRel_NF14P::TFRel_NF14P(const fiscal::nf14p::NotaNF14P& nota)
    : m_nota(nota),
      m_linhas({QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("Unidade"),
                QStringLiteral("Quantidade"), QStringLiteral("Preco"), QStringLiteral("ICMS")})
{
    title = QStringLiteral("Nota fiscal");
    // Of the 285 mm between the top and bottom margins, the title takes 97.1 and the footer 99.5.
    // The 88.4 left hold 23 detail rows of 3.7 mm, so a change to any of these heights changes how
    // many lines fit.
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(3, 2, 7, 10));
    // The values must follow the column order given to m_linhas in the initialiser list, because
    // the row carries no names.
    for (const fiscal::nf14p::LinhaNF14P& l : m_nota.linhas)
        m_linhas.addRow({l.produto, l.descricao, l.unidade, l.quantidade, QVariant::fromValue(l.preco), l.icms});
    setDataSource(&m_linhas);

    // The bands' functions run after the constructor has returned, so they reach the invoice
    // through `this` and m_nota; these locals serve only the texts fixed here.
    const fiscal::nf14p::NotaNF14P& n = m_nota;
    const sales::ClienteNota& c = n.cliente;
    const QString data = formato::DataBR(n.data);
    const QFont times10 = fonteTimesNF(10), times9 = fonteTimesNF(9), times8 = fonteTimesNF(8);

    report::Band& t = titleBand();
    t.height = 97.1;
    caixaNF(t, 132.6, 0.0, 3.7, QStringLiteral("X"), report::fontePadrao(14));
    caixaNF(t, 177.4, 5.1, 21.0, n.dados.documento, times10, Qt::AlignHCenter);
    const QString operacao = QStringLiteral("Venda merc. adquirida ou recebida de terceiro");
    // The two operations are independent: a sale with both kinds of goods prints both rows, 3.1 mm
    // apart.
    if (n.dados.cfopNormal) {
        caixaNF(t, 0.0, 31.8, 59.5, operacao, times9);
        caixaNF(t, 64.3, 31.8, 18.8, QStringLiteral("5.102"), times9);
    }
    if (n.dados.cfopSubstituicao) {
        caixaNF(t, 0.0, 34.9, 59.5, operacao, times9);
        caixaNF(t, 64.3, 34.9, 18.8, QStringLiteral("5.405"), times9);
    }
    caixaNF(t, 0.0, 45.7, 115.8, c.Nome, times10);
    caixaNF(t, 135.9, 45.7, 40.4, c.CGC, times10);
    caixaNF(t, 179.1, 45.7, 21.0, data, times10, Qt::AlignHCenter);
    caixaNF(t, 0.0, 53.3, 83.2, c.Endereco, times10);
    caixaNF(t, 99.9, 53.3, 49.1, c.Bairro, times10);
    caixaNF(t, 154.1, 53.3, 23.5, c.CEP, times10);
    caixaNF(t, 179.1, 53.3, 21.0, data, times10, Qt::AlignHCenter);
    caixaNF(t, 0.0, 62.7, 47.6, c.Cidade, times10);
    caixaNF(t, 72.8, 62.7, 37.5, c.Fone, times10);
    caixaNF(t, 115.1, 62.7, 5.7, c.UF, times10);
    caixaNF(t, 135.9, 62.7, 42.1, c.Inscricao, times10);
    // Four instalment boxes, two to a row; further instalments do not print.
    struct CaixaParcela {
        double documento, valor, vencimento, topo;
    };
    static const CaixaParcela parcelas[] = {{32.2, 61.0, 89.7, 74.1},
                                            {118.5, 147.3, 177.8, 74.1},
                                            {32.2, 61.0, 89.7, 79.2},
                                            {118.5, 147.3, 177.8, 79.2}};
    // Stops at four boxes or at the last receipt, whichever comes first. The third receipt (i = 2)
    // goes to the left box of the second row, at 32.2 and 79.2 mm.
    for (int i = 0; i < 4 && i < n.dados.recebimentos.size(); ++i) {
        const sales::RecebimentoNota& r = n.dados.recebimentos[i];
        const CaixaParcela& p = parcelas[i];
        caixaNF(t, p.documento, p.topo, 17.1, r.documento, times8);
        caixaNF(t, p.valor, p.topo, 20.5, moedaNF(r.valor), times8, Qt::AlignRight);
        caixaNF(t, p.vencimento, p.topo, 20.5, formato::DataBR(r.vencimento), times8, Qt::AlignHCenter);
    }
    // Clears the exact sums together with the rounded ones. If m_base kept its value, the first
    // detail row would bring the old total back into BaseICMS.
    t.afterPrint = [this](report::Band&) {
        BaseICMS = ValorICMS = ValorIPI = Currency();
        m_base = m_icms = Exact();
    };

    report::Band& d = detail();
    d.height = 3.7;
    const QFont arial7 = report::fontePadrao(7);
    // The function keeps only the pointer to the name, so `nome` must be a string literal or
    // something else that outlives the report.
    const auto campo = [this](const char* nome) { return [this, nome] { return field(QString::fromLatin1(nome)); }; };
    // Price × quantity, exact; printed rounded once to the cent.
    const auto valorLinha = [this] {
        // The minus turns a stored exit into a positive amount: price 10.00 and quantity -3 give
        // 30.00.
        return Exact(field(QStringLiteral("Preco")).value<Currency>()) * -Exact::fromDouble(field(QStringLiteral("Quantidade")).toDouble());
    };
    caixaNF(d, 0.0, 0, 20.5, campo("Produto"), arial7);
    caixaNF(d, 20.3, 0, 79.8, campo("Descricao"), arial7);
    caixaNF(d, 113.0, 0, 8.5, campo("Unidade"), arial7, Qt::AlignRight);
    caixaNF(d, 131.0, 0, 14.4,
            [this] {
                return formato::Format(QStringLiteral("%8.3f"), {-field(QStringLiteral("Quantidade")).toDouble()});
            },
            arial7, Qt::AlignRight);
    caixaNF(d, 147.3, 0, 18.8, campo("Preco"), arial7, Qt::AlignRight).mask = QStringLiteral("#,##0.00 ");
    caixaNF(
        d, 174.8, 0, 20.5,
        [valorLinha] { return moedaNF(valorLinha().toCurrency(fiscal::arredondamento::ValorImpressoNF)); }, arial7,
        Qt::AlignRight);
    caixaNF(d, 195.4, 0, 5.3, campo("ICMS"), arial7, Qt::AlignRight);
    // The running totals grow once the line has its place, so a page's
    // footer sums exactly the lines above it.
    d.afterPrint = [this, valorLinha](report::Band&) {
        // The sums take the unrounded line value. Two lines of 0.125 add up to 0.25, which adding
        // already rounded cents would miss.
        const Exact v = valorLinha();
        m_base += v;
        // The rate is a percentage, hence the division by 100: a line of 30.00 at 18 adds 5.40.
        m_icms += v * Exact::fromDouble(field(QStringLiteral("ICMS")).toDouble()) / 100;
        BaseICMS = m_base.toCurrency(fiscal::arredondamento::ValorImpressoNF);
        ValorICMS = m_icms.toCurrency(fiscal::arredondamento::ValorImpressoNF);
    };

    report::Band& r = pageFooter();
    r.height = 99.5;
    // Base and ICMS are functions because they differ from page to page; the products' total
    // beside them is a fixed text, the same on every footer.
    caixaNF(r, 0.0, 3.4, 30.7, [this] { return moedaNF(BaseICMS); }, times10, Qt::AlignRight);
    caixaNF(r, 35.6, 3.4, 25.6, [this] { return moedaNF(ValorICMS); }, times10, Qt::AlignRight);
    caixaNF(r, 170.6, 3.4, 25.6, moedaNF(n.totalProdutos), times10, Qt::AlignRight);
    caixaNF(r, 123.6, 11.9, 23.5, [this] { return moedaNF(ValorIPI); }, times10, Qt::AlignRight);
    caixaNF(r, 170.6, 11.9, 25.6, [this] { return moedaNF(m_nota.totalProdutos + ValorIPI); }, times10,
            Qt::AlignRight);
    caixaNF(r, 108.5, 25.4, 1.9, QStringLiteral("1"), times10);
    caixaNF(r, 132.1, 72.8, 28.6, data, times10, Qt::AlignHCenter);
    caixaNF(r, 134.2, 81.3, 41.7, n.dados.selo, times10, Qt::AlignHCenter);
    caixaNF(r, 174.0, 93.1, 21.0, n.dados.documento, times10, Qt::AlignRight);
}
