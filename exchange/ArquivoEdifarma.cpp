/*
 * Exports one client's sales of a period as 400-character records and advances the stored file
 * number. GerarEdifarma checks the number and the client, builds the header, loads the sales with
 * their stock rows and instalments, and then writes for each sale a "01" record, a "02" per
 * instalment, a "03" per item and a closing "04". Amounts stay exact from SomarEstoqueEdifarma
 * through to RegistroEdifarma::N, which rounds them to cents. A value that does not fit its field
 * raises an error instead of being cut. The next number is saved after the file is finished.
 */
#include "exchange/ArquivoEdifarma.h"

#include "core/Configuracao.h"
#include "core/RegistroFixo.h"
#include "core/Rotinas.h"
#include "exchange/Arredondamentos.h"
#include "platform/db/Sql.h"

#include <QDir>
#include <QHash>
#include <cmath>
#include <limits>

namespace exportacao {

namespace {

// 39 characters, two 18-digit zero amounts and a 3-character mark: the same width as the two
// amounts plus "S  " that it replaces in record "04".
const QString SemSTTotaisEdifarma = QString(36, QLatin1Char('0')) + QStringLiteral("S  ");

// |numero| zero-padded to `largura`; a negative number keeps the width with
// "-" in the first position. Empty when it does not fit.
QString numeroSinalizadoEdifarma(qint64 numero, int largura)
{
    // The magnitude is taken in unsigned arithmetic because the lowest qint64 has no positive
    // counterpart. With width 6, -45 gives "-00045"; 999999 fits, but -999999 needs a seventh
    // position and gives an empty text.
    const bool negativo = numero < 0;
    const quint64 absoluto = negativo ? quint64(0) - quint64(numero) : quint64(numero);
    const QString digitos = QString::number(absoluto);
    const int cabem = negativo ? largura - 1 : largura;
    if (digitos.size() > cabem) return {};
    return (negativo ? QStringLiteral("-") : QString()) + QString(cabem - digitos.size(), QLatin1Char('0')) + digitos;
}

// Returns the error for the caller to throw, so the different places that catch ValorForaDoLimite
// show the same message.
Erro foraDoLimiteEdifarma()
{
    return Erro(QStringLiteral("Um valor do arquivo Edifarma passou do limite dos valores.\n\nNenhum arquivo foi gravado."));
}

// One 400-character record with the field kinds of the layout. `contexto`
// names the sale (or the file) in the message of a field that does not fit.
class RegistroEdifarma {
public:
    // In the methods below p is the first position, counted from 1, and n the width. They return
    // the record itself, so that a layout reads as one chain.
    RegistroEdifarma(const QString& tipo, QString contexto)
        : m_r(TamanhoRegistroEdifarma, tipo), m_contexto(std::move(contexto))
    {
    }
    RegistroEdifarma& Fixo(int p, const QString& t)
    {
        m_r.Fixo(p, t);
        return *this;
    }
    RegistroEdifarma& A(int p, int n, const QString& t)
    {
        m_r.Texto(p, n, t);
        return *this;
    }
    RegistroEdifarma& Brancos(int p, int n)
    {
        m_r.Brancos(p, n);
        return *this;
    }
    RegistroEdifarma& Zeros(int p, int n)
    {
        m_r.Zeros(p, n);
        return *this;
    }
    RegistroEdifarma& D(int p, const QDate& d)
    {
        m_r.Data(p, d, QStringLiteral("yyyyMMdd"));
        return *this;
    }
    // The text already has its full width, so it goes in through Fixo. An empty text can only mean
    // that the number did not fit, since even zero yields digits.
    RegistroEdifarma& Z(int p, int n, qint64 v, const QString& campo)
    {
        const QString t = numeroSinalizadoEdifarma(v, n);
        if (t.isEmpty()) recusar(p, n, campo, QString::number(v));
        m_r.Fixo(p, t);
        return *this;
    }
    // Cents of the exact amount, halves to even: the one rounding it gets.
    RegistroEdifarma& N(int p, int n, const Exact& v, const QString& campo)
    {
        int64_t centavos = 0;
        try {
            // 12.345 is 1234.5 cents and becomes 1234, written in 5 positions as "01234".
            // Percentages take the same path, so 18 percent is written as "01800".
            centavos = v.scaled(exchange::arredondamento::CentavosEdifarma);
        } catch (const ValorForaDoLimite&) {
            throw foraDoLimiteEdifarma();
        }
        const QString t = numeroSinalizadoEdifarma(centavos, n);
        if (t.isEmpty()) recusar(p, n, campo, ValorContabil(v, QLatin1Char(',')));
        m_r.Fixo(p, t);
        return *this;
    }
    // Widens to Exact so that prices and instalments get the same rounding and the same checks as
    // computed amounts.
    RegistroEdifarma& N(int p, int n, Currency v, const QString& campo) { return N(p, n, Exact(v), campo); }
    QString Texto() const { return m_r.Texto(); }

private:
    // Never returns, which is why Z and N go on without an else. The range shown includes both
    // ends: a field at 99 with 18 positions is reported as 99 to 116.
    [[noreturn]] void recusar(int p, int n, const QString& campo, const QString& valor) const
    {
        throw Erro(QStringLiteral("%1: %2 (%3) não cabe nas %4 posições do campo (posições %5 a %6 do registro).\n\n"
                                  "Nenhum arquivo foi gravado.")
                       .arg(m_contexto, campo, valor)
                       .arg(n)
                       .arg(p)
                       .arg(p + n - 1));
    }
    RegistroFixo m_r;
    QString m_contexto;
};

QString contextoVenda(const VendaEdifarma& v)
{
    return QStringLiteral("Venda %1 (documento \"%2\")").arg(v.Chave, v.Documento);
}

// A percentage or a float amount of the layout, as the decimal it was stored as.
Exact valorReal(double v) { return FatorEdifarma(v); }

// Whole units, halves to even (the integer of the quantity).
qint64 inteiroPar(double v)
{
    // 2.5 gives 2 and 3.5 gives 4. A NaN or infinite quantity does not get as far as this cast,
    // because ItemEdifarma::Valor has already passed it through FatorEdifarma.
    const double r = std::nearbyint(v);   // the default rounding mode is to even
    return qint64(r);
}

// Null for a client without a rule, so callers test the pointer first. It points into the static
// list and stays valid for the whole run.
const RegraClienteEdifarma* regraCliente(const QString& cliente)
{
    for (const RegraClienteEdifarma& r : RegrasClientesEdifarma())
        if (r.cliente == cliente) return &r;
    return nullptr;
}

// Accepts a null rule. A rule that names no product covers all products of the client; one that
// names a product leaves the others with normal substitution.
bool semST(const RegraClienteEdifarma* r, const QString& produto)
{
    return r && r->semST && (r->produtoSemST.isEmpty() || r->produtoSemST == produto);
}

// Less `percentual` percent of itself, exactly: v × (100 − p) / 100.
Exact menosPercentual(const Exact& v, const Exact& percentual) { return v * (Exact(100) - percentual) / 100; }

}

// Doubles enter the exact arithmetic through here, so a NaN or an infinity is stopped before it
// can reach a total.
Exact FatorEdifarma(double fator)
{
    if (!std::isfinite(fator)) throw Erro(QStringLiteral("Um fator do arquivo Edifarma não é um número."));
    return Exact::fromDouble(fator);
}

// Kept unrounded: 3 × 0.335 is 1.005, written as 1.00, while rounding the price to cents first
// would give 1.02.
Exact ItemEdifarma::Valor() const { return FatorEdifarma(Qtd) * Exact(Preco); }

// A factor of 0 means that the client has none, not that the base is zero; the code that uses the
// factors tests for it before multiplying.
const QList<RegraClienteEdifarma>& RegrasClientesEdifarma()
{
    // cliente, ICMS base factor, substitution factor, no substitution, only for product, reduced totals
    static const QList<RegraClienteEdifarma> regras{
        {QStringLiteral("0061"), 0, 0, true, {}, false},
        {QStringLiteral("0062"), 0.6754071, 1.1973926, true, {}, true},
        {QStringLiteral("0063"), 0, 0, true, {}, false},
        {QStringLiteral("0064"), 0.6754052, 0.7545604, true, QStringLiteral("0089"), true},
        {QStringLiteral("0066"), 0, 0, true, {}, false},
        {QStringLiteral("0070"), 0, 0, true, {}, false},
        {QStringLiteral("0071"), 0, 0, true, {}, false},
        {QStringLiteral("0112"), 0, 0, false, {}, true},
    };
    return regras;
}

// Stock exits carry negative quantities, so the signs are turned to make the totals positive; a
// row with a positive quantity lowers them. Quantity -2 at 10.00 with a sale discount of 5, ICMS
// 18, IPI 10 and item discount 5 adds 20.00 to the invoice, 1.00 to the discounts, 3.60 to ICMS
// and 1.90 to IPI.
void SomarEstoqueEdifarma(VendaEdifarma& v, const LinhaEstoqueEdifarma& e)
{
    try {
        const Exact valor = FatorEdifarma(e.Quantidade) * Exact(e.Preco);
        const Exact ipi = FatorEdifarma(e.IPI);
        v.TotalUnidade -= e.Unidade;
        v.TotalFatura -= valor;
        v.TotalDescontos += valor * FatorEdifarma(v.DescontoPer) / -100;
        v.TotalICMS -= valor * FatorEdifarma(e.ICMS) / 100;
        // The second term takes the item discount out of the IPI base: 2.00 on the full 20.00 less
        // 0.10 on the 1.00 discounted.
        v.TotalIPI += valor * ipi / -100 - valor * FatorEdifarma(e.Desconto) * ipi / -10000;
    } catch (const ValorForaDoLimite&) {
        throw foraDoLimiteEdifarma();
    }
}

QString RegistroCabecalhoEdifarma(int numero, const QDate& hoje, const EmpresaEdifarma& empresa, const QString& cgcCliente)
{
    // The number has 4 positions, so 9999 is the highest accepted and Z refuses 10000. The fields
    // must add up to 400: the last one starts at 87 and takes 314.
    RegistroEdifarma r(QStringLiteral("00"), QStringLiteral("Arquivo Edifarma"));
    r.Fixo(1, QStringLiteral("00INVOIC"))
        .Z(9, 4, numero, QStringLiteral("o número do arquivo"))
        .Fixo(13, hoje.toString(QStringLiteral("yyyy")))
        .A(17, 35, SomenteNumeros(empresa.CGC))
        .A(52, 35, SomenteNumeros(cgcCliente))
        .Brancos(87, 314);
    return r.Texto();
}

namespace {

// Expects totals already summed by SomarEstoqueEdifarma. The order of the list is the order in the
// file, and record "04" comes last because it needs the sum gathered while the instalments are
// written.
QStringList registrosVendaEdifarma(const VendaEdifarma& v, const EmpresaEdifarma& empresa)
{
    const QString contexto = contextoVenda(v);
    const bool st = v.ICMSubst == u"T";
    QStringList registros;

    // The document number: its digits, at most six of them.
    QString numero = SomenteNumeros(v.Documento);
    while (numero.size() > 1 && numero.startsWith(QLatin1Char('0'))) numero.remove(0, 1);
    // Counted after the leading zeros are gone: "000123" becomes "123" and passes, "0001234567"
    // keeps seven digits and is refused. The limit also keeps the conversion to a number below
    // within range.
    if (numero.size() > 6)
        throw Erro(QStringLiteral("%1: o número do documento tem mais de seis dígitos e não cabe no arquivo.\n\n"
                                  "Nenhum arquivo foi gravado.")
                       .arg(contexto));
    const QDate saida = v.Saida.date();
    // Objetivo is a number of days, possibly fractional, added to the full date and time before
    // the time is dropped: the 10th at 18:00 plus 1.5 days is the 12th at 06:00, where adding to
    // midnight would give the 11th. Without an exit date there is no due date either.
    const QDate vencimento =
        v.Saida.isValid() ? v.Saida.addMSecs(qint64(std::llround(v.Objetivo * 86400000.0))).date() : QDate();
    const QString cgcCliente = SomenteNumeros(v.CGCCliente);
    const QString cgcEmpresa = SomenteNumeros(empresa.CGC);
    {
        // The volume total loses its fraction instead of being rounded, so 7.9 is written as 7.
        // CGCFornecedor and RazaoSocial come from the supplier named as the sale's carrier.
        RegistroEdifarma r(QStringLiteral("01"), contexto);
        r.Fixo(1, QStringLiteral("01"))
            .Z(3, 6, numero.toLongLong(), QStringLiteral("o número do documento"))
            .A(9, 3, empresa.SerieNF)
            .A(12, 2, empresa.ModeloNF)
            .Fixo(14, QStringLiteral("9  "))
            .D(17, saida)
            .D(25, vencimento)
            .D(33, v.Emissao.date())
            .Fixo(41, QStringLiteral("000"))
            .A(44, 15, v.Pedido)
            .A(59, 13, v.Observacoes)
            .A(72, 14, cgcCliente)
            .Brancos(86, 40)
            .A(126, 14, cgcEmpresa)
            .A(140, 2, empresa.UF)
            .A(142, 20, SomenteNumeros(empresa.Inscricao))
            .Brancos(162, 13)
            .A(175, 14, cgcCliente)
            .Brancos(189, 13)
            .A(202, 14, cgcCliente)
            .Brancos(216, 13)
            .A(229, 14, cgcEmpresa)
            .A(243, 14, SomenteNumeros(v.CGCFornecedor))
            .A(257, 35, v.RazaoSocial)
            .A(292, 3, v.Frete)
            .Z(295, 8, qint64(std::trunc(v.TotalUnidade)), QStringLiteral("o total de volumes"))
            .Fixo(303, QStringLiteral("CT "))
            .A(306, 6, v.CFOP)
            .Brancos(312, 89);
        registros << r.Texto();
    }

    // Summed from the instalments as written and used in record "04"; it stays zero for a sale
    // without instalments.
    Currency somaParcelas;
    for (int i = 0; i < v.parcelas.size(); ++i) {
        const ParcelaEdifarma& p = v.parcelas[i];
        RegistroEdifarma r(QStringLiteral("02"), contexto);
        // The instalment number has two positions, so a hundredth instalment is refused by Z.
        r.Fixo(1, QStringLiteral("02"))
            .Z(3, 2, i + 1, QStringLiteral("o número da parcela"))
            .Fixo(5, QStringLiteral("3  "))
            .D(8, p.Vencimento)
            .Fixo(16, QStringLiteral("00000"))
            .N(21, 18, p.Valor, QStringLiteral("o valor da parcela %1").arg(i + 1))
            .Brancos(39, 362);
        registros << r.Texto();
        somaParcelas += p.Valor;
    }

    for (int i = 0; i < v.itens.size(); ++i) {
        const ItemEdifarma& it = v.itens[i];
        const QString item = QStringLiteral("item %1").arg(i + 1);
        const RegraClienteEdifarma* regra = regraCliente(it.Cliente);
        const Exact valor = it.Valor();
        // Stays zero for an item without ICMS. The client's factor counts only when the sale has
        // substitution: 100.00 with factor 0.6754071 gives 67.54.
        Exact baseICMS;
        if (it.ICMS > 0)
            baseICMS = st && regra && regra->fatorBaseICMS != 0 ? valor * FatorEdifarma(regra->fatorBaseICMS) : valor;
        // The order of the tests matters: in a substitution sale a client factor wins over semST,
        // so 100.00 with factor 1.1973926 gives 119.74. The same client without substitution in
        // the sale gets zero through semST, and a client without a rule keeps the full value.
        Exact baseST = valor;
        if (st && regra && regra->fatorBaseST != 0) baseST = valor * FatorEdifarma(regra->fatorBaseST);
        else if (semST(regra, it.Produto)) baseST = Exact();
        const QString unidade = it.Unidade.left(3);
        // The quantity is written in whole units but the value comes from the full quantity: 2.5
        // units at 10.00 show 2 and 25.00. The value goes in twice, at 99 and at 217.
        RegistroEdifarma r(QStringLiteral("03"), contexto);
        r.Fixo(1, QStringLiteral("03"))
            .Z(3, 6, i + 1, QStringLiteral("o número do item"))
            .A(9, 14, it.Referencia)
            .Fixo(23, QStringLiteral("EN "))
            .A(26, 14, it.CF)
            .A(40, 20, it.Lote)
            .Fixo(60, QStringLiteral("47 "))
            .Z(63, 15, inteiroPar(it.Qtd), QStringLiteral("a quantidade do %1").arg(item))
            .A(78, 3, unidade)
            .Fixo(81, QStringLiteral("000000000000000CP "))
            .N(99, 18, valor, QStringLiteral("o valor do %1").arg(item))
            .N(117, 14, it.Preco, QStringLiteral("o preço do %1").arg(item))
            .Fixo(131, QStringLiteral("0000000001"))
            .A(141, 3, unidade)
            .Brancos(144, 8)
            .N(152, 5, valorReal(it.ICMS), QStringLiteral("a alíquota de ICMS do %1").arg(item))
            .Fixo(157, QStringLiteral("00000S  "))
            .N(165, 18, baseICMS, QStringLiteral("a base do ICMS do %1").arg(item))
            .Fixo(183, QStringLiteral("00000S  "))
            .N(191, 18, baseST, QStringLiteral("a base da substituição do %1").arg(item))
            .N(209, 5, valorReal(it.IPI), QStringLiteral("a alíquota de IPI do %1").arg(item))
            .Fixo(214, QStringLiteral("S  "))
            .N(217, 18, valor, QStringLiteral("o valor do %1").arg(item))
            .Fixo(235, QStringLiteral("0000000000"))
            .N(245, 10, valorReal(it.Desconto), QStringLiteral("o desconto do %1").arg(item))
            .A(255, 6, v.CFOP)
            .Brancos(261, 140);
        registros << r.Texto();
    }

    // Record "04" follows the client and product of the sale's last item.
    const QString cliente = v.itens.isEmpty() ? QString() : v.itens.constLast().Cliente;
    const QString produto = v.itens.isEmpty() ? QString() : v.itens.constLast().Produto;
    const RegraClienteEdifarma* regra = regraCliente(cliente);
    // The usual base is the invoice less the discounts; clients with reduzTotais have both amounts
    // replaced below.
    Exact base = v.TotalFatura - v.TotalDescontos;
    Exact icms = v.TotalICMS;
    if (regra && regra->reduzTotais) {
        // The percentages are taken off one after the other, not added up: 1000.00 with a sale
        // discount of 5 goes to 943.20, then 896.04, then 807.33. It starts from TotalFatura, not
        // from base, because the sale's percentage is already one of the steps.
        const auto reduzir = [&](Exact x) {
            x = menosPercentual(x, Exact::ratio(568, 100));
            x = menosPercentual(x, FatorEdifarma(v.DescontoPer));
            return menosPercentual(x, Exact::ratio(99, 10));
        };
        base = reduzir(v.TotalFatura);
        icms = reduzir(v.TotalICMS);
    }
    // Positions 1 to 191 are the same for all sales. The three branches that follow must each fill
    // exactly 192 to 230, so that the last fields start at 231.
    RegistroEdifarma r(QStringLiteral("04"), contexto);
    r.Fixo(1, QStringLiteral("04"))
        .N(3, 18, valorReal(v.Bruto), QStringLiteral("o valor bruto"))
        .Zeros(21, 18)
        .N(39, 18, v.TotalFatura, QStringLiteral("o total da fatura"))
        .N(57, 18, v.TotalDescontos, QStringLiteral("o total de descontos"))
        .Zeros(75, 18)
        .N(93, 18, somaParcelas, QStringLiteral("a soma das parcelas"))
        .Fixo(111, QStringLiteral("S  "))
        .N(114, 18, base, QStringLiteral("a base do ICMS"))
        .N(132, 18, icms, QStringLiteral("o total do ICMS"))
        .Fixo(150, QStringLiteral("S  "))
        .Fixo(153, SemSTTotaisEdifarma);
    // Same precedence as in the items, but on the totals. With a factor the ICMS amount is the one
    // stored with the sale; in the last branch it is the unreduced TotalICMS, even for a client
    // with reduzTotais.
    if (st && regra && regra->fatorBaseST != 0)
        r.N(192, 18, v.TotalFatura * FatorEdifarma(regra->fatorBaseST), QStringLiteral("a base da substituição"))
            .N(210, 18, v.ICMSubstValor, QStringLiteral("o ICMS da substituição"))
            .Fixo(228, QStringLiteral("S  "));
    else if (semST(regra, produto))
        r.Fixo(192, SemSTTotaisEdifarma);
    else
        r.N(192, 18, v.TotalFatura, QStringLiteral("a base da substituição"))
            .N(210, 18, v.TotalICMS, QStringLiteral("o ICMS da substituição"))
            .Fixo(228, QStringLiteral("S  "));
    r.N(231, 18, v.TotalFatura, QStringLiteral("o total da fatura"))
        .N(249, 18, v.TotalIPI, QStringLiteral("o total do IPI"))
        .Brancos(267, 134);
    registros << r.Texto();
    return registros;
}

}

// N converts range errors of its own rounding; this catch covers the exact multiplications and
// sums done between the fields.
QStringList RegistrosVendaEdifarma(const VendaEdifarma& v, const EmpresaEdifarma& empresa)
{
    try {
        return registrosVendaEdifarma(v, empresa);
    } catch (const ValorForaDoLimite&) {
        throw foraDoLimiteEdifarma();
    }
}

// Three queries share one condition and one parameter list: the sales, then their stock rows, then
// their instalments, joined in memory through the sale key. Totals and items are complete only
// after the second query.
QList<VendaEdifarma> LerVendasEdifarma(db::Database& banco, const QString& cliente, const QDate& inicio,
                                       const QDate& final)
{
    using db::FieldType;
    const db::Backend b = banco.backend();
    // The client goes first because the placeholders are filled in the order in which the
    // condition names them.
    QVariantList parametros{cliente};
    parametros += ParametrosPeriodo(b, inicio, final);
    // The sales of the period that have stock rows (the list joins them).
    static const QString condicao = QStringLiteral(
        "Vendas.Cliente = ? AND Vendas.Emissao >= ? AND Vendas.Emissao < ? AND Vendas.Cancelado IS NULL");
    QList<VendaEdifarma> vendas;
    // Holds positions, not pointers, since the list may move its elements while it grows.
    QHash<QString, int> indice;
    {
        // EXISTS keeps one row per sale however many stock rows it has. A sale without a matching
        // CFOP drops out through the inner join, while one without a carrier stays, with the
        // supplier fields null.
        const QString sql = QStringLiteral(
            "SELECT Vendas.Chave, Vendas.DescontoPer, Vendas.Bruto, Vendas.Documento, Vendas.Emissao, Vendas.Saida, "
            "Vendas.Pedido, Vendas.Frete, CFOP.CFOP, Cad_Clientes.Observacoes, Cad_Clientes.CGC, Cad_Clientes.Objetivo, "
            "Cad_Fornecedores.CGC, Cad_Fornecedores.RazaoSocial, Vendas.ICMSubst, Vendas.ICMSubstValor, "
            "Vendas.DescontoValor "
            "FROM Vendas INNER JOIN CFOP ON Vendas.CFOP = CFOP.Chave "
            "INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente "
            "LEFT OUTER JOIN Cad_Fornecedores ON Vendas.Transportador = Cad_Fornecedores.Fornecedor "
            "WHERE %1 AND EXISTS (SELECT Estoque.Chave1 FROM Estoque WHERE Estoque.Chave1 = Vendas.Chave) "
            "ORDER BY Vendas.Emissao, Vendas.Chave").arg(condicao);
        db::sql::Statement q = db::sql::exec(banco, sql, parametros);
        while (q->next()) {
            VendaEdifarma v;
            v.Chave = q->value(0).toString();
            v.DescontoPer = q->value(1).toDouble();
            v.Bruto = q->value(2).toDouble();
            v.Documento = q->value(3).toString();
            v.Emissao = db::sql::fromDb(b, FieldType::DateTime, q->value(4)).toDateTime();
            v.Saida = db::sql::fromDb(b, FieldType::DateTime, q->value(5)).toDateTime();
            v.Pedido = q->value(6).toString();
            v.Frete = q->value(7).toString();
            v.CFOP = q->value(8).toString();
            v.Observacoes = q->value(9).toString();
            v.CGCCliente = q->value(10).toString();
            v.Objetivo = q->value(11).toDouble();
            v.CGCFornecedor = q->value(12).toString();
            v.RazaoSocial = q->value(13).toString();
            v.ICMSubst = q->value(14).toString();
            v.ICMSubstValor = Currency::fromRaw(db::sql::fromDb(b, FieldType::Money, q->value(15)).toLongLong());
            // The discount total starts at the sale's fixed discount; the stock rows then add the
            // percentage part.
            v.TotalDescontos = FatorEdifarma(q->value(16).toDouble());
            // Must come before the append, while the size is still the position that the sale is
            // about to take.
            indice.insert(v.Chave, int(vendas.size()));
            vendas.append(v);
        }
        db::sql::checkFetch(*q);
    }
    if (vendas.isEmpty()) return vendas;
    {
        // The outer join keeps rows whose product is not registered, because they still count in
        // the totals. The sort fixes the item numbers and which item is last, on which record "04"
        // depends.
        const QString sql = QStringLiteral(
            "SELECT Estoque.Chave1, Estoque.Tipo, Estoque.Produto, Estoque.Cliente, Estoque.Lote, Estoque.Quantidade, "
            "Estoque.Unidade, Estoque.Preco, Estoque.ICMS, Estoque.IPI, Estoque.Desconto, Cad_Produtos.Produto, "
            "Cad_Produtos.Referencia, Cad_Produtos.CF, Cad_Produtos.Unidade "
            "FROM Vendas INNER JOIN Estoque ON Estoque.Chave1 = Vendas.Chave "
            "LEFT OUTER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto "
            "WHERE %1 ORDER BY Estoque.Chave1, Estoque.Chave2").arg(condicao);
        db::sql::Statement q = db::sql::exec(banco, sql, parametros);
        const QString saida2 = QStringLiteral("Saída2"), saida3 = QStringLiteral("Saída3");
        while (q->next()) {
            const auto it = indice.constFind(q->value(0).toString());
            // This query does not join CFOP, so it can bring rows of a sale that the first one
            // left out.
            if (it == indice.constEnd()) continue;
            // The reference holds because no sale is added to the list from here on.
            VendaEdifarma& v = vendas[*it];
            LinhaEstoqueEdifarma e;
            e.Quantidade = q->value(5).toDouble();
            e.Unidade = q->value(6).toDouble();
            e.Preco = Currency::fromRaw(db::sql::fromDb(b, FieldType::Money, q->value(7)).toLongLong());
            e.ICMS = q->value(8).toDouble();
            e.IPI = q->value(9).toDouble();
            e.Desconto = q->value(10).toDouble();
            // Done before the filter on type and product, so the totals take in rows that never
            // become items.
            SomarEstoqueEdifarma(v, e);
            const QString tipo = q->value(1).toString();
            // Items are the sale's exits of a registered product.
            if ((tipo != saida2 && tipo != saida3) || q->value(11).isNull()) continue;
            ItemEdifarma i;
            i.Produto = q->value(2).toString();
            i.Cliente = q->value(3).toString();
            i.Lote = q->value(4).toString();
            // An exit of 3 units is stored as -3; the item carries it as a positive quantity.
            i.Qtd = -e.Quantidade;
            i.Preco = e.Preco;
            i.ICMS = e.ICMS;
            i.IPI = e.IPI;
            i.Desconto = e.Desconto;
            i.Referencia = q->value(12).toString();
            i.CF = q->value(13).toString();
            i.Unidade = q->value(14).toString();
            v.itens.append(i);
        }
        db::sql::checkFetch(*q);
    }
    {
        // The due-date order decides the instalment numbers in the "02" records.
        const QString sql = QStringLiteral(
            "SELECT CAReceber.Chave, CAReceber.Vencimento, CAReceber.Valor "
            "FROM Vendas INNER JOIN CAReceber ON CAReceber.Chave = Vendas.Chave "
            "WHERE %1 ORDER BY CAReceber.Chave, CAReceber.Vencimento, CAReceber.Chave2").arg(condicao);
        db::sql::Statement q = db::sql::exec(banco, sql, parametros);
        while (q->next()) {
            const auto it = indice.constFind(q->value(0).toString());
            if (it == indice.constEnd()) continue;
            vendas[*it].parcelas.append(
                {db::sql::fromDb(b, FieldType::Date, q->value(1)).toDate(),
                 Currency::fromRaw(db::sql::fromDb(b, FieldType::Money, q->value(2)).toLongLong())});
        }
        db::sql::checkFetch(*q);
    }
    return vendas;
}

// Takes the first company by key. With an empty table the fields stay empty and no error is
// raised.
EmpresaEdifarma LerEmpresaEdifarma(db::Database& cadastros)
{
    db::sql::Statement q = db::sql::exec(
        cadastros, QStringLiteral("SELECT CGC, UF, Inscricao, SerieNF, ModeloNF FROM Cad_Empresa ORDER BY Empresa"));
    EmpresaEdifarma e;
    if (q->next())
        e = {q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
             q->value(4).toString()};
    db::sql::checkFetch(*q);
    return e;
}

// What can be checked early is checked before the folder or the file is touched: the number, the
// client, the header and the reading of the sales. A period without sales still produces a file
// with the header alone.
ResultadoEdifarma GerarEdifarma(db::Database& banco, db::Database& cadastros, const ParametrosEdifarma& p,
                                const Destino& destino)
{
    const QString lido = config::Instalacao().SequencialEdifarma;
    const std::optional<int> numero = config::Inteiro(lido);
    // Needed just for the message, which tells the user the key and section to correct.
    const config::Chave& chave = config::ChaveDe(&config::AjustesInstalacao::SequencialEdifarma);
    if (!numero)
        throw Erro(QStringLiteral("O número do próximo arquivo Edifarma (%1 na seção [%2] do arquivo de configuração) "
                                  "não é um número inteiro: \"%3\".\n\nNenhum arquivo foi gravado.")
                       .arg(QLatin1String(chave.nome), QLatin1String(chave.secao), lido));
    QString cgcCliente;
    {
        db::sql::Statement q =
            db::sql::exec(cadastros, QStringLiteral("SELECT CGC FROM Cad_Clientes WHERE Cliente = ?"), {p.cliente});
        if (!q->next()) {
            // A failed query also yields no row; checking first keeps a database error from being
            // reported as an unknown client.
            db::sql::checkFetch(*q);
            throw Erro(QStringLiteral("O cliente %1 não foi encontrado no cadastro.").arg(p.cliente));
        }
        cgcCliente = q->value(0).toString();
    }
    const EmpresaEdifarma empresa = LerEmpresaEdifarma(cadastros);
    const QString cabecalho = RegistroCabecalhoEdifarma(*numero, destino.hoje, empresa, cgcCliente);
    const QList<VendaEdifarma> vendas = LerVendasEdifarma(banco, p.cliente, p.inicio, p.final);

    PrepararPasta(destino.pasta);
    ArquivoTexto arquivo(destino, NomeArquivoEdifarma);
    arquivo.Linha(cabecalho);
    for (const VendaEdifarma& v : vendas)
        for (const QString& r : RegistrosVendaEdifarma(v, empresa)) arquivo.Linha(r);
    arquivo.Concluir();

    QString erro;
    // Saved after Concluir, so an export that fails earlier does not use up a number. If saving
    // fails the file already exists, and the message says so because the stored number is still
    // the one just used.
    if (!config::Gravar(&config::AjustesInstalacao::SequencialEdifarma, QString::number(qint64(*numero) + 1), &erro))
        throw Erro(QStringLiteral("O arquivo %1 foi gravado, mas o número do próximo arquivo não pôde ser guardado "
                                  "no arquivo de configuração:\n%2")
                       .arg(QDir::toNativeSeparators(arquivo.Caminho()), erro));
    // The number returned is the one written in this file's header, not the next one.
    return {arquivo.Caminho(), *numero, int(vendas.size())};
}

}
