// The title maintenance commands of the receivables window as a clerk
// uses them: bearer and receipt type changed through their choice dialogs,
// bank collection cancelled, a pending-order title undone, titles marked
// with Space and the bordereau previewed, the sum of a selection, receipts
// read back from their PDF, cheque data, the guarantee cheque and the
// prorogation of a due date.
#include "core/Comandos.h"
#include "core/AjustesInstalacao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/DatasetModel.h"
#include "platform/format/Formato.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/ImpressaoBordero.h"
#include "receivables/ManutencaoTitulos.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UConfOperacao2.h"
#include "receivables/UConfRecebimento.h"
#include "receivables/UDeterminarCheque.h"
#include "receivables/UProrrogacao.h"
#include "receivables/UReciboCAR.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The windows take this date as "today", so due dates can be written as offsets from it. Not
// everything follows it: the receipt's printed date and the collection date stored with a cheque
// are checked against the real clock through QDate::currentDate().
const QDate kHojeManutencao(2026, 6, 15);

// Answers the next modal dialog of type D with `acao` once it shows.
template <class D>
void responderDialogoManutencao(std::function<void(D&)> acao)
{
    // Call this before the click that opens the dialog. The click blocks inside the dialog's own
    // event loop, and the zero timer fires there. The action is copied into the lambda because
    // this function has returned by then. If the active modal widget is missing or of another
    // type, the action is skipped without a failure, so the checks after the click must notice it.
    QTimer::singleShot(0, [acao] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) acao(*d);
    });
}

// Restores the back-end name the windows read.
struct BackendManutencao {
    // Members are built before the constructor body runs, so Trocar can already use instalacao
    // here.
    explicit BackendManutencao(const QString& nome) { Trocar(nome); }
    void Trocar(const QString& nome)
    {
        // The new name is set on the temporary installation first and then applied; a test may
        // call Trocar again to switch back-ends while its window is open.
        instalacao->TipoBancoDados = nome;
        instalacao.Aplicar();
    }
    // This struct has no destructor of its own, so putting the old settings back rests on this
    // member's lifetime. Keep the object alive as long as the window under test needs the name.
    config::InstalacaoTemporaria instalacao;
};

}

// Fixture run once per back-end. SetUp seeds the lookup rows, titulo() adds a receivable and
// returns its Chave2, and campo() reads a column straight from the table, so the tests check what
// was stored and not what the grid shows.
template <class B>
class ManutencaoCAR : public coreteste::BancoAplicacao<B> {
protected:
    ManutencaoCAR()
        : coreteste::BancoAplicacao<B>(
              {receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas},
              true)
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // here before any row is inserted.
        if (::testing::Test::IsSkipped()) return;
        // The two customers sit on different accounts, 1.01 and 1.02. The bordereau test relies on
        // this: filtering on 1.01 must leave only titles of C1.
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}, {"CGC", "11.111.111/0001-11"},
                                       {"PlanoContas", "1.01"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C2"}, {"Nome", "BETA SA"}, {"CGC", "22.222.222/0001-22"},
                                       {"PlanoContas", "1.02"}});
        // The dialogs are answered by description but the titles store the code, so the tests
        // depend on these pairs: choosing BOLETO must store "02", and in the operations below
        // BANCO DO NORTE must store "05" and CAIXA "01".
        this->inserir("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "DINHEIRO"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "BOLETO"}});
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
        this->inserir("Operacoes", {{"Operacao", "05"}, {"Descricao", "BANCO DO NORTE"}});
        // The account choice in the bearer dialog: RECEITA DE FRETES must end up as "3.01" in the
        // title.
        this->inserir("Despesas", {{"Despesa", "3.01"}, {"Descricao", "RECEITA DE FRETES"}, {"Movimento", "T"},
                                   {"TipoDespesa", "F"}});
        this->inserir("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES ANDORINHA LTDA"}, {"CGC", "12.345.678/0001-90"}});
    }

    // Takes the values by copy and fills in only the columns the caller left out. Unless given,
    // titles share customer C1 and Chave "000001", so Chave2 is what tells them apart.
    qint64 titulo(const QString& doc, bancoteste::Valores v)
    {
        v.insert("Documento", doc);
        if (!v.contains("Vencimento")) v.insert("Vencimento", kHojeManutencao.addDays(10));
        if (!v.contains("Emissao")) v.insert("Emissao", kHojeManutencao.addDays(-5));
        if (!v.contains("Cliente")) v.insert("Cliente", "C1");
        if (!v.contains("Chave")) v.insert("Chave", "000001");
        if (!v.contains("Valor")) v.insert("Valor", 100);
        this->inserir("CAReceber", v);
        // The highest Chave2 is taken as the row just inserted. That holds as long as the keys
        // grow with each insert and nothing else inserts between the two statements.
        return this->valor("SELECT MAX(Chave2) FROM CAReceber").toLongLong();
    }

    QVariant campo(qint64 chave2, const char* coluna)
    {
        // A column name cannot be a bound parameter, so it is spliced into the text; pass only
        // literals. The key itself is bound.
        return this->valor(QStringLiteral("SELECT %1 FROM CAReceber WHERE Chave2 = ?").arg(QLatin1String(coluna)),
                           {chave2});
    }

    // Highlights the rows of `chaves` in the grid, as ctrl-clicks do.
    static void selecionar(TFCARBaixa& w, const QList<qint64>& chaves)
    {
        // The model loads rows in batches. Without fetching to the end, a title further down would
        // not be found and would silently stay unselected.
        db::DatasetModel* m = w.DBGCAR()->Modelo();
        while (m->canFetchMore({})) m->fetchMore({});
        // The key column is found by field name, ignoring case, so it does not depend on column
        // order or on the casing the back-end returns.
        int coluna = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->fieldAt(c).FieldName().compare(u"Chave2", Qt::CaseInsensitive) == 0) coluna = c;
        auto* sel = w.DBGCAR()->selectionModel();
        // Drops the earlier selection, then adds row by row. Selecting through the selection model
        // does not move the current index, so the window's current title can differ from the
        // highlighted ones; the receipt test with two copies depends on that.
        sel->clearSelection();
        for (qint64 chave : chaves)
            for (int i = 0; i < m->rowCount(); ++i)
                if (m->data(m->index(i, coluna)).toLongLong() == chave)
                    sel->select(m->index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    static QStringList documentos(TFCARBaixa& w)
    {
        QAbstractItemModel* m = w.DBGCAR()->model();
        while (m->canFetchMore({})) m->fetchMore({});
        QStringList r;
        // Column 2 must be the document number. The position is fixed here, so moving the grid's
        // columns breaks the tests that compare this list. Rows come in the grid's order, with its
        // filter applied.
        for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, 2).data().toString();
        return r;
    }

    static QString textoPdf(report::Report& r)
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("recibo.pdf"));
        QString erro;
        // A failed export comes back as text, so the caller's contains() checks fail and print the
        // reason.
        if (!r.exportPdf(arquivo, &erro)) return QStringLiteral("ERRO: ") + erro;
        // The text is read before the temporary folder goes out of scope and is deleted with the
        // PDF.
        return apoio::textoDoPdf(arquivo);
    }
};
TYPED_TEST_SUITE(ManutencaoCAR, bancoteste::Todos);

TYPED_TEST(ManutencaoCAR, BearerAndReceiptTypeChangeTheSelectionAndClearTheBankNumber)
{
    // Only A starts with an account, 9.99. It shows that a chosen account replaces an existing
    // one, while B shows that it fills an empty one.
    const qint64 a = this->titulo("A", {{"NossoNumero", "0001234"}, {"Portador", "01"}, {"PlanoContas", "9.99"}});
    const qint64 b = this->titulo("B", {{"NossoNumero", "0001235"}, {"Portador", "01"}, {"Valor", 200}});
    const qint64 c = this->titulo("C", {{"NossoNumero", "0001236"}, {"Portador", "01"}, {"Valor", 300}});
    TFCARBaixa w(this->d, nullptr, kHojeManutencao);
    ASSERT_TRUE(janelateste::Abrir(w));

    // Cancelling the choice changes nothing.
    w.Reabrir(a);
    responderDialogoManutencao<TFConfOperacao2>([](TFConfOperacao2& d) { d.BCancelar()->click(); });
    w.Botao("SBPortador")->click();
    EXPECT_EQ(this->campo(a, "NossoNumero").toString(), u"0001234");

    // Two titles to the bank with an account: both lose their number.
    this->selecionar(w, {a, b});
    responderDialogoManutencao<TFConfOperacao2>([](TFConfOperacao2& d) {
        d.CBOperacao->setCurrentText(QStringLiteral("BANCO DO NORTE"));
        d.CBPlanoContas->setCurrentText(QStringLiteral("RECEITA DE FRETES"));
        d.BOK()->click();
    });
    w.Botao("SBPortador")->click();
    for (qint64 t : {a, b}) {
        EXPECT_TRUE(this->campo(t, "NossoNumero").isNull());
        EXPECT_EQ(this->campo(t, "Portador").toString(), u"05");
        EXPECT_EQ(this->campo(t, "PlanoContas").toString(), u"3.01");
    }
    // C was not highlighted, so it must keep its number.
    EXPECT_EQ(this->campo(c, "NossoNumero").toString(), u"0001236");
    // Back on the title it stood on.
    EXPECT_EQ(w.TituloAtual(), a);

    // The current title alone, keeping its account ("Não alterar").
    w.Reabrir(c);
    responderDialogoManutencao<TFConfOperacao2>([](TFConfOperacao2& d) {
        d.CBOperacao->setCurrentText(QStringLiteral("CAIXA"));
        d.CBPlanoContas->setCurrentText(QStringLiteral("Não alterar"));
        d.BOK()->click();
    });
    w.Botao("SBPortador")->click();
    EXPECT_TRUE(this->campo(c, "NossoNumero").isNull());
    // C never had an account. Choosing "Não alterar" must leave the column null and not store the
    // text or an empty value.
    EXPECT_TRUE(this->campo(c, "PlanoContas").isNull());
    EXPECT_EQ(w.TituloAtual(), c);

    // Ctrl+T: the receipt type of the current title.
    responderDialogoManutencao<TFConfRecebimento>([](TFConfRecebimento& d) {
        d.CBRecebimento->setCurrentText(QStringLiteral("BOLETO"));
        d.BOK()->click();
    });
    w.Item("AlterarTipo")->trigger();
    EXPECT_EQ(this->campo(c, "Tipo").toString(), u"02");
    // A was changed together with B earlier, but this command acts on the current title, so A's
    // type stays null.
    EXPECT_TRUE(this->campo(a, "Tipo").isNull());
    EXPECT_EQ(w.TituloAtual(), c);
}

TYPED_TEST(ManutencaoCAR, CancellingCollectionAsksFirstAndNoChangesNothing)
{
    const qint64 a = this->titulo("A", {{"Cobranca", kHojeManutencao}});
    const qint64 b = this->titulo("B", {{"Cobranca", kHojeManutencao}});
    TFCARBaixa w(this->d, nullptr, kHojeManutencao);
    ASSERT_TRUE(janelateste::Abrir(w));
    this->selecionar(w, {a, b});
    RespostasRoteirizadas respostas;
    // The answer is queued before the click, since the question is asked and answered inside it.
    respostas.responder(ui::Botao::Nao);
    w.Botao("SBCancelar")->click();
    EXPECT_EQ(respostas.ultimo(),
              u"O processo de cancelamento da consulta não pode ser desfeito,\ndeseja cancelar ?");
    EXPECT_FALSE(this->campo(a, "Cobranca").isNull());
    // The rows are not selected again: answering No must leave the selection in place, so that
    // this second click clears both A and B.
    respostas.responder(ui::Botao::Sim);
    w.Botao("SBCancelar")->click();
    EXPECT_TRUE(this->campo(a, "Cobranca").isNull());
    EXPECT_TRUE(this->campo(b, "Cobranca").isNull());
}

TYPED_TEST(ManutencaoCAR, UndoingAPendingOrderTitleRestoresItsStockAndDeletesItsTitles)
{
    // Origin "PE" is the case that must be refused; the titles that can be undone here carry "E".
    const qint64 pe = this->titulo("PE1", {{"Origem", "PE"}, {"Chave", "000007"}});
    const qint64 e1 = this->titulo("E1", {{"Origem", "E"}, {"Chave", "000042"}});
    // Shares key 000042 with E1. Undoing E1 must delete this one too, because the whole key is
    // undone and not a single title.
    this->titulo("E2", {{"Origem", "E"}, {"Chave", "000042"}, {"Valor", 50}});
    // Same origin but another key, 000043. It must survive, and so must the state of its stock
    // row.
    const qint64 outro = this->titulo("E3", {{"Origem", "E"}, {"Chave", "000043"}});
    // The billed exit rows of the order carry its key as a number.
    this->inserir("Estoque", {{"Chave1", "000042"}, {"Tipo", "Saída"}, {"CCadastro", 42}, {"Faturado", "1"}});
    this->inserir("Estoque", {{"Chave1", "000043"}, {"Tipo", "Saída"}, {"CCadastro", 43}, {"Faturado", "1"}});
    // An entry row with the same key as the order. It guards the condition on Tipo: only the exit
    // row may change from "1" to "2".
    this->inserir("Estoque", {{"Chave1", "000042"}, {"Tipo", "Entrada"}, {"CCadastro", 42}, {"Faturado", "1"}});
    TFCARBaixa w(this->d, nullptr, kHojeManutencao);
    ASSERT_TRUE(janelateste::Abrir(w));
    RespostasRoteirizadas respostas;

    w.Reabrir(pe);
    w.Item("DesfazerPendencia")->trigger();
    EXPECT_EQ(respostas.ultimo(), receivables::MensagemNaoPendencia);

    w.Reabrir(e1);
    // Takes one right away from the user. The refusal must come before the question, so the last
    // message is the one about permission.
    this->semDireito = QStringList{direitos::Coluna(Direito::BaixaCARContratos)};
    respostas.limpar();
    w.Item("DesfazerPendencia")->trigger();
    EXPECT_EQ(respostas.ultimo(), direitos::MensagemSemPermissao);
    this->semDireito.clear();

    respostas.limpar();
    respostas.responder(ui::Botao::Nao);
    w.Item("DesfazerPendencia")->trigger();
    EXPECT_EQ(respostas.ultimo(), receivables::PerguntaEstornarPendencia);
    // After No, the three "E" titles E1, E2 and E3 are still there; PE1 has another origin and is
    // not counted.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'E'"), 3);

    respostas.limpar();
    respostas.responder(ui::Botao::Sim);
    w.Item("DesfazerPendencia")->trigger();
    EXPECT_EQ(respostas.ultimo(), u"Processo realizado com sucesso.");
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Chave = '000042'"), 0);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Chave2 = ?", {outro}), 1);
    EXPECT_EQ(this->valor("SELECT Faturado FROM Estoque WHERE Chave1 = '000042' AND Tipo = 'Saída'").toString(), u"2");
    EXPECT_EQ(this->valor("SELECT Faturado FROM Estoque WHERE Chave1 = '000042' AND Tipo = 'Entrada'").toString(), u"1");
    EXPECT_EQ(this->valor("SELECT Faturado FROM Estoque WHERE Chave1 = '000043'").toString(), u"1");
    // The grid has to be reloaded by the command itself, as the test does not reopen it.
    EXPECT_FALSE(this->documentos(w).contains("E1"));
}

TYPED_TEST(ManutencaoCAR, SpaceMarksTheTitleUnderTheCursorEvenAfterASplit)
{
    BackendManutencao mssql(QStringLiteral("MSSQL"));
    // A split left two titles of one key and document.
    const qint64 primeiro = this->titulo("NF10", {{"Valor", 100}, {"Vencimento", kHojeManutencao.addDays(1)}});
    const qint64 segundo = this->titulo("NF10", {{"Valor", 40}, {"Vencimento", kHojeManutencao.addDays(2)}});
    TFCARBaixa w(this->d, nullptr, kHojeManutencao);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.Reabrir(segundo);
    w.DBGCAR()->setFocus();
    janelateste::tecla(w.DBGCAR(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(this->campo(segundo, "Marcar").toString(), u"T");
    EXPECT_TRUE(this->campo(primeiro, "Marcar").isNull());
    EXPECT_EQ(w.TituloAtual(), segundo);
    // The box adds up marked titles only: 40,00, and not the 140,00 of both.
    EXPECT_EQ(w.MMarcados()->toPlainText(), u"R$ 40,00");
    // Saves a picture only when the environment variable names a folder; a normal run skips it.
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        w.grab().save(QString::fromLocal8Bit(pasta) + QStringLiteral("/46-TFCARBaixa-marcado.png"));
    // Space again unmarks it.
    janelateste::tecla(w.DBGCAR(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Unmarking writes "F" and does not go back to null, so code that looks for unmarked titles
    // has to expect both values.
    EXPECT_EQ(this->campo(segundo, "Marcar").toString(), u"F");
    EXPECT_EQ(w.MMarcados()->toPlainText(), u"R$ 0,00");
    // Other back-ends have no marks.
    mssql.Trocar(QStringLiteral("Standard"));
    // The window is already open, so the back-end name must be read at the key press. Had it been
    // kept from the opening, this press would turn "F" back into "T".
    janelateste::tecla(w.DBGCAR(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(this->campo(segundo, "Marcar").toString(), u"F");
}

TYPED_TEST(ManutencaoCAR, BordereauListsTheMarkedTitlesOfEveryAccountAndRestoresTheFilter)
{
    BackendManutencao mssql(QStringLiteral("MSSQL"));
    this->titulo("ALFA1", {{"Cliente", "C1"}, {"Valor", 100}, {"Vencimento", kHojeManutencao.addDays(1)}});
    this->titulo("BETA1", {{"Cliente", "C2"}, {"Valor", 250.5}, {"Vencimento", kHojeManutencao.addDays(2)}});
    // Every test gets the real choice of account and operation.
    auto escolher = [] {
        responderDialogoManutencao<TFConfOperacao2>([](TFConfOperacao2& d) {
            d.CBOperacao->setCurrentText(QStringLiteral("BANCO DO NORTE"));
            d.BOK()->click();
        });
    };
    // Collects what the replaced bordereau receives, so it can be checked after the command
    // returns.
    struct Visto {
        int vezes = 0;
        QStringList documentos;
        QString plano, operacao;
        Currency soma;
    } visto;
    // Installs a handler in place of the real preview. It holds references to this test's locals
    // and walks the rows during the call.
    receivables::DefinirBordero([&](db::Database&, report::MemoryDataSource& l, const QString& plano,
                                    const QString& operacao, QWidget*) {
        ++visto.vezes;
        visto.plano = plano;
        visto.operacao = operacao;
        for (l.first(); !l.eof(); l.next()) {
            visto.documentos << l.value("Documento").toString();
            visto.soma += l.value("Valor").value<Currency>();
        }
    });
    // Removes the handler when the test ends, also when an ASSERT returns early. It is declared
    // after visto and so destroyed before it, which means the handler is gone before the data it
    // refers to.
    struct Desinstalar {
        ~Desinstalar() { receivables::DefinirBordero({}); }
    } desinstalar;

    TFCARBaixa w(this->d, nullptr, kHojeManutencao);
    ASSERT_TRUE(janelateste::Abrir(w));
    // The item is hidden in the menu, yet the command must still work through Ctrl+B and through
    // trigger(), both used below.
    EXPECT_FALSE(w.Item("ImprimirBordero")->isVisible());
    // The chart-of-accounts filter on ALFA's account.
    w.Consulta().FiltrarPlanoContas(QStringLiteral("1.01"));
    w.Reabrir();
    ASSERT_EQ(this->documentos(w), QStringList{"ALFA1"});

    RespostasRoteirizadas respostas;
    escolher();
    QTest::keyClick(w.DBGCAR(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(respostas.ultimo(), u"Nenhum registro selecionado para ser impresso!");
    EXPECT_EQ(visto.vezes, 0);
    // The command has to lift the filter to look at every account, so the path that finds nothing
    // must put it back too.
    EXPECT_EQ(this->documentos(w), QStringList{"ALFA1"});
    EXPECT_TRUE(w.Consulta().Filtrando(receivables::ConsultaCAR::PlanoContas));

    // BETA's title is marked: it prints although the filter hides it.
    this->exec("UPDATE CAReceber SET Marcar = 'T'");
    escolher();
    respostas.limpar();
    w.Item("ImprimirBordero")->trigger();
    EXPECT_EQ(visto.vezes, 1);
    EXPECT_EQ(visto.documentos, (QStringList{"ALFA1", "BETA1"}));
    // 100,00 + 250,50 = 350,50, given in cents.
    EXPECT_EQ(visto.soma, Currency::fromCents(35050));
    EXPECT_EQ(visto.operacao, u"BANCO DO NORTE");
    // The answer to the dialog sets the operation only, so the account arrives as the combo's
    // untouched default.
    EXPECT_EQ(visto.plano, u"Não alterar");
    EXPECT_EQ(this->documentos(w), QStringList{"ALFA1"});
}

TYPED_TEST(ManutencaoCAR, SumOfTheSelectionOrOfTheCurrentTitle)
{
    const qint64 a = this->titulo("A", {{"Valor", 100.25}});
    const qint64 b = this->titulo("B", {{"Valor", 1200}});
    TFCARBaixa w(this->d, nullptr, kHojeManutencao);
    ASSERT_TRUE(janelateste::Abrir(w));
    RespostasRoteirizadas respostas;
    this->selecionar(w, {a, b});
    w.Item("Somatorio")->trigger();
    // 100,25 + 1.200,00 = 1.300,25, with the Brazilian thousands point and decimal comma.
    EXPECT_EQ(respostas.ultimo(), u"O total dos títulos selecionados é: R$ 1.300,25");
    // Reopening on A ends the earlier selection, so the sum falls back to the current title alone.
    w.Reabrir(a);
    w.Item("Somatorio")->trigger();
    EXPECT_EQ(respostas.ultimo(), u"O total dos títulos selecionados é: R$ 100,25");
}

TYPED_TEST(ManutencaoCAR, ReceiptsOfASelectionInOneCopyAndOfTheCurrentTitleInTwo)
{
    const qint64 a = this->titulo("NF1", {{"Valor", 100}, {"Cliente", "C1"}, {"Vencimento", QDate(2026, 6, 20)}});
    const qint64 b = this->titulo("NF2", {{"Valor", 200}, {"Cliente", "C1"}, {"Vencimento", QDate(2026, 6, 21)}});
    const qint64 c = this->titulo("NF3", {{"Valor", 50.5}, {"Cliente", "C2"}, {"Vencimento", QDate(2026, 6, 22)}});
    TFCARBaixa w(this->d, nullptr, kHojeManutencao);
    ASSERT_TRUE(janelateste::Abrir(w));
    QStringList textos;
    int impressos = 0;
    // Replaces the printing step: each report is exported to PDF and its text kept, and the
    // counter tells how many reports the window sent.
    w.ImprimirRecibo = [&](report::Report& r) {
        ++impressos;
        textos << this->textoPdf(r);
        if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
            r.renderPage(0, 72).save(QString::fromLocal8Bit(pasta) + QStringLiteral("/46-Recibo%1.png").arg(impressos));
    };
    const QString hoje = receivables::DataPorExtensoRecibo(QDate::currentDate());
    const QString extenso = receivables::ValorPorExtensoRecibo(Currency::fromCents(35050));
    // An empty string is contained in any text, so without this check the comparison of the words
    // below would pass for nothing.
    ASSERT_FALSE(extenso.isEmpty());

    // One copy: the three titles in one receipt, named after the last one.
    w.ViasReciboCAR = 1;
    this->selecionar(w, {a, b, c});
    w.Botao("SpeedButton1")->click();
    ASSERT_EQ(impressos, 1);
    // simplified() turns line breaks and runs of blanks into single spaces, so phrases can be
    // found however the PDF splits them.
    QString t = textos.last().simplified();
    EXPECT_TRUE(t.contains(u"Recebi(emos) de BETA SA")) << t.toStdString();
    EXPECT_TRUE(t.contains(u"350,50")) << t.toStdString();
    // Matching the first 25 characters is enough, so the layout of the rest of the amount in words
    // does not matter.
    EXPECT_TRUE(t.contains(extenso.left(25))) << t.toStdString();
    EXPECT_TRUE(t.contains(u"NF1, NF2, NF3")) << t.toStdString();
    // Customer and due date both come from the last title, NF3; the amount, 100 + 200 + 50,50,
    // covers all three.
    EXPECT_TRUE(t.contains(u"22/06/2026")) << t.toStdString();
    EXPECT_TRUE(t.contains(hoje)) << t.toStdString();
    EXPECT_TRUE(t.contains(u"TRANSPORTES ANDORINHA LTDA"));
    EXPECT_EQ(w.TituloAtual(), c);

    // Two copies: the current title only, selection or not.
    w.ViasReciboCAR = 2;
    w.Reabrir(a);
    // Highlights the other two titles while A stays current, so a receipt that followed the
    // selection would show NF2.
    this->selecionar(w, {b, c});
    w.Botao("SpeedButton1")->click();
    ASSERT_EQ(impressos, 2);
    t = textos.last().simplified();
    // Both copies are in one report: the counter rose by one, and the phrase appears twice in the
    // same text.
    EXPECT_EQ(t.count(u"Recebi(emos) de ALFA LTDA"), 2) << t.toStdString();
    EXPECT_EQ(t.count(u"por este recibo dou(amos) quitação."), 2);
    EXPECT_FALSE(t.contains(u"NF2")) << t.toStdString();
    EXPECT_TRUE(t.contains(u"IE:"));
    EXPECT_TRUE(t.contains(u"Inscrição:"));

    // Any other number prints nothing.
    w.ViasReciboCAR = 3;
    // Created just before the click, so an empty list means this click showed no message.
    RespostasRoteirizadas respostas;
    w.Botao("SpeedButton1")->click();
    EXPECT_EQ(impressos, 2);
    EXPECT_TRUE(respostas.textos().isEmpty());
}

TEST(ReciboCAR, DateInWordsIsPortugueseWhateverTheLocale)
{
    // A default-built QLocale holds the current default. That setting is process-wide, so it is
    // put back for the tests that follow.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(receivables::DataPorExtensoRecibo(QDate(2024, 3, 5)), u"5 de março de 2024");
    QLocale::setDefault(antes);
}

TYPED_TEST(ManutencaoCAR, ChequeDataGuaranteeChequeAndProrogation)
{
    // The login is in lower case with an accent; the title must store it as "JOÃO", so
    // upper-casing has to handle more than ASCII.
    this->Entrar(QStringLiteral("joão"));
    const qint64 a = this->titulo("A", {{"Banco", "001"}, {"Agencia", "1234"}, {"Cheque", "000123"},
                                        {"Portador", "05"}, {"Vencimento", kHojeManutencao.addDays(10)}});
    TFCARBaixa w(this->d, nullptr, kHojeManutencao);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.Reabrir(a);

    // The dialog starts with the title's cheque; cancelling writes nothing.
    QStringList inicio;
    responderDialogoManutencao<TFDeterminarCheque>([&](TFDeterminarCheque& d) {
        inicio = {d.EBanco->text(), d.EAgencia->text(), d.ECheque->text(), d.ENominal->text()};
        if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
            d.grab().save(QString::fromLocal8Bit(pasta) + QStringLiteral("/46-TFDeterminarCheque.png"));
        d.BitBtn2->click();
    });
    w.Botao("SBCheque")->click();
    EXPECT_EQ(inicio, (QStringList{"001", "1234", "000123", ""}));
    // Confirming would set the bearer to "01", as the next step shows, so "05" proves that
    // cancelling wrote nothing.
    EXPECT_EQ(this->campo(a, "Portador").toString(), u"05");

    // The number takes at most 15 characters; a payee with an apostrophe is kept.
    responderDialogoManutencao<TFDeterminarCheque>([](TFDeterminarCheque& d) {
        // The branch is left alone on purpose of the check below: it was prefilled with "1234" and
        // must be written back unchanged.
        d.EBanco->setText(QStringLiteral("237"));
        d.ECheque->clear();
        // Typed key by key, 19 digits: the field keeps the first 15, "123456789012345", and drops
        // the last four.
        janelateste::digitar(d.ECheque, QStringLiteral("1234567890123456789"));
        d.ENominal->setText(QStringLiteral("JOANA D'ARC"));
        d.BBOK->click();
    });
    w.Botao("SBCheque")->click();
    EXPECT_EQ(this->campo(a, "Banco").toString(), u"237");
    EXPECT_EQ(this->campo(a, "Agencia").toString(), u"1234");
    EXPECT_EQ(this->campo(a, "Cheque").toString(), u"123456789012345");
    EXPECT_EQ(this->campo(a, "ChequeNominal").toString(), u"JOANA D'ARC");
    EXPECT_EQ(this->campo(a, "Responsavel").toString(), u"JOÃO");
    EXPECT_EQ(this->campo(a, "Portador").toString(), u"01");
    // The real current date is stored here, not the date passed to the window.
    EXPECT_EQ(this->campo(a, "Cobranca").toDate(), QDate::currentDate());
    EXPECT_EQ(w.TituloAtual(), a);

    // Ctrl+G: no question, the origin "GA".
    RespostasRoteirizadas respostas;
    w.Item("ChequeGarantia")->trigger();
    EXPECT_EQ(this->campo(a, "Origem").toString(), u"GA");
    EXPECT_TRUE(respostas.textos().isEmpty());

    // Prorogation: refused without the right, nothing when closed, an
    // earlier date accepted.
    this->semDireito = QStringList{direitos::Coluna(Direito::BaixaCARContratos)};
    // Calls the handler directly, without a button. It needs the same right as undoing a pending
    // order.
    w.SBProrrogacaoClick();
    EXPECT_EQ(respostas.ultimo(), direitos::MensagemSemPermissao);
    this->semDireito.clear();
    QDate mostrada;
    responderDialogoManutencao<TFProrrogacao>([&](TFProrrogacao& d) {
        mostrada = d.DTPData->date();
        if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
            d.grab().save(QString::fromLocal8Bit(pasta) + QStringLiteral("/46-TFProrrogacao.png"));
        // A date is changed and the dialog then closed without confirming, so 2027 must not reach
        // the title.
        d.DTPData->setDate(QDate(2027, 1, 1));
        d.close();
    });
    w.SBProrrogacaoClick();
    EXPECT_EQ(mostrada, kHojeManutencao.addDays(10));
    EXPECT_EQ(this->campo(a, "Vencimento").toDate(), kHojeManutencao.addDays(10));
    const QDate antes = QDate::currentDate().addDays(-3);
    responderDialogoManutencao<TFProrrogacao>([&](TFProrrogacao& d) {
        d.DTPData->setDate(antes);
        d.BitBtn1->click();
    });
    w.SBProrrogacaoClick();
    EXPECT_EQ(this->campo(a, "Vencimento").toDate(), antes);
    // 01/01/1900 picked counts as closed.
    responderDialogoManutencao<TFProrrogacao>([&](TFProrrogacao& d) {
        // Confirmed with the same button as before, but this value stands for "no date", so the
        // due date from the previous step must stay.
        d.DTPData->setDate(receivables::DataNaoInformada);
        d.BitBtn1->click();
    });
    w.SBProrrogacaoClick();
    EXPECT_EQ(this->campo(a, "Vencimento").toDate(), antes);
    EXPECT_EQ(w.TituloAtual(), a);
}
