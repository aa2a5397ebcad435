// The rules of production orders and formulas on every back-end: the row
// rules every writer of an order's stock rows follows, "Produzir", lock and
// cancel, the keys and the closing clean-up.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "stock/RegrasProducao.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

using bancoteste::Todos;
using producao::Lado;
using producao::LinhaProducao;
using producao::RegrasProducao;

namespace {
// Does two jobs: its presence tells the process that it is the child, and its value (P0 or P1) is
// stored as Documento in the orders that child creates.
constexpr const char* kFilhoOrdens = "PRADOMERIS_PRODUCAO_FILHO";
// Shared by parent and child: the child loops this many times and the parent computes the expected
// total from it, so the two cannot drift apart.
constexpr int kOrdensPorProcesso = 15;
}

template <class B>
class RegrasProducaoBanco : public coreteste::BancoAplicacao<B> {
protected:
    RegrasProducaoBanco() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}, true) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        this->Entrar(QStringLiteral("ANA"));
        produto("ACAB", "Bolo", 0, {}, "F");
        produto("MP1", "Farinha", 0, {}, "F");
        // The one product with a quantity per volume (12), needed for the cases that type volumes
        // rather than a quantity.
        produto("MP2", "Açúcar", 0, 12, "F");
        produto("SRV", "Mão de obra terceirizada", 0, {}, "T");
    }

    // volumes is a QVariant so that {} can leave QtdVolumes null. A non-zero estoque also writes
    // an opening stock row.
    void produto(const char* codigo, const char* descricao, double estoque, QVariant volumes, const char* servico)
    {
        this->inserir(QStringLiteral("Cad_Produtos"),
                      {{"Produto", codigo}, {"Descricao", QString::fromUtf8(descricao)}, {"Custo", 2.0},
                       {"Preco_Tabela", 5.0}, {"QtdVolumes", volumes}, {"Servico", servico}, {"Inativo", "F"}});
        if (estoque != 0) entrada(codigo, estoque);
    }
    // Adds a stock row rather than setting a balance, and a negative q starts the product below
    // zero. The key "Cadas" keeps these rows out of the counts made by order number.
    void entrada(const char* codigo, double q)
    {
        this->inserir(QStringLiteral("Estoque"),
                      {{"Chave1", "Cadas"}, {"Produto", codigo}, {"Quantidade", q}, {"Tipo", "Balanço"}});
    }
    // Writes the order header alone, with no stock or labour rows. Passing "T" as impresso gives a
    // locked order.
    void ordem(const char* chave, const char* produto, double quantidade, qint64 unidade = 0,
               const char* impresso = "F")
    {
        this->inserir(QStringLiteral("Producao"),
                      {{"Producao", chave}, {"Data", QDateTime(QDate(2026, 3, 2), QTime())}, {"Documento", chave},
                       {"Formula", produto}, {"Quantidade", quantidade}, {"Unidade", unidade},
                       {"Impresso", impresso}, {"Tipo", "Produção"}});
    }
    // Formula of ACAB: -0.5 of MP1 and, per unit, 1 volume of MP2; makes 1 ACAB; 2 minutes of labour.
    void formula()
    {
        this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00001"}, {"Produto", "ACAB"}, {"Manipulacao", "1"}});
        // Quantities are per unit made: an order for 10 uses 10 x -0.5 = -5 of MP1.
        this->inserir(QStringLiteral("FormulacaoConfig"),
                      {{"Chave", "00001"}, {"Produto", "MP1"}, {"ENSA", "2"}, {"Quantidade", -0.5}, {"Unidade", 0}});
        this->inserir(QStringLiteral("FormulacaoConfig"),
                      {{"Chave", "00001"}, {"Produto", "ACAB"}, {"ENSA", "1"}, {"Quantidade", 1.0},
                       {"Unidade", 0}, {"Percentual", 100.0}});
        this->inserir(QStringLiteral("Funcionarios"), {{"Funcionario", "0001"}, {"Nome", "José"}, {"Salario", 1900.0}});
        // Minutes are per unit too: 2 minutes become 20 for an order of 10.
        this->inserir(QStringLiteral("FormulaFuncionarios"), {{"Chave", "00001"}, {"Funcionario", "0001"}, {"Minutos", 2.0}});
    }
    qlonglong contar(const QString& sql, const QVariantList& v = {})
    {
        return this->valor(sql, v).toLongLong();
    }
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(RegrasProducaoBanco, Todos);

TYPED_TEST(RegrasProducaoBanco, TheRowRulesOfEveryWriter)
{
    // The cases do not store their rows, so each one starts from the same stock: 10 of MP1 and 100
    // of MP2.
    this->entrada("MP1", 10);
    this->entrada("MP2", 100);
    RegrasProducao r(this->d);
    // One typed entry and what must be left in the row afterwards. The expected quantity after a
    // refusal is 0, not the figure typed.
    struct Caso {
        const char* nome;
        const char* produto;
        Lado lado;
        double quantidade;   // typed (NaN: not typed)
        double unidade;      // typed after it (0: not typed)
        bool excede;         // the user may exceed the stock
        double esperadaQ, esperadaU;
        bool mensagem;
    };
    // NaN stands for "not typed" because 0 is a quantity a user could type.
    const double nada = std::nan("");
    // With 12 per volume, 2 volumes of MP2 give -(2 x 12) = -24. MP1 has no volume size, so typing
    // 4 units there changes only the sign of the units and leaves the quantity at -1. SRV has no
    // stock at all and still accepts 500.
    const Caso casos[] = {
        {"3 typed turns -3", "MP1", Lado::MateriaPrima, 3, 0, false, -3, 0, false},
        {"-2.5 typed stays", "MP1", Lado::MateriaPrima, -2.5, 0, false, -2.5, 0, false},
        {"2 volumes of 12", "MP2", Lado::MateriaPrima, nada, 2, false, -24, -2, false},
        {"units without QtdVolumes turn negative", "MP1", Lado::MateriaPrima, 1, 4, false, -1, -4, false},
        {"a service is never checked", "SRV", Lado::MateriaPrima, 500, 0, false, -500, 0, false},
        {"stock exceeded without the right", "MP1", Lado::MateriaPrima, 11, 0, false, 0, 0, true},
        {"stock exceeded with the right", "MP1", Lado::MateriaPrima, 11, 0, true, -11, 0, false},
        {"finished rows keep their sign", "ACAB", Lado::ProdutoAcabado, 4, 0, false, 4, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The list outlives one pass of the loop, so a right removed for one case would also be
        // missing in the next.
        this->semDireito.clear();
        if (!c.excede) this->semDireito << QStringLiteral("VendasPrazo");
        LinhaProducao l;
        l.produto = QString::fromLatin1(c.produto);
        std::optional<QString> m;
        // Tested with isnan because NaN compares unequal even to itself.
        if (!std::isnan(c.quantidade)) {
            l.quantidade = c.quantidade;
            // Quantity first and units second, as in typing: the units handler can then work on a
            // row that already has its quantity.
            m = r.AoMudarQuantidade(c.lado, l);
        }
        if (c.unidade != 0) {
            l.unidade = c.unidade;
            // Replaces the message only if there is a new one, so a refusal from the quantity step
            // is not lost.
            if (auto m2 = r.AoMudarUnidade(c.lado, l)) m = m2;
        }
        EXPECT_DOUBLE_EQ(l.quantidade, c.esperadaQ);
        EXPECT_DOUBLE_EQ(l.unidade, c.esperadaU);
        EXPECT_EQ(m.has_value(), c.mensagem);
        // The message ends with the product's description on a line of its own. "Farinha" can be
        // fixed here because the one case that expects a message uses MP1.
        if (c.mensagem) { EXPECT_EQ(*m, producao::MensagemExcederEstoque + QStringLiteral("\nFarinha")); }
    }
}

TYPED_TEST(RegrasProducaoBanco, AlreadyNegativeStockGivesOneMessageAndZero)
{
    this->semDireito << QStringLiteral("VendasPrazo");
    // The balance is below zero before anything is typed, so even 1 unit is too much.
    this->entrada("MP1", -3);
    RegrasProducao r(this->d);
    LinhaProducao l;
    l.produto = QStringLiteral("MP1");
    l.quantidade = -1;
    // Fatal, because the zero checked next is the work of this refusal.
    ASSERT_TRUE(r.AoMudarQuantidade(Lado::MateriaPrima, l).has_value());
    EXPECT_DOUBLE_EQ(l.quantidade, 0);
    // The zero left by the refusal passes (no second message).
    EXPECT_FALSE(r.AoMudarQuantidade(Lado::MateriaPrima, l).has_value());
}

TYPED_TEST(RegrasProducaoBanco, TheStockOfARowLeavesOutItsOwnStoredQuantity)
{
    this->semDireito << QStringLiteral("VendasPrazo");
    this->entrada("MP1", 5);
    this->ordem("000001", "ACAB", 1);
    RegrasProducao r(this->d);
    // The order is read once, and its header is passed to each write.
    const producao::Ordem o = r.LerOrdem(QStringLiteral("000001"));
    LinhaProducao l;
    l.produto = QStringLiteral("MP1");
    l.quantidade = -5;
    // Takes exactly the 5 in stock: using up the balance is allowed, going below it is not.
    ASSERT_FALSE(r.AoMudarQuantidade(Lado::MateriaPrima, l).has_value());
    // Saving also gives l its key. The later checks need it to recognise the stored row as the one
    // being edited.
    ASSERT_TRUE(r.Gravar(o, Lado::MateriaPrima, l));
    // Stock 0 now; the row itself, edited to -5 again, still fits.
    l.quantidade = -5;
    // The balance is 0, but the row's own 5 are given back before the comparison: 0 + 5 covers 5.
    EXPECT_FALSE(r.AoMudarQuantidade(Lado::MateriaPrima, l).has_value());
    l.quantidade = -6;
    // 6 is more than the 5 available to this row, so leaving out its own quantity does not switch
    // the check off.
    EXPECT_TRUE(r.AoMudarQuantidade(Lado::MateriaPrima, l).has_value());
}

TYPED_TEST(RegrasProducaoBanco, PostingWritesTheFieldsAndOneAuditRowPerPost)
{
    this->ordem("000001", "ACAB", 1);
    // Must come before LerOrdem, since the finished row takes its lot from the order that was
    // read. toDb turns the date into the form this back-end stores.
    this->exec(QStringLiteral("UPDATE Producao SET Lote = 'L9', ValidadeData = ? WHERE Producao = '000001'"),
               {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(QDate(2026, 9, 1), QTime()))});
    RegrasProducao r(this->d);
    const producao::Ordem o = r.LerOrdem(QStringLiteral("000001"));
    LinhaProducao bruta;
    bruta.produto = QStringLiteral("MP1");
    bruta.quantidade = -2;
    // Gravar fills in chave2, and the queries below use it to find the row.
    ASSERT_TRUE(r.Gravar(o, Lado::MateriaPrima, bruta));
    LinhaProducao acabado;
    acabado.produto = QStringLiteral("ACAB");
    acabado.quantidade = 1;
    ASSERT_TRUE(r.Gravar(o, Lado::ProdutoAcabado, acabado));
    acabado.quantidade = 2;
    // The object now carries a key, so this second call edits the stored row instead of inserting
    // another one.
    ASSERT_TRUE(r.Gravar(o, Lado::ProdutoAcabado, acabado));

    EXPECT_EQ(this->valor(QStringLiteral("SELECT Historico FROM Estoque WHERE Chave2 = ?"), {bruta.chave2}).toString(),
              producao::Historico);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT ER FROM Estoque WHERE Chave2 = ?"), {bruta.chave2}).toString(), u"F");
    // The lot typed on the order is copied to the finished row.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Lote FROM Estoque WHERE Chave2 = ?"), {acabado.chave2}).toString(), u"L9");
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Estoque WHERE Chave2 = ?"), {acabado.chave2}).toDouble(), 2);
    // Raw material is logged as "Saídas" and finished product as "Entradas". One raw row was
    // posted once, hence a single line.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Origem = 'Produção' AND "
                                          "Funcao = 'Saídas' AND Operacao = 'Inserindo' AND Usuario = 'ANA'")),
              1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Funcao = 'Entradas' AND Operacao = 'Inserindo'")), 1);
    // The finished row was posted twice: one insertion above and one edit here, with no second
    // insertion.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Funcao = 'Entradas' AND Operacao = 'Editando'")), 1);

    // Ctrl+Delete takes one production row of this order, nothing of another.
    r.ExcluirLinha(QStringLiteral("000009"), bruta.chave2);
    // The key belongs to a row of 000001, so asking for it under 000009 must delete nothing.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000001'")), 2);
    r.ExcluirLinha(QStringLiteral("000001"), bruta.chave2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000001'")), 1);
    // Makes sure that the row removed was the one named, not the finished one.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave2 = ?"), {bruta.chave2}), 0);

    // A locked order takes no new row (an existing one may still be written).
    this->ordem("000002", "ACAB", 1, 0, "T");
    LinhaProducao nova;
    nova.produto = QStringLiteral("MP1");
    nova.quantidade = -1;
    // The row has no key yet, so this is an insertion, which the lock refuses by returning false.
    EXPECT_FALSE(r.Gravar(r.LerOrdem(QStringLiteral("000002")), Lado::MateriaPrima, nova));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000002'")), 0);
}

TYPED_TEST(RegrasProducaoBanco, ProduzirCopiesTheFormulaOnceHoweverOftenItRuns)
{
    this->formula();
    // Far more than the 5 needed, so no stock message can appear in the results.
    this->entrada("MP1", 100);
    this->ordem("000001", "ACAB", 10);
    // A labour line typed by hand, not marked as generated. Its 7 minutes make it easy to find
    // after both runs.
    this->inserir(QStringLiteral("ProducaoFuncionarios"),
                  {{"Chave", "000001"}, {"Funcionario", "0001"}, {"Minutos", 7.0}, {"Maquina", "001"}});
    RegrasProducao r(this->d);
    // The second pass must replace what the first generated; if it added, every size checked below
    // would double.
    for (int vez = 0; vez < 2; ++vez) {
        const auto res = r.Produzir(QStringLiteral("000001"));
        EXPECT_TRUE(res.recusa.isEmpty());
        EXPECT_TRUE(res.mensagens.isEmpty());
    }
    const auto brutas = r.Linhas(QStringLiteral("000001"), Lado::MateriaPrima);
    // Fatal, because the next lines index the list.
    ASSERT_EQ(brutas.size(), 1);
    EXPECT_DOUBLE_EQ(brutas[0].quantidade, -5);
    EXPECT_DOUBLE_EQ(brutas[0].desconto, -5);
    const auto acabados = r.Linhas(QStringLiteral("000001"), Lado::ProdutoAcabado);
    ASSERT_EQ(acabados.size(), 1);
    // The formula makes 1 per unit, so the order for 10 gives 10. Unlike raw material, the sign
    // stays positive.
    EXPECT_DOUBLE_EQ(acabados[0].quantidade, 10);
    // One set of generated labour lines (2 minutes x 10), the typed one kept.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM ProducaoFuncionarios WHERE Chave = '000001'")), 2);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Minutos FROM ProducaoFuncionarios WHERE Gerado = 'T'")).toDouble(), 20);
    // The typed line is still there, unchanged, after two rounds of generating.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM ProducaoFuncionarios WHERE Minutos = 7")), 1);
}

TYPED_TEST(RegrasProducaoBanco, ProduzirChangesNothingWithoutFormulaOrOnALockedOrCancelledOrder)
{
    this->ordem("000001", "MP1", 10);   // MP1 has no formula
    RegrasProducao r(this->d);
    const producao::Ordem o = r.LerOrdem(QStringLiteral("000001"));
    LinhaProducao l;
    l.produto = QStringLiteral("MP2");
    l.quantidade = -1;
    // A row is stored first, so that a Produzir that emptied the order before looking for its
    // formula would be caught.
    ASSERT_TRUE(r.Gravar(o, Lado::MateriaPrima, l));
    EXPECT_EQ(r.Produzir(QStringLiteral("000001")).recusa, producao::MensagemSemFormula);
    EXPECT_EQ(r.Linhas(QStringLiteral("000001"), Lado::MateriaPrima).size(), 1);

    // The formula is added now so that the lock, and not a missing formula, is the reason for the
    // next refusal.
    this->formula();
    this->ordem("000002", "ACAB", 10, 0, "T");
    EXPECT_EQ(r.Produzir(QStringLiteral("000002")).recusa, producao::MensagemBloqueada);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000002'")), 0);
    // Labour lines are checked apart from stock rows, as they are in another table and could be
    // written on their own.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM ProducaoFuncionarios WHERE Chave = '000002'")), 0);

    this->ordem("000003", "ACAB", 10);
    // An empty text means the cancellation went through; otherwise it carries the reason.
    ASSERT_TRUE(r.Cancelar(QStringLiteral("000003")).isEmpty());
    EXPECT_EQ(r.Produzir(QStringLiteral("000003")).recusa, producao::MensagemCancelada);
}

TYPED_TEST(RegrasProducaoBanco, CancellingMarksTheRowsAndWritesAnAuditRow)
{
    this->formula();
    this->entrada("MP1", 100);
    this->ordem("000001", "ACAB", 2);
    // A second, identical order shows that cancelling touches just the one asked for.
    this->ordem("000002", "ACAB", 2);
    RegrasProducao r(this->d);
    r.Produzir(QStringLiteral("000001"));
    r.Produzir(QStringLiteral("000002"));
    ASSERT_TRUE(r.Cancelar(QStringLiteral("000001")).isEmpty());
    EXPECT_TRUE(r.LerOrdem(QStringLiteral("000001")).cancelamento.isValid());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000001' AND Cancelado = 'F'")), 0);
    // Each order got two rows from the formula, one of MP1 and one of ACAB, and those of the other
    // order stay active.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000002' AND Cancelado = 'F'")), 2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Operacao = 'Cancelando' AND Documento = '000001'")), 1);
    // Cancelling twice is refused with a message. The audit line was counted before this call.
    EXPECT_EQ(r.Cancelar(QStringLiteral("000001")), producao::MensagemCancelada);
}

TYPED_TEST(RegrasProducaoBanco, KeysAndTheDocumentCheck)
{
    // The function picks the key and hands it to the callback, which must insert the row. The key
    // returned is thus one already in the table.
    auto nova = [&](const char* tabela, const char* coluna, const char* primeiro, int largura, int larguraColuna) {
        return producao::InserirComChaveNova(this->d, QString::fromLatin1(tabela), QString::fromLatin1(coluna),
                                             QString::fromLatin1(primeiro), largura, larguraColuna,
                                             [&](const QString& chave) {
                                                 this->inserir(QString::fromLatin1(tabela),
                                                               {{QString::fromLatin1(coluna), chave}});
                                             });
    };
    // With an empty table the key is the given first value.
    EXPECT_EQ(nova("Producao", "Producao", "000001", 0, 6), u"000001");
    EXPECT_EQ(nova("Maquinas", "Maquina", "001", 3, 3), u"001");
    // The next number is padded to the same width: 001 is followed by 002, not 2.
    EXPECT_EQ(nova("Maquinas", "Maquina", "001", 3, 3), u"002");
    // No WHERE is needed because the table holds one order at this point. The jump makes the next
    // key cross from two digits to three.
    this->exec(QStringLiteral("UPDATE Producao SET Producao = '000099'"));
    // 99 + 1 = 100, padded to six places, so text order and number order still agree.
    EXPECT_EQ(nova("Producao", "Producao", "000001", 0, 6), u"000100");

    RegrasProducao r(this->d);
    this->exec(QStringLiteral("UPDATE Producao SET Documento = 'D1' WHERE Producao = '000100'"));
    // D1 belongs to 000100, so it counts as used when asked on behalf of 000101.
    EXPECT_TRUE(r.DocumentoUsado(QStringLiteral("000101"), QStringLiteral("D1")));
    // An order's own document is no clash, or saving it again unchanged would be refused.
    EXPECT_FALSE(r.DocumentoUsado(QStringLiteral("000100"), QStringLiteral("D1")));
}

// Two workstations creating orders at once: every order gets its own key.
TYPED_TEST(RegrasProducaoBanco, TwoProcessesCreatingOrdersGetDistinctKeys)
{
    constexpr int kProcessos = 2;
    // QProcess cannot be copied or moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int p = 0; p < kProcessos; ++p) {
        // Tells the child which back-end to use and where this test's database is, so both
        // processes work on the same tables.
        QProcessEnvironment env = coreteste::AmbienteFilho(TypeParam::tipo, this->d.params().location);
        env.insert(QString::fromLatin1(kFilhoOrdens), QStringLiteral("P%1").arg(p));
        auto proc = std::make_unique<QProcess>();
        proc->setProcessEnvironment(env);
        // Starts this same test program again, limited by the filter to the one test that creates
        // orders.
        proc->start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RegrasProducaoFilho.CriaOrdens")});
        ASSERT_TRUE(proc->waitForStarted());
        ps.push_back(std::move(proc));
    }
    // Waiting begins after all have been started. Waiting inside the first loop would run them one
    // after another, with no competition for keys.
    for (auto& proc : ps) {
        ASSERT_TRUE(proc->waitForFinished(240000));
        const QString saida = QString::fromUtf8(proc->readAllStandardOutput());
        // A child that skipped its test would also exit with 0, so the count below is what proves
        // the work was done.
        EXPECT_EQ(proc->exitCode(), 0) << saida.toStdString();
    }
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Producao")), kProcessos * kOrdensPorProcesso);
    // 2 x 15 orders must end at 000030. A reused key alone would leave a lower maximum, and a
    // skipped one a higher maximum.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT MAX(Producao) FROM Producao")).toString(),
              QStringLiteral("%1").arg(kProcessos * kOrdensPorProcesso, 6, 10, QLatin1Char('0')));
}

// Only as a child of the test above.
TEST(RegrasProducaoFilho, CriaOrdens)
{
    // In a normal run of the whole program the variable is not set, and the test steps aside
    // without touching a database.
    if (!qEnvironmentVariableIsSet(kFilhoOrdens)) GTEST_SKIP() << "só como processo filho";
    db::Database d(QStringLiteral("EstacaoProducao"));
    QString erro;
    // A plain TEST is enough here: the back-end comes from the environment the parent prepared,
    // not from a type parameter.
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    for (int i = 0; i < kOrdensPorProcesso; ++i)
        producao::InserirComChaveNova(d, QStringLiteral("Producao"), QStringLiteral("Producao"), QStringLiteral("000001"), 0,
                                      6, [&](const QString& chave) {
                                          // The insertion happens inside the callback, while the
                                          // key is being assigned, and runs on the child's own
                                          // connection.
                                          db::sql::exec(d, QStringLiteral("INSERT INTO Producao (Producao, Documento) VALUES (?, ?)"),
                                                        {chave, qEnvironmentVariable(kFilhoOrdens)});
                                      });
    d.close();
}

TYPED_TEST(RegrasProducaoBanco, ClosingRemovesZeroRowsOfTheCurrentOrderOnly)
{
    this->ordem("000001", "ACAB", 1);
    this->ordem("000002", "ACAB", 1);
    // Each order gets one zero row and one of -1, so the clean-up can go wrong in two ways: by
    // value or by order.
    for (const char* o : {"000001", "000002"})
        for (double q : {0.0, -1.0})
            this->inserir(QStringLiteral("Estoque"),
                          {{"Chave1", o}, {"Produto", "MP1"}, {"Quantidade", q}, {"Tipo", "Produção"}});
    RegrasProducao(this->d).RemoverLinhasZeradas(QStringLiteral("000001"));
    // The zero row is gone and the -1 row stays.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000001'")), 1);
    // Both rows of the other order remain, including its zero row.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000002'")), 2);
}

TEST(RegrasFormula, PercentagesInTenThousandths)
{
    EXPECT_TRUE(producao::PercentualCorreto({33.33, 33.33, 33.34}));
    // These add up to 99.999. Being 0.001 short is already a failure, so the comparison is finer
    // than two decimals.
    EXPECT_FALSE(producao::PercentualCorreto({33.333, 33.333, 33.333}));
    EXPECT_TRUE(producao::PercentualCorreto({100}));
    // A formula with no percentages at all is accepted, although its sum is not 100.
    EXPECT_TRUE(producao::PercentualCorreto({}));
    EXPECT_FALSE(producao::PercentualCorreto({60, 30}));
}

TEST(RegrasFormula, TotalsCostsAndLevels)
{
    // The sum is -2.5 - 1 + 0.5 = -3, shown with its sign turned. The positive entry reduces the
    // total, so the values are not made positive one by one.
    EXPECT_DOUBLE_EQ(producao::TotalMateriaPrima({-2.5, -1, 0.5}), 3.0);
    // A dot for thousands, a comma for decimals, and three decimals even when the last ones are
    // zero.
    EXPECT_EQ(producao::TextoTotalMateriaPrima(1234.5), u"1.234,500");
    // Small totals are filled with blanks on the left, and those blanks are part of the expected
    // text.
    EXPECT_EQ(producao::TextoTotalMateriaPrima(3), u"   3,000");
    // 60 minutes on a salary of 1900 cost 10, so one hour is a 190th of the salary.
    EXPECT_EQ(producao::CustoMaoDeObra(Currency::fromInt(1900), 60), Currency::fromInt(10));
    // Levels are stored as text counted from 1, while the index counts from 0.
    EXPECT_EQ(producao::IndiceNivel(QStringLiteral("2")), 1);
    // A level outside the known ones gives -1, which a caller must not use as a position.
    EXPECT_EQ(producao::IndiceNivel(QStringLiteral("4")), -1);
}
