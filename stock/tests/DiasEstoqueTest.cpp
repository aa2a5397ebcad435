// A clerk's stock days on every back-end: warehouse entries typed in the
// entry window, exits typed in the exit window, an order confirmed into an
// entry, an inventory, loans and a transfer, on the day before, the day and
// the day after. The stock at each day, the inventory's adjustment, the
// warehouse stock and tracking reports and the comparative stock report
// come out as counted by hand, on SQLite as on Firebird; no date column is
// left holding a day in more than one text; and a database an older version
// left with several texts for one day gives the same figures once the
// start-up has brought it to the one form.
#include "LinhaGradeTeste.h"

#include "core/SaldoEstoque.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/report/DataSource.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/TabelasVendas.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/Emprestimos.h"
#include "stock/EstoqueFiscal.h"
#include "stock/RelatoriosAlmoxarifado.h"
#include "stock/TabelasEstoque.h"
#include "stock/Transferencias.h"
#include "stock/UEntradaAlmoxarifado.h"
#include "stock/USaidaAlmoxarifado.h"

#include <gtest/gtest.h>

using bancoteste::Todos;

namespace {

// The days of the test: transfers are dated today by their rule, so the
// day is today.
const QDate kHoje = QDate::currentDate();
const QDate kOntem = kHoje.addDays(-1);
const QDate kAmanha = kHoje.addDays(1);

QString numero(double v) { return QString::number(v, 'g', 10); }

}

template <class B>
class DiasEstoque : public coreteste::BancoAplicacao<B> {
protected:
    DiasEstoque()
        : coreteste::BancoAplicacao<B>({sales::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas}, true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        this->Entrar(QStringLiteral("ANA"));
        this->respostas.padrao(ui::Botao::Nao);   // "Alterar preço de custo?": the cost stays
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "01"}, {"Descricao", "30 dias"}, {"Prazo01", 30.0}});
        this->inserir(QStringLiteral("Cad_Fornecedores"),
                      {{"Fornecedor", "00001"}, {"RazaoSocial", "Papelaria Sul"}, {"Transportador", "F"}});
        this->inserir(QStringLiteral("Despesas"),
                      {{"Despesa", "3.01"}, {"Descricao", "Material"}, {"Grupo", "0007"}, {"Movimento", "T"}});
        this->inserir(QStringLiteral("Cad_Setores"), {{"CodSetor", "001"}, {"Descricao", "Oficina"}});
        for (auto [p, desc] : {std::pair{"A0001", "Papel A4"}, std::pair{"A0002", "Caneta azul"}})
            this->inserir(QStringLiteral("ProdutosAlmoxarifado"),
                          {{"Produto", p}, {"Descricao", desc}, {"Unidade", "UN"}, {"Custo", 2.0}, {"Servico", "F"},
                           {"Fornecedor", "00001"}});
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "G1"}, {"Descricao", "FERRAGENS"}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "P1"}, {"Descricao", "PARAFUSO"}, {"Grupo", "G1"},
                                                        {"Inativo", "F"}, {"Preco_Tabela", 1.5}, {"Custo", 1.0}});
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "C1"}, {"Nome", "JOSE DA SILVA"}});
    }

    // An entry typed in the entry window: emission and arrival `dia`, one
    // line per item, posted through the lines grid.
    void entrada(TFEntradaAlmoxarifado& j, const QDate& dia, const QList<QPair<const char*, const char*>>& linhas)
    {
        j.Incluir();
        db::Dataset& e = j.TEntrada;
        e.FieldByName(QStringLiteral("Fornecedor")).SetAsString(QStringLiteral("00001"));
        e.FieldByName(QStringLiteral("Documento")).SetAsString(QString::number(++m_documento));
        e.FieldByName(QStringLiteral("Data")).SetAsDate(dia);
        e.FieldByName(QStringLiteral("Chegada")).SetAsDate(dia);
        e.FieldByName(QStringLiteral("Despesa")).SetAsString(QStringLiteral("3.01"));
        e.FieldByName(QStringLiteral("TpRecebimento")).SetAsString(QStringLiteral("01"));
        ASSERT_TRUE(j.Gravar());
        for (const auto& [produto, quantidade] : linhas)
            estoqueteste::DigitarLinha(j.DBGItens, j.TItens,
                                       {{"Produto", QString::fromLatin1(produto)},
                                        {"Quantidade", QString::fromLatin1(quantidade)},
                                        {"Preco", QStringLiteral("2")}},
                                       "Preco");
        if (j.TItens.state() == db::State::Insert) j.TItens.Cancel();
    }
    // An exit typed in the exit window, dated `dia`.
    void saida(TFSaidaAlmoxarifado& j, const QDate& dia, const char* produto, const char* quantidade)
    {
        j.Incluir();
        j.TSaida.FieldByName(QStringLiteral("Data")).SetAsDate(dia);
        j.TSaida.FieldByName(QStringLiteral("CodSetor")).SetAsString(QStringLiteral("001"));
        ASSERT_TRUE(j.Gravar());
        estoqueteste::DigitarLinha(j.DBGItens, j.TItens,
                                   {{"Produto", QString::fromLatin1(produto)}, {"Quantidade", QString::fromLatin1(quantidade)}},
                                   "Lote");
        if (j.TItens.state() == db::State::Insert) j.TItens.Cancel();
    }
    // An order of `quantidade` of A0001 dated `dia` (its lines are), confirmed that day.
    void pedidoConfirmado(const QDate& dia, double quantidade)
    {
        const QString k = almoxarifado::NovoPedido(this->d, QStringLiteral("ANA"), dia);
        this->exec(QStringLiteral("UPDATE PedidoAlmoxarifado SET Fornecedor = '00001', Despesa = '3.01', TpRecebimento = '01' "
                                  "WHERE Chave = ?"),
                   {k});
        almoxarifado::InserirLinhaPedido(this->d, k, QStringLiteral("A0001"), quantidade, Currency::fromInt(2));
        ASSERT_EQ(almoxarifado::PreparaCompra(this->d, k, dia).resultado, almoxarifado::ResultadoConfirmacao::Confirmado);
    }
    void emprestimo(emprestimo::Direcao direcao, const QDate& dia, double quantidade)
    {
        emprestimo::Emprestimo e;
        e.data = dia;
        e.produto = QStringLiteral("P1");
        e.cliente = QStringLiteral("C1");
        e.quantidade = quantidade;
        emprestimo::GravarEmprestimo(this->d, direcao, e);
    }

    // The clerk's days. Warehouse item A0001: the day before an entry of 10;
    // the day an entry of 4, an exit of 2 and an order of 3 confirmed
    // (stock 15), then the inventory counting 14 (adjustment −1); the day
    // after an exit of 1 and an entry of 5. Item A0002: an entry of 2 the
    // day, counted 2. Product P1: a loan in of 5 the day before, a loan out
    // of 2 and a transfer out of 3 the day (one typed in the grid, 1 of
    // them), a loan in of 1 the day after.
    void dias()
    {
        {
            TFEntradaAlmoxarifado j(this->d);
            ASSERT_TRUE(janelateste::Abrir(j));
            entrada(j, kOntem, {{"A0001", "10"}});
            entrada(j, kHoje, {{"A0001", "4"}, {"A0002", "2"}});
            entrada(j, kAmanha, {{"A0001", "5"}});
        }
        {
            TFSaidaAlmoxarifado j(this->d);
            ASSERT_TRUE(janelateste::Abrir(j));
            saida(j, kHoje, "A0001", "2");
            saida(j, kAmanha, "A0001", "1");
        }
        pedidoConfirmado(kHoje, 3);
        m_inventario = almoxarifado::NovoInventario(this->d, kHoje);
        almoxarifado::InserirLinhaInventario(this->d, m_inventario, QStringLiteral("A0001"), 14);
        almoxarifado::InserirLinhaInventario(this->d, m_inventario, QStringLiteral("A0002"), 2);
        almoxarifado::ExecutarInventario(this->d, m_inventario, QStringLiteral("ANA"));

        emprestimo(emprestimo::Direcao::Entrada, kOntem, 5);
        emprestimo(emprestimo::Direcao::Saida, kHoje, 2);
        emprestimo(emprestimo::Direcao::Entrada, kAmanha, 1);
        transferencia::PrepararBanco(this->d);
        const QString t = transferencia::CriarCabecalho(this->d, emprestimo::Direcao::Saida);
        ASSERT_EQ(transferencia::GravarLinha(this->d, this->d, emprestimo::Direcao::Saida, t, QStringLiteral("02"),
                                             QStringLiteral("P1"), 2),
                  QString());
        // The transfer window's grid: a row typed, its rules run before the post.
        db::Table grade(this->d, QStringLiteral("Estoque"));
        grade.Open();
        grade.Insert();
        grade.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("P1"));
        grade.FieldByName(QStringLiteral("Quantidade")).SetAsFloat(1);
        ASSERT_EQ(transferencia::RegrasLinha(grade, this->d, this->d, emprestimo::Direcao::Saida, t, QStringLiteral("02")),
                  QString());
        ASSERT_TRUE(grade.Post());
    }

    // Every figure the days give, as "what: value" lines.
    QStringList figuras()
    {
        QStringList r;
        for (const QDate& dia : {kOntem, kHoje, kAmanha})
            r << QStringLiteral("A0001 em %1: %2")
                     .arg(dia.toString(QStringLiteral("dd/MM")), numero(almoxarifado::EstoqueItem(this->d, QStringLiteral("A0001"), dia)));
        r << QStringLiteral("A0002 no dia: ") + numero(almoxarifado::EstoqueItem(this->d, QStringLiteral("A0002"), kHoje));
        {
            db::sql::Statement st = db::sql::exec(
                this->d, QStringLiteral("SELECT Produto, EstQuantidade, ConcQuantidade FROM BalancoProdutosAlmoxarifado "
                                        "WHERE Chave = ? ORDER BY Produto"),
                {m_inventario});
            while (st->next())
                r << QStringLiteral("inventário %1: estoque %2, ajuste %3")
                         .arg(st->value(0).toString().trimmed(), numero(st->value(1).toDouble()), numero(st->value(2).toDouble()));
        }
        for (const auto& [atual, anterior] : {std::pair{kHoje, kOntem}, std::pair{kAmanha, kHoje}})
            for (const almoxarifado::LinhaTotalEstoque& l :
                 almoxarifado::LerTotalEstoque(this->d, atual, anterior, almoxarifado::GruposNenhum, false))
                r << QStringLiteral("total de estoque %1 %2: anterior %3, entrada %4, saída %5, atual %6")
                         .arg(atual.toString(QStringLiteral("dd/MM")), l.produto, numero(l.anterior), numero(l.entrada),
                              numero(l.saida), numero(l.atual));
        const almoxarifado::Rastreamento rast = almoxarifado::LerRastreamento(this->d, QStringLiteral("A0001"), kHoje, kHoje);
        double soma = 0;
        for (const auto& m : rast.movimentos) soma += m.quantidade;
        r << QStringLiteral("rastreamento no dia: anterior %1, %2 movimentos somando %3")
                 .arg(numero(rast.anterior)).arg(rast.movimentos.size()).arg(numero(soma));
        for (const QDate& dia : {kOntem, kHoje, kAmanha}) {
            estoque::Filtro f;
            f.ate = dia;
            r << QStringLiteral("P1 em %1: %2")
                     .arg(dia.toString(QStringLiteral("dd/MM")), numero(estoque::SaldoProduto(this->d, QStringLiteral("P1"), f).quantidade));
        }
        report::MemoryDataSource comp = estoquefiscal::LerComparativo(this->d, kHoje);
        for (comp.first(); !comp.eof(); comp.next())
            r << QStringLiteral("comparativo %1: %2").arg(comp.value(QStringLiteral("Produto")).toString(),
                                                         numero(comp.value(QStringLiteral("Estoque2")).toDouble()));
        return r;
    }

    // Counted by hand.
    static QStringList contadas()
    {
        const QString h = kHoje.toString(QStringLiteral("dd/MM")), o = kOntem.toString(QStringLiteral("dd/MM")),
                      a = kAmanha.toString(QStringLiteral("dd/MM"));
        return {QStringLiteral("A0001 em %1: 10").arg(o),
                QStringLiteral("A0001 em %1: 14").arg(h),
                QStringLiteral("A0001 em %1: 18").arg(a),
                QStringLiteral("A0002 no dia: 2"),
                QStringLiteral("inventário A0001: estoque 15, ajuste -1"),
                QStringLiteral("inventário A0002: estoque 2, ajuste 0"),
                QStringLiteral("total de estoque %1 A0002: anterior 0, entrada 2, saída 0, atual 2").arg(h),
                QStringLiteral("total de estoque %1 A0001: anterior 10, entrada 7, saída -3, atual 14").arg(h),
                QStringLiteral("total de estoque %1 A0002: anterior 2, entrada 0, saída 0, atual 2").arg(a),
                QStringLiteral("total de estoque %1 A0001: anterior 14, entrada 5, saída -1, atual 18").arg(a),
                QStringLiteral("rastreamento no dia: anterior 10, 4 movimentos somando 4"),
                QStringLiteral("P1 em %1: 5").arg(o),
                QStringLiteral("P1 em %1: 0").arg(h),
                QStringLiteral("P1 em %1: 1").arg(a),
                QStringLiteral("comparativo P1: 0")};
    }

    RespostasRoteirizadas respostas;
    QString m_inventario;
    int m_documento = 100;
};
TYPED_TEST_SUITE(DiasEstoque, Todos);

TYPED_TEST(DiasEstoque, StockInventoryAndReportsAsCountedByHand)
{
    this->dias();
    EXPECT_EQ(this->figuras(), this->contadas());
    // Every date and date-time column holds one text per day.
    EXPECT_EQ(bancoteste::DatasForaDaForma(this->d), QStringList());
}

// A database an older version left: the entry lines' dates with the time
// written out, loans and transfers as the driver wrote a date-time, a head's
// date with its time. The stock readers take a day up to the next midnight,
// so its figures are the hand count already; the start-up brings every
// column to the one form, once, and they stay so.
TYPED_TEST(DiasEstoque, OlderDatabaseGivesTheSameFiguresAfterTheStartUp)
{
    this->dias();
    if (this->d.backend() == db::Backend::SQLite) {
        this->exec(QStringLiteral("UPDATE EstoqueAlmoxarifado SET Data = Data || ' 00:00:00.000' WHERE Tipo = 'Entrada' "
                                  "AND length(Data) = 10"));
        this->exec(QStringLiteral("UPDATE Estoque SET Data = Data || 'T00:00:00.000' WHERE length(Data) = 10"));
        this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET Chegada = Chegada || ' 00:00:00.000'"));
        this->exec(QStringLiteral("DROP TABLE DatasNormalizadas"));
        EXPECT_FALSE(bancoteste::DatasForaDaForma(this->d).isEmpty());
        EXPECT_EQ(this->figuras(), this->contadas());
    }
    core::CriarTabelas(this->d);
    EXPECT_EQ(bancoteste::DatasForaDaForma(this->d), QStringList());
    EXPECT_EQ(this->figuras(), this->contadas());
    EXPECT_EQ(almoxarifado::LerEntrada(this->d, QStringLiteral("00001"))->chegada, kOntem);
}

// A product whose cost production keeps with four places (1,2345) goes out
// on a transfer at that cost: the line typed in the transfer's grid and the
// line the rules write take it as it stands.
TYPED_TEST(DiasEstoque, ATransferTakesTheCostProductionKept)
{
    this->exec(QStringLiteral("UPDATE Cad_Produtos SET Custo = ? WHERE Produto = 'P1'"),
               {db::sql::toDb(this->d.backend(), db::FieldType::Money, qlonglong(12345))});
    transferencia::PrepararBanco(this->d);
    const QString t = transferencia::CriarCabecalho(this->d, emprestimo::Direcao::Saida);
    ASSERT_EQ(transferencia::GravarLinha(this->d, this->d, emprestimo::Direcao::Saida, t, QStringLiteral("02"),
                                         QStringLiteral("P1"), 2),
              QString());
    db::Table grade(this->d, QStringLiteral("Estoque"));
    grade.Open();
    grade.Insert();
    grade.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("P1"));
    grade.FieldByName(QStringLiteral("Quantidade")).SetAsFloat(1);
    ASSERT_EQ(transferencia::RegrasLinha(grade, this->d, this->d, emprestimo::Direcao::Saida, t, QStringLiteral("02")),
              QString());
    ASSERT_TRUE(grade.Post());
    db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Preco FROM Estoque WHERE Chave1 = ? ORDER BY Chave2"), {t});
    QList<qint64> precos;
    while (st->next()) precos << db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(0)).toLongLong();
    EXPECT_EQ(precos, (QList<qint64>{12345, 12345}));
}
