// Contract titles' rules on both back-ends: keys, rights and audit rows,
// the filters and their total, closing with a row being typed, settlement
// of one and of several titles, reversal of a manual and of a bank-return
// settlement, and a failing settlement that leaves nothing.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Transaction.h"
#include "receivables/Contratos.h"
#include "receivables/TabelasReceber.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <iostream>

using receivables::TabelaContratos;

namespace {

// Default due date of the titles and the date of the settlements. It is fixed, so the filter
// periods built from it give the same rows whatever day the tests run.
const QDate kDiaContrato(2026, 6, 15);

}

// Common ground of the contract tests: two clients, two services and one drawer, plus helpers to
// type titles, settle them and count what was written. The base depends on the template parameter,
// so its members have to be reached through this->.
template <class B>
class ContratosRegras : public coreteste::BancoAplicacao<B> {
protected:
    // Finance and stock tables are declared besides those of the receivables because a settlement
    // also writes to Caixa and Estoque.
    ContratosRegras()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be checked here
        // before anything is inserted.
        if (this->IsSkipped()) return;
        // This user name ends up in the audit rows, which the tests compare as "... Contratos
        // ANA".
        this->Entrar(QStringLiteral("ANA"));
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C2"}, {"Nome", "BETA SA"}});
        this->inserir("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "MONITORAMENTO"}, {"Servico", "T"}});
        this->inserir("Cad_Produtos", {{"Produto", "S2"}, {"Descricao", "RASTREAMENTO"}, {"Servico", "T"}});
        // The drawer the settlements post on.
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
    }

    // A title typed through the table, as the window posts it; returns its `Chave2`.
    qint64 incluir(TabelaContratos& t, const QString& doc, double valor, const QString& cliente = QStringLiteral("C1"),
                   const QString& servico = QStringLiteral("S1"), const QDate& venc = kDiaContrato)
    {
        t.Append();
        t.FieldByName(QStringLiteral("Documento")).SetAsString(doc);
        t.FieldByName(QStringLiteral("Valor")).SetValue(valor);
        t.FieldByName(QStringLiteral("Cliente")).SetAsString(cliente);
        t.FieldByName(QStringLiteral("Servico")).SetAsString(servico);
        // The issue date is 30 days before the due date: 15/06/2026 gives 16/05/2026. The issue
        // date case of the filter test counts on this distance.
        t.FieldByName(QStringLiteral("Emissao")).SetAsDate(venc.addDays(-30));
        t.FieldByName(QStringLiteral("Vencimento")).SetAsDate(venc);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(t.Post());
        return t.FieldByName(QStringLiteral("Chave2")).AsInteger();
    }
    // Types the title through a table of its own, opened without a filter. Tests that need a
    // filtered table, or one kept open for further edits, use the overload that takes the table.
    qint64 incluir(const QString& doc, double valor, const QString& cliente = QStringLiteral("C1"),
                   const QString& servico = QStringLiteral("S1"), const QDate& venc = kDiaContrato)
    {
        TabelaContratos t(this->d);
        t.Open();
        return incluir(t, doc, valor, cliente, servico, venc);
    }
    // Chave is the five-digit text key, Chave2 the number that settlement and reversal take; this
    // goes from the second to the first.
    QString chave(qint64 chave2) { return this->valor("SELECT Chave FROM Contratos WHERE Chave2 = ?", {chave2}).toString(); }
    // Gives each audit row as "Operacao Documento Origem Usuario". An empty document leaves two
    // spaces in a row, as in "Editando  Contratos ANA".
    QStringList auditoria()
    {
        QStringList r;
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Operacao, Documento, Origem, Usuario FROM LogSeguranca"));
        while (q->next())
            r << QStringLiteral("%1 %2 %3 %4").arg(q->value(0).toString(), q->value(1).toString(),
                                                   q->value(2).toString(), q->value(3).toString());
        // Rows of one minute have no order of their own.
        r.sort();
        // A list compared with this one has to be sorted too; the order in which things happened
        // is lost.
        return r;
    }
    // Settlement data as the dialog would give it. An empty conta means that no account was chosen
    // there, which leaves the choice to the title's own account and then to "AU". The confirmed
    // value stays at 350 even for selections with another sum, such as the single title of 10.
    receivables::ParametrosBaixaContrato parametros(const QString& conta = {})
    {
        receivables::ParametrosBaixaContrato p;
        p.data = QDateTime(kDiaContrato, QTime(0, 0));
        p.operacao = QStringLiteral("01");
        p.documento = QStringLiteral("REC-9");
        p.planoContas = conta;
        p.imprimirComprovante = true;
        p.valorConfirmado = Currency::fromInt(350);
        return p;
    }
    // Cash and stock rows that belong to one title: 2 once it is settled, 0 while it is open or
    // after a reversal. Origem and Produto are part of the conditions because other writers' rows
    // may carry the same number.
    qlonglong linhasDoTitulo(qint64 chave2)
    {
        return this->contar("SELECT COUNT(*) FROM Caixa WHERE Origem = 'CON' AND Chave3 = ?", {chave2})
            + this->contar("SELECT COUNT(*) FROM Estoque WHERE Produto = 'CONTRATO' AND PCadastro = ?", {double(chave2)});
    }
};
// Each test of the fixture runs once for every back-end in this list.
TYPED_TEST_SUITE(ContratosRegras, bancoteste::Todos);

// New keys are the highest key of the whole table plus one, in five digits, whatever the open
// table shows.
TYPED_TEST(ContratosRegras, ChavesSeguemAMaiorDaTabelaInteiraEAcabamEm99999)
{
    const qint64 a = this->incluir(QStringLiteral("A"), 10);
    const qint64 b = this->incluir(QStringLiteral("B"), 20);
    EXPECT_EQ(this->chave(a), QStringLiteral("00001"));
    EXPECT_EQ(this->chave(b), QStringLiteral("00002"));

    // The title with the highest key is settled: a filter on the open titles
    // hides it, and the next key still follows it.
    this->exec("UPDATE Contratos SET Recebimento = ? WHERE Chave2 = ?",
               {db::sql::toDb(this->d.backend(), db::FieldType::Date, kDiaContrato), b});
    // A default filter takes the open titles, so B, with key 00002, is not among the rows of this
    // table.
    TabelaContratos abertos(this->d);
    abertos.SetFilter(receivables::FiltroContratos{}.Condicoes());
    abertos.Open();
    // Counting from the visible rows would give 00002 again, which B already holds.
    const qint64 c = this->incluir(abertos, QStringLiteral("C"), 30);
    EXPECT_EQ(this->chave(c), QStringLiteral("00003"));
    // A key typed into the new row is replaced by the one the table gives.
    abertos.Append();
    abertos.FieldByName(QStringLiteral("Chave")).SetAsString(QStringLiteral("00001"));
    abertos.FieldByName(QStringLiteral("Valor")).SetValue(5);
    ASSERT_TRUE(abertos.Post());
    EXPECT_EQ(abertos.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00004"));
    // Nobody typed this field: a new title gets "F" in it.
    EXPECT_EQ(abertos.FieldByName(QStringLiteral("Acompanhamento")).AsString(), QStringLiteral("F"));

    // After 99999 a new title is refused and nothing is written.
    this->inserir("Contratos", {{"Chave", "99999"}, {"Valor", 1}});
    // Counted after the row with 99999 is in, so that a difference at the end could come only from
    // the refused title.
    const qlonglong auditadas = this->contar("SELECT COUNT(*) FROM LogSeguranca");
    abertos.Append();
    abertos.FieldByName(QStringLiteral("Valor")).SetValue(7);
    try {
        abertos.Post();
        FAIL() << "chave além de 99999 aceita";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.mensagem(), receivables::MensagemNumeracaoContratosEsgotada);
    }
    // The refused row stays in the insert state with what was typed. It has to be cancelled,
    // because closing a table with a pending row that has a value tries to post it.
    EXPECT_EQ(abertos.state(), db::State::Insert);
    abertos.Cancel();
    // The five are 00001 to 00004 and the 99999 put in directly.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos"), 5);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM LogSeguranca"), auditadas);
}

// One right, ExcluirContratos, covers both deleting a title and lowering its value; raising a
// value needs no such right. Only accepted changes leave an audit row.
TYPED_TEST(ContratosRegras, DireitosDeDiminuirEExcluirComSuasLinhasDeAuditoria)
{
    // Names the rights that are refused; those not listed are granted.
    this->semDireito = QStringList{QStringLiteral("ExcluirContratos")};
    TabelaContratos t(this->d);
    t.Open();
    this->incluir(t, QStringLiteral("DOC1"), 100);

    struct Caso {
        const char* nome;
        double valor;
        bool aceito;
    };
    // The cases build on each other: 100 is raised to 150 and stored, then 90 is refused against
    // that 150.
    const Caso casos[] = {{"aumentar", 150, true}, {"diminuir", 90, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        t.Edit();
        t.FieldByName(QStringLiteral("Valor")).SetValue(c.valor);
        if (c.aceito) {
            EXPECT_TRUE(t.Post());
        } else {
            try {
                t.Post();
                ADD_FAILURE() << "post aceito";
            } catch (const db::Error& e) {
                EXPECT_EQ(e.mensagem(), receivables::MensagemDiminuirContrato);
            }
            // A refused change leaves the row being edited; Cancel brings back the stored 150
            // before the next step.
            EXPECT_EQ(t.state(), db::State::Edit);
            t.Cancel();
        }
    }
    EXPECT_EQ(this->valor("SELECT Valor FROM Contratos").toDouble(), 150.0);

    // A new title with a negative value lowers it from 0.
    t.Append();
    t.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("NEG"));
    // The old value of a new row counts as 0, so -10 is a decrease and falls under the same right.
    t.FieldByName(QStringLiteral("Valor")).SetValue(-10);
    EXPECT_THROW(t.Post(), db::Error);
    t.Cancel();

    // Deleting needs the right too, whoever deletes.
    t.First();
    EXPECT_THROW(t.Delete(), db::Error);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos"), 1);

    // With the right back, the same negative title, the decrease and the deletion all go through.
    this->semDireito.clear();
    t.Append();
    t.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("NEG"));
    t.FieldByName(QStringLiteral("Valor")).SetValue(-10);
    EXPECT_TRUE(t.Post());
    // The table stands on the title just posted, so it has to go back to DOC1 before editing and
    // deleting.
    t.Locate(QStringLiteral("Documento"), QStringLiteral("DOC1"));
    t.Edit();
    t.FieldByName(QStringLiteral("Valor")).SetValue(80);
    EXPECT_TRUE(t.Post());
    EXPECT_TRUE(t.Delete());

    // In order: DOC1 typed, raised to 150, NEG typed, DOC1 lowered to 80, DOC1 deleted. The four
    // refused attempts have no row here.
    QStringList esperado{"Inserindo DOC1 Contratos ANA", "Editando DOC1 Contratos ANA", "Inserindo NEG Contratos ANA",
                         "Editando DOC1 Contratos ANA", "Excluindo DOC1 Contratos ANA"};
    esperado.sort();
    EXPECT_EQ(this->auditoria(), esperado);
}

// Each filter is checked twice: by the documents an open table shows and by the total
// SomaContratos computes for the same filter, which has to equal the sum of those rows.
TYPED_TEST(ContratosRegras, FiltrosDasDuasVisoesETotalIgualASomaDasLinhas)
{
    using receivables::CampoDataContrato;
    using receivables::FiltroContratos;
    this->incluir(QStringLiteral("A"), 100, QStringLiteral("C1"), QStringLiteral("S1"), kDiaContrato);
    this->incluir(QStringLiteral("B"), 200, QStringLiteral("C1"), QStringLiteral("S2"), kDiaContrato.addDays(10));
    this->incluir(QStringLiteral("C"), 300, QStringLiteral("C2"), QStringLiteral("S1"), kDiaContrato.addDays(20));
    const qint64 d = this->incluir(QStringLiteral("D"), 400, QStringLiteral("C1"), QStringLiteral("S1"), kDiaContrato);
    const qint64 e = this->incluir(QStringLiteral("E"), 500, QStringLiteral("C2"), QStringLiteral("S2"), kDiaContrato);
    // Written straight to the table, since a receipt date alone is what puts a title in the
    // settled view; no cash or stock rows are needed here. toDb gives the date the form the
    // back-end stores.
    for (qint64 k : {d, e})
        this->exec("UPDATE Contratos SET Recebimento = ? WHERE Chave2 = ?",
                   {db::sql::toDb(this->d.backend(), db::FieldType::Date, kDiaContrato), k});
    // A client code that would break a text filter is only a value here.
    this->incluir(QStringLiteral("F"), 1, QStringLiteral("X' OR"), QStringLiteral("S1"), kDiaContrato);

    // Builds a period from day offsets to kDiaContrato. Both ends count: due dates from 5 to 20
    // take B at 10 and also C at exactly 20.
    const auto periodo = [](CampoDataContrato c, int de, int ate) {
        return FiltroContratos::Periodo{c, kDiaContrato.addDays(de), kDiaContrato.addDays(ate)};
    };
    struct Caso {
        const char* nome;
        FiltroContratos filtro;
        QStringList documentos;
    };
    // The filter fields are, in order: open or settled, client, service, period; an empty one does
    // not restrict. For the issue dates from -30 to -25, A and F qualify at -30, B at -20 and C at
    // -10 do not, and D and E are left out as settled. The settled titles are due on day 0, so a
    // period from 1 to 30 finds none.
    const QList<Caso> casos = {
        {"abertos", {true, {}, {}, {}}, {"A", "B", "C", "F"}},
        {"baixados", {false, {}, {}, {}}, {"D", "E"}},
        {"cliente", {true, QStringLiteral("C1"), {}, {}}, {"A", "B"}},
        {"cliente baixados", {false, QStringLiteral("C1"), {}, {}}, {"D"}},
        {"cliente e serviço", {true, QStringLiteral("C1"), QStringLiteral("S2"), {}}, {"B"}},
        {"serviço", {true, {}, QStringLiteral("S1"), {}}, {"A", "C", "F"}},
        {"serviço baixados", {false, {}, QStringLiteral("S2"), {}}, {"E"}},
        {"vencimento", {true, {}, {}, periodo(CampoDataContrato::Vencimento, 5, 20)}, {"B", "C"}},
        {"cliente e vencimento", {true, QStringLiteral("C1"), {}, periodo(CampoDataContrato::Vencimento, 0, 10)},
         {"A", "B"}},
        {"emissão", {true, {}, {}, periodo(CampoDataContrato::Emissao, -30, -25)}, {"A", "F"}},
        {"vencimento baixados", {false, {}, {}, periodo(CampoDataContrato::Vencimento, 1, 30)}, {}},
        {"aspas", {true, QStringLiteral("X' OR"), {}, {}}, {"F"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TabelaContratos t(this->d);
        // Sorted by document so that the rows come in the order of the expected lists.
        t.SetIndexFieldNames(QStringLiteral("Documento"));
        t.SetFilter(c.filtro.Condicoes());
        t.Open();
        QStringList docs;
        Currency soma;
        for (t.First(); !t.Eof(); t.Next()) {
            docs << t.FieldByName(QStringLiteral("Documento")).AsString();
            soma += t.FieldByName(QStringLiteral("Valor")).AsCurrency();
        }
        EXPECT_EQ(docs, c.documentos);
        // For the open titles this is 100 + 200 + 300 + 1 = 601; a filter without rows has to give
        // zero, not an error.
        EXPECT_EQ(receivables::SomaContratos(this->d, c.filtro), soma);
    }
}

// Closing the table posts the row being typed if its value is not zero and drops it otherwise: of
// the two rounds, only the one with 42 leaves a title.
TYPED_TEST(ContratosRegras, FecharComTituloPendenteGravaSoQuandoTemValor)
{
    for (double valor : {0.0, 42.0}) {
        TabelaContratos t(this->d);
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("PEND"));
        t.FieldByName(QStringLiteral("Valor")).SetValue(valor);
        // There is no Post before this on purpose; Close alone decides what becomes of the row.
        t.Close();
        EXPECT_FALSE(t.Active());
    }
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos"), 1);
    EXPECT_EQ(this->valor("SELECT Valor FROM Contratos").toDouble(), 42.0);
}

TYPED_TEST(ContratosRegras, BaixaDeUmTituloGravaCaixaEstoqueERecebimento)
{
    // Without a document the cash history is the client's name and the
    // service; without an account anywhere the row goes to "AU".
    const qint64 k = this->incluir(QString(), 350);
    const QList<receivables::LinhaComprovanteContrato> linhas =
        receivables::BaixarContratos(this->d, {k}, this->parametros());
    // Fatal, because the next lines index the list.
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].cliente, QStringLiteral("ALFA LTDA"));
    EXPECT_EQ(linhas[0].valor, Currency::fromInt(350));
    EXPECT_EQ(linhas[0].vencimento, kDiaContrato);

    db::sql::Statement c = db::sql::exec(
        this->d, QStringLiteral("SELECT Chave2, Chave3, Documento, Historico, Valor, Operacao, CCorrente, Despesa, "
                                "Debito, Origem, Cancelado FROM Caixa"));
    ASSERT_TRUE(c->next());
    // The names cross over between tables: Chave2 of Caixa holds the title's text key Chave, while
    // Chave3 holds the title's number Chave2. The reversal test builds its bank rows with the same
    // links.
    EXPECT_EQ(c->value(0).toString(), this->chave(k));
    EXPECT_EQ(c->value(1).toLongLong(), k);
    // This is the document of the receipt, from the settlement data, not the title's own, which is
    // empty here.
    EXPECT_EQ(c->value(2).toString(), QStringLiteral("REC-9"));
    EXPECT_EQ(c->value(3).toString(), QStringLiteral("ALFA LTDA - MONITORAMENTO"));
    EXPECT_EQ(c->value(4).toDouble(), 350.0);
    EXPECT_EQ(c->value(5).toString(), QStringLiteral("01"));
    EXPECT_EQ(c->value(6).toString(), QStringLiteral("AUTO"));
    EXPECT_EQ(c->value(7).toString(), QStringLiteral("AU"));
    EXPECT_EQ(c->value(8).toString(), QStringLiteral("F"));
    EXPECT_EQ(c->value(9).toString(), QStringLiteral("CON"));
    EXPECT_EQ(c->value(10).toString(), QStringLiteral("F"));
    // No second row: one title gives exactly one cash row, and below exactly one stock row.
    EXPECT_FALSE(c->next());

    db::sql::Statement e = db::sql::exec(
        this->d, QStringLiteral("SELECT Chave1, Produto, Quantidade, Custo, Preco, Tipo, ER, Faturado, IPI, Cliente, "
                                "Historico, PCadastro FROM Estoque"));
    ASSERT_TRUE(e->next());
    EXPECT_EQ(e->value(0).toString(), this->chave(k));
    EXPECT_EQ(e->value(1).toString(), QStringLiteral("CONTRATO"));
    // The service leaves the stock as one unit at the title's value, so quantity times price is
    // -350.
    EXPECT_EQ(e->value(2).toDouble(), -1.0);
    EXPECT_EQ(e->value(3).toDouble(), 0.0);
    EXPECT_EQ(e->value(4).toDouble(), 350.0);
    EXPECT_EQ(e->value(5).toString(), QStringLiteral("Contrato"));
    EXPECT_EQ(e->value(6).toString(), QStringLiteral("T"));
    EXPECT_EQ(e->value(7).toString(), QStringLiteral("1"));
    EXPECT_EQ(e->value(8).toDouble(), 0.0);
    EXPECT_EQ(e->value(9).toString(), QStringLiteral("C1"));
    EXPECT_EQ(e->value(10).toString(), QStringLiteral("MONITORAMENTO"));
    EXPECT_EQ(e->value(11).toDouble(), double(k));
    EXPECT_FALSE(e->next());

    // The receipt's document is kept in Documento2, apart from the title's own Documento.
    EXPECT_EQ(this->valor("SELECT Documento2 FROM Contratos WHERE Chave2 = ?", {k}).toString(), QStringLiteral("REC-9"));
    EXPECT_FALSE(this->valor("SELECT Recebimento FROM Contratos WHERE Chave2 = ?", {k}).isNull());
    // The title was typed without a document, hence the two spaces. Settling it counts as one edit
    // in the audit.
    EXPECT_EQ(this->auditoria().count(QStringLiteral("Editando  Contratos ANA")), 1);
}

TYPED_TEST(ContratosRegras, BaixaDeUmTituloDeCreditoLancaOValorComSeuSinal)
{
    // A credit (a title typed negative, or lowered past zero by a discount)
    // is settled with its value: a debit in the cash book and a stock row of
    // that value, which the reversal deletes again.
    const qint64 credito = this->incluir(QStringLiteral("CR1"), -50);
    const qint64 k = this->incluir(QStringLiteral("A1"), 350);
    const auto linhas = receivables::BaixarContratos(this->d, {credito, k}, this->parametros());
    ASSERT_EQ(linhas.size(), 2);
    // The voucher lines follow the order of the keys passed in, so the credit is first.
    EXPECT_EQ(linhas[0].valor, Currency::fromInt(-50));
    EXPECT_EQ(this->valor("SELECT Valor FROM Caixa WHERE Chave3 = ?", {credito}).toDouble(), -50.0);
    EXPECT_EQ(this->valor("SELECT Preco FROM Estoque WHERE PCadastro = ?", {double(credito)}).toDouble(), -50.0);
    // The quantity is -1 for a credit as well and the sign stays in the price: -1 × -50 + -1 × 350
    // = -300.
    EXPECT_EQ(this->valor("SELECT SUM(Quantidade * Preco) FROM Estoque WHERE Produto = 'CONTRATO'").toDouble(), -300.0);
    receivables::EstornarContrato(this->d, credito);
    EXPECT_EQ(this->linhasDoTitulo(credito), 0);
    // Reversing the credit leaves the two rows of the title settled along with it.
    EXPECT_EQ(this->linhasDoTitulo(k), 2);
}

TYPED_TEST(ContratosRegras, BaixaDeVariosTitulosUmaLinhaDeCadaPorTitulo)
{
    this->inserir("Despesas", {{"Despesa", "RC"}, {"Descricao", "RECEITAS"}});
    this->inserir("Despesas", {{"Despesa", "XX"}, {"Descricao", "OUTRAS RECEITAS"}});
    const qint64 a = this->incluir(QStringLiteral("A1"), 100);
    const qint64 b = this->incluir(QStringLiteral("B1"), 250, QStringLiteral("C2"), QStringLiteral("S2"));
    // Only B1 gets an account of its own, so one settlement shows both outcomes: "RC" for B1 and
    // "AU" for A1.
    this->exec("UPDATE Contratos SET PlanoContas = 'RC' WHERE Chave2 = ?", {b});
    const auto linhas = receivables::BaixarContratos(this->d, {a, b}, this->parametros());
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].documento, QStringLiteral("A1"));
    EXPECT_EQ(linhas[1].documento, QStringLiteral("B1"));
    EXPECT_EQ(linhas[1].cliente, QStringLiteral("BETA SA"));
    EXPECT_EQ(this->linhasDoTitulo(a), 2);
    EXPECT_EQ(this->linhasDoTitulo(b), 2);
    // The history joins document, client and service with " - "; a title without a document starts
    // at the client instead.
    EXPECT_EQ(this->valor("SELECT Historico FROM Caixa WHERE Chave3 = ?", {b}).toString(),
              QStringLiteral("B1 - BETA SA - RASTREAMENTO"));
    EXPECT_EQ(this->valor("SELECT Despesa FROM Caixa WHERE Chave3 = ?", {b}).toString(), QStringLiteral("RC"));
    EXPECT_EQ(this->valor("SELECT Despesa FROM Caixa WHERE Chave3 = ?", {a}).toString(), QStringLiteral("AU"));
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos WHERE Recebimento IS NULL"), 0);

    // The account chosen in the dialog wins over the title's.
    const qint64 c = this->incluir(QStringLiteral("C1"), 10);
    this->exec("UPDATE Contratos SET PlanoContas = 'RC' WHERE Chave2 = ?", {c});
    // "XX" is chosen here although the title has "RC". The order is the dialog's account, then the
    // title's, then "AU".
    receivables::BaixarContratos(this->d, {c}, this->parametros(QStringLiteral("XX")));
    EXPECT_EQ(this->valor("SELECT Despesa FROM Caixa WHERE Chave3 = ?", {c}).toString(), QStringLiteral("XX"));
}

// A settlement of several titles is all or nothing: an error on a later title also takes back what
// was written for the earlier ones. The right is needed for settling and for reversing alike.
TYPED_TEST(ContratosRegras, BaixaQueFalhaNaoDeixaNadaESemDireitoNadaMuda)
{
    const qint64 a = this->incluir(QStringLiteral("A1"), 100);
    const qint64 b = this->incluir(QStringLiteral("B1"), 200);
    receivables::BaixarContratos(this->d, {b}, this->parametros());
    // Taken after B1 is settled, so its rows are part of both counts and the failures below must
    // not change them.
    const qlonglong caixa = this->contar("SELECT COUNT(*) FROM Caixa");
    const qlonglong auditadas = this->contar("SELECT COUNT(*) FROM LogSeguranca");

    // The second title is already settled: the first one's rows go too.
    EXPECT_THROW(receivables::BaixarContratos(this->d, {a, b}, this->parametros()), db::Error);
    // A title that no longer exists, after one that does.
    EXPECT_THROW(receivables::BaixarContratos(this->d, {a, 999999}, this->parametros()), db::Error);
    // In both failing calls A1 comes first and could be settled by itself; it must still have no
    // rows and no receipt date.
    EXPECT_EQ(this->linhasDoTitulo(a), 0);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa"), caixa);
    EXPECT_TRUE(this->valor("SELECT Recebimento FROM Contratos WHERE Chave2 = ?", {a}).isNull());
    // The audit rows are undone with the rest, so no edit is recorded for a settlement that did
    // not happen.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM LogSeguranca"), auditadas);

    // Settlement and reversal both ask for this right, not for the one used in deleting titles.
    this->semDireito = QStringList{QStringLiteral("Comissoes")};
    try {
        receivables::BaixarContratos(this->d, {a}, this->parametros());
        FAIL() << "baixa sem direito";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Desculpe, você não tem permissão"));
    }
    EXPECT_THROW(receivables::EstornarContrato(this->d, b), db::Error);
    EXPECT_EQ(this->linhasDoTitulo(a), 0);
    // The refused reversal leaves B1 settled, with its cash row and its stock row.
    EXPECT_EQ(this->linhasDoTitulo(b), 2);
}

// The reversal finds its rows by the title's number together with Origem "CON" in Caixa and
// Produto "CONTRATO" in Estoque. It therefore works for rows written by BaixarContratos and for
// those of a bank return, and passes over the others.
TYPED_TEST(ContratosRegras, EstornoDeBaixaManualEDeRetornoBancario)
{
    const qint64 manual = this->incluir(QStringLiteral("MAN"), 100);
    receivables::BaixarContratos(this->d, {manual}, this->parametros());
    // Settled by the bank's return file: its own cash and stock rows.
    const qint64 banco = this->incluir(QStringLiteral("BCO"), 200);
    const QDateTime dia(kDiaContrato, QTime(0, 0));
    // Stands in for the bank return: receipt date and document are written directly, without an
    // audit row, which the last check of this test relies on.
    this->exec("UPDATE Contratos SET Recebimento = ?, Documento2 = 'RET' WHERE Chave2 = ?",
               {db::sql::toDb(this->d.backend(), db::FieldType::Date, kDiaContrato), banco});
    this->inserir("Caixa", {{"Data", dia}, {"Chave2", this->chave(banco)}, {"Chave3", banco}, {"Valor", 200},
                            {"Origem", "CON"}});
    this->inserir("Estoque", {{"Data", dia}, {"Produto", "CONTRATO"}, {"Tipo", "Contrato"}, {"PCadastro", double(banco)}});
    // Rows of other writers that happen to carry the same number stay.
    this->inserir("Caixa", {{"Data", dia}, {"Chave3", banco}, {"Valor", 5}, {"Origem", "CAR"}});
    this->inserir("Estoque", {{"Data", dia}, {"Produto", "OUTRO"}, {"PCadastro", double(banco)}});

    for (qint64 k : {manual, banco}) {
        receivables::EstornarContrato(this->d, k);
        EXPECT_EQ(this->linhasDoTitulo(k), 0);
        EXPECT_TRUE(this->valor("SELECT Recebimento FROM Contratos WHERE Chave2 = ?", {k}).isNull());
    }
    // The reversal clears the receipt date but keeps the receipt's document on the title, for
    // either kind of settlement.
    EXPECT_EQ(this->valor("SELECT Documento2 FROM Contratos WHERE Chave2 = ?", {manual}).toString(), QStringLiteral("REC-9"));
    EXPECT_EQ(this->valor("SELECT Documento2 FROM Contratos WHERE Chave2 = ?", {banco}).toString(), QStringLiteral("RET"));
    // What remains is the cash row with Origem "CAR", and in the stock the row of the product
    // "OUTRO".
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa"), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Estoque"), 1);
    // Only the reversal went through the audited path for this title; the update that settled it
    // above did not.
    EXPECT_EQ(this->auditoria().count(QStringLiteral("Editando BCO Contratos ANA")), 1);
}

// ---- two workstations typing titles at once

template <class B>
class ContratosConcorrencia : public ContratosRegras<B> {};
// A suite of its own on the same fixture, so the test with child processes also runs on each
// back-end.
TYPED_TEST_SUITE(ContratosConcorrencia, bancoteste::Todos);

// Starts several copies of this test program, each running only ContratosFilho.Inclui on this
// test's database, then checks that no two titles got the same key.
TYPED_TEST(ContratosConcorrencia, DoisProcessosNuncaRepetemChave)
{
    // Three processes with eight titles each make 24 titles.
    constexpr int kProcessos = 3, kTitulos = 8;
    // Tells the child which back-end to use and where the database is. The child test skips itself
    // when the back-end variable is empty.
    QProcessEnvironment env = coreteste::AmbienteFilho(TypeParam::tipo, this->d.params().location);
    env.insert(QStringLiteral("PRADOMERIS_CONTRATOS_TITULOS"), QString::number(kTitulos));
    // The child processes open the file themselves: let this connection go.
    db::sql::dropCache(this->d.connectionName());
    std::vector<std::unique_ptr<QProcess>> ps;
    // All processes are started before the first one is waited for; waiting inside this loop would
    // run them one after another and no keys would compete.
    for (int i = 0; i < kProcessos; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ContratosFilho.Inclui")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(240000));
        // A failed assertion in the child makes its exit code nonzero; its output is shown here,
        // as the parent would otherwise not know the cause.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    QSet<QString> chaves;
    db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT Chave FROM Contratos"));
    int n = 0;
    while (q->next()) {
        chaves.insert(q->value(0).toString());
        ++n;
    }
    EXPECT_EQ(n, kProcessos * kTitulos);
    // The set drops repeated keys, so a size below the row count means that two titles share one.
    EXPECT_EQ(chaves.size(), n);
    // The row count written as a key, 00024 for 24 titles, must be among them, as the keys follow
    // one another from 00001.
    EXPECT_TRUE(chaves.contains(QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'))));
}

// The child's side of the test above. In an ordinary run of the whole program it is skipped; it
// works only with the environment the parent sets.
TEST(ContratosFilho, Inclui)
{
    if (qEnvironmentVariable(coreteste::kTipo).isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::Database d(QStringLiteral("TesteFilhoContratos"));
    QString erro;
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    // There is no fixture in this process, so the tables and the source of rights have to be set
    // up here before the table is opened.
    core::DeclararTabelas();
    receivables::DeclararTabelas();
    // Answers "T" to every right asked for, so that no title is refused for lack of permission.
    direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
    const int n = qEnvironmentVariableIntValue("PRADOMERIS_CONTRATOS_TITULOS");
    TabelaContratos t(d);
    t.Open();
    for (int i = 0; i < n; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("Valor")).SetValue(i + 1);
        // The other processes are inserting at the same time, so each Post has to find a free key
        // among theirs. A failure stops this child and reaches the parent through the exit code.
        ASSERT_TRUE(t.Post());
    }
    // Takes the source set above away again, as it is held outside this test.
    direitos::DefinirFonte({});
}
