/*
 * Carries a counter sale from its first typed line to its closing, over the Estoque, Faturamento
 * and product, client and seller tables. Lines are written to Estoque as open when they are
 * entered and are also remembered in m_linhas with the price and signed quantity stored. Discounts
 * and payments move the running TotalCupom and TotalPago by replacing a field's former amount,
 * kept in the shared ValorAnterior, so a field must be entered before it is left and two fields
 * cannot be in progress at once. Encerrar then compares the stored lines with m_linhas, reprices
 * them for the discount and records the payment in one transaction. The free functions hold the
 * look-ups and money arithmetic, and VarianteBalcao selects between the rules.
 */
#include "sales/CounterSale.h"

#include "core/InsercaoComChave.h"
#include "core/LancamentoCaixa.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"
#include "core/SaldoEstoque.h"
#include "platform/db/Expect.h"
#include "platform/db/Keyset.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"
#include "sales/Arredondamentos.h"
#include "sales/Parcelas.h"

#include <QDateTime>
#include <QHash>
#include <QSqlRecord>
#include <QTime>
#include <cmath>

namespace sales {

namespace {

// Money goes out as its raw integer, in ten-thousandths (12.50 is 125000), and toDb gives it the
// form the backend wants. moedaLida is the way back.
QVariant dinheiroBalcao(db::Backend b, Currency c)
{
    return db::sql::toDb(b, db::FieldType::Money, QVariant(qlonglong(c.raw())));
}
// The day is stored at midnight; LancarLinha writes the hour apart, in the Hora column.
QVariant diaBalcao(db::Backend b, const QDate& d)
{
    return db::sql::toDb(b, db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}
// A column that yields no valid value reads as zero, so callers need no null test but cannot tell
// a missing price from a price of zero.
Currency moedaLida(db::Backend b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b, db::FieldType::Money, v);
    return c.isValid() ? Currency::fromRaw(c.toLongLong()) : Currency();
}

// Plain number text of a limit or a value ("20", "12.5"), as the field shows it.
QString textoNumeroBalcao(double v) { return formato::FloatToStr(v); }

// condicao is joined into the SQL as it stands, so it must be fixed text with exactly one
// placeholder; what the user typed travels in valor, which is bound. The three money columns must
// stay in the order of ProdutoBalcao's fields, since the result is built by position.
std::optional<ProdutoBalcao> produtoPor(db::Database& banco, const QString& condicao, const QString& valor)
{
    const db::Backend b = banco.backend();
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Produto, Descricao, Preco_Tabela, Grosso, Custo FROM Cad_Produtos WHERE ") + condicao,
        {valor});
    if (!st->next()) {
        // No row can mean the end of the data or a failed fetch; the check keeps a failure from
        // passing as "not found".
        db::sql::checkFetch(*st);
        return std::nullopt;
    }
    return ProdutoBalcao{st->value(0).toString(), st->value(1).toString(), moedaLida(b, st->value(2)),
                         moedaLida(b, st->value(3)), moedaLida(b, st->value(4))};
}

// The first code in order that begins with the text, case ignored.
QVariantList primeiroPorPrefixo(db::Database& banco, const QString& colunas, const QString& tabela,
                                const QString& chave, const QString& texto)
{
    const db::Backend b = banco.backend();
    // Typing "ma" looks for "MA%". escapeLike keeps a typed % or _ as an ordinary character, while
    // an empty text leaves just "%" and so brings the first code of the table. Table and column
    // names are placed in the text unbound, so callers must pass literals.
    db::sql::Statement st = db::sql::exec(
        banco,
        // The column widened: Firebird sizes the pattern by the column, and a
        // whole code plus "%" would not fit it.
        QStringLiteral("%1%2 FROM %3 WHERE UPPER(CAST(%4 AS VARCHAR(60))) LIKE ? ESCAPE '\\' ORDER BY %4%5")
            .arg(db::sql::limitHead(b, 1), colunas, tabela, chave, db::sql::limitTail(b, 1)),
        {db::sql::escapeLike(texto.toUpper()) + QLatin1Char('%')});
    // The values come in the order of `colunas`, and an empty list means no match. The callers
    // test for that first, then index positions 0 to 2.
    QVariantList r;
    // The record is asked for once: on Firebird each asking goes to the server.
    if (st->next())
        for (int i = 0, n = st->record().count(); i < n; ++i) r << st->value(i);
    else
        db::sql::checkFetch(*st);
    return r;
}

}

std::optional<VendedorBalcao> ProcurarVendedor(db::Database& banco, const QString& texto)
{
    const QVariantList r = primeiroPorPrefixo(banco, QStringLiteral("Vendedor, Nome, Comissao"),
                                              QStringLiteral("Cad_Vendedor"), QStringLiteral("Vendedor"), texto);
    if (r.isEmpty()) return std::nullopt;
    return VendedorBalcao{r[0].toString(), r[1].toString(), r[2].toDouble()};
}

std::optional<FaturadorBalcao> ProcurarFaturador(db::Database& banco, const QString& texto)
{
    const QVariantList r = primeiroPorPrefixo(banco, QStringLiteral("Faturador, Descricao, Taxa01"),
                                              QStringLiteral("Cad_Faturadores"), QStringLiteral("Faturador"), texto);
    if (r.isEmpty()) return std::nullopt;
    return FaturadorBalcao{r[0].toString(), r[1].toString(), r[2].toDouble()};
}

std::optional<ClienteBalcao> ProcurarClienteBalcao(db::Database& banco, const QString& nome)
{
    // A blank name would otherwise match on an empty beginning and pick an arbitrary client.
    if (nome.trimmed().isEmpty()) return std::nullopt;
    const db::Backend b = banco.backend();
    // The second pass, with semCaixa set, runs only when the first found nobody, so a match of the
    // first pass wins even if the second would have sorted another name ahead of it.
    for (const bool semCaixa : {false, true}) {
        // condition() adds the values it needs bound to this list, so it has to start empty on
        // each pass.
        QVariantList valores;
        const QString comeca = db::keyset::condition(
            b, db::Condition{QStringLiteral("Nome"), db::Op::StartsWith, nome, semCaixa}, db::FieldType::Text, valores);
        // The codes 0000 and AUTO are never offered, nor a client whose CCorrente is not 'F'.
        // Ordering by Cliente after Nome makes the choice between clients of the same name
        // repeatable.
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("%1Cliente, Nome, Classificacao FROM Cad_Clientes WHERE Cliente <> '0000' "
                           "AND Cliente <> 'AUTO' AND CCorrente = 'F' AND %2 ORDER BY Nome, Cliente%3")
                .arg(db::sql::limitHead(b, 1), comeca, db::sql::limitTail(b, 1)),
            valores);
        if (st->next()) return ClienteBalcao{st->value(0).toString(), st->value(1).toString(), st->value(2).toString()};
        db::sql::checkFetch(*st);
    }
    return std::nullopt;
}

std::optional<ProdutoBalcao> ProcurarProdutoBalcao(db::Database& banco, const QString& codigo)
{
    // The code as typed (upper case) reads the key; other cases the whole register.
    if (auto p = produtoPor(banco, QStringLiteral("Produto = ?"), codigo.toUpper())) return p;
    // Reaches codes stored with lower-case letters, which the first read cannot match because it
    // searches for the upper-cased text.
    return produtoPor(banco, QStringLiteral("UPPER(Produto) = ?"), codigo.toUpper());
}

// Takes the code as given, without the upper-casing and the second read of ProcurarProdutoBalcao.
std::optional<ProdutoBalcao> ProdutoExato(db::Database& banco, const QString& codigo)
{
    return produtoPor(banco, QStringLiteral("Produto = ?"), codigo);
}

// Only the end date is set in the filter; its other conditions stay at their defaults.
double EstoqueConsulta(db::Database& banco, const QString& produto, const QDate& hoje)
{
    estoque::Filtro f;
    f.ate = hoje;
    return estoque::SaldoProduto(banco, produto, f).quantidade;
}

double PercentualDaClasse(db::Database& banco, const QString& classificacao)
{
    static const QStringList classes{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                                     QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06")};
    // The position in the list picks the column: "03" is index 2 and reads Percentual3. The match
    // is exact, so "3" or an empty class gives 0 without touching the database, and the class text
    // itself never enters the SQL.
    const int i = classes.indexOf(classificacao);
    if (i < 0) return 0;
    const db::Backend b = banco.backend();
    // Column names from the fixed list above.
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("%1Percentual%2 FROM TabelaPrecos%3")
                                                     .arg(db::sql::limitHead(b, 1))
                                                     .arg(i + 1)
                                                     .arg(db::sql::limitTail(b, 1)));
    return st->next() ? st->value(0).toDouble() : 0.0;
}

// Without a row in ECF the limit is 0, and the variants that apply the limit then refuse a
// percentage above zero.
double DescontoMaximoECF(db::Database& banco)
{
    const db::Backend b = banco.backend();
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("%1DescontoMaximo FROM ECF%2").arg(db::sql::limitHead(b, 1), db::sql::limitTail(b, 1)));
    return st->next() ? st->value(0).toDouble() : 0.0;
}

// Draws the next sale key after making sure the counter is not behind the keys already in
// Faturamento. With the counter at 120 and a highest key of 125, the counter is first set to 00125
// and the new key is drawn from there. Reading, correcting and drawing share one transaction so
// that they stand or fall together.
QString TomarChaveVenda(db::Database& banco)
{
    QString chave;
    db::inTransaction(banco, [&] {
        qlonglong contador = 0;
        // A missing counter counts as 0, and so does the MAX of an empty Faturamento below.
        if (const auto v = core::LerContador(banco, QStringLiteral("Numeracao"), QStringLiteral("Chave")))
            contador = v->toString().trimmed().toLongLong();
        qlonglong maior = 0;
        {
            db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT MAX(Chave) FROM Faturamento"));
            if (st->next()) maior = st->value(0).toString().trimmed().toLongLong();
        }
        // The counter is only ever moved forward here; when it is ahead of the highest key it
        // stays, so numbers already drawn for sales still open are not given out again.
        if (maior > contador)
            db::sql::exec(banco, QStringLiteral("UPDATE Numeracao SET Chave = ?"), {ZerosEsquerdaCurto(maior, 5)});
        chave = core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("Chave"));
    });
    return chave;
}

// Gives the part of the gross value that the discounts took, from the total that remains after
// them. A total of 90.00 with 10 percent gives a gross of 90 × 100 / 90 = 100 and a fraction of
// 0.1; a total of 95.00 with 5.00 of money discount gives 100 and 0.05.
double FracaoDesconto(Currency total, const Exact& percentual, Currency desconto)
{
    // Tested before the percentage, so a zero total gives 0 even at 100 percent.
    if (total.isZero()) return 0;
    // The percentage and the money discount as typed, to the hundredth.
    const Exact p = percentual.rounded(arredondamento::DescontoDigitado);
    const Exact d = Exact(desconto).rounded(arredondamento::DescontoDigitado);
    // At 100 percent the gross formula would divide by zero.
    if (p == Exact(100)) return 1;
    const Exact bruto = (d + Exact(total)) * 100 / (Exact(100) - p);
    if (bruto.isZero()) return 0;
    return ((bruto - Exact(total)) / bruto).toDouble();
}

// Text that does not read as a number under the PercentualDoBalcao rules counts as no discount
// instead of raising an error.
Exact PercentualDigitado(const QString& texto)
{
    const formato::NumeroDigitado p = formato::LerNumeroDigitado(texto, PercentualDoBalcao);
    return p.leitura == formato::NumeroDigitado::Leitura::Numero ? p.valor : Exact();
}

Currency ValorDaLinha(Currency preco, double quantidade)
{
    return preco.times(Exact::fromDouble(quantidade), arredondamento::ValorDaLinha);
}

// taxa is a percentage: 3 on a receipt of 200.00 gives 6.00.
Currency TaxaDoRecebimento(Currency valor, double taxa)
{
    return valor.percent(Exact::fromDouble(taxa), arredondamento::TaxaDoRecebimento);
}

// A percentage of 5 turns 10.00 into 10.50. PrecoUnitario passes the percentage of the client's
// class here.
Currency PrecoComPercentual(Currency base, double percentual)
{
    return base.percentAdded(Exact::fromDouble(percentual), arredondamento::PrecoComPercentual);
}

// Finds new prices, in the order of `linhas`, whose sum over the quantities comes to `total`. Two
// units at 10.00 and four at 5.00 are worth 40.00; for a total of 36.00 the factor is 0.9, the
// prices become 9.00 and 4.50, and 18.00 + 18.00 is 36.00. A returned line has a positive stored
// quantity, so it lowers the value being shared.
QList<Currency> RepartirNasLinhas(Currency total, const QList<PrecoLinha>& linhas)
{
    // The quantity sold of each line (its stored quantity is negative) and
    // the lines' value.
    QList<Exact> vendidas;
    vendidas.reserve(linhas.size());
    Exact valor;
    for (const PrecoLinha& l : linhas) {
        vendidas << -Exact::fromDouble(l.quantidade);
        valor += Exact(l.preco) * vendidas.last();
    }
    QList<Currency> precos;
    precos.reserve(linhas.size());
    // An empty list, or returns that cancel the sales exactly, leaves nothing to share over and
    // would make the factor divide by zero; the prices stay as they are.
    if (valor.isZero()) {
        for (const PrecoLinha& l : linhas) precos << l.preco;
        return precos;
    }
    // Preco − Preco × f = Preco × total / valor, each at the price's places.
    const Exact fator = Exact(total) / valor;
    // The prices are kept exact up to here. Rounding them one by one could leave the sum off the
    // total, so roundByLargestRemainder rounds them together, weighing each by its quantity.
    QList<Exact> exatos;
    exatos.reserve(linhas.size());
    for (const PrecoLinha& l : linhas) exatos << Exact(l.preco) * fator;
    return roundByLargestRemainder(exatos, vendidas, Exact(total), arredondamento::PrecoDoEncerramento.casas);
}

// Builds the rules for a sale type. The flags common to them skip the ECF discount limit, work
// percentages on the running total and let promotion lines take their share of a discount. Payment
// is compared in rounded cents, so 49.996 pays 50.00 here, while the constructor's default
// truncates and refuses it.
VarianteBalcao VarianteDoTipo(int tipo)
{
    VarianteBalcao v;
    v.tipo = tipo;
    v.semLimiteDesconto = true;
    v.percentualSobreTotal = true;
    v.descontoPorFracao = true;
    v.liquidoPeloTotal = true;
    v.lancarPendenciaNoCaixa = false;
    // Whole cents of the payments, rounded, not below those of the total.
    v.pagamentoSuficiente = [](Currency pago, Currency total) { return pago.cents() >= total.cents(); };
    // Type 7 ignores the client's class percentage, records the table price in PCadastro, marks ER
    // when closing in print mode and leaves CCorrente null in Faturamento. The other types do
    // their discount arithmetic in whole cents instead.
    if (tipo == 7) {
        v.semPercentualCliente = true;
        v.pcadastroTabela = true;
        v.erNoModoImpressao = true;
        v.ccorrenteNoFaturamento = false;
    } else {
        v.emCentavos = true;
        v.vlOriginalLiquido = true;
    }
    return v;
}

CounterSale::CounterSale(db::Database& banco, VarianteBalcao variante) : m_banco(banco), m_variante(std::move(variante))
{
    // Only functions the variant left empty are filled in, so the methods can call them without
    // testing.
    if (!m_variante.tomarChave) m_variante.tomarChave = TomarChaveVenda;
    if (!m_variante.valorParcela) m_variante.valorParcela = ValorLiquidoParcela;
    if (!m_variante.pagamentoSuficiente)
        m_variante.pagamentoSuficiente = [](Currency pago, Currency total) {
            // Whole cents, truncated: 49.999 does not pay 50.00.
            return pago.raw() / 100 >= total.raw() / 100;
        };
    // By default PCadastro receives the price charged on the line, before any discount of the
    // closing.
    if (!m_variante.precoCadastro) m_variante.precoCadastro = [](Currency p) { return p; };
}

// Draws the key when something first has to be stored under it, a line or a card receipt; later
// calls return the same key until Encerrar clears m_chaveDaVenda.
const QString& CounterSale::GarantirChave()
{
    if (!m_chaveDaVenda) {
        ChaveVenda = m_variante.tomarChave(m_banco);
        m_chaveDaVenda = true;
        m_linhas.clear();
    }
    return ChaveVenda;
}

// Unlike GarantirChave, this draws a fresh key on each call while the sale has no lines, even if
// one is already in force.
const QString& CounterSale::NovaChave()
{
    // Once the sale has lines its key stays: a key taken in the middle of
    // the sale would leave the lines keyed before it open after the closing.
    if (m_chaveDaVenda && !m_linhas.isEmpty()) return ChaveVenda;
    ChaveVenda = m_variante.tomarChave(m_banco);
    m_chaveDaVenda = true;
    // Lines keyed under the former key are no longer this sale's.
    m_linhas.clear();
    return ChaveVenda;
}

// Read anew on each call, so a price follows the client chosen at that moment; lines already
// written keep theirs when the client changes.
double CounterSale::PercentualCliente() const
{
    if (Cliente.codigo.isEmpty() || m_variante.semPercentualCliente) return 0;
    return PercentualDaClasse(m_banco, Cliente.classificacao);
}

// desconto does not take a percentage off: it switches the base from the table price to the
// product's grosso price. The class percentage applies to either.
Currency CounterSale::PrecoUnitario(const ProdutoBalcao& p, bool desconto) const
{
    return PrecoComPercentual(desconto ? p.grosso : p.precoTabela, PercentualCliente());
}

// Checks, prices and stores one line, in that order, so a refused line leaves the sale as it was.
// `quantidade` is given without the sign of the operation: selling 3 is stored as -3 and returning
// 3 as +3, because the line is a stock movement.
std::optional<LinhaBalcao> CounterSale::LancarLinha(const QString& codigo, double quantidade, bool desconto,
                                                    bool devolucao, QString* mensagem)
{
    if (Vendedor.codigo.isEmpty()) {
        if (mensagem) *mensagem = msgbalcao::VendedorIndefinido;
        return std::nullopt;
    }
    // A blank code is refused silently; `mensagem` is not set, unlike in the other two refusals.
    if (codigo.trimmed().isEmpty()) return std::nullopt;
    const std::optional<ProdutoBalcao> p = ProcurarProdutoBalcao(m_banco, codigo);
    if (!p) {
        if (mensagem) *mensagem = msgbalcao::ProdutoNaoCadastrado;
        return std::nullopt;
    }
    LinhaBalcao l;
    l.produto = codigo.toUpper();
    l.quantidade = quantidade;
    l.preco = PrecoUnitario(*p, desconto);
    // The line and the sale's total with it, before anything is written: a
    // quantity whose value is past what an amount holds is refused whole.
    const Currency total = ParaOCampo(QStringLiteral("Total das compras"), [&] {
        // l.valor does not show that the line is a return; devolucao decides its side in the
        // total. With 30.00 so far, returning 2 at 5.00 gives a value of 10.00 and a total of
        // 20.00.
        l.valor = ValorDaLinha(l.preco, quantidade);
        return devolucao ? TotalCupom - l.valor : TotalCupom + l.valor;
    });
    l.devolucao = devolucao;
    l.descricao = devolucao ? QStringLiteral("DEV - ") + p->descricao : p->descricao;

    // Drawn only after the checks have passed, so a refused first line uses up no number.
    GarantirChave();
    const db::Backend b = m_banco.backend();
    QStringList colunas{QStringLiteral("Chave1"), QStringLiteral("Documento"), QStringLiteral("Produto"),
                        QStringLiteral("Quantidade"), QStringLiteral("Preco"), QStringLiteral("PCadastro"),
                        QStringLiteral("Custo"), QStringLiteral("Vendedor"), QStringLiteral("ComissVendedor"),
                        QStringLiteral("Tipo"), QStringLiteral("Faturado"), QStringLiteral("Data"),
                        QStringLiteral("Hora"), QStringLiteral("Historico"), QStringLiteral("Desconto"),
                        QStringLiteral("Responsavel")};
    // The values pair with `colunas` by position; a column added to one list needs its value at
    // the same place in the other.
    QVariantList v{ChaveVenda, ChaveVenda, l.produto, devolucao ? quantidade : -quantidade,
                   dinheiroBalcao(b, l.preco),
                   dinheiroBalcao(b, m_variante.pcadastroTabela ? p->precoTabela : m_variante.precoCadastro(l.preco)),
                   dinheiroBalcao(b, p->custo), Vendedor.codigo, Vendedor.comissao,
                   estoque::tipo::Saida, estoque::faturado::EmDigitacao, diaBalcao(b, Hoje),
                   double(QTime::currentTime().hour()),
                   Cliente.codigo.isEmpty() ? msgbalcao::ClienteDesconhecido : Cliente.nome, 0.0, Responsavel};
    // Without a client the column is left out of the INSERT altogether, rather than written as an
    // empty code.
    if (!Cliente.codigo.isEmpty()) {
        colunas << QStringLiteral("Cliente");
        v << Cliente.codigo;
    }
    const qint64 id = core::InserirComChave(m_banco, QStringLiteral("Estoque"), colunas, v, QStringLiteral("Chave2"));
    // Must repeat the price and signed quantity just written: conferirLinhas compares them for
    // equality, and a difference would make the closing throw db::Stale.
    RegistrarLinha(id, l.preco, devolucao ? quantidade : -quantidade);

    // Moved only after the insert, so a failed write leaves the total in step with the stored
    // lines.
    TotalCupom = total;
    CupomAberto = true;
    return l;
}

// Recomputes the total from the stored lines at their PCadastro price. With 10 percent, an
// ordinary line of 100.00 and a promotion line of 50.00 give 90.00 + 50.00 = 140.00. The outer
// joins keep lines whose product or group is not found; these count as outside the promotion.
Currency CounterSale::TotalComPercentual(const Exact& p)
{
    const db::Backend b = m_banco.backend();
    db::sql::Statement st = db::sql::exec(
        m_banco,
        QStringLiteral("SELECT e.PCadastro, e.Quantidade, g.Promocao FROM Estoque e "
                       "LEFT JOIN Cad_Produtos p ON p.Produto = e.Produto "
                       "LEFT JOIN Cad_Grupos g ON g.Grupo = p.Grupo "
                       "WHERE e.Chave1 = ? AND e.Faturado = ? AND e.Tipo = ? AND e.Cancelado = 'F'"),
        {ChaveVenda, estoque::faturado::EmDigitacao, estoque::tipo::Saida});
    // Σ (price - price × p / 100) × quantity × -1, the promotion groups at
    // full price: exact, then the total to the cent once.
    const Exact fator = Exact(1) - p / 100;
    Exact total;
    while (st->next()) {
        // The minus undoes the stock sign: sold lines add to the total and returned ones subtract.
        const Exact valor = Exact(moedaLida(b, st->value(0))) * -Exact::fromDouble(st->value(1).toDouble());
        total += st->value(2).toString() == u"Sim" ? valor : valor * fator;
    }
    db::sql::checkFetch(*st);
    return total.toCurrency(arredondamento::TotalComPercentual);
}

// Recovers the total as it was before the percentage: 90.00 with 10 in force gives 100. From 100
// percent up the formula has no usable divisor, and the total is returned as it stands.
Exact CounterSale::brutoAntesDoPercentual() const
{
    // T / (100 - p) × 100, p the percentage in force.
    const Exact& p = m_percentualAnterior;
    return p >= Exact(100) ? Exact(TotalCupom) : Exact(TotalCupom) * 100 / (Exact(100) - p);
}

// `p` must be the percentage already taken off TotalCupom, since the gross is worked back from it.
// With 90.00 and 10, ValorAnterior becomes 10.00.
void CounterSale::EntrarDescontoPercentual(const Exact& p)
{
    m_percentualAnterior = p;
    // The money value of the percentage in force.
    ValorAnterior = (brutoAntesDoPercentual() - Exact(TotalCupom)).toCurrency(arredondamento::ValorAnterior);
}

// Replaces the percentage in force by `p`, in one of two ways: from the running total, with no
// limit, or from the stored lines after checking the ECF limit. The result carries the message and
// the text to put back in the field; `voltar` is set only when the limit refuses the value, and
// the total is then untouched.
ResultadoCampo CounterSale::SairDescontoPercentual(Exact p, Currency outroDesconto)
{
    ResultadoCampo r;
    if (m_variante.percentualSobreTotal) {
        // The two kinds of discount exclude each other. The percentage is dropped to 0 but the
        // calculation goes on, so one applied earlier is still undone.
        if (!outroDesconto.isZero() && !p.isZero()) {
            r.mensagem = msgbalcao::UmTipoDeDesconto;
            r.texto = QStringLiteral("0");
            p = 0;
        }
        // The gross total back, then the percentage off it: in whole cents
        // (each step rounded, halves to even) or as the exact formula,
        // rounded once.
        const Exact bruto = brutoAntesDoPercentual();
        // For example, 90.00 with 10 in force and 20 typed goes back to 100.00 and down to 80.00
        // by either formula; they differ only where fractions of a cent arise.
        if (m_variante.emCentavos) {
            const Currency centavos = TotalCupom + (bruto - Exact(TotalCupom)).toCurrency(arredondamento::TotalEmCentavos);
            TotalCupom = centavos - centavos.percent(p, arredondamento::TotalEmCentavos);
        } else {
            TotalCupom = (bruto - bruto * p / 100).toCurrency(arredondamento::TotalMenosPercentual);
        }
        // Remembered so that the next change undoes it. Otherwise leaving the field again with 10
        // would discount twice: 100.00, 90.00, 81.00.
        m_percentualAnterior = p;
        return r;
    }
    const double maximo = DescontoMaximoECF(m_banco);
    if (p > Exact::fromDouble(maximo)) {
        // The field takes back the percentage it held, not its money value.
        r.mensagem = msgbalcao::DescontoMaximo + textoNumeroBalcao(maximo);
        r.texto = textoNumeroBalcao(m_percentualAnterior.toDouble());
        r.voltar = true;
        return r;
    }
    if (!outroDesconto.isZero() && !p.isZero()) {
        r.mensagem = msgbalcao::UmTipoDeDesconto;
        r.texto = QStringLiteral("0");
        p = 0;
    }
    // Starts from the stored lines and not from TotalCupom, so the former percentage needs no
    // undoing.
    TotalCupom = TotalComPercentual(p);
    return r;
}

// `v` must be the discount already taken off TotalCupom, because SairDescontoValor adds it back.
void CounterSale::EntrarDescontoValor(Currency v) { ValorAnterior = v; }

// Swaps the former money discount for the new one: 95.00 with 5.00 in force and 8.00 typed becomes
// 95.00 - 8.00 + 5.00 = 92.00. A limit refusal returns before the total or ValorAnterior changes.
ResultadoCampo CounterSale::SairDescontoValor(Currency v, const Exact& outroPercentual)
{
    ResultadoCampo r;
    if (m_variante.semLimiteDesconto) {
        if (!outroPercentual.isZero() && !v.isZero()) {
            r.mensagem = msgbalcao::UmTipoDeDesconto;
            r.texto = QStringLiteral("0");
            v = Currency();
        }
        // Both amounts are rounded the same way, so what is added back later equals what was taken
        // off.
        if (m_variante.emCentavos) TotalCupom = TotalCupom - v.rounded(2) + ValorAnterior.rounded(2);
        else TotalCupom = TotalCupom - v + ValorAnterior;
        ValorAnterior = v;
        return r;
    }
    const double maximo = DescontoMaximoECF(m_banco);
    // DescontoMaximo × TotalCupom rounded (halves to even), over 100.
    const Currency limite = TotalCupom.percent(Exact::fromDouble(maximo), arredondamento::LimiteDoDesconto);
    // With a maximum of 10 and a running total of 200.00, 20.00 passes and 20.01 is refused.
    if (v > limite) {
        r.mensagem = msgbalcao::DescontoMaximo + textoNumeroBalcao(limite.toDouble());
        r.texto = textoNumeroBalcao(ValorAnterior.toDouble());
        r.voltar = true;
        return r;
    }
    if (!outroPercentual.isZero() && !v.isZero()) {
        r.mensagem = msgbalcao::UmTipoDeDesconto;
        r.texto = QStringLiteral("0");
        v = Currency();
    }
    TotalCupom = TotalCupom - v + ValorAnterior;
    ValorAnterior = v;
    return r;
}

// Replaces this field's former amount within the total paid: 50.00 paid with 20.00 from this field
// becomes 60.00 when it changes to 30.00. ValorAnterior must hold that former amount on entry.
void CounterSale::SairPagamento(Currency v)
{
    TotalPago = TotalPago + v - ValorAnterior;
    ValorAnterior = v;
}

// Clears the card sums but not TotalPago. The print mode set here later decides the ER mark and is
// handed back by Encerrar.
void CounterSale::IniciarPagamento(bool imprimir)
{
    TotalCartoes = Currency();
    TotalTaxas = Currency();
    ModoImpressao = imprimir;
}

// Records a receipt and its instalments and returns the instalments' ids. Without a faturador code
// nothing is written and the list is empty, yet the amount still counts as paid; only the message
// tells this from a refusal.
QList<qint64> CounterSale::LancarRecebimento(const Recebimento& r, QString* mensagem)
{
    if (r.parcelas < 1) {
        if (mensagem) *mensagem = msgbalcao::MenosDeUmaParcela;
        return {};
    }
    QList<qint64> ids;
    const Currency taxa = TaxaDoRecebimento(r.valor, r.faturador.taxa);
    if (!r.faturador.codigo.isEmpty()) {
        GarantirChave();
        const db::Backend b = m_banco.backend();
        // The Faturamento row and its instalments are written together, so neither can remain
        // without the other.
        db::inTransaction(m_banco, [&] {
            db::sql::exec(m_banco,
                          QStringLiteral("INSERT INTO Faturamento (Chave, Data, Faturador, Cartao, DifCartao, "
                                         "Responsavel, Vendedor, Pedido) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {ChaveVenda, diaBalcao(b, Hoje), r.faturador.codigo, dinheiroBalcao(b, r.valor),
                           dinheiroBalcao(b, taxa), Responsavel, Vendedor.codigo, Pedido.left(5)});
            ParametrosParcelasBalcao p;
            p.chave = ChaveVenda;
            p.formaRecebimento = r.faturador.codigo;
            p.historico = r.faturador.descricao.left(50);
            p.emissao = Hoje;
            // Without a valid first due date the instalments start today.
            p.primeiroVencimento = r.primeiroVencimento.isValid() ? r.primeiroVencimento : Hoje;
            p.quantidade = r.parcelas;
            p.valor = r.valor;
            p.taxa = r.faturador.taxa;
            p.cliente = Cliente.codigo;
            p.responsavel = Responsavel;
            p.hoje = Hoje;
            p.liquido = m_variante.valorParcela;
            p.liquidoPeloTotal = m_variante.liquidoPeloTotal;
            p.vlOriginalLiquido = m_variante.vlOriginalLiquido;
            ids = GravarParcelasBalcao(m_banco, p);
        });
    }
    // Added after the transaction, so a failed write does not count as paid.
    TotalPago += r.valor;
    TotalCartoes += r.valor;
    TotalTaxas += taxa;
    return ids;
}

// Encerrar does not repeat this test; the caller has to ask before closing.
bool CounterSale::PodeEncerrar() const { return m_variante.pagamentoSuficiente(TotalPago, TotalCupom); }

// Closes the sale: locks and checks its lines, posts the cash entries if the variant wants them,
// marks and reprices the lines, then records the payment. Everything stored goes through one
// transaction, and the sale's state in memory is cleared only after it succeeds.
CounterSale::ResultadoEncerramento CounterSale::Encerrar(const Encerramento& e)
{
    ResultadoEncerramento r;
    r.chave = ChaveVenda;
    r.tipo = e.tipo;
    r.imprimir = ModoImpressao;
    // Taken from the total after discount, which FracaoDesconto expects, and before the reset
    // below.
    r.fracao = FracaoDesconto(TotalCupom, e.percentual, e.desconto);
    r.troco = TotalPago - TotalCupom;
    const db::Backend b = m_banco.backend();

    db::inTransaction(m_banco, [&] {
        // The sale's open lines, exactly as this sale wrote them, before
        // anything is written: another workstation may have changed or
        // cancelled the sale since.
        db::Expect(m_banco, QStringLiteral("Estoque"))
            .equals(QStringLiteral("Chave1"), ChaveVenda)
            .equals(QStringLiteral("Tipo"), estoque::tipo::Saida)
            .in(QStringLiteral("Faturado"), m_variante.faturadosEncerrados)
            .equals(QStringLiteral("Cancelado"), QStringLiteral("F"))
            .rows(int(m_linhas.size()))
            .lockThrough(QStringLiteral("Faturado"))
            .lock();
        QVariantList valores{ChaveVenda, estoque::tipo::Saida};
        // CondicaoEm adds its values after the key and the type, matching the order of the
        // placeholders in the UPDATE that uses them.
        const QString abertas = estoque::CondicaoEm(QStringLiteral("Faturado"), m_variante.faturadosEncerrados, valores);
        const QList<LinhaLida> linhas = lerLinhasAbertas();
        // The lock checks how many lines there are; this also catches a line whose price or
        // quantity changed.
        conferirLinhas(linhas);

        // A pending sale posts two opposite entries, minus the total on the client's account and
        // plus the total on the automatic one, so together they add up to zero.
        if (e.tipo == u"2" && m_variante.lancarPendenciaNoCaixa) {
            for (const bool debito : {true, false}) {
                core::LancamentoCaixa l;
                l.data = Hoje;
                l.documento = QStringLiteral("PDV");
                l.historico = ChaveVenda + QStringLiteral(" - ") + Cliente.nome;
                l.valor = debito ? -TotalCupom : TotalCupom;
                l.operacao = QStringLiteral("01");
                l.ccorrente = debito ? Cliente.codigo : core::CCorrenteAutomatica;
                l.despesaEscolhida = core::DespesaAutomatica;
                l.chave2 = ChaveVenda;
                core::LancarCaixa(m_banco, l);
            }
        }

        // With a discount the lines are repriced so that they add up to
        // exactly what was charged: a percentage of the plain counter leaves
        // the promotion groups at full price and shares the rest over the
        // other lines; otherwise every line takes its share.
        const bool marcarER = m_variante.erNoModoImpressao && ModoImpressao;
        const bool porPercentual = !m_variante.descontoPorFracao
                                   && !e.percentual.rounded(arredondamento::DescontoDigitado).isZero();
        // With descontoPorFracao a percentage leaves porPercentual false and is noticed here
        // through r.fracao.
        const bool comDesconto = porPercentual || !e.desconto.isZero() || r.fracao != 0;
        // Prices stay untouched, so one UPDATE covers the sale's lines. The new Faturado value is
        // bound ahead of `valores` because SET comes before WHERE.
        if (!comDesconto) {
            db::sql::exec(m_banco,
                          QStringLiteral("UPDATE Estoque SET Faturado = ?") +
                              (marcarER ? QStringLiteral(", ER = 'T'") : QString()) +
                              QStringLiteral(" WHERE Chave1 = ? AND Tipo = ? AND Cancelado = 'F' AND ") + abertas,
                          QVariantList{e.tipo} + valores);
        } else {
            // repartidas holds, for each entry of `precos`, its index in `linhas`, so the new
            // prices find their way back.
            QList<int> repartidas;
            QList<PrecoLinha> precos;
            Exact fixo;
            for (int i = 0; i < linhas.size(); ++i) {
                const LinhaAberta& l = linhas[i].linha;
                // Promotion lines are set aside at full value: with 140.00 charged and 50.00 of
                // promotion, 90.00 is left to share over the others. This mirrors
                // TotalComPercentual.
                if (porPercentual && linhas[i].promocao) {
                    fixo += Exact(l.preco) * -Exact::fromDouble(l.quantidade);
                } else {
                    repartidas << i;
                    precos << PrecoLinha{l.preco, l.quantidade};
                }
            }
            const QList<Currency> novos =
                RepartirNasLinhas((Exact(TotalCupom) - fixo).toCurrency(arredondamento::Cobrado), precos);
            const QString sql = QStringLiteral("UPDATE Estoque SET Faturado = ?, Preco = ?") +
                                (marcarER ? QStringLiteral(", ER = 'T'") : QString()) + QStringLiteral(" WHERE Chave2 = ?");
            QHash<int, Currency> preco;
            for (int k = 0; k < repartidas.size(); ++k) preco.insert(repartidas[k], novos[k]);
            // Promotion lines are missing from the hash and fall back to the price they were read
            // with, but still need their new Faturado value.
            for (int i = 0; i < linhas.size(); ++i)
                db::sql::exec(m_banco, sql,
                              {e.tipo, dinheiroBalcao(b, preco.value(i, linhas[i].linha.preco)), linhas[i].linha.id});
        }

        // Cash is recorded net of change: 100.00 handed over for a sale of 87.50 is stored as
        // 87.50.
        db::sql::exec(m_banco,
                      QStringLiteral("INSERT INTO Faturamento (Chave, Data, Dinheiro, Cheque, CCorrente, Responsavel, "
                                     "Vendedor, Pedido) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {ChaveVenda, diaBalcao(b, Hoje), dinheiroBalcao(b, e.dinheiro - r.troco),
                       dinheiroBalcao(b, e.cheque),
                       m_variante.ccorrenteNoFaturamento ? dinheiroBalcao(b, e.pendente) : QVariant(),
                       Responsavel, Vendedor.codigo, Pedido.left(5)});
        // Runs as the last step inside the transaction, so an exception thrown by it stops the
        // closing before the commit.
        if (AntesDeConfirmarEncerramento) AntesDeConfirmarEncerramento();
    });

    // Reached only once the transaction has succeeded; after a failure the totals and lines remain
    // and the closing can be tried again. ChaveVenda keeps its text, but the cleared flag makes
    // the next line draw a new key.
    CupomAberto = false;
    TotalPago = Currency();
    TotalCupom = Currency();
    ValorAnterior = Currency();
    m_percentualAnterior = Exact();
    m_chaveDaVenda = false;
    m_linhas.clear();
    Cliente = {};
    return r;
}

void CounterSale::RegistrarLinha(qint64 id, Currency preco, double quantidade) { m_linhas.append({id, preco, quantidade}); }

// For a line that no longer belongs to the open sale; if it stayed, the closing would find one row
// too few and throw db::Stale. TotalCupom is not adjusted here, and an unknown id changes nothing.
void CounterSale::EsquecerLinha(qint64 id)
{
    m_linhas.removeIf([id](const LinhaAberta& l) { return l.id == id; });
}

// Reads the lines still in a state the variant closes, for both the check in Encerrar and the
// rebuild in Sincronizar. The "e." before `abertas` relies on that condition beginning with the
// column name.
QList<CounterSale::LinhaLida> CounterSale::lerLinhasAbertas()
{
    const db::Backend b = m_banco.backend();
    QVariantList valores{ChaveVenda, estoque::tipo::Saida};
    const QString abertas = estoque::CondicaoEm(QStringLiteral("Faturado"), m_variante.faturadosEncerrados, valores);
    QList<LinhaLida> r;
    db::sql::Statement st = db::sql::exec(
        m_banco,
        QStringLiteral("SELECT e.Chave2, e.Preco, e.Quantidade, e.Produto, p.Descricao, g.Promocao FROM Estoque e "
                       "LEFT JOIN Cad_Produtos p ON p.Produto = e.Produto "
                       "LEFT JOIN Cad_Grupos g ON g.Grupo = p.Grupo "
                       "WHERE e.Chave1 = ? AND e.Tipo = ? AND e.Cancelado = 'F' AND e.") +
            abertas + QStringLiteral(" ORDER BY e.Chave2"),
        valores);
    while (st->next())
        r.append({{st->value(0).toLongLong(), moedaLida(b, st->value(1)), st->value(2).toDouble()}, st->value(3).toString(),
                  st->value(4).toString(), st->value(5).toString() == u"Sim"});
    db::sql::checkFetch(*st);
    return r;
}

// Equal counts, plus each line read being known with the same price and quantity, mean that
// nothing was added, removed or altered since this sale wrote its lines.
void CounterSale::conferirLinhas(const QList<LinhaLida>& lidas) const
{
    if (lidas.size() != m_linhas.size()) throw db::Stale();
    QHash<qint64, const LinhaAberta*> conhecidas;
    // The pointers refer into m_linhas, which must not change while the hash is in use.
    for (const LinhaAberta& l : m_linhas) conhecidas.insert(l.id, &l);
    for (const LinhaLida& l : lidas) {
        const LinhaAberta* c = conhecidas.value(l.linha.id);
        if (!c || c->preco != l.linha.preco || c->quantidade != l.linha.quantidade) throw db::Stale();
    }
}

// Rebuilds the sale's memory and totals from the database and returns the lines for display.
// Discounts in progress are forgotten, as the total is summed again from stored prices.
QList<LinhaBalcao> CounterSale::Sincronizar()
{
    QList<LinhaBalcao> r;
    m_linhas.clear();
    TotalCupom = Currency();
    ValorAnterior = Currency();
    m_percentualAnterior = Exact();
    if (!ChaveVenda.isEmpty())
        for (const LinhaLida& l : lerLinhasAbertas()) {
            m_linhas.append(l.linha);
            LinhaBalcao x;
            x.produto = l.produto;
            // The sign is read back the other way: a stored +2 at 5.00 shows as a return of 2
            // worth 10.00 and takes 10.00 off the total.
            x.devolucao = l.linha.quantidade > 0;
            x.descricao = (x.devolucao ? QStringLiteral("DEV - ") : QString()) + l.descricao;
            x.quantidade = std::abs(l.linha.quantidade);
            x.preco = l.linha.preco;
            x.valor = ValorDaLinha(x.preco, x.quantidade);
            TotalCupom += x.devolucao ? -x.valor : x.valor;
            r << x;
        }
    CupomAberto = !m_linhas.isEmpty();
    return r;
}

// Closes the sale as type "2", owed by the client, which is why a client is required. The
// percentage and money discount are those already in TotalCupom; Encerrar needs them to reprice
// the lines.
std::optional<CounterSale::ResultadoEncerramento> CounterSale::Pendencia(bool imprimir, QString* mensagem,
                                                                         const Exact& percentual, Currency desconto)
{
    if (Cliente.codigo.isEmpty()) {
        if (mensagem) *mensagem = msgbalcao::SemCliente;
        return std::nullopt;
    }
    const Currency pagoAntes = TotalPago;
    const bool modoAntes = ModoImpressao;
    // Treating the sale as fully paid makes the change zero, so no cash is recorded; the amount
    // owed travels in e.pendente.
    TotalPago = TotalCupom;
    ModoImpressao = imprimir;
    Encerramento e;
    e.tipo = QStringLiteral("2");
    e.pendente = TotalCupom;
    e.percentual = percentual;
    e.desconto = desconto;
    try {
        return Encerrar(e);
    } catch (...) {
        // After a failed closing the sale is still open, so the payments typed and the print mode
        // come back before the error goes on to the caller.
        TotalPago = pagoAntes;
        ModoImpressao = modoAntes;
        throw;
    }
}

}
