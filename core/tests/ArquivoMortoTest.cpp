// The archive of old records on every back-end: balances of current
// accounts, bank operations and stock the same before and after, the
// movements up to the limit gone, open titles kept, a second run at the same
// date, a failure mid-run and the window's question.
#include "core/testsupport/BancoAplicacao.h"
#include "core/ArquivoMorto.h"
#include "core/LancamentoCaixa.h"
#include "core/SaldoEstoque.h"
#include "core/UPar_ArquivoMorto.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QDateEdit>
#include <QDir>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace bancoteste;

namespace {

// Runs the archive against a filled database and compares what can be read before and after it.
// The tests fill the tables through Popular, and most then take a snapshot with foto(), call
// arquivomorto::Arquivar with this limit day, and hold a second snapshot against the first. The
// stock test uses somasEstoque instead, which asks the program's own stock readers. The limit is
// the last day archived: rows on it go too, and the opening rows that replace them are dated at
// its midnight. The callback given to Arquivar lets tests act in the middle of a run, to make it
// fail or to write from another connection.
const QDate kLimiteArquivo(2025, 12, 31);

// Screenshots for a person to look at, when asked for.
void fotoArquivoMorto(QWidget& w, const char* nome)
{
    // Without the variable nothing is drawn or written, so an ordinary run leaves no files behind.
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    if (pasta.isEmpty()) return;
    QDir().mkpath(pasta);
    w.grab().save(pasta + QStringLiteral("/") + QString::fromLatin1(nome) + QStringLiteral(".png"));
}

// Fixture built once per test and back-end. Its base is a template that depends on B, so inherited
// members must be reached through this->, here and in the tests.
template <class B>
class ArquivoMorto : public coreteste::BancoAplicacao<B> {
protected:
    // The base receives the functions that declare the finance, receivables, stock and sales
    // tables. A table from another group would need its own function in this list before a test
    // could fill it.
    ArquivoMorto()
        : coreteste::BancoAplicacao<B>({&finance::DeclararTabelas, &receivables::DeclararTabelas, &stock::DeclararTabelas,
                                        &sales::DeclararTabelas})
    {
    }

    // Midnight of the day, for the columns that hold a date with a time.
    QDateTime dia(int ano, int mes, int d) { return QDateTime(QDate(ano, mes, d), QTime(0, 0)); }

    // Enters a cash row through core::LancarCaixa, the program's own routine, rather than a bare
    // insert. A cancelled row is entered as a normal one and then marked by the key that the call
    // returned.
    void caixa(const QDate& data, const char* operacao, const char* ccorrente, double valor, bool cancelado = false)
    {
        core::LancamentoCaixa l;
        l.data = data;
        l.historico = QStringLiteral("mov");
        l.valor = Currency::fromDouble(valor);
        l.operacao = QString::fromUtf8(operacao);
        l.ccorrente = QString::fromUtf8(ccorrente);
        const qint64 chave = core::LancarCaixa(this->d, l);
        // The flag is changed by a direct update, so only the column Cancelado differs from a live
        // row with the same values.
        if (cancelado) this->exec(QStringLiteral("UPDATE Caixa SET Cancelado = 'T' WHERE Chave = ?"), {chave});
    }
    void estoque(const QDate& data, const char* produto, const char* lote, double quantidade, const char* cancelado = "F")
    {
        // The hour matters: a row on the limit day lies at 10:30, after that day's midnight. An
        // archive comparing with "up to midnight of the limit" would leave it behind.
        Valores v{{"Chave1", "00001"}, {"Data", QDateTime(data, QTime(10, 30))}, {"Produto", produto},
                  {"Quantidade", quantidade}, {"Tipo", "Saída"}, {"Cancelado", cancelado}};
        // With a null lot the column is left out of the insert, which is how a row without lot is
        // made.
        if (lote) v.insert("Lote", lote);
        this->inserir("Estoque", v);
    }

    // A small firm: three clients (one whose account nets to zero), 55
    // bank operations (more than the 50 the old list held, one without
    // movement before the limit and one netting to zero), cash rows before,
    // on and after the limit (one cancelled), stock in lots, titles open and
    // settled, purchases, takings, production, documents and counts.
    void Popular()
    {
        this->inserir("Cad_Clientes", {{"Cliente", "00001"}, {"Nome", "Ana"}});
        this->inserir("Cad_Clientes", {{"Cliente", "00002"}, {"Nome", "Bruno"}});
        this->inserir("Cad_Clientes", {{"Cliente", "00003"}, {"Nome", "Carla"}});
        for (int i = 1; i <= 55; ++i)
            this->inserir("Operacoes", {{"Operacao", QString::number(i).rightJustified(2, u'0')},
                                        {"Descricao", QStringLiteral("Banco %1").arg(i)}});
        this->inserir("Cad_Produtos", {{"Produto", "P1"}, {"Descricao", "Prod 1"}, {"Custo", 2.5}});
        this->inserir("Cad_Produtos", {{"Produto", "P2"}, {"Descricao", "Prod 2"}, {"Custo", 7.0}});

        // Stops at 54, so operation 55 exists but never moves. Operation i gets 10 times i before
        // the limit and 1 after it: operation 04 has 40 and 1.
        for (int i = 1; i <= 54; ++i) {
            // The bytes are kept in a named variable because the pointer from constData is used by
            // both calls below and must not outlive them.
            const QByteArray op = QString::number(i).rightJustified(2, u'0').toUtf8();
            caixa(QDate(2025, 3, 1), op.constData(), "AUTO", 10.0 * i);
            caixa(QDate(2026, 1, 5), op.constData(), "AUTO", 1.0);   // after the limit: stays
        }
        caixa(QDate(2025, 5, 1), "03", "AUTO", -30.0);               // operation 03 nets to zero
        // With the next row Ana's account stands at 150.25 - 50.10 = 100.15. Both rows also count
        // for operation 01, which reaches 10 + 100.15 = 110.15 at the limit and 111.15 with its
        // January row.
        caixa(QDate(2025, 6, 1), "01", "00001", 150.25);             // account of Ana
        caixa(kLimiteArquivo, "01", "00001", -50.10);                        // on the limit day
        caixa(QDate(2025, 6, 2), "02", "00002", 40.0);                // Bruno nets to zero
        caixa(QDate(2025, 6, 3), "02", "00002", -40.0);
        caixa(QDate(2025, 6, 4), "04", "00003", 999.0, true);         // cancelled: counts nowhere
        caixa(QDate(2025, 7, 1), "05", "00003", -12.34);             // Carla owes

        // Lot L1 holds 10 - 3 = 7 at the limit, the figure its opening row must show. The row of
        // February 2026 then brings it to 6.
        estoque(QDate(2025, 2, 1), "P1", "L1", 10);
        estoque(QDate(2025, 2, 2), "P1", "L1", -3);
        estoque(QDate(2025, 2, 3), "P1", "L2", 4);
        estoque(kLimiteArquivo, "P1", nullptr, 6);
        estoque(QDate(2025, 2, 4), "P2", nullptr, 8);
        estoque(QDate(2025, 2, 5), "P2", nullptr, 100, "T");          // cancelled
        estoque(QDate(2025, 2, 5), "P2", nullptr, 5, "R");            // a fraction: where stock lay, never stock
        estoque(QDate(2025, 2, 6), "P3", "X", 0);                     // zero total still gets its row
        estoque(QDate(2026, 2, 1), "P1", "L1", -1);                   // after the limit

        this->inserir("CAReceber", {{"Chave", "R1"}, {"Cliente", "00001"}, {"Emissao", QDate(2025, 1, 1)},
                                    {"Vencimento", QDate(2025, 2, 1)}, {"Valor", 10}});                // open
        // Settled exactly on the limit day, so it goes. The title after it has the same dates of
        // issue and maturity but was settled two days later, so it stays: the settlement decides,
        // not the age.
        this->inserir("CAReceber", {{"Chave", "R2"}, {"Cliente", "00001"}, {"Emissao", QDate(2025, 1, 1)},
                                    {"Vencimento", QDate(2025, 2, 1)}, {"Recebimento", kLimiteArquivo}, {"Valor", 10}});
        this->inserir("CAReceber", {{"Chave", "R3"}, {"Cliente", "00001"}, {"Emissao", QDate(2025, 1, 1)},
                                    {"Vencimento", QDate(2025, 2, 1)}, {"Recebimento", QDate(2026, 1, 2)}, {"Valor", 10}});
        this->inserir("CAPagar", {{"Chave", "P1"}, {"Emissao", QDate(2025, 1, 1)}, {"Pagamento", QDate(2025, 4, 1)}});
        this->inserir("CAPagar", {{"Chave", "P2"}, {"Emissao", QDate(2025, 1, 1)}});
        // From here on the tables come in pairs, one row up to the limit and one after it, so a
        // table that is skipped and a table that is emptied both show.
        this->inserir("Compras", {{"Chave", "C1"}, {"Emissao", dia(2025, 4, 1)}});
        this->inserir("Compras", {{"Chave", "C2"}, {"Emissao", dia(2026, 4, 1)}});
        this->inserir("Faturamento", {{"Chave", "F1"}, {"Data", dia(2025, 4, 1)}});
        this->inserir("Faturamento", {{"Chave", "F2"}, {"Data", dia(2026, 4, 1)}});
        this->inserir("Producao", {{"Producao", "000001"}, {"Data", dia(2025, 4, 1)}});
        this->inserir("Producao", {{"Producao", "000002"}, {"Data", dia(2026, 4, 1)}});
        // The sales sit on the two sides of the border itself: the limit day and the day after.
        this->inserir("Vendas", {{"Chave", "V1"}, {"Emissao", dia(2025, 12, 31)}});
        this->inserir("Vendas", {{"Chave", "V2"}, {"Emissao", dia(2026, 1, 1)}});
        this->inserir("BalancoFisico", {{"Chave", "B1"}, {"Data", dia(2025, 4, 1)}});
        this->inserir("BalancoFisico", {{"Chave", "B2"}, {"Data", dia(2026, 4, 1)}});
        // These rows are given no date of their own. They must follow the count they belong to,
        // found by Chave.
        this->inserir("BalancoProdutos", {{"Chave", "B1"}, {"Produto", "P1"}});
        this->inserir("BalancoProdutos", {{"Chave", "B2"}, {"Produto", "P1"}});
    }

    // Balances as every reader computes them: current accounts and
    // operations in cents, stock per product and lot; up to `ate` or all.
    QMap<QString, qlonglong> saldosCaixa(const char* coluna, const QDate& ate = {})
    {
        QMap<QString, qlonglong> r;
        // arg() replaces both places marked %1, so the column is chosen once for the list and the
        // filter. Rows without a value are left out, such as the opening rows of operations, which
        // have no CCorrente.
        QString sql = QStringLiteral("SELECT %1, SUM(Valor) FROM Caixa WHERE Cancelado = 'F' AND %1 IS NOT NULL")
                          .arg(QString::fromUtf8(coluna));
        QVariantList v;
        if (ate.isValid()) {
            sql += QStringLiteral(" AND Data < ?");
            // The bound is the midnight after the day asked for, with a strict comparison, so
            // every hour of that day counts. For 31/12/2025 it is 01/01/2026 00:00.
            v << db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(ate.addDays(1), QTime(0, 0)));
        }
        db::sql::Statement q = db::sql::exec(this->d, sql + QStringLiteral(" GROUP BY %1").arg(QString::fromUtf8(coluna)), v);
        while (q->next()) {
            // Sums are compared as whole cents, because a sum over many rows and the same sum
            // through one opening row may differ in the last bits of a double. 100.15 becomes
            // 10015.
            const qlonglong cents = qRound64(q->value(1).toDouble() * 100);
            // AUTO and AM are left out because their totals change by design: the old AUTO rows
            // are folded into opening rows without account, and AM appears only on the opening
            // rows of accounts. Zero is left out because Bruno has rows before the run and none
            // after it, and both must read as the same balance.
            if (q->value(0).toString() != u"AUTO" && q->value(0).toString() != u"AM" && cents != 0)
                r.insert(q->value(0).toString(), cents);
        }
        return r;
    }
    QMap<QString, double> saldosEstoque()
    {
        QMap<QString, double> r;
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Produto, Lote, SUM(Quantidade) FROM Estoque WHERE Cancelado = 'F' "
                                    "GROUP BY Produto, Lote"));
        while (q->next())
            if (q->value(2).toDouble() != 0)
                r.insert(q->value(0).toString() + u'/' + q->value(1).toString(), q->value(2).toDouble());
        return r;
    }
    // Snapshot that the tests compare. Balances alone would not show a run that removed rows and
    // wrote matching totals, so the row counts are kept beside them.
    struct Foto {
        QMap<QString, qlonglong> contas, operacoes;
        QMap<QString, double> estoque;
        QList<qlonglong> linhas;
        // Compares the four members one by one, so two snapshots are equal only when balances,
        // stock and row counts all agree.
        bool operator==(const Foto&) const = default;
    };
    Foto foto()
    {
        // The balances are read without a last day, so the rows after the limit are in them too.
        Foto f{saldosCaixa("CCorrente"), saldosCaixa("Operacao"), saldosEstoque(), {}};
        // The counts are kept by position, not by table name. Two snapshots can be compared
        // because the order of this list is the same for both.
        for (const char* t : {"Caixa", "Estoque", "CAReceber", "CAPagar", "Compras", "Faturamento", "Producao", "Vendas",
                              "BalancoFisico", "BalancoProdutos"})
            f.linhas << this->contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(t)));
        return f;
    }
    QStringList chaves(const char* tabela, const char* coluna)
    {
        // Sorted by the column itself, so the expected lists in the tests must be written in
        // ascending order.
        QStringList r;
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(QString::fromUtf8(tabela), QString::fromUtf8(coluna)));
        while (q->next()) r << q->value(0).toString();
        return r;
    }
};
TYPED_TEST_SUITE(ArquivoMorto, Todos);

TYPED_TEST(ArquivoMorto, BalancesSurviveAndOldMovementsGo)
{
    // The snapshot must come after the filling and before the run, since nothing can rebuild the
    // old rows later.
    this->Popular();
    const auto antes = this->foto();
    const arquivomorto::Resultado r = arquivomorto::Arquivar(this->d, kLimiteArquivo);
    const auto depois = this->foto();
    // The three figures are checked apart, so a failure names the one that moved. The row counts
    // are not compared here, because the archive is meant to lower them.
    EXPECT_EQ(depois.contas, antes.contas);
    EXPECT_EQ(depois.operacoes, antes.operacoes);
    EXPECT_EQ(depois.estoque, antes.estoque);

    // Ana and Carla get rows, Bruno (zero) none; every operation with
    // movement up to the limit gets one, zero or not (55th has none).
    EXPECT_EQ(r.contas, 2);
    EXPECT_EQ(r.operacoes, 54);
    EXPECT_EQ(r.estoques, 5);   // P1/L1, P1/L2, P1/-, P2/-, P3/X
    const QVariant limite = db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(kLimiteArquivo, QTime(0, 0)));
    // The opening rows of Ana and Carla. They are recognised by operation AM and carry the limit
    // day both as their date and as their reconciliation.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Data = ? AND Operacao = 'AM' AND Historico = ? "
                           "AND Despesa IS NULL AND Conciliacao = ?",
                           {limite, arquivomorto::HistoricoConta, limite}),
              2);
    // The sign decides Debito: Carla stands at -12.34 and gets T, Ana at 100.15 gets F in the next
    // check.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE CCorrente = '00003' AND Debito = 'T' AND Operacao = 'AM'"), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE CCorrente = '00001' AND Debito = 'F' AND Operacao = 'AM'"), 1);
    // Operation 03 comes to 30 - 30 = 0 and still has its opening row, a zero counting as no
    // debit. An opening row of an operation names no account, so the balances of clients do not
    // take it in.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Operacao = '03' AND Data = ? AND Valor = 0 AND Debito = 'F' "
                           "AND Historico = ? AND CCorrente IS NULL AND Despesa IS NULL",
                           {limite, arquivomorto::HistoricoOperacao}),
              1);
    // Strictly before the limit day's midnight, where the opening rows themselves lie.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Data < ?", {limite}), 0);
    // The cancelled cash row of June 2025 must go with the others although it entered no balance.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Cancelado = 'T'"), 0);
    // Quantity 7 is 10 - 3, without the -1 of 2026. Cost and price are both the 2.5 registered as
    // the product's cost.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Estoque WHERE Chave1 = 'AMort' AND Tipo = 'AMorto' AND Historico = ? "
                           "AND Data = ? AND Produto = 'P1' AND Lote = 'L1' AND Quantidade = 7 AND Custo = 2.5 AND Preco = 2.5",
                           {arquivomorto::HistoricoEstoque, limite}),
              1);
    // P3 has stock rows but was never put in Cad_Produtos, so there is no cost to copy and the
    // opening row keeps it empty.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Estoque WHERE Produto = 'P3' AND Quantidade = 0 AND Custo IS NULL"), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Estoque WHERE Tipo <> 'AMorto'"), 1);   // the row after the limit

    EXPECT_EQ(this->chaves("CAReceber", "Chave"), (QStringList{"R1", "R3"}));   // open and settled later stay
    EXPECT_EQ(this->chaves("CAPagar", "Chave"), QStringList{"P2"});
    EXPECT_EQ(this->chaves("Compras", "Chave"), QStringList{"C2"});
    EXPECT_EQ(this->chaves("Faturamento", "Chave"), QStringList{"F2"});
    EXPECT_EQ(this->chaves("Producao", "Producao"), QStringList{"000002"});
    EXPECT_EQ(this->chaves("Vendas", "Chave"), QStringList{"V2"});
    EXPECT_EQ(this->chaves("BalancoFisico", "Chave"), QStringList{"B2"});
    // The items of count B1 left together with their count; those of B2 remain.
    EXPECT_EQ(this->chaves("BalancoProdutos", "Chave"), QStringList{"B2"});
}

namespace {
// Every stock sum a reader takes (core/SaldoEstoque), of every product, at
// every day from the limit on and over the whole table, of all the stock
// and of the fiscal stock alone: figure -> quantity / volumes.
QMap<QString, QString> somasEstoque(db::Database& d, const QStringList& produtos, const QDate& limite)
{
    // Figures are compared as text with six decimals, which hides rounding noise in the last bits
    // but keeps a quantity as small as 0.0005 visible.
    const auto n = [](double v) { return QString::number(v, 'f', 6); };
    const auto saldo = [&](const estoque::Saldo& s) { return n(s.quantidade) + u'/' + n(s.volumes); };
    QMap<QString, QString> r;
    // An invalid date means the whole table. The last day is 09/02/2026, late enough to take in
    // the January and February rows. No day before the limit is asked for, since the detail of
    // those days is what the archive gives up.
    for (const QDate& ate : {QDate(), limite, limite.addDays(1), limite.addDays(40)})
        for (bool fiscal : {false, true}) {
            estoque::Filtro f;
            f.ate = ate;
            f.fiscal = fiscal;
            // The start of each key names the day and the kind of stock, so all the figures fit in
            // one map without overwriting each other.
            const QString como = QStringLiteral("%1%2").arg(ate.isValid() ? ate.toString(Qt::ISODate) : QStringLiteral("tudo"),
                                                            fiscal ? QStringLiteral(" fiscal") : QString());
            const QHash<QString, estoque::Saldo> todos = estoque::SaldosTodosProdutos(d, f);
            const QHash<QString, double> quantidades = estoque::QuantidadesTodosProdutos(d, f);
            const QHash<QString, estoque::Saldo> lista = estoque::SaldosProdutos(d, produtos, f);
            for (const QString& p : produtos) {
                const QString k = como + u' ' + p;
                r[k + QStringLiteral(" produto")] = saldo(estoque::SaldoProduto(d, p, f));
                // A product that a reader does not return gets a dash, which is different from a
                // returned zero. The archive may change neither into the other.
                r[k + QStringLiteral(" todos")] = todos.contains(p) ? saldo(todos.value(p)) : QStringLiteral("-");
                r[k + QStringLiteral(" quantidades")] = quantidades.contains(p) ? n(quantidades.value(p)) : QStringLiteral("-");
                r[k + QStringLiteral(" lista")] = lista.contains(p) ? saldo(lista.value(p)) : QStringLiteral("-");
                // Each list is read without a threshold and with LimiteDisponivel, and the key
                // says which, as the second reading may leave out rows of the first.
                for (const std::optional<double>& acima : {std::optional<double>(), std::optional<double>(estoque::LimiteDisponivel)}) {
                    const QString corte = acima ? QStringLiteral(" disponível") : QString();
                    // Here the key has lot and place, in the next loop the lot alone and in the
                    // last the place alone. A quantity put in the wrong place would keep the lot's
                    // total and show only in the first and the last.
                    for (const estoque::SaldoLote& l : estoque::SaldosPorLote(d, p, acima, f))
                        r[QStringLiteral("%1 lote%2 %3 em %4").arg(k, corte, l.lote, l.armazenamento)] = saldo(l.saldo);
                    for (const estoque::SaldoLote& l : estoque::SaldosPorLoteEmTodosLugares(d, p, acima, f))
                        r[QStringLiteral("%1 lote%2 %3").arg(k, corte, l.lote)] = saldo(l.saldo);
                    for (const estoque::SaldoArmazenamento& a : estoque::SaldosPorArmazenamento(d, p, acima, f))
                        r[QStringLiteral("%1 lugar%2 %3").arg(k, corte, a.armazenamento)] = saldo(a.saldo);
                }
            }
        }
    return r;
}
}

// After the archive every stock sum read from the limit on is what it was:
// stock, volumes, fiscal stock, stock per lot, per storage place and per lot
// in each place, over a table of rows of every kind (fiscal or not or
// unmarked, with and without volumes, lot and place, cancelled, on the
// limit day and after it), run twice at the same date.
TYPED_TEST(ArquivoMorto, EveryStockSumIsTheSameAfterTheArchive)
{
    this->Popular();
    // Adds the columns common to these rows. Cancelado becomes F only when the caller gave no
    // value, so a row of the table below can be cancelled.
    const auto mov = [&](const QDate& data, const char* produto, Valores v) {
        v.insert("Chave1", "00009");
        v.insert("Data", QDateTime(data, QTime(15, 0)));
        v.insert("Produto", produto);
        v.insert("Tipo", "Saída2");
        if (!v.contains("Cancelado")) v.insert("Cancelado", "F");
        this->inserir("Estoque", v);
    };
    // The issue's product: 10 units, fiscal, 10 volumes, in place P1.
    mov(QDate(2025, 8, 1), "P4", {{"Quantidade", 10}, {"ER", "T"}, {"Unidade", 10}, {"Armazenamento", "P1"}});
    // One row per movement of September 2025. A cell written as {} is an invalid QVariant and
    // stands for a column left out of the insert. P6 has two rows in lot L9 that cancel out in
    // units and volumes, -4 + 4 and -2 + 2, so a lot at zero is covered too.
    const struct {
        int dia;
        const char* produto;
        double quantidade;
        QVariant unidade, er, lote, lugar, cancelado;
    } linhas[] = {
        {1, "P5", 12, 3, "T", "L1", "A1", {}},          {2, "P5", -2, -1, "T", "L1", "A1", {}},
        {3, "P5", 5, {}, "F", "L1", "A2", {}},          {4, "P5", 7, 2, {}, "L2", {}, {}},
        {5, "P5", 1.5, 1, "", "L2", "", {}},            {6, "P5", 4, 4, "T", {}, "A1", {}},
        {7, "P5", 0.0005, {}, "T", "L3", "A1", {}},     {8, "P5", 9, 9, "T", "L1", "A1", "T"},
        {9, "P5", -3, -3, "F", {}, {}, {}},             {10, "P5", 2, 1, "T", "L1", "A2", {}},
        {11, "P6", -4, -2, "T", "L9", "A3", {}},        {12, "P6", 4, 2, "T", "L9", "A3", {}},
        {13, "P6", 6, {}, "F", "", "A3", {}},           {14, "P6", 1, 1, "T", {}, {}, {}},
    };
    for (const auto& l : linhas) {
        Valores v{{"Quantidade", l.quantidade}};
        // The test is for a valid value, not for a filled one: only cells written as {} are
        // skipped.
        if (l.unidade.isValid()) v.insert("Unidade", l.unidade);
        if (l.er.isValid()) v.insert("ER", l.er);
        if (l.lote.isValid()) v.insert("Lote", l.lote);
        if (l.lugar.isValid()) v.insert("Armazenamento", l.lugar);
        if (l.cancelado.isValid()) v.insert("Cancelado", l.cancelado);
        mov(QDate(2025, 9, l.dia), l.produto, v);
    }
    // On the limit day and after it.
    mov(kLimiteArquivo, "P5", {{"Quantidade", 1}, {"Unidade", 1}, {"ER", "T"}, {"Lote", "L1"}, {"Armazenamento", "A1"}});
    mov(QDate(2026, 1, 10), "P5", {{"Quantidade", -6}, {"Unidade", -2}, {"ER", "T"}, {"Lote", "L1"}, {"Armazenamento", "A1"}});
    mov(QDate(2026, 1, 10), "P4", {{"Quantidade", -1}, {"Unidade", -1}, {"ER", "T"}, {"Armazenamento", "P1"}});

    const QStringList produtos{"P1", "P2", "P3", "P4", "P5", "P6"};
    // Read once, before the first run. Both runs are held against this same reading, so a small
    // drift cannot pass by being compared only with the run before.
    const QMap<QString, QString> antes = somasEstoque(this->d, produtos, kLimiteArquivo);
    for (int vez = 1; vez <= 2; ++vez) {
        // The second time the archive finds its own opening rows on the limit day and has to fold
        // them in again without losing fiscal mark, volumes, lot or place.
        arquivomorto::Arquivar(this->d, kLimiteArquivo);
        const QMap<QString, QString> depois = somasEstoque(this->d, produtos, kLimiteArquivo);
        // Keys of both readings are joined, so a figure that vanished and one that appeared are
        // both reported, with "(nenhuma)" on the side where it is missing.
        QStringList figuras = antes.keys() + depois.keys();
        figuras.removeDuplicates();
        figuras.sort();
        QStringList diferencas;
        for (const QString& k : figuras)
            if (antes.value(k, QStringLiteral("(nenhuma)")) != depois.value(k, QStringLiteral("(nenhuma)")))
                diferencas << QStringLiteral("%1: %2 -> %3").arg(k, antes.value(k, QStringLiteral("(nenhuma)")),
                                                                 depois.value(k, QStringLiteral("(nenhuma)")));
        EXPECT_TRUE(diferencas.isEmpty()) << "execução " << vez << ", " << diferencas.size() << " de " << antes.size()
                                          << " somas mudaram:\n" << diferencas.join(u'\n').toStdString();
    }
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Estoque WHERE Data < ?",
                           {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(kLimiteArquivo, QTime(0, 0)))}),
              0);
}

TYPED_TEST(ArquivoMorto, SecondRunAtTheSameDateReplacesTheOpeningRows)
{
    this->Popular();
    const auto antes = this->foto();
    arquivomorto::Arquivar(this->d, kLimiteArquivo);
    const auto primeira = this->foto();
    // A late movement typed on the limit day between the runs counts too.
    this->caixa(kLimiteArquivo, "01", "00001", 5.0);
    // Together with the cash row above it, this adds 500 cents to Ana and to operation 01, and
    // takes P2 from 8 to 9 units.
    this->estoque(kLimiteArquivo, "P2", nullptr, 1);
    arquivomorto::Arquivar(this->d, kLimiteArquivo);
    const auto segunda = this->foto();
    EXPECT_EQ(primeira.contas, antes.contas);
    EXPECT_EQ(segunda.contas.value("00001"), antes.contas.value("00001") + 500);
    EXPECT_EQ(segunda.operacoes.value("01"), antes.operacoes.value("01") + 500);
    EXPECT_EQ(segunda.estoque.value("P2/"), antes.estoque.value("P2/") + 1);
    // The two late rows must be absorbed by opening rows that were already there, so each table
    // ends with as many rows as after the first run.
    EXPECT_EQ(segunda.linhas, primeira.linhas);   // no opening row doubled
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Operacao = 'AM'"), 2);
}

TYPED_TEST(ArquivoMorto, FailureMidRunChangesNothingAndANewRunWorks)
{
    this->Popular();
    const auto antes = this->foto();
    // Stops the run at an early, two middle and a late step, always on the same connection. The
    // run must report step 8 at least, or nothing would be thrown and the check would fail.
    for (int passo : {1, 4, 6, 8}) {
        EXPECT_THROW(arquivomorto::Arquivar(this->d, kLimiteArquivo,
                                            [passo](int p, int) {
                                                if (p == passo) throw db::Error(QStringLiteral("falha simulada"));
                                            }),
                     db::Error)
            << passo;
        // Checked after each failure, so a step that left something behind is named. It also makes
        // sure the next round starts from the untouched data.
        EXPECT_TRUE(this->foto() == antes) << passo;
    }
    // A whole run on the connection that has just seen four failures: a transaction left open by
    // one of them would show here.
    arquivomorto::Arquivar(this->d, kLimiteArquivo);
    EXPECT_EQ(this->foto().contas, antes.contas);
}

// The run takes a large page cache on SQLite; the clerk's connection gets
// its own back whether the run ends well or fails halfway.
TYPED_TEST(ArquivoMorto, TheConnectionKeepsItsPageCacheAfterTheRun)
{
    if (this->d.backend() != db::Backend::SQLite) GTEST_SKIP() << "the page cache is SQLite's";
    this->Popular();
    const auto cache = [&] { return this->contar("PRAGMA cache_size"); };
    const qlonglong antes = cache();
    arquivomorto::Arquivar(this->d, kLimiteArquivo);
    EXPECT_EQ(cache(), antes);
    EXPECT_THROW(arquivomorto::Arquivar(this->d, kLimiteArquivo,
                                        [](int p, int) {
                                            // Fails at the third step, when the run has begun but
                                            // not finished.
                                            if (p == 3) throw db::Error(QStringLiteral("falha simulada"));
                                        }),
                 db::Error);
    EXPECT_EQ(cache(), antes);
}

TYPED_TEST(ArquivoMorto, AnotherWorkstationCannotWriteTheTablesWhileItRuns)
{
    this->Popular();
    db::Database outra(QStringLiteral("OutraEstacaoArquivo"));
    // Connections are shared by their parameters: another user name (the
    // server takes it in any case) gives a connection of its own.
    db::ConnectionParams p = this->d.params();
    // The name only has to differ in its letters' case: a user "maria" connects as "MARIA", and
    // "Maria" as "maria". Without a user name a made-up one is enough.
    p.user = p.user.isEmpty() ? QStringLiteral("outra") : p.user == p.user.toLower() ? p.user.toUpper() : p.user.toLower();
    outra.configure(p);
    QString erro;
    ASSERT_TRUE(bancoteste::Conectar(outra, &erro)) << erro.toStdString();
    // The old waiting time is kept and put back at the end, because the setting is given for no
    // particular connection.
    const int espera = db::busyWaitMs();
    // The second connection writes on the same thread as the run, from inside its callback, so the
    // run cannot go on until that write gives up. The wait is cut to one second to keep the test
    // short.
    db::setBusyWaitMs(1000);
    // A cash row and a change of the open title: both wait for the run
    // and are refused, then go through once it ends.
    const QList<QPair<const char*, std::function<void()>>> escritas = {
        {"Caixa",
         [&outra] {
             db::sql::exec(outra, QStringLiteral("INSERT INTO Caixa (Data, Valor, Operacao, Cancelado) VALUES (?, 1, '01', 'F')"),
                           {db::sql::toDb(outra.backend(), db::FieldType::DateTime, QDateTime(QDate(2025, 1, 2), QTime(0, 0)))});
         }},
        {"CAReceber",
         [&outra] { db::sql::exec(outra, QStringLiteral("UPDATE CAReceber SET Historico = 'outra' WHERE Chave = 'R1'")); }},
    };
    // Each write gets its own run. The title R1 is open and therefore survives the first one, so
    // the second round still has a row to update.
    for (const auto& e : escritas) {
        SCOPED_TRACE(e.first);
        const auto escrever = [&outra, &e] { db::inTransaction(outra, e.second); };
        bool recusada = false;
        arquivomorto::Arquivar(this->d, kLimiteArquivo, [&](int passo, int) {
            // One attempt, at the first step, is enough: the tables must be closed to others from
            // the start.
            if (passo != 1) return;
            try {
                escrever();
            } catch (const db::Error&) {
                recusada = true;
            }
        });
        // Also fails if the callback was never called, since the flag is set only by a refused
        // write.
        EXPECT_TRUE(recusada);
        EXPECT_NO_THROW(escrever());   // released once the run ends
    }
    db::setBusyWaitMs(espera);
    // What is kept under this connection's name is dropped while the connection is still open, and
    // only then is it closed.
    db::sql::dropCache(outra.connectionName());
    outra.close();
}

TYPED_TEST(ArquivoMorto, WindowAsksAndNoChangesNothing)
{
    this->Popular();
    const auto antes = this->foto();
    // Declared before the window, which keeps a pointer to it, so it is destroyed after the
    // window.
    QProgressBar barra;
    TFPar_ArquivoMorto janela(this->d, &barra);
    ASSERT_TRUE(janelateste::Abrir(janela));
    EXPECT_EQ(janela.windowTitle(), u"Parâmetros");
    EXPECT_EQ(janela.DTPData->date(), QDate::currentDate());
    janela.DTPData->setDate(kLimiteArquivo);
    fotoArquivoMorto(janela, "30-arquivo-morto");

    RespostasRoteirizadas r;
    // The answer must be set before the click, since click() runs the whole handler, question
    // included, before it returns.
    r.responder(ui::Botao::Nao);
    janela.BitBtn1->click();
    EXPECT_EQ(r.ultimo(), u"Este processo levará alguns minutos, a data limite é 31/12/2025, deseja continuar ?");
    EXPECT_TRUE(this->foto() == antes);
    // A refusal keeps the window open, so the clerk can choose another date.
    EXPECT_TRUE(janela.isVisible());

    r.responder(ui::Botao::Sim);
    janela.BitBtn1->click();
    // The question was asked again and answered yes; the last text recorded is now the closing
    // message that follows it.
    EXPECT_EQ(r.ultimo(), u"Processo realizado com sucesso");
    EXPECT_FALSE(janela.isVisible());
    // The bar belongs to the caller and outlives the window, so the run has to leave it at zero.
    EXPECT_EQ(barra.value(), 0);
    EXPECT_EQ(this->foto().contas, antes.contas);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Data < ?",
                           {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(kLimiteArquivo, QTime(0, 0)))}),
              0);
}

}
