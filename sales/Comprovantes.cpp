/*
 * Reads the data of sale receipts and instalment booklets from the database and lays it out as
 * fixed-width text for a printer. The Ler functions fill plain structs, and the Layout functions
 * write these to an ImpressaoTexto without touching the database. Small helpers pad and format the
 * pieces, and the widths in each line must add up to the width of its form, 54 or 58 columns for
 * the receipts. Quantities arrive negative, as stock exits, and are negated wherever they are
 * printed or totalled.
 */
#include "sales/Comprovantes.h"

#include "platform/base/Exact.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "sales/Arredondamentos.h"
#include "sales/CounterSale.h"

namespace sales {

namespace {

QString fmtCp(const char* padrao, const QVariant& v) { return formato::Format(QString::fromLatin1(padrao), {v}); }
QString moedaCp(Currency c) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(c)}); }
QString moedaLarguraCp(const char* padrao, Currency c) { return fmtCp(padrao, QVariant::fromValue(c)); }
// Builds the mask first: a width of 46 turns the pattern into "%46s", which pads on the left.
// Callers that need a hard limit cut the text with left().
QString alinharCp(int largura, const QString& texto) { return formato::Format(QStringLiteral("%%1s").arg(largura), {texto}); }
// The minus in the mask pads on the right instead, so the next column starts at a fixed place.
QString esquerdaCp(int largura, const QString& texto) { return formato::Format(QStringLiteral("%-%1s").arg(largura), {texto}); }

// The converted value is the amount's raw integer, so it never passes through a double. A value
// that converts to nothing becomes zero.
Currency moedaCpLida(db::Backend b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b, db::FieldType::Money, v);
    return c.isValid() ? Currency::fromRaw(c.toLongLong()) : Currency();
}

// -Qtd × Preco as the line prints it ("%m": to the cent, halves to even).
Currency totalItemCp(const ItemComprovante& i) { return ValorDaLinha(i.preco, -i.qtd); }

void linhaCRCp(ImpressaoTexto& t, int n = 1)
{
    for (int i = 0; i < n; ++i) t.LinhaEmBranco();
}
// Condensed mode stays on until normalCp; a layout that leaves it on would pass it to whatever
// prints next on the same output.
void condensadoCp(ImpressaoTexto& t)
{
    t.CondensadoLiga();
    t.FimLinha();
}
void normalCp(ImpressaoTexto& t)
{
    t.CondensadoDesliga();
    t.FimLinha();
}

// Leaves the printer in condensed mode, which the item columns of the callers rely on; each caller
// ends with normalCp. The client line is left out when there is no client.
void cabecalhoCupomCp(ImpressaoTexto& t, const EmpresaComprovante& e, const QString& numero, const DadosCupom& d)
{
    condensadoCp(t);
    t.Linha(numero);
    linhaCRCp(t);
    t.Linha(e.RazaoSocial);
    t.Linha(e.Endereco);
    t.Linha(e.Bairro + QStringLiteral(" - ") + e.Cidade);
    linhaCRCp(t);
    t.Linha(QStringLiteral("Vendedor - ") + d.vendedor);
    linhaCRCp(t);
    if (!d.cliente.isEmpty()) t.Linha(QStringLiteral("Cliente - ") + d.cliente);
    normalCp(t);
    t.Linha(QStringLiteral("     Descricao das mercadorias"));
    condensadoCp(t);
}

// Subtotal, discount and total; `largura` 46 (54 columns) or 50 (58).
void totaisCupomCp(ImpressaoTexto& t, const DadosCupom& d, Currency subtotal, int largura)
{
    t.Linha(QStringLiteral("Subtotal") + alinharCp(largura, moedaCp(subtotal)));
    Currency total = subtotal;
    // A percentage wins over a money discount when both are set, and only one of them is printed.
    // For example, 7.5 % off 33.33 leaves 30.83025, printed as 30.83.
    if (d.percentual > 0) {
        t.Linha(QStringLiteral("Desconto") + alinharCp(largura, fmtCp("%n", d.percentual)) + QStringLiteral(" %"));
        // subtotal - P × subtotal / 10000 (P the percentage in hundredths),
        // as "%m" prints it.
        total = subtotal.percentAdded(-Exact::fromDouble(d.percentual).rounded(arredondamento::PercentualDoCupom),
                                      arredondamento::TotalDoCupom);
    } else if (d.desconto > Currency()) {
        t.Linha(QStringLiteral("Desconto") + alinharCp(largura, moedaCp(d.desconto)));
        total = subtotal - d.desconto;
    }
    // "Total" is three letters shorter than "Subtotal", so three more columns keep the amounts
    // aligned: 8 + 46 and 5 + 49 both make 54.
    t.Linha(QStringLiteral("Total") + alinharCp(largura + 3, moedaCp(total)));
}

// Prints only the methods with a positive amount. The width given is for "Dinheiro"; the other two
// words are one letter shorter and get one column more.
void pagamentosCp(ImpressaoTexto& t, Currency dinheiro, Currency cheques, Currency cartoes, int largura)
{
    if (dinheiro > Currency()) t.Linha(QStringLiteral("Dinheiro") + alinharCp(largura, moedaCp(dinheiro)));
    if (cheques > Currency()) t.Linha(QStringLiteral("Cheques") + alinharCp(largura + 1, moedaCp(cheques)));
    if (cartoes > Currency()) t.Linha(QStringLiteral("Cartoes") + alinharCp(largura + 1, moedaCp(cartoes)));
}

QString dataCp(const QDateTime& d) { return formato::DataBR(d.date()); }
// In this mask "nn" stands for the minutes, since "mm" means the month.
QString horaCp(const QDateTime& d) { return formato::FormatDateTime(QStringLiteral("hh:nn:ss"), d.time()); }

}

EmpresaComprovante LerEmpresaComprovante(db::Database& banco)
{
    EmpresaComprovante e;
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT RazaoSocial, Endereco, Bairro, Cidade, UF, Fone, Email, CGC, Inscricao, Mensagem "
                              "FROM Cad_Empresa"));
    if (st->next()) {
        // The pointers follow the column order of the SELECT, and the loop's 10 is their count; a
        // new column has to be added in all three places. Without a company row the fields stay
        // empty.
        QString* campos[] = {&e.RazaoSocial, &e.Endereco, &e.Bairro, &e.Cidade, &e.UF,
                             &e.Fone,        &e.Email,    &e.CGC,    &e.Inscricao, &e.Mensagem};
        for (int i = 0; i < 10; ++i) *campos[i] = st->value(i).toString();
    }
    // A false from next() can mean a failed fetch as well as no row, so the check comes after
    // reading.
    db::sql::checkFetch(*st);
    return e;
}

// Lines of the same day, product and price, with the same client and seller, are merged: exits of
// -2 and -3 come back as one item of -5. The left joins keep lines whose product, client or seller
// has no register entry. A key without "Saída" lines gives an empty result.
VendaComprovante LerVendaComprovante(db::Database& banco, const QString& chave)
{
    VendaComprovante v;
    const db::Backend b = banco.backend();
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT e.Produto, p.Descricao, e.Preco, SUM(e.Quantidade), e.Cliente, c.Nome, c.Fantasia, "
                       "c.Endereco, c.Bairro, c.Cidade, c.UF, c.Fone, c.CGC, c.Inscricao, s.Nome, e.Data "
                       "FROM Estoque e "
                       "LEFT JOIN Cad_Produtos p ON p.Produto = e.Produto "
                       "LEFT JOIN Cad_Clientes c ON c.Cliente = e.Cliente "
                       "LEFT JOIN Cad_Vendedor s ON s.Vendedor = e.Vendedor "
                       "WHERE e.Chave1 = ? AND e.Tipo = ? "
                       "GROUP BY e.Data, e.Produto, p.Descricao, e.Preco, e.Cliente, c.Nome, c.Fantasia, c.Endereco, "
                       "c.Bairro, c.Cidade, c.UF, c.Fone, c.CGC, c.Inscricao, s.Nome "
                       "ORDER BY e.Data, e.Produto, e.Preco"),
        {chave, QStringLiteral("Saída")});
    bool primeira = true;
    while (st->next()) {
        v.itens << ItemComprovante{st->value(0).toString(), st->value(1).toString(), st->value(3).toDouble(),
                                   moedaCpLida(b, st->value(2))};
        // Client and seller are taken from the first row alone, since they serve as the heading of
        // the whole sale.
        if (primeira) {
            primeira = false;
            ClienteComprovante& c = v.cliente;
            c.codigo = st->value(4).toString();
            QString* campos[] = {&c.nome, &c.fantasia, &c.endereco, &c.bairro, &c.cidade,
                                 &c.uf,   &c.fone,     &c.cgc,      &c.inscricao};
            // Columns 5 to 13 are the client's, in the order of the pointers above; column 14 is
            // the seller's name.
            for (int i = 0; i < 9; ++i) *campos[i] = st->value(5 + i).toString();
            v.vendedor = st->value(14).toString();
        }
    }
    db::sql::checkFetch(*st);
    return v;
}

void LayoutCupom54(ImpressaoTexto& t, const EmpresaComprovante& e, const DadosCupom& d)
{
    cabecalhoCupomCp(t, e, QStringLiteral("Cupom n. ") + d.chave, d);
    t.Linha(QStringLiteral("Descricao                      Qtd      Unit     Total"));
    Currency subtotal;
    for (const ItemComprovante& i : d.itens) {
        const Currency total = totalItemCp(i);
        // Adds the line totals already rounded to the cent, so the subtotal matches the printed
        // column. A quantity of 0.5 at 0.25 gives 0.125, which counts as 0.12.
        subtotal += total;
        // The columns are 28 + 6 + 10 + 10 = 54 wide. The description is cut at 26 to leave two
        // blanks before the quantity.
        t.Linha(esquerdaCp(28, i.descricao.left(26)) + fmtCp("%6n", -i.qtd) + moedaLarguraCp("%10m", i.preco) +
                moedaLarguraCp("%10m", total));
        // The overflow gets one extra line, so at most 52 characters of a description are printed.
        if (i.descricao.size() > 26) t.Linha(esquerdaCp(28, i.descricao.mid(26, 26)));
    }
    t.Linha(alinharCp(54, QStringLiteral("----------")));
    totaisCupomCp(t, d, subtotal, 46);
    linhaCRCp(t);
    pagamentosCp(t, d.dinheiro, d.cheques, d.cartoes, 46);
    linhaCRCp(t);
    t.Linha(alinharCp(54, dataCp(d.agora)));
    t.Linha(alinharCp(54, horaCp(d.agora)));
    linhaCRCp(t);
    t.Linha(e.Mensagem);
    linhaCRCp(t, 15);
    normalCp(t);
}

void LayoutCupom58(ImpressaoTexto& t, const EmpresaComprovante& e, const DadosCupom& d)
{
    cabecalhoCupomCp(t, e, QStringLiteral("N. ") + d.chave, d);
    t.Linha(QStringLiteral("Referencia Descricao               Qtd      Unit     Total"));
    Currency subtotal;
    for (const ItemComprovante& i : d.itens) {
        const Currency total = totalItemCp(i);
        subtotal += total;
        t.Linha(esquerdaCp(11, i.produto.left(12)) + esquerdaCp(21, i.descricao.left(20)) + fmtCp("%6n", -i.qtd) +
                moedaLarguraCp("%10m", i.preco) + moedaLarguraCp("%10m", total));
        // Twelve blanks skip the product code; the description goes on for 20 more characters and
        // is then cut.
        if (i.descricao.size() > 20) t.Linha(QString(12, u' ') + esquerdaCp(20, i.descricao.mid(20, 20)));
    }
    t.Linha(alinharCp(58, QStringLiteral("----------")));
    totaisCupomCp(t, d, subtotal, 50);
    linhaCRCp(t);
    pagamentosCp(t, d.dinheiro, d.cheques, d.cartoes, 50);
    linhaCRCp(t);
    // The change line appears even when the change is zero; type "2" has none and ends with a page
    // eject instead.
    if (d.tipo != u"2") t.Linha(QStringLiteral("Troco") + alinharCp(53, moedaCp(d.troco)));
    linhaCRCp(t);
    t.Linha(alinharCp(58, dataCp(d.agora)));
    t.Linha(alinharCp(58, horaCp(d.agora)));
    linhaCRCp(t);
    t.Linha(e.Mensagem);
    linhaCRCp(t, 15);
    normalCp(t);
    if (d.tipo == u"2") {
        t.SaltoPagina();
        t.FimLinha();
    }
}

// Unlike the other receipts, this one reads neither the percentage nor the money discount:
// subtotal and total are the same sum of the lines. Each item takes one line, with its description
// cut at 20 characters.
void LayoutReimpressao58(ImpressaoTexto& t, const EmpresaComprovante& e, const DadosCupom& d)
{
    cabecalhoCupomCp(t, e, QStringLiteral("Cupom n. ") + d.chave, d);
    t.Linha(QStringLiteral("Descricao                          Qtd      Unit     Total"));
    Currency subtotal;
    for (const ItemComprovante& i : d.itens) {
        const Currency total = totalItemCp(i);
        subtotal += total;
        t.Linha(esquerdaCp(12, i.produto.left(12)) + esquerdaCp(20, i.descricao.left(20)) + fmtCp("%6n", -i.qtd) +
                moedaLarguraCp("%10m", i.preco) + moedaLarguraCp("%10m", total));
    }
    t.Linha(alinharCp(58, QStringLiteral("----------")));
    t.Linha(QStringLiteral("Subtotal") + alinharCp(50, moedaCp(subtotal)));
    t.Linha(QStringLiteral("Total") + alinharCp(53, moedaCp(subtotal)));
    linhaCRCp(t);
    pagamentosCp(t, d.dinheiro, d.cheques, d.cartoes, 50);
    linhaCRCp(t);
    t.Linha(alinharCp(58, dataCp(d.agora)));
    linhaCRCp(t);
    t.Linha(e.Mensagem);
    linhaCRCp(t, 15);
    normalCp(t);
}

// Prints the whole form once per copy, so zero copies print nothing. The heading is in normal type
// and the item table in condensed, because its rows are 135 columns wide while the heading's rule
// is 80.
void LayoutCupomPendencia(ImpressaoTexto& t, const EmpresaComprovante& e, const DadosCupomPendencia& d)
{
    const ClienteComprovante& c = d.venda.cliente;
    int contador = 0;   // once for the whole printout: it carries from copy to copy
    for (int copia = 0; copia < d.copias; ++copia) {
        t.Linha(e.RazaoSocial);
        t.Linha(e.Endereco + QStringLiteral(" - ") + e.Bairro + QStringLiteral(" - ") + e.Cidade + QStringLiteral(" - ") + e.UF);
        t.Linha(QStringLiteral("Fone: ") + esquerdaCp(18, e.Fone) + QStringLiteral("Email: ") + esquerdaCp(20, e.Email) +
                QStringLiteral("  CNPJ: ") + esquerdaCp(27, e.CGC));
        t.Linha(QString(80, u'-'));
        normalCp(t);
        t.Linha(QStringLiteral("Orcamento n.: ") + d.chave + QStringLiteral("       Emissao: ") + dataCp(d.agora) +
                QStringLiteral(" - ") + horaCp(d.agora));
        t.Linha(QStringLiteral("Cliente: ") + c.codigo + QStringLiteral(" - ") + esquerdaCp(36, c.nome.left(36)) + u'(' +
                esquerdaCp(26, c.fantasia.left(26)) + u')');
        t.Linha(QStringLiteral("Endereco: ") + esquerdaCp(40, c.endereco) + QStringLiteral("Bairro: ") + c.bairro);
        t.Linha(QStringLiteral("Cidade: ") + esquerdaCp(18, c.cidade) + QStringLiteral("UF: ") + c.uf + QStringLiteral(" Fone: ") +
                esquerdaCp(10, c.fone) + QStringLiteral(" Inscricao: ") + esquerdaCp(17, c.inscricao));
        // The seller's name is printed twice, as the form has always shown it.
        t.Linha(QStringLiteral("CNPJ: ") + c.cgc + QStringLiteral(" - Vendedor: ") + d.venda.vendedor + QStringLiteral(" - ") +
                d.venda.vendedor);
        linhaCRCp(t);
        condensadoCp(t);
        t.Linha(QStringLiteral("Codigo          Descricao                                                             "
                               "Quantidade            Preco(R$)         Total(R$)"));
        // Declared inside the loop so that each copy starts its totals from zero, unlike the line
        // counter.
        double quantidade = 0;
        Currency valor;
        for (const ItemComprovante& i : d.venda.itens) {
            const Currency total = totalItemCp(i);
            quantidade += -i.qtd;
            valor += total;
            // Code, description, gap and quantity take 16 + 55 + 12 + 13 = 96 columns, and price
            // and total bring the row to 135. The dashes and the totals row below use the same two
            // stops, 6 + 90 or 30 + 66, then 39.
            t.Linha(esquerdaCp(16, i.produto) + esquerdaCp(55, i.descricao) + QString(12, u' ') +
                    alinharCp(13, fmtCp("%8.3n", -i.qtd)) + QString(7, u' ') + alinharCp(14, moedaCp(i.preco)) +
                    alinharCp(18, moedaCp(total)));
            ++contador;
            // Without a page length set nothing pages: a 0 would throw a page after every line.
            if (d.qtdLinhas > 0 && contador > d.qtdLinhas) {
                t.SaltoPagina();
                t.FimLinha();
                linhaCRCp(t, 4);
                contador = 0;
            }
        }
        t.Linha(QStringLiteral("------") + alinharCp(90, QStringLiteral("----------")) + alinharCp(39, QStringLiteral(" ------------")));
        // The first figure is the number of item rows after merging, not the number of units sold.
        t.Linha(esquerdaCp(30, QString::number(d.venda.itens.size())) + alinharCp(66, fmtCp("%10.3n", quantidade)) +
                alinharCp(39, moedaCp(valor)));
        normalCp(t);
        // Fills a short list up to ten lines so the message lands lower on the form: a single copy
        // with three items gets seven blank lines. A counter of ten or more adds none.
        if (contador < 10) linhaCRCp(t, 10 - contador);
        t.Linha(e.Mensagem);
        linhaCRCp(t, 2);
    }
}

// Each instalment takes 13 lines, blank ones included, and prints every value twice side by side.
// The blank lines set the vertical position on the form, so adding or removing one shifts
// everything after it, including the following instalments.
void LayoutParcelaCarne(ImpressaoTexto& t, const QString& cliente, const ParcelaCarne& p)
{
    // Padding to at least 50 characters makes the first half a full 30, so its second copy starts
    // at a fixed column; text beyond 60 is dropped.
    const QString l = esquerdaCp(50, p.documento + QStringLiteral(" - ") + cliente).left(60);
    const QString v = esquerdaCp(30, moedaCp(p.valor)).left(30);
    // The month's name in Portuguese on every workstation; three blanks
    // after the day and five before the year, as the booklet's form has them.
    const QString data = p.vencimento.toString(QStringLiteral("dd")) + QStringLiteral("   ") +
                         formato::FormatDateTime(QStringLiteral("mmmm"), p.vencimento) + QStringLiteral("     ") +
                         p.vencimento.toString(QStringLiteral("yyyy"));
    const QString d = esquerdaCp(30, data).left(30);
    linhaCRCp(t);
    t.Linha(QStringLiteral("      ") + l.left(30) + QStringLiteral("  ") + l.left(30));
    t.Linha(QStringLiteral("      ") + l.mid(30, 30) + QStringLiteral("  ") + l.mid(30, 30));
    linhaCRCp(t, 4);
    // The amount is already padded to 30, so these widths act as margins: 59 leaves 29 blanks
    // before the first copy and 34 leaves 4 before the second. The date line works the same way,
    // with 16 and 3.
    t.Linha(alinharCp(59, v) + alinharCp(34, v));
    linhaCRCp(t, 3);
    t.Linha(alinharCp(46, d) + alinharCp(33, d));
    linhaCRCp(t);
}

// All instalments go out in a single print call. The optional callback runs before each one is
// laid out.
bool ImprimirCarne(const QString& porta, const textprint::MapaPortas* portas, const QString& cliente, const QList<ParcelaCarne>& parcelas,
                   const std::function<void()>& antesDaParcela)
{
    return ImprimirTexto(porta, portas, TabelaAcentos::Pares16, [&](ImpressaoTexto& t) {
        for (const ParcelaCarne& p : parcelas) {
            if (antesDaParcela) antesDaParcela();
            LayoutParcelaCarne(t, cliente, p);
        }
    });
}

QList<ParcelaCarne> LerParcelasCarne(db::Database& banco, const QList<qint64>& ids, QString* cliente)
{
    QList<ParcelaCarne> r;
    const db::Backend b = banco.backend();
    // One query per id keeps the booklet in the order of the list. An id without a receivable is
    // skipped, and a repeated id gives a repeated instalment.
    for (qint64 id : ids) {
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT r.Documento, r.Vencimento, r.Valor2, c.Nome FROM CAReceber r "
                           "LEFT JOIN Cad_Clientes c ON c.Cliente = r.Cliente WHERE r.Chave2 = ?"),
            {QVariant(qlonglong(id))});
        if (st->next()) {
            const QVariant venc = db::sql::fromDb(b, db::FieldType::Date, st->value(1));
            r << ParcelaCarne{st->value(0).toString(), venc.toDate(), moedaCpLida(b, st->value(2))};
            // The first name found that is not empty is kept, and a name the caller already filled
            // in is left alone. The pointer may be null when the name is not wanted.
            if (cliente && cliente->isEmpty()) *cliente = st->value(3).toString();
        }
        db::sql::checkFetch(*st);
    }
    return r;
}

}
