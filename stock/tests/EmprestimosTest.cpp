// Loans (signs, the before-post rule, the receipt) and transfers between
// branches (numbering, signs, confirmation, deletion, the receipt read from
// the `Filial` database) on every back-end.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Sql.h"
#include "stock/Emprestimos.h"
#include "stock/TabelasEstoque.h"
#include "platform/report/Report.h"
#include "stock/URel_ComprovanteEmprestimo.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

using bancoteste::Todos;
using emprestimo::Direcao;

namespace {
// The printed receipts for a person to look at, when asked for.
void pdfEmprestimo(report::Report& r, const char* nome)
{
    // Unless this variable holds a folder, the function returns before touching the report, so an
    // ordinary run leaves no PDF behind.
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    if (pasta.isEmpty()) return;
    r.exportPdf(pasta + QStringLiteral("/") + QString::fromLatin1(nome) + QStringLiteral(".pdf"));
}
}

template <class B>
class Emprestimos : public coreteste::BancoAplicacao<B> {
protected:
    Emprestimos() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised inside the base SetUp ends that function but not this one, so without this
        // check the inserts below would run in a test that has already been skipped.
        if (this->IsSkipped()) return;
        // The name matters to the tests: it is expected later in Responsavel on the stock rows, in
        // Usuario on the transfer heads and on the transfer receipt.
        this->Entrar(QStringLiteral("MARIA"));
        // Price and cost differ on purpose of the checks: a loan row is expected to carry the
        // table price, 15.50, while the receipts and the transfer rows use the cost, 10. Changing
        // either value breaks totals further down.
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "P1"}, {"Descricao", "PARAFUSO"},
                                                        {"Preco_Tabela", 15.5}, {"Custo", 10.0}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "P2"}, {"Descricao", "PORCA"},
                                                        {"Preco_Tabela", 2.0}, {"Custo", 1.0}});
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "C1"}, {"Nome", "JOSE DA SILVA"}});
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "C2"}, {"Nome", "ANA"}});
    }
    // Builds a loan without setting its date, so a test that needs another day must assign `data`
    // itself. The unit quantity stays 0 unless given.
    emprestimo::Emprestimo linha(const QString& produto, const QString& cliente, double q, double u = 0)
    {
        emprestimo::Emprestimo e;
        e.produto = produto;
        e.cliente = cliente;
        e.quantidade = q;
        e.unidade = u;
        return e;
    }
};
TYPED_TEST_SUITE(Emprestimos, Todos);

TYPED_TEST(Emprestimos, ExitsAreAlwaysNegativeEntriesKeepTheTypedSign)
{
    // Each case pairs the typed number with the stored one. An exit stores minus the absolute
    // value, so 5 and -5 both become -5; an entry stores what was typed, so -5 stays -5.
    struct Caso { Direcao d; double digitada, gravada; };
    const Caso casos[] = {{Direcao::Saida, 5, -5}, {Direcao::Saida, -5, -5},
                          {Direcao::Entrada, 5, 5}, {Direcao::Entrada, -5, -5}};
    for (const Caso& c : casos) {
        // The checks below read Estoque without a WHERE, so the row of the previous case has to go
        // first.
        this->exec(QStringLiteral("DELETE FROM Estoque"));
        // The same number is passed as quantity and as unit, which lets one case check the sign
        // rule on both columns.
        emprestimo::GravarEmprestimo(this->d, c.d, this->linha("P1", "C1", c.digitada, c.digitada));
        EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Estoque")).toDouble(), c.gravada);
        EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Unidade FROM Estoque")).toDouble(), c.gravada);
    }
}

TYPED_TEST(Emprestimos, PostFillsTheLoanColumnsAndRefusesWithoutClientOrProduct)
{
    // One loan lacks the client and the other the product; either gap must give the same message.
    for (const auto& e : {this->linha("P1", "", 1), this->linha("", "C1", 1)}) {
        try {
            emprestimo::GravarEmprestimo(this->d, Direcao::Saida, e);
            ADD_FAILURE() << "gravou sem cliente ou produto";
        } catch (const db::Error& erro) {
            EXPECT_EQ(erro.mensagem(), QStringLiteral("Cliente e produto precisam ser determinados."));
        }
    }
    // The refusal has to come before anything is written, so both failed posts together leave the
    // table empty.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 0);

    // Gives P1 a balance of 8 before the loan. The loan of 3 is then expected to record 8 in
    // PCadastro, the balance before it, and not 5, the balance after it.
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "Cadas"}, {"Produto", "P1"}, {"Quantidade", 8.0}});
    emprestimo::GravarEmprestimo(this->d, Direcao::Saida, this->linha("P1", "C1", 3));
    // The filter on Chave1 keeps the 'Cadas' row inserted above out of the result, leaving the
    // loan as the row read.
    db::sql::Statement q = db::sql::exec(
        this->d, QStringLiteral("SELECT Faturado, Chave1, Tipo, Historico, Responsavel, PCadastro, Preco, Data "
                                "FROM Estoque WHERE Chave1 = 'Empre'"));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("7"));
    // Text columns are trimmed before comparing, so blanks padded on by a back-end do not decide
    // the result.
    EXPECT_EQ(q->value(1).toString().trimmed(), QStringLiteral("Empre"));
    EXPECT_EQ(q->value(2).toString().trimmed(), QStringLiteral("Empréstimo"));
    EXPECT_EQ(q->value(3).toString().trimmed(), QStringLiteral("Empréstimo - JOSE DA SILVA"));
    EXPECT_EQ(q->value(4).toString().trimmed(), QStringLiteral("MARIA"));
    // Money is read through fromDb with the back-end and field type, then rebuilt from its raw
    // integer, so the same expected amounts hold whichever way a back-end returns the column.
    const auto moeda = [&](int i) {
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, q->value(i)).toLongLong());
    };
    EXPECT_EQ(moeda(5), Currency::fromInt(8));
    // 1550 cents is the 15.50 of Preco_Tabela; the cost would have given 1000.
    EXPECT_EQ(moeda(6), Currency::fromCents(1550));
    // The loan was built without a date and the row must carry today's. Just the date part is
    // compared, so a time of day in the column would not matter.
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::DateTime, q->value(7)).toDateTime().date(),
              QDate::currentDate());
}

TYPED_TEST(Emprestimos, UnknownCodesAreRefused)
{
    // Each pair has one unknown code and one registered code, so the message shows which of the
    // two lookups refused the loan.
    for (const auto& [e, msg] : {std::pair{this->linha("XX", "C1", 1), QStringLiteral("Produto não cadastrado")},
                                 std::pair{this->linha("P1", "ZZ", 1), QStringLiteral("Cliente não cadastrado")}}) {
        try {
            emprestimo::GravarEmprestimo(this->d, Direcao::Entrada, e);
            ADD_FAILURE();
        } catch (const db::Error& erro) {
            EXPECT_EQ(erro.mensagem(), msg);
        }
    }
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 0);
}

TYPED_TEST(Emprestimos, TheWindowTouchesOnlyItsOwnLoans)
{
    // A freight document's row and a loan of the other direction are not
    // the window's: editing or deleting them is refused / does nothing.
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "000123"}, {"Produto", "P1"}, {"Quantidade", -1.0},
                                              {"Tipo", "Saída2"}, {"Faturado", "1"}});
    // Chave2 is the row key that the loan functions take to name an existing row. The table holds
    // a single row here, so no filter is needed.
    const qlonglong frete = this->valor(QStringLiteral("SELECT Chave2 FROM Estoque")).toLongLong();
    EXPECT_FALSE(emprestimo::EhEmprestimo(this->d, Direcao::Saida, frete));
    // The last argument turns the call into an edit of that row; without it a new row is inserted.
    // The row is no loan, so the edit throws.
    EXPECT_THROW(emprestimo::GravarEmprestimo(this->d, Direcao::Saida, this->linha("P1", "C1", 2), frete), db::Error);
    // Deletion reports a row that is not its own with db::Stale, so a caller can tell it apart
    // from other db::Error cases.
    EXPECT_THROW(emprestimo::ExcluirEmprestimo(this->d, Direcao::Saida, frete), db::Stale);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Tipo FROM Estoque WHERE Chave2 = ?"), {frete}).toString().trimmed(),
              QStringLiteral("Saída2"));

    emprestimo::GravarEmprestimo(this->d, Direcao::Entrada, this->linha("P1", "C1", 2));
    // Direction is kept in Faturado: '6' marks a loan entry and '7' a loan exit. That mark is what
    // makes the same key a loan for Entrada and not for Saida below.
    const qlonglong entrada =
        this->valor(QStringLiteral("SELECT Chave2 FROM Estoque WHERE Faturado = '6'")).toLongLong();
    EXPECT_TRUE(emprestimo::EhEmprestimo(this->d, Direcao::Entrada, entrada));
    EXPECT_FALSE(emprestimo::EhEmprestimo(this->d, Direcao::Saida, entrada));
    // Edits the entry with a new product, client and quantity. The final count of 1 also proves
    // that this added no row: the deletion removes the one entry, and the freight row is left.
    emprestimo::GravarEmprestimo(this->d, Direcao::Entrada, this->linha("P2", "C2", 4), entrada);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Produto FROM Estoque WHERE Chave2 = ?"), {entrada}).toString().trimmed(),
              QStringLiteral("P2"));
    emprestimo::ExcluirEmprestimo(this->d, Direcao::Entrada, entrada);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 1);
}

TYPED_TEST(Emprestimos, ReceiptListsTodaysLoansOfTheClientInTheDirection)
{
    // Two identical loans must stay two receipt lines, not be merged. Each row added after them
    // misses one condition: the P2 entry has the other direction, C2 is another client, and the
    // loan of 9 is dated yesterday.
    emprestimo::GravarEmprestimo(this->d, Direcao::Saida, this->linha("P1", "C1", 3));
    emprestimo::GravarEmprestimo(this->d, Direcao::Saida, this->linha("P1", "C1", 3));
    emprestimo::GravarEmprestimo(this->d, Direcao::Entrada, this->linha("P2", "C1", 7));
    emprestimo::GravarEmprestimo(this->d, Direcao::Saida, this->linha("P2", "C2", 1));
    auto ontem = this->linha("P2", "C1", 9);
    ontem.data = QDate::currentDate().addDays(-1);
    emprestimo::GravarEmprestimo(this->d, Direcao::Saida, ontem);
    // A sale of the same client and day is no loan.
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "000001"}, {"Produto", "P2"}, {"Quantidade", -1.0},
                                              {"Cliente", "C1"}, {"Tipo", "Saída"},
                                              {"Data", QDateTime(QDate::currentDate(), QTime(0, 0))}});

    const auto saidas = emprestimo::LinhasComprovante(this->d, Direcao::Saida, "C1", QDate::currentDate());
    ASSERT_EQ(saidas.size(), 2);
    EXPECT_EQ(saidas[0].descricao, QStringLiteral("PARAFUSO"));
    // Stored as -3 because it is an exit, but the receipt shows the quantity without the sign.
    EXPECT_DOUBLE_EQ(saidas[0].quantidade, 3);
    EXPECT_EQ(saidas[0].custo, Currency::fromInt(10));
    // The quantities do add up across lines: 3 + 3 = 6.
    EXPECT_DOUBLE_EQ(emprestimo::TotalQuantidade(saidas), 6);
    // The cost total sums the unit costs listed, whatever the quantities.
    EXPECT_EQ(emprestimo::TotalCusto(saidas), Currency::fromInt(20));

    // The printed receipt: the client above the columns and on the
    // signature line, the quantity total and the sum of the two unit costs.
    TFRel_ComprovanteEmprestimoSaida rel(LerEmpresaComprovante(this->d), QStringLiteral("JOSE DA SILVA"), saidas,
                                         QDate(2026, 3, 9));
    const QString texto = rel.textLines().join(u'\n');
    pdfEmprestimo(rel, "75-comprovante-emprestimo");
    EXPECT_TRUE(texto.contains(QStringLiteral("Empréstimo - saída"))) << texto.toStdString();
    // The date printed is the one handed to the report, here a fixed day unrelated to the day of
    // the loans.
    EXPECT_TRUE(texto.contains(QStringLiteral("09/03/2026")));
    EXPECT_EQ(texto.count(QStringLiteral("JOSE DA SILVA")), 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("20,00")));
    // 60,00 would be 6 pieces x 10,00, the total if quantities weighed in; the receipt must show
    // 10,00 + 10,00 instead.
    EXPECT_FALSE(texto.contains(QStringLiteral("60,00")));
    EXPECT_EQ(texto.count(QStringLiteral("PARAFUSO")), 2);

    EXPECT_EQ(emprestimo::LinhasComprovante(this->d, Direcao::Entrada, "C1", QDate::currentDate()).size(), 1);
    // C2 has an exit but no entry, so the result is an empty list and not an error.
    EXPECT_TRUE(emprestimo::LinhasComprovante(this->d, Direcao::Entrada, "C2", QDate::currentDate()).isEmpty());
}

// ------------------------------------------------------------ transfers

namespace {
// The parent passes the back-end and the database location to its child processes under these
// names. The child test skips itself when the first one is not set.
constexpr const char* kTransfTipo = "PRADOMERIS_TRANSF_FILHO_TIPO";
constexpr const char* kTransfLocal = "PRADOMERIS_TRANSF_FILHO_LOCAL";
}

// Three workstations opening transfer heads at once (entries and exits share
// the numbering) never get one number twice and leave no gap.
TYPED_TEST(Emprestimos, TransferNumbersInSeveralProcesses)
{
    // Must run before the children start: they declare the tables and open heads but never prepare
    // the database themselves.
    transferencia::PrepararBanco(this->d);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child treats "fb" as Firebird and anything else as SQLite, so the two places must agree
    // on this text.
    env.insert(QString::fromLatin1(kTransfTipo), TypeParam::tipo == db::Backend::Firebird ? "fb" : "sqlite");
    env.insert(QString::fromLatin1(kTransfLocal), this->d.params().location);
    // QProcess cannot be copied, hence the pointers. If an ASSERT leaves the test early,
    // destroying them also kills children that are still running.
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // Each child is this same test program, restricted by the filter to the one test that
        // opens heads. Renaming that test without changing the filter would leave the children
        // with nothing to run.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TransferenciaFilho.CriaCabecalhos")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    // Waiting is a separate loop so that all three children are started before the first wait;
    // waiting inside the loop above would run them one after another.
    for (auto& p : ps) {
        // Allows up to four minutes per child, since they compete for the same numbering. A failed
        // check in a child gives a nonzero exit code, and its output is then shown here.
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    // Three children x ten heads = 30. These checks work together: 30 rows with 30 distinct
    // numbers rule out a repeat, and a highest number of 00030 rules out a gap. They would also
    // catch children that skipped, since a skip exits with 0.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Transferencias")), 30);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(DISTINCT Chave) FROM Transferencias")), 30);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT MAX(Chave) FROM Transferencias")).toString(), u"00030");
}

// Run only as a child of the test above: ten heads, each in its own transaction.
TEST(TransferenciaFilho, CriaCabecalhos)
{
    const QString tipo = qEnvironmentVariable(kTransfTipo);
    if (tipo.isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::ConnectionParams p;
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(kTransfLocal);
    // User and password are not set by the parent test; they reach the child because it inherits
    // the parent's whole environment.
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    db::Database d(QStringLiteral("TesteFilhoTransf"));
    d.configure(p);
    QString erro;
    ASSERT_TRUE(bancoteste::Conectar(d, &erro)) << erro.toStdString();
    // This is a plain TEST without the fixture, so the tables the fixture would declare are
    // declared here.
    stock::DeclararTabelas();
    for (int i = 0; i < 10; ++i) {
        try {
            // Even turns open an exit and odd turns an entry, so both directions draw on the one
            // numbering while the other processes do the same.
            transferencia::CriarCabecalho(d, i % 2 ? Direcao::Entrada : Direcao::Saida);
        } catch (const db::Error& e) {
            // Standard output is what the parent reads when a child fails, so the error text is
            // written there. The loop goes on after an error, letting the remaining heads still be
            // tried.
            std::cout << "ERRO " << e.what() << std::endl;
            ADD_FAILURE() << e.what();
        }
    }
    d.close();
}


// Adds nothing to the fixture; it gives the transfer tests a suite name of their own with the same
// seeded products and user.
template <class B>
class Transferencias : public Emprestimos<B> {};
TYPED_TEST_SUITE(Transferencias, Todos);

TYPED_TEST(Transferencias, NumberIsTheLargerOfRowsAndHeadsPlusOne)
{
    // Asking for the next number does not reserve it: the head created right after still gets
    // 00001.
    EXPECT_EQ(transferencia::ProximoNumero(this->d), QStringLiteral("00001"));
    EXPECT_EQ(transferencia::CriarCabecalho(this->d, Direcao::Saida), QStringLiteral("00001"));
    EXPECT_EQ(transferencia::CriarCabecalho(this->d, Direcao::Entrada), QStringLiteral("00002"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Usuario FROM Transferencias WHERE Chave = '00002'")).toString().trimmed(),
              QStringLiteral("MARIA"));
    // Rows ahead of the heads (a head removed by its confirmation), and the
    // "Trans" placeholder left out.
    for (const char* chave : {"00041", "Trans", "00007"})
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", chave}, {"Produto", "P1"}, {"Tipo", "Transferên"}});
    // The heads reach 00002 and the stock rows 00041, so the larger one plus one is 00042. As
    // text, "Trans" sorts after digits and would win a plain MAX if it were not left out.
    EXPECT_EQ(transferencia::CriarCabecalho(this->d, Direcao::Entrada), QStringLiteral("00042"));
    this->exec(QStringLiteral("INSERT INTO Transferencias (Chave, Tipo) VALUES ('00090', 'S')"));
    // Now the heads are ahead, 00090 against 00041 in the rows, so the next number comes from
    // them.
    EXPECT_EQ(transferencia::ProximoNumero(this->d), QStringLiteral("00091"));
}

TYPED_TEST(Transferencias, RowsTakeTheSignCostAndBranch)
{
    const QString s = transferencia::CriarCabecalho(this->d, Direcao::Saida);
    const QString e = transferencia::CriarCabecalho(this->d, Direcao::Entrada);
    // The first database receives the stock row and the second supplies the product register; here
    // one database plays both parts. An empty string means the row was saved, and any other text
    // is the reason for refusal.
    EXPECT_EQ(transferencia::GravarLinha(this->d, this->d, Direcao::Saida, s, "02", "P1", 3), QString());
    EXPECT_EQ(transferencia::GravarLinha(this->d, this->d, Direcao::Entrada, e, "02", "P1", 3), QString());
    EXPECT_EQ(transferencia::GravarLinha(this->d, this->d, Direcao::Entrada, e, "02", "", 1),
              QStringLiteral("O produto precisa ser determinado."));
    EXPECT_EQ(transferencia::GravarLinha(this->d, this->d, Direcao::Saida, s, "02", "XX", 1),
              QStringLiteral("Produto não encontrado"));
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Estoque WHERE Chave1 = ?"), {s}).toDouble(), -3);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Estoque WHERE Chave1 = ?"), {e}).toDouble(), 3);
    // Two matching rows are the two accepted calls. Tipo holds a shortened word while Documento
    // holds the full one, so a query has to use the right spelling for each column.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Cliente = '02' AND Tipo = 'Transferên' "
                                          "AND Documento = 'Transferência' AND Responsavel = 'MARIA'")),
              2);
    // While a transfer is pending, Faturado holds its direction, 'S' for an exit; confirmation
    // later replaces it with '9'.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Faturado FROM Estoque WHERE Chave1 = ?"), {s}).toString(),
              QStringLiteral("S"));
}

TYPED_TEST(Transferencias, ConfirmationAndDeletion)
{
    const QString a = transferencia::CriarCabecalho(this->d, Direcao::Saida);
    transferencia::GravarLinha(this->d, this->d, Direcao::Saida, a, "02", "P1", 3);
    transferencia::GravarLinha(this->d, this->d, Direcao::Saida, a, "02", "P2", 2);
    const auto antes = transferencia::LinhasComprovante(this->d, this->d, Direcao::Saida, a, "02");
    ASSERT_EQ(antes.size(), 2);
    // The receipt shows 3 although the exit is stored as -3.
    EXPECT_DOUBLE_EQ(antes[0].quantidade, 3);
    EXPECT_EQ(antes[0].total(), Exact(30));
    // Unlike the loan receipt, this total weighs cost by quantity: 3 x 10 + 2 x 1 = 32.
    EXPECT_EQ(transferencia::TotalComprovante(antes), Currency::fromInt(32));
    EXPECT_EQ(antes[0].descricao, QStringLiteral("PARAFUSO"));

    // Confirming removes the head and marks its rows '9' instead of deleting them. The receipt
    // then comes back empty because it lists pending rows, so it has to be printed before
    // confirming.
    transferencia::Confirmar(this->d, Direcao::Saida, a);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Transferencias")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '9'")), 2);
    EXPECT_TRUE(transferencia::LinhasComprovante(this->d, this->d, Direcao::Saida, a, "02").isEmpty());
    // The confirmed rows keep the numbering ahead.
    EXPECT_EQ(transferencia::ProximoNumero(this->d), QStringLiteral("00002"));

    const QString b = transferencia::CriarCabecalho(this->d, Direcao::Saida);
    transferencia::GravarLinha(this->d, this->d, Direcao::Saida, b, "02", "P1", 1);
    // Deleting a head takes its own rows along. The two confirmed rows of the first transfer,
    // under another number, must survive.
    transferencia::ExcluirCabecalho(this->d, Direcao::Saida, b);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Transferencias")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ?"), {b}), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ?"), {a}), 2);
}

TYPED_TEST(Transferencias, SeparateFilialDatabaseHoldsTheRowsAndTheReceiptReadsThem)
{
    // Declared before the database so that it is destroyed after it; the folder is removed once
    // the connection in it is gone.
    QTemporaryDir outra;
    db::Database filial(QStringLiteral("FilialTeste"));
    db::ConnectionParams p;
    // The branch database is SQLite whatever back-end the suite is running on, so the other runs
    // also cover a transfer across two different back-ends.
    p.backend = db::Backend::SQLite;
    p.location = outra.filePath(QStringLiteral("filial.sqlite"));
    filial.configure(p);
    QString erro;
    ASSERT_TRUE(filial.open(&erro)) << erro.toStdString();
    transferencia::PrepararBanco(filial);
    bancoteste::Inserir(filial, QStringLiteral("Filiais"), {{"Filial", "02"}, {"Descricao", "LOJA CENTRO"}});

    const QString a = transferencia::CriarCabecalho(filial, Direcao::Entrada);
    EXPECT_EQ(transferencia::GravarLinha(filial, this->d, Direcao::Entrada, a, "02", "P2", 4), QString());
    // The row went to the branch database alone; the main one supplied just the product.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 0);
    const auto linhas = transferencia::LinhasComprovante(filial, this->d, Direcao::Entrada, a, "02");
    ASSERT_EQ(linhas.size(), 1);
    // The branch database was given no products here, so this description can only come from the
    // register in the main database.
    EXPECT_EQ(linhas[0].descricao, QStringLiteral("PORCA"));
    EXPECT_EQ(transferencia::NomeFilial(filial, "02"), QStringLiteral("LOJA CENTRO"));
    // The entries cached under this connection's name are dropped while it is still open, before
    // the connection closes and its folder is removed.
    db::sql::dropCache(filial.connectionName());
    filial.close();
}

// ---------------------------------------------------------------- window

#include "platform/report/Report.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "stock/UEmprestimo.h"

#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>

template <class B>
class JanelaEmprestimo : public Emprestimos<B> {};
TYPED_TEST_SUITE(JanelaEmprestimo, Todos);

TYPED_TEST(JanelaEmprestimo, TwoExitsInARowThenTheReceiptQuestion)
{
    // Stands in for the person answering the dialogs. An answer has to be queued with responder
    // before the call that asks, because the question appears inside that call; ultimo gives the
    // text last shown.
    RespostasRoteirizadas r;
    TFEmprestimo w(this->d, Direcao::Saida);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Empréstimo - saída"));

    // Setting the text from code does not move the focus, so the check made on leaving the field
    // is called by hand. It returns false when the code is refused.
    w.EProduto->setText("XX");
    EXPECT_FALSE(w.SairProduto());
    EXPECT_EQ(r.ultimo(), QStringLiteral("Produto não cadastrado"));
    w.EProduto->setText("P1");
    EXPECT_TRUE(w.SairProduto());
    EXPECT_EQ(w.LDescricao->text(), QStringLiteral("PARAFUSO"));
    w.EQuantidade->setValue(5);
    EXPECT_FALSE(w.Gravar());
    EXPECT_EQ(r.ultimo(), QStringLiteral("Cliente e produto precisam ser determinados."));
    EXPECT_EQ(w.EProduto->text(), QStringLiteral("P1"));   // nothing typed is lost

    w.ECliente->setText("C1");
    EXPECT_TRUE(w.SairCliente());
    r.responder(ui::Botao::Nao);
    // Saving succeeds whatever the answer about the receipt, and the fields are then cleared for
    // the next loan.
    EXPECT_TRUE(w.Gravar());
    EXPECT_EQ(r.ultimo(), QStringLiteral("Imprimir comprovante?"));
    EXPECT_TRUE(w.EProduto->text().isEmpty());

    // The second loan is a new row, never written over the first.
    w.EProduto->setText("P2");
    w.ECliente->setText("C2");
    w.EQuantidade->setValue(-2);
    QStringList impresso;
    // The window hands its report to this callback, which keeps the printed text for the checks
    // below.
    w.AoImprimir = [&impresso](report::Report& rel) { impresso = rel.textLines(); };
    r.responder(ui::Botao::Sim);
    EXPECT_TRUE(w.Gravar());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '7'")), 2);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Estoque WHERE Produto = 'P1'")).toDouble(), -5);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Estoque WHERE Produto = 'P2'")).toDouble(), -2);
    // Only the second client's loan of today is on its receipt.
    const QString texto = impresso.join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("Empréstimo - saída"))) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("ANA")), 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("PORCA")));
    EXPECT_FALSE(texto.contains(QStringLiteral("PARAFUSO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("2,00")));

    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS"); !pasta.isEmpty()) {
        w.show();
        w.grab().save(pasta + QStringLiteral("/75-emprestimo-saida.png"));
    }
    // Clears the recorded messages first, so that the text checked next must come from this
    // Imprimir call. C9 has no loans.
    r.limpar();
    w.Imprimir(QStringLiteral("C9"));
    EXPECT_EQ(r.ultimo(), emprestimo::SemRegistros);

    // Browsing shows only this direction's loans: a loan entry and a
    // freight row in between are passed over.
    emprestimo::GravarEmprestimo(this->d, Direcao::Entrada, this->linha("P1", "C1", 9));
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "000001"}, {"Produto", "P2"}, {"Quantidade", -1.0},
                                              {"Cliente", "C1"}, {"Tipo", "Saída"}, {"Cancelado", "F"}});
    // Navegar(false) steps to an older loan and Navegar(true) to a newer one, returning false when
    // there is none. After saving, the window is blank, so the first step back lands on the latest
    // exit, P2, although two newer rows exist.
    ASSERT_TRUE(w.Navegar(false));
    EXPECT_EQ(w.EProduto->text(), QStringLiteral("P2"));
    EXPECT_EQ(w.LNomeCliente->text(), QStringLiteral("ANA"));
    EXPECT_DOUBLE_EQ(w.EQuantidade->value(), -2);
    ASSERT_TRUE(w.Navegar(false));
    EXPECT_EQ(w.EProduto->text(), QStringLiteral("P1"));
    // Failing at the oldest loan leaves the window where it was: the step forward that follows
    // goes from P1 to P2.
    EXPECT_FALSE(w.Navegar(false));
    ASSERT_TRUE(w.Navegar(true));
    EXPECT_EQ(w.EProduto->text(), QStringLiteral("P2"));
    EXPECT_FALSE(w.Navegar(true));

    // Editing rewrites the loan shown, not a new row.
    w.EQuantidade->setValue(4);
    r.responder(ui::Botao::Nao);
    EXPECT_TRUE(w.Gravar());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '7'")), 2);
    // 4 is typed and -4 stored, since editing an exit follows the same sign rule as a new one. The
    // Faturado filter is needed because the freight row is also for P2.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Estoque WHERE Produto = 'P2' AND Faturado = '7'")).toDouble(), -4);

    // Deleting asks first; "Não" keeps the loan.
    ASSERT_TRUE(w.Navegar(false));
    r.responder(ui::Botao::Nao);
    w.Excluir();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '7'")), 2);
    r.responder(ui::Botao::Sim);
    w.Excluir();
    EXPECT_EQ(r.ultimo(), QStringLiteral("Deseja excluir?"));
    // One exit is gone; the loan entry and the freight row checked next must be untouched.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '7'")), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '6'")), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000001'")), 1);
    // A key of 0 means no stored loan is on show, so the window does not keep pointing at the
    // deleted row.
    EXPECT_EQ(w.ChaveAtual(), 0);
    EXPECT_TRUE(w.EProduto->text().isEmpty());
}

#include "stock/UTransferencia.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>

#include "platform/testsupport/Janelas.h"
#include "platform/ui/GradeEdicao.h"

namespace {
// Typed into the grid's current cell as a clerk does: the first key opens
// the cell's editor, the rest go to it, Enter commits and moves on.
void digitarNaGrade(ui::GradeEdicao* g, const QString& texto)
{
    // With empty text no editor is opened and the cell is merely passed with Enter, which keeps
    // its value. The tests use this to step over the description or leave a quantity alone.
    if (!texto.isEmpty()) {
        janelateste::tecla(g, 0, Qt::NoModifier, texto.left(1));
        // The focus is read after the first key because that key creates the editor. The grid
        // itself is the fallback when no widget has the focus.
        QWidget* editor = QApplication::focusWidget() ? QApplication::focusWidget() : g;
        janelateste::digitar(editor, texto.mid(1));
    }
    // The focus is looked up again, since Enter must go to the widget that holds the typed text
    // for it to be committed.
    janelateste::tecla(QApplication::focusWidget() ? QApplication::focusWidget() : g, Qt::Key_Return);
}
QModelIndex celulaTransf(const TFTransferencia& w) { return w.DBGrid1->currentIndex(); }
}

TYPED_TEST(JanelaEmprestimo, TransferExitTypedInTheGridConfirmedAndAnotherDeleted)
{
    RespostasRoteirizadas r;
    this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "G1"}, {"Descricao", "FIXADORES"}});
    this->exec(QStringLiteral("UPDATE Cad_Produtos SET Grupo = 'G1' WHERE Produto = 'P1'"));
    {
        // No branch registered: "Executar" says why no transfer window opens.
        TFFiliais f(this->d);
        EXPECT_EQ(f.CBFilial->count(), 0);
        f.show();
        f.Executar();
        EXPECT_EQ(r.ultimo(), u"Nenhuma filial cadastrada: cadastre as filiais antes das transferências.");
        // No result and a dialog still open mean the refusal did not count as a choice.
        EXPECT_FALSE(f.Resultado());
        EXPECT_TRUE(f.isVisible());
        f.reject();
    }
    this->inserir(QStringLiteral("Filiais"), {{"Filial", "01"}, {"Descricao", "MATRIZ"}});
    this->inserir(QStringLiteral("Filiais"), {{"Filial", "02"}, {"Descricao", "LOJA CENTRO"}});
    QString filial;
    {
        TFFiliais f(this->d);
        EXPECT_EQ(f.CBFilial->count(), 2);
        f.CBFilial->setCurrentIndex(1);
        f.Executar();
        // A missing choice becomes an empty string, so a failure shows up in the comparison below
        // instead of as access to an empty value.
        filial = f.Resultado().value_or(QString());
        EXPECT_EQ(filial, QStringLiteral("02"));
    }
    TFTransferencia w(this->d, this->d, Direcao::Saida, filial);
    ASSERT_TRUE(janelateste::Abrir(w));
    EXPECT_EQ(w.LCabecalhos->count(), 0);
    // Creates the head at once, with its number, and opens an empty row in the grid; that row is
    // not in the database until it is posted.
    w.NovoCabecalho();
    EXPECT_EQ(w.ChaveAtual(), QStringLiteral("00001"));
    // The focus is on the new head's first row.
    EXPECT_EQ(w.TLinhas.state(), db::State::Insert);
    EXPECT_EQ(celulaTransf(w), w.Modelo->index(0, 0));

    // Product, Enter, Enter past the description, quantity, Enter: the row is
    // posted and a new one starts after it.
    digitarNaGrade(w.DBGrid1, "p1");
    // Enter committed the product and moved one cell on. The code typed in lower case found P1,
    // and the description is filled in before the row is posted.
    EXPECT_EQ(celulaTransf(w), w.Modelo->index(0, 1));
    EXPECT_EQ(w.Modelo->data(w.Modelo->index(0, 1)).toString(), QStringLiteral("PARAFUSO"));
    digitarNaGrade(w.DBGrid1, "");
    digitarNaGrade(w.DBGrid1, "3");
    // Counts posted rows, so the empty row just opened at index 1 is left out.
    EXPECT_EQ(w.Modelo->linhasGravadas(), 1);
    EXPECT_EQ(celulaTransf(w), w.Modelo->index(1, 0));
    EXPECT_EQ(w.TLinhas.state(), db::State::Insert);
    // Each row takes three entries: product, a bare Enter over the description, and the quantity,
    // whose Enter posts the row.
    for (const char* t : {"P2", "", "2"}) digitarNaGrade(w.DBGrid1, t);
    EXPECT_EQ(w.Modelo->linhasGravadas(), 2);
    EXPECT_EQ(celulaTransf(w), w.Modelo->index(2, 0));
    // An unknown product is refused and stays as typed; Esc drops it.
    for (const char* t : {"XX", "", "1"}) digitarNaGrade(w.DBGrid1, t);
    // The refusal comes when the row is posted, after the quantity, and the row stays in Insert so
    // the clerk can correct the code.
    EXPECT_EQ(r.ultimo(), QStringLiteral("Produto não encontrado"));
    EXPECT_EQ(w.TLinhas.state(), db::State::Insert);
    EXPECT_EQ(w.TLinhas.FieldByName(QStringLiteral("Produto")).AsString(), QStringLiteral("XX"));
    janelateste::tecla(w.DBGrid1, Qt::Key_Escape);
    EXPECT_EQ(w.TLinhas.state(), db::State::Browse);
    // Esc cancelled the row being typed and did not go on to close the window.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 2);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Estoque WHERE Produto = 'P1'")).toDouble(), -3);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Cliente = '02' AND Faturado = 'S' AND "
                                          "Chave1 = '00001' AND Tipo = 'Transferên' AND Responsavel = 'MARIA'")),
              2);

    // A posted row edited in place: the quantity typed as 5 stays an exit,
    // and a product typed over the second row takes its own cost.
    w.DBGrid1->setCurrentIndex(w.Modelo->index(0, 2));
    // Column 2 is the quantity, the last cell of the row, so Enter posts the change and moves to
    // the first cell of the next row.
    digitarNaGrade(w.DBGrid1, "5");
    EXPECT_EQ(celulaTransf(w), w.Modelo->index(1, 0));
    // The last empty text leaves the quantity at 2 while the product changes from P2 to P1.
    for (const char* t : {"P1", "", ""}) digitarNaGrade(w.DBGrid1, t);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 2);
    // Both rows are now P1: -5 from the edited first row and -2 from the second make -7, with no
    // row added.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT SUM(Quantidade) FROM Estoque WHERE Produto = 'P1'")).toDouble(), -7);
    // The second row was saved with the cost of P2, which is 1; matching 10 on both rows shows
    // that changing the product also replaced the cost.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Preco = 10")), 2);
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS"); !pasta.isEmpty())
        w.grab().save(pasta + QStringLiteral("/75-transferencia-saida.png"));

    // The receipt: the pending rows with their group, the total of
    // quantity x cost, the user who opened the head and the branch.
    QStringList impresso;
    w.AoImprimir = [&impresso](report::Report& rel) {
        impresso = rel.textLines();
        pdfEmprestimo(rel, "75-comprovante-transferencia");
    };
    w.ImprimirClick();
    const QString texto = impresso.join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("Saída"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("FIXADORES")));
    // The first row is 5 x 10 = 50,00 and the second 2 x 10 = 20,00, which gives the total of
    // 70,00 checked next.
    EXPECT_TRUE(texto.contains(QStringLiteral("50,00")));
    EXPECT_TRUE(texto.contains(QStringLiteral("70,00")));
    EXPECT_TRUE(texto.contains(QStringLiteral("MARIA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("LOJA CENTRO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página: 1")));

    r.responder(ui::Botao::Sim);
    w.ConfirmarClick();
    EXPECT_EQ(r.ultimo(), QStringLiteral("Processo realizado com sucesso"));
    // Once confirmed, the transfer leaves the window altogether: no head in the list and no rows
    // in the grid, while its two stock rows stay under '9'.
    EXPECT_EQ(w.LCabecalhos->count(), 0);
    EXPECT_EQ(w.Modelo->rowCount(), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '9' AND Cliente = '02'")), 2);

    // A second transfer: its row is typed and left with the head deleted.
    w.NovoCabecalho();
    // The head list is empty again, yet the number goes on from the confirmed rows, which still
    // carry 00001.
    EXPECT_EQ(w.ChaveAtual(), QStringLiteral("00002"));
    EXPECT_EQ(w.Modelo->linhasGravadas(), 0);   // the first transfer's rows never show here
    // Posting this row opens another empty one, so the deletion below is tried while the grid is
    // still in Insert.
    for (const char* t : {"P1", "", "1"}) digitarNaGrade(w.DBGrid1, t);
    r.responder(ui::Botao::Nao);
    w.ExcluirClick();
    // Answering "Não" keeps the head in the list, and with it the row.
    EXPECT_EQ(w.LCabecalhos->count(), 1);
    r.responder(ui::Botao::Sim);
    w.ExcluirClick();
    EXPECT_EQ(w.LCabecalhos->count(), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '00002'")), 0);
    w.close();
    EXPECT_FALSE(w.isVisible());

    // An entry keeps the typed sign; a new row left empty is dropped on closing.
    TFTransferencia e(this->d, this->d, Direcao::Entrada, QStringLiteral("02"));
    ASSERT_TRUE(janelateste::Abrir(e));
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Transferência - entrada"));
    e.NovoCabecalho();
    for (const char* t : {"P2", "", "3"}) digitarNaGrade(e.DBGrid1, t);
    EXPECT_EQ(e.TLinhas.state(), db::State::Insert);
    e.close();
    EXPECT_FALSE(e.isVisible());
    // 'E' marks a pending entry, the counterpart of 'S'. The filter also leaves out the first
    // transfer's rows, which are marked '9' by now.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Estoque WHERE Faturado = 'E'")).toDouble(), 3);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = 'E'")), 1);
}
