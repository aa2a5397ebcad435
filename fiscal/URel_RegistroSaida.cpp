/*
 * Prints two registers of exits on the shared frame. The analytic one lists the fiscal-book rows
 * of a run and leaves totals and CFOP summary to its base class. The other reads the sales of a
 * period directly, computes balances and commissions while loading, and sets its own handlers for
 * colours and totals. In both, the constructor reads the data first and then lays the bands; the
 * handlers run later, during preparation, and look at the current row of Linhas. Field lists,
 * column tables and select lists are tied together by position.
 */
#include "fiscal/URel_RegistroSaida.h"

#include "fiscal/Arredondamentos.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"

#include <QHash>
#include <cmath>

namespace fiscal {

namespace {

// Sixteen columns, in the order of kCamposSaida. There is no IPI rate column here, so IPI is
// column 14 and substitution 15, one less than in the register of entries; the totals and the
// summary refer to these numbers.
const std::vector<ColunaRegistro>& colunasSaida()
{
    static const std::vector<ColunaRegistro> c = {
        {QStringLiteral("Data"), 15.3, Qt::AlignLeft},      {QStringLiteral("Mod."), 6.9, Qt::AlignLeft},
        {QStringLiteral("Sr."), 5.0, Qt::AlignHCenter},     {QStringLiteral("Número"), 16.9, Qt::AlignHCenter},
        {QStringLiteral("Cliente"), 45.2, Qt::AlignLeft},   {QStringLiteral("CNPJ"), 27.5, Qt::AlignLeft},
        {QStringLiteral("Inscrição"), 23.3, Qt::AlignLeft}, {QStringLiteral("UF"), 5.3, Qt::AlignLeft},
        {QStringLiteral("CST"), 6.6, Qt::AlignLeft},        {QStringLiteral("CFOP"), 9.5, Qt::AlignHCenter},
        {QStringLiteral("Valor"), 17.5, Qt::AlignRight},    {QStringLiteral("Base"), 18.8, Qt::AlignRight},
        {QStringLiteral("Aliq."), 7.4, Qt::AlignRight},     {QStringLiteral("ICMS"), 16.1, Qt::AlignRight},
        {QStringLiteral("IPI"), 14.3, Qt::AlignRight},      {QStringLiteral("ICM Subs"), 14.3, Qt::AlignRight},
    };
    return c;
}

// The select list of the constructor has this same order, so result column i feeds field i.
const QStringList kCamposSaida = {
    QStringLiteral("Emissao"), QStringLiteral("ModeloNF"), QStringLiteral("SerieNF"), QStringLiteral("Documento"),
    QStringLiteral("Nome"), QStringLiteral("CGC"), QStringLiteral("Inscricao"), QStringLiteral("UF"),
    QStringLiteral("ST"), QStringLiteral("CFOPTexto"), QStringLiteral("Valor"), QStringLiteral("BaseCalculo"),
    QStringLiteral("Aliquota"), QStringLiteral("ICMS"), QStringLiteral("IPI"), QStringLiteral("ICMSSubst")};

// Fourteen columns, matched by position with the first fourteen names of kCamposSintetico.
// "Recebimento" is also looked up by its title in the constructor, so both texts must change
// together.
const std::vector<ColunaRegistro>& colunasSintetico()
{
    static const std::vector<ColunaRegistro> c = {
        {QStringLiteral("Data"), 15.3, Qt::AlignLeft},         {QStringLiteral("Documento"), 16.4, Qt::AlignLeft},
        {QStringLiteral("Cliente"), 42.3, Qt::AlignLeft},      {QStringLiteral("UF"), 5.3, Qt::AlignLeft},
        {QStringLiteral("Valor"), 18.8, Qt::AlignRight},       {QStringLiteral("Saldo R$"), 20.9, Qt::AlignRight},
        {QStringLiteral("KG"), 10.1, Qt::AlignRight},          {QStringLiteral("Saldo KG"), 14.8, Qt::AlignRight},
        {QStringLiteral("Recebimento"), 32.0, Qt::AlignLeft},  {QStringLiteral("Fornecedor"), 34.7, Qt::AlignLeft},
        {QStringLiteral("Vendedor"), 25.7, Qt::AlignLeft},     {QStringLiteral("Vol."), 10.6, Qt::AlignRight},
        {QStringLiteral("Cm %"), 10.3, Qt::AlignRight},        {QStringLiteral("Cm R$"), 18.8, Qt::AlignRight},
    };
    return c;
}

// The last field, "Cancelado", has no column: it travels with the row so that the print handlers
// can tell a cancelled document.
const QStringList kCamposSintetico = {
    QStringLiteral("Emissao"), QStringLiteral("Documento"), QStringLiteral("Nome"), QStringLiteral("UF"),
    QStringLiteral("TotalNF"), QStringLiteral("SaldoRS"), QStringLiteral("Liquido"), QStringLiteral("SaldoKG"),
    QStringLiteral("Descricao"), QStringLiteral("Fornecedor"), QStringLiteral("NomeVendedor"),
    QStringLiteral("Volumes"), QStringLiteral("ComissVendedor"), QStringLiteral("TotalComissao"),
    QStringLiteral("Cancelado")};

// A missing number counts as 0, so the document is still listed and the balances run on.
double numSintetico(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

}

TFRel_RegistroSaida::TFRel_RegistroSaida(db::Database& banco, const report::DadosEmpresa& empresa,
                                         const QString& execucao)
    : RegistroAnalitico(empresa, QStringLiteral("Registro de saídas"), QPageSize::Letter, 10, 10, 10, 13)
{
    // The field names must be in place before rows are added.
    Linhas = report::MemoryDataSource(kCamposSaida);
    const db::Backend b = banco.backend();
    {
        // LEFT joins keep a line whose client or CFOP is not registered; those cells are then
        // empty.
        const db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral(
                "SELECT LivroFiscal.Emissao, LivroFiscal.ModeloNF, LivroFiscal.SerieNF, LivroFiscal.Documento,\n"
                "  Cad_Clientes.Nome, Cad_Clientes.CGC, Cad_Clientes.Inscricao, Cad_Clientes.UF, LivroFiscal.ST,\n"
                "  CFOP.CFOP AS CFOPTexto, LivroFiscal.Valor, LivroFiscal.BaseCalculo, LivroFiscal.Aliquota,\n"
                "  LivroFiscal.ICMS, LivroFiscal.IPI, LivroFiscal.ICMSSubst\n"
                "FROM LivroFiscal\n"
                "  LEFT JOIN CFOP ON LivroFiscal.CFOP = CFOP.Chave\n"
                "  LEFT JOIN Cad_Clientes ON LivroFiscal.Contribuinte = Cad_Clientes.Cliente\n"
                "WHERE LivroFiscal.Execucao = ?\n"
                // The rates after the number keep a document's lines in one
                // order on every back-end.
                "ORDER BY LivroFiscal.Documento, LivroFiscal.Emissao, LivroFiscal.Aliquota"),
            {execucao});
        QSqlQuery& q = *st;
        while (q.next()) {
            Linhas.addRow({db::sql::fromDb(b, db::FieldType::DateTime, q.value(0)).toDateTime().date(),
                           q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                           q.value(5).toString(), q.value(6).toString(), q.value(7).toString(), q.value(8).toString(),
                           q.value(9).toString(), MoedaRegistro(b, q.value(10)), MoedaRegistro(b, q.value(11)),
                           q.value(12).isNull() ? QVariant() : q.value(12).toDouble(), MoedaRegistro(b, q.value(13)),
                           MoedaRegistro(b, q.value(14)), MoedaRegistro(b, q.value(15))});
        }
        // Tells a failed read from the normal end of the data, which next() does not.
        db::sql::checkFetch(q);
    }
    // Without substitution and with cancelled documents included. The first leaves the ICMSSubst
    // field of the summary empty, which is why Resumir gets no such column below; the second
    // agrees with Totalizar, which is given no condition here.
    LerResumo(banco, execucao, false, false);

    const std::vector<double> x = Cabecalhos(colunasSaida());
    const auto& c = colunasSaida();
    const double alt = 4;

    report::Band& d = m_linhas->detail;
    d.height = alt;
    // The date format goes to column 0 and two decimals to the columns from 10 on, which include
    // the rate in 12; the ones between are plain text.
    for (size_t i = 0; i < c.size(); ++i) {
        report::Text& t = d.field(x[i], 0, c[i].largura - 0.5, alt, kCamposSaida[int(i)],
                                  i == 0 ? QStringLiteral("dd/mm/yyyy") : i >= 10 ? QStringLiteral("#,##0.00") : QString());
        t.source = &Linhas;
        t.font = FonteRegistro();
        t.alignment = c[i].alinhamento | Qt::AlignTop;
    }

    // The empty condition counts each line, and `true` rounds each value to the cent before
    // adding, so the total equals the sum of rounded values.
    Totalizar(x, c, {10, 11, 13, 14, 15}, {}, true);

    Resumir(x, c, 4, {{10, QStringLiteral("Valor"), QStringLiteral("Valor")},
                      {11, QStringLiteral("Base"), QStringLiteral("BaseCalculo")},
                      {13, QStringLiteral("ICMS"), QStringLiteral("ICMS")},
                      {14, QStringLiteral("IPI"), QStringLiteral("IPI")}});
}

// Each result row is one sale with its stock rows summed. With quantity -10, price 5, discount 10
// and IPI 10, the goods give -50 + 5 = -45 and the tax part -(45 * 10 / 100) = -4.5, so Total is
// -49.5; the constructor takes its absolute value. A sale needs a client, a billing entry and a
// matching stock row to appear, while seller and CFOP may be missing. The constructor reads the
// columns by position, so a change to the select list must be carried over there, and new plain
// columns also belong in GROUP BY.
QString TFRel_RegistroSaida193::SQLVendas()
{
    // Goods less discounts plus IPI, negative because exit quantities are;
    // empty discounts and IPI rates read 0.
    return QStringLiteral(
        "SELECT Vendas.Cancelado, Vendas.Emissao, Vendas.Chave, Vendas.Documento, Vendas.Bruto, Vendas.Liquido,\n"
        "  Vendas.Vendedor, Vendas.TpRecebimento, Vendas.ComissVendedor, Cad_Clientes.Nome, Cad_Clientes.UF,\n"
        "  Cad_Faturadores.Descricao, Cad_Vendedor.Nome AS NomeVendedor, CFOP.CFOP AS CFOPTexto,\n"
        "  ((SUM((Estoque.Quantidade * Estoque.PP)"
        " - (Estoque.Quantidade * Estoque.PP * COALESCE(Estoque.Desconto, 0) / 100))) +\n"
        "  (SUM(((Estoque.Quantidade * Estoque.PP * (-1))"
        " - (Estoque.Quantidade * Estoque.PP * COALESCE(Estoque.Desconto, 0) / (-100)))"
        " * COALESCE(Estoque.IPI, 0) / 100) * (-1))) AS Total,\n"
        "  SUM(Estoque.Unidade * (-1)) AS Volumes\n"
        "FROM Vendas\n"
        "  INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente\n"
        "  INNER JOIN Estoque ON Vendas.Chave = Estoque.Chave1\n"
        "  INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto\n"
        "  INNER JOIN Cad_Faturadores ON Cad_Faturadores.Faturador = Vendas.TpRecebimento\n"
        "  LEFT JOIN Cad_Vendedor ON Vendas.Vendedor = Cad_Vendedor.Vendedor\n"
        "  LEFT JOIN CFOP ON Vendas.CFOP = CFOP.Chave\n"
        "WHERE Vendas.Emissao BETWEEN ? AND ?\n"
        "  AND Vendas.Devolucao = 'F'\n"
        "  AND (Estoque.Tipo = 'Saída2' OR Estoque.Tipo = 'Saída3')\n"
        "  AND Vendas.ER = 'T'\n"
        "  AND Cad_Produtos.Servico = 'F'\n"
        "GROUP BY Vendas.Cancelado, Vendas.Emissao, Vendas.Chave, Vendas.Documento, Vendas.Bruto, Vendas.Liquido,\n"
        "  Vendas.Vendedor, Vendas.TpRecebimento, Vendas.ComissVendedor, Cad_Clientes.Nome, Cad_Clientes.UF,\n"
        "  Cad_Faturadores.Descricao, Cad_Vendedor.Nome, CFOP.CFOP\n"
        // The balances come out the same on every back-end.
        "ORDER BY Vendas.Emissao, Vendas.Documento, Vendas.Chave");
}

// Loads suppliers first, then the sales that look them up, and only then lays the columns. It
// builds on MolduraRegistro directly, so the totals and their handlers are set here and not by
// Totalizar.
TFRel_RegistroSaida193::TFRel_RegistroSaida193(db::Database& banco, const report::DadosEmpresa& empresa,
                                               const QDate& inicial, const QDate& fim)
    : MolduraRegistro(empresa, QStringLiteral("Registro de saídas"), QPageSize::A4, 10, 10, 5, 5)
{
    Linhas = report::MemoryDataSource(kCamposSintetico);
    // No rows are put into Resumo in this layout and no bands are laid for it, so the frame's
    // setting to print it when empty is taken back.
    m_resumo->printIfEmpty = false;
    const db::Backend b = banco.backend();
    // The same two bounds go to both queries, so the supplier table covers the sales listed.
    const QVariantList periodo = {db::sql::toDb(b, db::FieldType::DateTime, QDateTime(inicial, QTime(0, 0))),
                                  db::sql::toDb(b, db::FieldType::DateTime, QDateTime(fim, QTime(0, 0)))};

    // The supplier of each document: that of its first stock row whose
    // product names one; read once for the whole period.
    QHash<QString, QString> fornecedores;
    {
        // The inner joins drop stock rows whose product has no registered supplier, and the order
        // by Chave2 fixes which of the remaining rows comes first within a document.
        const db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT Estoque.Chave1, Cad_Fornecedores.RazaoSocial\n"
                           "FROM Vendas\n"
                           "  INNER JOIN Estoque ON Vendas.Chave = Estoque.Chave1\n"
                           "  INNER JOIN Cad_Produtos ON Cad_Produtos.Produto = Estoque.Produto\n"
                           "  INNER JOIN Cad_Fornecedores ON Cad_Produtos.Codigo = Cad_Fornecedores.Fornecedor\n"
                           "WHERE Vendas.Emissao BETWEEN ? AND ?\n"
                           "  AND Vendas.ER = 'T'\n"
                           "ORDER BY Estoque.Chave1, Estoque.Chave2"),
            periodo);
        QSqlQuery& q = *st;
        // insert() would replace an existing entry and leave the last supplier; the test keeps the
        // first.
        while (q.next()) {
            const QString chave = q.value(0).toString();
            if (!fornecedores.contains(chave)) fornecedores.insert(chave, q.value(1).toString());
        }
        db::sql::checkFetch(q);
    }

    // Balances run over the documents that are not cancelled; they are
    // fixed with the rows, so every preparation prints the same.
    double saldoRS = 0, saldoKG = 0;
    {
        // The order of this query matters for the result, since each balance is built on the row
        // before it.
        const db::sql::Statement st = db::sql::exec(banco, SQLVendas(), periodo);
        QSqlQuery& q = *st;
        while (q.next()) {
            // Any text in the column marks the sale as cancelled; NULL and the empty string mean
            // it stands.
            const bool cancelado = !q.value(0).isNull() && !q.value(0).toString().isEmpty();
            // Exits come out of the query negative; the register shows them positive, so -49.5
            // becomes 49.5. With a commission of 2 percent that total gives 0.99.
            const double totalNF = std::abs(numSintetico(q.value(14)));
            const double comissao = numSintetico(q.value(8));
            // The commission on the document's total, exact and rounded once to the cent.
            const double totalComissao =
                (Exact::fromDouble(totalNF) * Exact::fromDouble(comissao) / 100)
                    .rounded(arredondamento::ComissaoDoDocumento)
                    .toDouble();
            const double liquido = numSintetico(q.value(5));
            // A cancelled sale keeps its row and repeats the balance before it: totals of 100, 50
            // (cancelled) and 30 give balances of 100, 100 and 130.
            if (!cancelado) {
                saldoRS += totalNF;
                saldoKG += liquido;
            }
            // Values follow kCamposSintetico. The row keeps the real amounts of a cancelled sale;
            // hiding them is left to the cells. A sale with no entry in `fornecedores` gets an
            // empty supplier, as QHash::value returns a default string.
            Linhas.addRow({db::sql::fromDb(b, db::FieldType::DateTime, q.value(1)).toDateTime().date(),
                           q.value(3).toString(), q.value(9).toString(), q.value(10).toString(), totalNF, saldoRS,
                           liquido, saldoKG, q.value(11).toString(), fornecedores.value(q.value(2).toString()),
                           q.value(12).toString(), numSintetico(q.value(15)), comissao, totalComissao,
                           cancelado});
        }
        db::sql::checkFetch(q);
    }

    const std::vector<double> x = Cabecalhos(colunasSintetico());
    const auto& c = colunasSintetico();
    // "Recebimento" starts right after the right-aligned "Saldo KG": a small
    // gap keeps the balance from running into the payment method.
    const double recuo = 1.5;
    // Has to run after Cabecalhos, which creates the heads. The band also holds lines, hence the
    // cast. Only the left edge moves, so the head still ends where its column does.
    for (const auto& item : pageHeader().items)
        if (auto* t = dynamic_cast<report::Text*>(item.get()); t && t->caption == u"Recebimento")
            t->rect.adjust(recuo, 0, 0, 0);
    const double w = contentWidth();
    const double alt = 4;

    report::Band& d = m_linhas->detail;
    d.height = alt;
    // Evaluated at print time on the current row. It is a local object, so the handlers below take
    // copies of it; a reference would dangle once the constructor returns.
    const auto cancelado = [this] { return Linhas.value(QStringLiteral("Cancelado")).toBool(); };
    // A cancelled document shows "0,00" for its value, weight and volumes.
    const auto zeroSeCancelado = [this, cancelado](const QString& campo) {
        // The returned function keeps its own copy of the field name and reads the row when the
        // cell is printed, so one helper serves all three columns.
        return [this, cancelado, campo]() -> QVariant {
            if (cancelado()) return QStringLiteral("0,00");
            return Linhas.value(campo);
        };
    };
    std::vector<report::Text*> celulas;
    for (size_t i = 0; i < c.size(); ++i) {
        const QString& campo = kCamposSintetico[int(i)];
        report::Text* t = nullptr;
        // These three cells are expressions because their content depends on the cancelled mark;
        // the others read their field directly.
        if (campo == u"TotalNF" || campo == u"Liquido" || campo == u"Volumes") {
            const QString mascara = campo == u"TotalNF" ? QStringLiteral("#,##0.00")
                                    : campo == u"Volumes" ? QStringLiteral("#,##0")
                                                          : QString();
            t = &d.expression(x[i], 0, c[i].largura - 0.5, alt, zeroSeCancelado(campo), mascara);
        } else {
            const QString mascara = campo == u"SaldoRS" ? QStringLiteral("#,##0.00")
                                    : campo == u"SaldoKG" ? QStringLiteral("#,##0")
                                    : campo == u"Emissao" ? QStringLiteral("dd/mm/yyyy")
                                                          : QString();
            // The cell moves right and shrinks by the same amount: from 143.9 to 145.4 mm with a
            // width of 30, it still ends at 175.4.
            const double dx = campo == u"Descricao" ? recuo : 0.0;
            t = &d.field(x[i] + dx, 0, c[i].largura - 0.5 - dx, alt, campo, mascara);
            t->source = &Linhas;
        }
        t->font = FonteRegistro();
        t->alignment = c[i].alinhamento | Qt::AlignTop;
        // The volumes cell is left out of the recolouring and keeps its own colour on cancelled
        // rows.
        if (campo != u"Volumes") celulas.push_back(t);
    }
    // The same text objects serve each row, so the colour is set both ways; without the return to
    // black, the rows after a cancelled one would stay red.
    d.beforePrint = [celulas, cancelado](report::Band&, bool&) {
        const QColor cor = cancelado() ? QColor(Qt::red) : QColor(Qt::black);
        for (report::Text* t : celulas) t->color = cor;
    };

    // Clears the sums at the start of a preparation; otherwise a preview followed by a print would
    // count the documents twice.
    titleBand().beforePrint = [this](report::Band&, bool&) {
        TotalVolumes = TotalComissao = TotalNF = TotalLiquido = 0;
    };
    // Skips the same documents as the balances, so after the last row TotalNF and TotalLiquido
    // equal the last "Saldo R$" and "Saldo KG". The row is read here because a cancelled sale
    // still carries its real amounts.
    d.afterPrint = [this, cancelado](report::Band&) {
        if (cancelado()) return;
        TotalVolumes += Linhas.value(QStringLiteral("Volumes")).toDouble();
        TotalComissao += Linhas.value(QStringLiteral("TotalComissao")).toDouble();
        TotalNF += Linhas.value(QStringLiteral("TotalNF")).toDouble();
        TotalLiquido += Linhas.value(QStringLiteral("Liquido")).toDouble();
    };

    // The footer follows the last line, when the sums are complete; its expressions read them at
    // that moment.
    report::Band& tot = m_linhas->footer;
    tot.height = 6;
    tot.line(0, 0.5, w, 0.3);
    report::Text& vol = tot.expression(x[11], 1.5, c[11].largura - 0.5, alt,
                                       [this] { return QVariant(TotalVolumes); }, QStringLiteral("#,##0"));
    vol.font = FonteRegistro(true);
    vol.alignment = Qt::AlignRight | Qt::AlignTop;
    // The commission total in the currency format, under "Cm R$".
    report::Text& cm = tot.expression(x[12], 1.5, c[12].largura + c[13].largura - 0.5, alt,
                                      [this] { return QVariant(TotalComissao); }, QStringLiteral("%m"));
    // The box spans the columns "Cm %" and "Cm R$", from 246.9 to 275.5 mm. Aligned right, the
    // total ends under the commission amounts and has the width of both columns for the longer
    // currency format.
    cm.font = FonteRegistro(true);
    cm.alignment = Qt::AlignRight | Qt::AlignTop;
}

}
