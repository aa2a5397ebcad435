/*
 * Takes the numbers of an invoice, reads its client, lines and receipts, and writes the text of
 * two fixed form layouts. NumerarNota supplies the seal, document number and issuer; the Ler
 * functions fill plain records, and LayoutNotaA and LayoutNotaB touch no database and only write
 * to ImpressaoTexto. Both layouts place each field by counted blank lines and padded columns, so a
 * branch has to write as many lines as its alternative. Goods totals are summed exactly and
 * rounded when printed, and both layouts negate the quantities they receive.
 */
#include "sales/NotaPendencia.h"

#include "core/Numeracao.h"
#include "core/SaldoEstoque.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "sales/Arredondamentos.h"
#include "sales/Pendencias.h"

namespace sales {

namespace {

// The width goes into the pattern before the text does: direitaNf(20, x) formats with "%20s", text
// to the right, and esquerdaNf below with "%-20s", text to the left. Callers cut long codes with
// left() themselves.
QString direitaNf(int largura, const QString& texto) { return formato::Format(QStringLiteral("%%1s").arg(largura), {texto}); }
QString esquerdaNf(int largura, const QString& texto) { return formato::Format(QStringLiteral("%-%1s").arg(largura), {texto}); }
QString moedaNf(Currency c) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(c)}); }
// An exact sum or product as "%m" prints it: to the cent, halves to even.
QString moedaNf(const Exact& v) { return moedaNf(v.toCurrency(arredondamento::ValorDaNota)); }

void crNf(ImpressaoTexto& t, int n = 1)
{
    for (int i = 0; i < n; ++i) t.LinhaEmBranco();
}
// A text closed by a CR of its own before the line end, as the form's lines are.
void linhaCrNf(ImpressaoTexto& t, const QString& texto)
{
    t.Parte(texto);
    t.LinhaEmBranco();
}

}

// Works in three steps: refusals that need no database, then the transaction with the check, the
// counters and the issuer, then `ok`. A refusal returns before `ok` is set, with the reason in
// `mensagem`; an exception passes to the caller with no result.
NumeracaoNota NumerarNota(db::Database& banco, db::Database* banco2, int perfil, const QString& tipoCliente,
                          const QString& documentoDigitado, const std::function<void()>& conferir)
{
    NumeracaoNota r;
    // The trimmed copy only decides whether a number was typed; the document keeps the text as
    // typed.
    const QString digitado = documentoDigitado.trimmed();
    if (perfil == 25 && digitado.isEmpty()) {
        r.mensagem = msgpendencia::DocumentoNaoDeterminado;
        return r;
    }
    // Only profile 14 with client type "T" needs the second database; in the other cases `banco2`
    // may be null, and `alvo` is `banco` itself.
    const bool segunda = perfil == 14 && tipoCliente == u"T";
    if (segunda && !banco2) {
        r.mensagem = msgpendencia::Empresa2NaoConfigurada;
        return r;
    }
    db::Database& alvo = segunda ? *banco2 : banco;
    const core::TabelaEmpresa tabela = segunda ? core::TabelaEmpresa::Cad_Empresa2 : core::TabelaEmpresa::Cad_Empresa;
    const QString nomeTabela = segunda ? QStringLiteral("Cad_Empresa2") : QStringLiteral("Cad_Empresa");
    const auto numerar = [&] {
        // The invoice of profile 15 prints its seal with five digits, the others with nine.
        r.selo = core::ProximoContadorEmpresa(alvo, core::ContadorEmpresa::Selo, tabela, 1,
                                              perfil == 15 ? LarguraSeloCurto : -1)
                     .texto;
        // A typed number leaves the NF counter alone, while the seal above has advanced in either
        // case.
        if (digitado.isEmpty()) {
            const core::NumeroContador nf =
                core::ProximoContadorEmpresa(alvo, core::ContadorEmpresa::NF, tabela, 1, -1, NumeroNFOcupado(banco));
            // Padded to five digits: 123 gives "00123", and 123456 stays whole.
            r.documento = QStringLiteral("%1").arg(nf.numero, 5, 10, QChar(u'0'));
        } else {
            r.documento = documentoDigitado;
        }
        db::sql::Statement st = db::sql::exec(
            alvo, QStringLiteral("SELECT RazaoSocial, Endereco, Cidade, UF, CGC, Inscricao FROM ") + nomeTabela);
        if (st->next()) {
            EmissorNota& e = r.emissor;
            // The pointers follow the column order of the SELECT; a column added or moved there
            // needs the same change here and in the count of 6. With no row the issuer stays as it
            // was built.
            QString* campos[] = {&e.RazaoSocial, &e.Endereco, &e.Cidade, &e.UF, &e.CGC, &e.Inscricao};
            for (int i = 0; i < 6; ++i) *campos[i] = st->value(i).toString();
        }
        db::sql::checkFetch(*st);
    };
    // The check holds its rows on `banco` while the counters advance (on the
    // same database, one transaction).
    db::inTransaction(banco, [&] {
        // Runs before the counters, so an exception from it leaves the seal and the number
        // untaken.
        if (conferir) conferir();
        db::inTransaction(alvo, numerar);
    });
    r.ok = true;
    return r;
}

ClienteNota LerClienteNota(db::Database& banco, const QString& cliente)
{
    ClienteNota c;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Nome, CGC, Endereco, Bairro, CEP, Cidade, Fone, UF, Inscricao FROM Cad_Clientes WHERE Cliente = ?"),
        {cliente});
    // An unknown client gives a record with nothing filled in, not an error; the pointers follow
    // the SELECT's order as in NumerarNota.
    if (st->next()) {
        QString* campos[] = {&c.Nome, &c.CGC, &c.Endereco, &c.Bairro, &c.CEP, &c.Cidade, &c.Fone, &c.UF, &c.Inscricao};
        for (int i = 0; i < 9; ++i) *campos[i] = st->value(i).toString();
    }
    db::sql::checkFetch(*st);
    return c;
}

QList<LinhaNota> LerLinhasNota(db::Database& banco, const QList<qint64>& linhas)
{
    QList<LinhaNota> r;
    const db::Backend b = banco.backend();
    // One query per key keeps the lines in the order of `linhas`, which matters to LayoutNotaA: it
    // takes the issue date from the last one. A key with no row is skipped, so the result can be
    // shorter than the request.
    for (qint64 k : linhas) {
        // The LEFT JOIN keeps a line whose product is not registered, with an empty description.
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT e.Produto, p.Descricao, e.Documento, e.Quantidade, e.Preco, e.ICMS, e.Unidade, e.Data "
                           "FROM Estoque e LEFT JOIN Cad_Produtos p ON p.Produto = e.Produto WHERE e.Chave2 = ?"),
            {QVariant(qlonglong(k))});
        if (st->next()) {
            LinhaNota l;
            l.produto = st->value(0).toString();
            l.descricao = st->value(1).toString();
            l.documento = st->value(2).toString();
            l.quantidade = st->value(3).toDouble();
            l.preco = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, st->value(4)).toLongLong());
            l.icms = st->value(5).toDouble();
            l.unidade = st->value(6).toDouble();
            l.data = db::sql::fromDb(b, db::FieldType::DateTime, st->value(7)).toDateTime().date();
            r << l;
        }
        db::sql::checkFetch(*st);
    }
    return r;
}

QList<RecebimentoNota> LerRecebimentosNota(db::Database& banco, const QString& cliente)
{
    QList<RecebimentoNota> r;
    const db::Backend b = banco.backend();
    // The order by Chave2 matters to both layouts: it sets the column order of the receipts on
    // form A, and the last row is the one form B prints with its due date.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Documento, Vencimento, Valor, Dias FROM CARPendencias WHERE Cliente = ? AND Chave = ? "
                       "ORDER BY Chave2"),
        {cliente, ChaveRecebimentoPendencia});
    while (st->next())
        r << RecebimentoNota{st->value(0).toString(),
                             db::sql::fromDb(b, db::FieldType::DateTime, st->value(1)).toDateTime().date(),
                             Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, st->value(2)).toLongLong()),
                             st->value(3).toDouble()};
    db::sql::checkFetch(*st);
    return r;
}

// Prints the lines in pages of at most LinhasPorPaginaNotaA. The client block repeats on each
// page, while the totals are real on the last page and asterisks on the others. With no lines the
// loop is skipped and only the opening printer commands are sent.
void LayoutNotaA(ImpressaoTexto& t, const DadosNotaA& d)
{
    const int n = int(d.linhas.size());
    // Rounds up: one line more than a full page gives 2 pages. The count is only printed in the
    // continuation note; the loop itself runs on `feitas`.
    const int paginas = (n + LinhasPorPaginaNotaA - 1) / LinhasPorPaginaNotaA;
    const QDate emissao = n > 0 ? d.linhas.last().data : d.hoje;
    const QString estrelas = QStringLiteral("**********");
    Currency totalRecebimentos;
    for (const RecebimentoNota& r : d.recebimentos) totalRecebimentos += r.valor;
    // The job's sums, exact: -Quantidade × Preco and that × ICMS / 100 of
    // every line written, each printed once.
    Exact totalItens, totalIcms;
    double volumes = 0;

    t.CondensadoDesliga();
    t.FimLinha();
    int feitas = 0;
    while (feitas < n) {
        const int ate = std::min(n, feitas + LinhasPorPaginaNotaA);
        const bool ultima = ate >= n;
        crNf(t, 2);
        t.Linha(direitaNf(53, QStringLiteral("X")) + direitaNf(24, d.documento));
        t.CondensadoLiga();
        t.FimLinha();
        crNf(t, 3);
        t.Linha(esquerdaNf(36, QStringLiteral("Vendas")) + QStringLiteral("5.12"));
        crNf(t, 2);
        t.Linha(esquerdaNf(90, d.cliente.Nome) + esquerdaNf(32, d.cliente.CGC) + formato::DataBR(emissao));
        crNf(t);
        t.Linha(esquerdaNf(70, d.cliente.Endereco) + esquerdaNf(32, d.cliente.Bairro) + d.cliente.CEP);
        crNf(t);
        t.Linha(esquerdaNf(55, d.cliente.Cidade) + esquerdaNf(20, d.cliente.Fone) + d.cliente.UF + QString(15, u' ') +
                d.cliente.Inscricao);
        crNf(t);
        if (ultima) {
            // Dates and values use the same 12 blanks and 20-wide columns, so each value stands
            // under its due date; the third pair fills columns 53 to 72. The other branch writes
            // three blank lines to take up the same height.
            QString datas = QString(12, u' '), valores = QString(12, u' ');
            for (const RecebimentoNota& r : d.recebimentos) {
                datas += direitaNf(20, formato::DataBR(r.vencimento));
                valores += direitaNf(20, moedaNf(r.valor));
            }
            linhaCrNf(t, datas);
            linhaCrNf(t, valores);
            crNf(t);
        } else {
            crNf(t, 3);
        }
        crNf(t, 2);

        // Item area.
        int area = 0;
        for (int i = feitas; i < ate; ++i) {
            const LinhaNota& l = d.linhas[i];
            // A stored quantity of -3 at 2,50 gives 7,50 and, at 18 % ICMS, adds 1,35 to the tax.
            // The sums run over all pages because they are declared outside the page loop.
            const Exact total = Exact(l.preco) * -Exact::fromDouble(l.quantidade);
            totalItens += total;
            totalIcms += total * Exact::fromDouble(l.icms) / 100;
            t.Linha(esquerdaNf(12, l.produto.left(12)) + esquerdaNf(61, l.descricao) + QStringLiteral("00 ") +
                    esquerdaNf(7, l.documento.left(6)) +
                    direitaNf(10, formato::Format(QStringLiteral("%7.3n"), {-l.quantidade})) +
                    direitaNf(16, moedaNf(l.preco)) + direitaNf(17, moedaNf(total)) +
                    direitaNf(7, formato::Format(QStringLiteral("%2.2n"), {l.icms})));
            ++area;
        }
        if (d.recebimentos.size() > 5) {
            QString datas = QStringLiteral("Vencimento"), valores = QStringLiteral("Valor     ");
            for (int i = 5; i < d.recebimentos.size(); ++i) {
                datas += direitaNf(20, formato::DataBR(d.recebimentos[i].vencimento));
                valores += direitaNf(20, moedaNf(d.recebimentos[i].valor));
            }
            linhaCrNf(t, datas);
            linhaCrNf(t, valores);
            area += 1 + int(d.recebimentos.size()) - 5;
        }
        // The area is padded to 21 lines; a page of 22 or 23 lines runs longer.
        if (area < 21) crNf(t, 21 - area);

        if (!ultima)
            t.Linha(QStringLiteral("Esta nota fiscal e composta de ") + QString::number(paginas) +
                    QStringLiteral(" paginas, a fatura continua no formulario seguinte"));
        else
            crNf(t);
        crNf(t, 3);
        if (ultima)
            t.Linha(direitaNf(20, moedaNf(totalItens)) + direitaNf(18, moedaNf(totalIcms)) + direitaNf(94, moedaNf(totalRecebimentos)));
        else
            t.Linha(direitaNf(20, estrelas) + direitaNf(18, estrelas) + direitaNf(94, estrelas));
        crNf(t);
        t.Linha(direitaNf(132, ultima ? moedaNf(totalRecebimentos) : estrelas));
        crNf(t, 2);
        linhaCrNf(t, QString(50, u' ') + direitaNf(21, QStringLiteral("1")));
        crNf(t, 3);
        volumes += d.linhas[feitas].unidade;
        linhaCrNf(t, QStringLiteral("   ") + esquerdaNf(30, formato::FloatToStr(volumes)));
        crNf(t, 3);
        t.CondensadoDesliga();
        t.LinhaEmBranco();
        crNf(t, 2);
        t.Linha(direitaNf(74, formato::DataBR(d.hoje)));
        crNf(t);
        linhaCrNf(t, direitaNf(75, d.selo));
        crNf(t, 5);
        t.Linha(direitaNf(76, d.documento));
        t.SaltoPagina();
        t.FimLinha();
        feitas = ate;
    }
}

QList<ProdutoNotaB> LerProdutosNotaB(db::Database& banco, const QString& cliente, const std::optional<QDate>& inicio,
                                     const std::optional<QDate>& fim)
{
    // Sums the client's lines in state PendenteImpresso into one row per product. The INNER JOIN
    // leaves out lines whose product is not registered, and a NULL `Cancelado` does not pass the
    // <> test.
    const db::Backend b = banco.backend();
    // The values must be appended in the order of the question marks: state, flag and client
    // first, then start and end.
    QVariantList v{estoque::faturado::PendenteImpresso, QStringLiteral("T"), cliente};
    QString sql = QStringLiteral(
        "SELECT e.Produto, p.Descricao, SUM(e.Quantidade), p.Unidade, p.ICMS, p.ICMS2, p.Preco_Tabela, p.Mensagem "
        "FROM Estoque e INNER JOIN Cad_Produtos p ON p.Produto = e.Produto "
        "WHERE e.Faturado = ? AND e.Cancelado <> ? AND e.Cliente = ?");
    // Whole days, as the window lists the lines: the last day's lines count.
    if (inicio) {
        sql += QStringLiteral(" AND e.Data >= ?");
        v << db::sql::toDb(b, db::FieldType::DateTime, inicio->startOfDay());
    }
    // The end is the next midnight, excluded: a last day of 31/03 gives Data < 01/04 00:00, which
    // takes in a line of 31/03 at 18:00.
    if (fim) {
        sql += QStringLiteral(" AND e.Data < ?");
        v << db::sql::toDb(b, db::FieldType::DateTime, fim->addDays(1).startOfDay());
    }
    sql += QStringLiteral(" GROUP BY e.Cliente, e.Produto, p.Descricao, p.Unidade, p.IPI, p.ICMS, p.ICMS2, p.Preco_Tabela, "
                          "p.Mensagem ORDER BY e.Produto, p.Descricao");
    QList<ProdutoNotaB> r;
    db::sql::Statement st = db::sql::exec(banco, sql, v);
    while (st->next()) {
        ProdutoNotaB p;
        p.produto = st->value(0).toString();
        p.descricao = st->value(1).toString();
        p.qtd = st->value(2).toDouble();
        p.unidade = st->value(3).toString();
        p.icms = st->value(4).toDouble();
        p.icms2 = st->value(5).toDouble();
        p.precoTabela = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, st->value(6)).toLongLong());
        p.mensagem = st->value(7).toString();
        r << p;
    }
    db::sql::checkFetch(*st);
    return r;
}

namespace {
// Cities and states typed in two registers: blanks and case do not tell them apart.
bool mesmoLugarNf(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }
}

// Prints the products in blocks of five lines, with the service value as what the receipts hold
// beyond the goods. Client against issuer decides the rest: another state changes the heading, the
// operation code and the ICMS rate, and the same city together with `iss` puts the service on the
// invoice. As in LayoutNotaA, no products means no page.
void LayoutNotaB(ImpressaoTexto& t, const DadosNotaB& d)
{
    const int n = int(d.produtos.size());
    const int paginas = (n + ProdutosPorPaginaNotaB - 1) / ProdutosPorPaginaNotaB;
    const bool outroEstado = !mesmoLugarNf(d.cliente.UF, d.emissor.UF);
    const bool mesmaCidade = mesmoLugarNf(d.cliente.Cidade, d.emissor.Cidade);
    const bool servicoNaNota = d.iss && mesmaCidade;
    const QString estrelas = QStringLiteral("**********");
    const QString branco14(14, u' ');
    // Only the last receipt is shown with its value and due date; the total counts them all. Null
    // when there are none, which each use below tests.
    const RecebimentoNota* ultimo = d.recebimentos.isEmpty() ? nullptr : &d.recebimentos.last();
    Currency totalRecebimentos;
    for (const RecebimentoNota& r : d.recebimentos) totalRecebimentos += r.valor;
    // The service is what the receipts hold beyond the goods summed so far.
    // Goods value, its ICMS and the service value (the receipts less the
    // goods so far), exact until printed.
    Exact mercadorias, icms, servico(totalRecebimentos);

    t.CondensadoDesliga();
    t.FimLinha();
    int feitos = 0;
    while (feitos < n) {
        const int ate = std::min(n, feitos + ProdutosPorPaginaNotaB);
        const bool ultima = ate >= n;
        crNf(t, 2);
        t.Linha(direitaNf(72, d.documento) + QStringLiteral(" Serie 1"));
        crNf(t);
        t.Linha(direitaNf(53, QStringLiteral("X")));
        t.CondensadoLiga();
        t.FimLinha();
        crNf(t, 2);
        t.Linha(outroEstado ? esquerdaNf(48, QStringLiteral("VENDAS INTERESTADUAIS")) + QStringLiteral("6.102")
                            : esquerdaNf(48, QStringLiteral("VENDAS DE MERC. ADQ. OU REC. TERC.")) + QStringLiteral("5.102"));
        crNf(t, 2);
        t.Linha(esquerdaNf(90, d.cliente.Nome) + esquerdaNf(32, d.cliente.CGC) + formato::DataBR(d.hoje));
        crNf(t);
        t.Linha(esquerdaNf(78, d.cliente.Endereco) + esquerdaNf(24, d.cliente.Bairro.left(24)) + d.cliente.CEP);
        crNf(t);
        t.Linha(esquerdaNf(60, d.cliente.Cidade) + esquerdaNf(24, d.cliente.Fone) + d.cliente.UF + QString(5, u' ') +
                d.cliente.Inscricao);
        crNf(t, 2);
        t.Linha(QString(18, u' ') + direitaNf(14, ultimo ? moedaNf(ultimo->valor) : QString()) + QString(7, u' ') +
                (ultimo ? ultimo->vencimento.toString(QStringLiteral("dd/MM/yyyy")) : QString()));
        crNf(t, 3);

        // Product blocks, five lines each.
        for (int i = feitos; i < ate; ++i) {
            const ProdutoNotaB& p = d.produtos[i];
            const double aliquota = outroEstado ? p.icms2 : p.icms;
            const QString quantidade = formato::Format(QStringLiteral("%7.0n"), {-p.qtd});
            const Exact valor = Exact(p.precoTabela) * -Exact::fromDouble(p.qtd);
            mercadorias += valor;
            icms += valor * Exact::fromDouble(aliquota) / 100;
            // With receipts of 100,00 and goods of 30,00 and 20,00, `servico` goes from 100,00 to
            // 70,00 and then 50,00; the foot of the last page uses the value left after all
            // products.
            servico = Exact(totalRecebimentos) - mercadorias;
            t.Linha(esquerdaNf(14, p.produto.left(12)) + esquerdaNf(62, p.descricao) + QStringLiteral("1  ") +
                    esquerdaNf(4, p.unidade.left(4)) + direitaNf(10, quantidade) +
                    direitaNf(19, formato::Format(QStringLiteral("%10.3m"), {QVariant::fromValue(p.precoTabela)})) +
                    direitaNf(21, formato::Format(QStringLiteral("%10.3m"),
                                                  {QVariant::fromValue(valor.toCurrency(arredondamento::ValorDaNotaTresCasas))})) +
                    direitaNf(3, formato::FloatToStr(aliquota)));
            // Both branches write four lines after the product row, which makes the five per block
            // that `sobra` counts on.
            if (servicoNaNota) {
                t.Linha(esquerdaNf(14, QStringLiteral("002")) +
                        esquerdaNf(62, QStringLiteral("Referente ao frete de ") + quantidade + QStringLiteral(" m3 de")) +
                        QStringLiteral("2  ") + QString(4 + 10 + 19, u' ') + direitaNf(21, moedaNf(servico)));
                t.Linha(branco14 + esquerdaNf(62, QStringLiteral("agua potavel transportada do endereco")));
                t.Linha(branco14 + esquerdaNf(62, d.emissor.Endereco + QStringLiteral(" - ") + d.emissor.Cidade +
                                                      QStringLiteral(" -  ") + d.emissor.UF));
                t.Linha(branco14 + QString(62, u' '));
            } else {
                // The message is split into 50-character pieces, 0-49 up to 150-199; text past 200
                // is not printed, and mid() past the end gives an empty piece, so a short message
                // still takes four lines.
                for (int parte = 0; parte < 4; ++parte) t.Linha(branco14 + esquerdaNf(62, p.mensagem.mid(parte * 50, 50)));
            }
        }
        if (!d.pedido.trimmed().isEmpty()) t.Linha(QStringLiteral("Pedido - ") + d.pedido);
        else crNf(t);
        // Fills the product area to a fixed height: one product leaves 6 blank lines, two leave 1,
        // and with three the result is -4 and nothing is added.
        const int sobra = 14 - 3 - 5 * (ate - feitos);
        if (sobra > 0) crNf(t, sobra);

        if (!ultima)
            t.Linha(QStringLiteral("Esta nota fiscal e composta de ") + QString::number(paginas) +
                    QStringLiteral(" paginas, a fatura continua no formulario seguinte"));
        else
            crNf(t);
        // A service of 70,00 prints its 5 % as 3,50. Both forms of the row are 132 columns wide
        // (40+25+38+29 and 40+63+29).
        if (ultima && servicoNaNota)
            t.Linha(direitaNf(40, moedaNf(servico)) + direitaNf(25, QStringLiteral("5 %")) +
                    direitaNf(38, moedaNf(servico * 5 / 100)) + direitaNf(29, moedaNf(servico)));
        else
            t.Linha(direitaNf(40, QStringLiteral("0,00")) + direitaNf(63, QStringLiteral("0,00")) +
                    direitaNf(29, QStringLiteral("0,00")));
        crNf(t, 2);
        if (ultima)
            t.Linha(direitaNf(20, moedaNf(mercadorias)) + direitaNf(18, moedaNf(icms)) + direitaNf(94, moedaNf(mercadorias)));
        else
            t.Linha(direitaNf(20, estrelas) + direitaNf(18, estrelas) + direitaNf(94, estrelas));
        crNf(t);
        if (ultima)
            t.Linha(direitaNf(20, mesmaCidade ? QStringLiteral("0,00") : moedaNf(servico)) +
                    direitaNf(80, QStringLiteral("0")) + direitaNf(32, moedaNf(totalRecebimentos)));
        else
            t.Linha(direitaNf(132, estrelas));
        crNf(t, 2);
        t.Linha(esquerdaNf(50, d.emissor.RazaoSocial) + direitaNf(33, QStringLiteral("2 ")) + QString(22, u' ') +
                d.emissor.CGC);
        crNf(t);
        t.Linha(esquerdaNf(60, d.emissor.Endereco) + direitaNf(30, d.emissor.Cidade) + QString(9, u' ') + d.emissor.UF +
                QString(5, u' ') + d.emissor.Inscricao);
        crNf(t);
        // The volume count this form keeps at 0.
        linhaCrNf(t, QStringLiteral("   ") + esquerdaNf(30, QStringLiteral("0")));
        crNf(t, 3);
        t.CondensadoDesliga();
        t.LinhaEmBranco();
        crNf(t, 2);
        t.Linha(direitaNf(62, formato::DataBR(d.hoje)));
        crNf(t);
        // Days above 0 on the last receipt give "A Prazo"; 0 days or no receipt gives "A Vista".
        linhaCrNf(t, (ultimo && ultimo->dias > 0 ? QStringLiteral("        A Prazo") : QStringLiteral("        A Vista")) +
                         QString(45, u' '));
        crNf(t, 3);
        t.Linha(direitaNf(76, d.documento));
        // No page break is sent on this form: the next page starts where these blank lines end, so
        // a line added or removed above shifts the pages after it.
        crNf(t, 4);
        feitos = ate;
    }
}

}
