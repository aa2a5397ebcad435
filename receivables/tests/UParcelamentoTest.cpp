// The split dialog, the unification and the origin view as a clerk uses
// them from the receivables window: typing instalments with Enter, the
// closing refusals, the voucher, unifying two titles with the printed list,
// and undoing both from the origin view.
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/Parcelamento.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UCARUnificar.h"
#include "receivables/UParcelamento.h"
#include "receivables/URel_ComprovParcelamento.h"
#include "receivables/URel_TitulosUnificadosCAR.h"
#include "sales/TabelasVendas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the receivables window TFCARBaixa through its own buttons and checks the outcome both in
// the grid and in the CAReceber rows. The window hands each dialog or report to a callback such as
// ExecutarParcelamento, so a lambda plays the clerk while the click is still running; message
// boxes are answered and recorded by RespostasRoteirizadas. Origem tells the rows apart: '0' is a
// plain title, 'PA' the settled source of a split, 'PN' an instalment, 'UA' a source of a
// unification and 'UN' the title that replaces the sources. Dates are counted from the fixed day
// below, so results don't depend on when the tests run.
const QDate kHojeParcelamento(2026, 6, 15);

// Writes a picture only when PRADOMERIS_CAPTURA names a folder; otherwise the window is not even
// shown, so an ordinary run is unaffected.
void salvarTela(QWidget& w, const char* nome)
{
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
        w.show();
        w.grab().save(QString::fromLocal8Bit(pasta) + QStringLiteral("/45-") + QString::fromLatin1(nome) + QStringLiteral(".png"));
    }
}

// Types an instalment's value and leaves the field with Enter.
void digitarValor(TFParcelamento& d, const QString& valor)
{
    // setText replaces whatever the field held, so nothing has to be selected first; the Return is
    // a real key event, and that is what makes the dialog take the value.
    d.DBEValor->setFocus();
    d.DBEValor->setText(valor);
    QTest::keyClick(d.DBEValor, Qt::Key_Return);
}

struct PerfilRestaurado {
    ~PerfilRestaurado() { perfil::Iniciar(0); }
};
struct DireitosRestaurados {
    ~DireitosRestaurados() { direitos::DefinirFonte({}); }
};

}

// B is the back-end under test. Because the base class depends on B, inherited members have to be
// reached through this-> or the full base name.
template <class B>
class JanelaParcelamento : public coreteste::BancoAplicacao<B> {
protected:
    JanelaParcelamento()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas})
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // seeding would go on for a back-end that was skipped.
        if (this->IsSkipped()) return;
        // The setting outlives the fixture while the temporary folder does not, which is why
        // TearDown sets it back to empty.
        config::DefinirPastaTrabalho(pasta.path());
        this->Entrar(QStringLiteral("CAIXA1"));
        // Any right asked for is granted with "T"; a test that needs a refusal installs its own
        // source answering "F".
        direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
        perfil::Iniciar(0);
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C2"}, {"Nome", "BETA SA"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "DINHEIRO"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "CHEQUE"}});
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
        // The two accounts differ in TipoDespesa. The split dialog offers the 'F' one, FRETES, and
        // not the 'D' one, which is why its list counts two items with the empty one.
        this->inserir("Despesas", {{"Despesa", "3.1"}, {"Descricao", "FRETES"}, {"Movimento", "T"}, {"TipoDespesa", "F"}});
        this->inserir("Despesas", {{"Despesa", "4.1"}, {"Descricao", "ALUGUEL"}, {"Movimento", "T"}, {"TipoDespesa", "D"}});
        // Three titles of C1 add up to 150,10, one belongs to another client and one is a counter
        // sale. The unification test counts these five after its undo, so a title added here
        // changes that number.
        titulo("NF100", 100, "C1", 10);
        titulo("NF050", 50, "C1", 11);
        titulo("NF010", 0.10, "C1", 12);
        titulo("OUTRO", 20, "C2", 13);
        titulo("PDV", 30, "C1", 14, "P");
    }
    // GoogleTest calls TearDown even after a skip. The rights source, the profile and the working
    // folder are set through free functions and would otherwise carry over into the next test.
    void TearDown() override
    {
        direitos::DefinirFonte({});
        perfil::Iniciar(0);
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // Writes the row directly, with no Recebimento, so the title is open. A criador of "P" makes
    // it a counter sale, the kind the PDV refusals speak of. The issue date is five days before
    // the fixed day, 10/06/2026, and the voucher has to print it.
    void titulo(const char* doc, double valor, const char* cliente, int dias, const char* criador = "V")
    {
        this->inserir("CAReceber", {{"Documento", doc},
                                    {"Cliente", cliente},
                                    {"Chave", "00001"},
                                    {"Emissao", kHojeParcelamento.addDays(-5)},
                                    {"Vencimento", kHojeParcelamento.addDays(dias)},
                                    {"Valor", valor},
                                    {"Valor2", valor},
                                    {"Tipo", "01"},
                                    {"Origem", "0"},
                                    {"Criador", criador}});
    }
    // Finds the seeded title by its document, whether it is still open or already absorbed by a
    // split or a unification. The filter on Origem is needed because instalments can keep the
    // document of their source: after a split, NF100 names one 'PA' row and three 'PN' rows.
    qint64 chave(const char* doc)
    {
        return this->valor("SELECT Chave2 FROM CAReceber WHERE Documento = ? AND Origem IN ('0', 'PA', 'UA')",
                           {QString::fromLatin1(doc)})
            .toLongLong();
    }
    static QStringList coluna(TFCARBaixa& w, int coluna)
    {
        // The model can load its rows in blocks, and rowCount covers just the loaded ones, so it
        // is fetched to the end before counting.
        QAbstractItemModel* m = w.DBGCAR()->model();
        while (m->canFetchMore({})) m->fetchMore({});
        QStringList r;
        for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, coluna).data().toString();
        return r;
    }
    // Adds rows to the selection without clearing what was selected before, so a caller that needs
    // an exact selection has to start from a cleared or reopened grid.
    void selecionar(TFCARBaixa& w, const QStringList& docs)
    {
        QAbstractItemModel* m = w.DBGCAR()->model();
        // Reading the column first also loads the remaining rows, so the positions found here are
        // valid rows of the model. Column 2 holds the document.
        const QStringList todos = coluna(w, 2);
        // Each document must be in the grid: a missing one gives position -1, hence an invalid
        // index that selects nothing. Of repeated documents the first row is taken.
        for (const QString& d : docs)
            w.DBGCAR()->selectionModel()->select(m->index(int(todos.indexOf(d)), 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Receives the exported PDFs and is deleted together with the fixture.
    QTemporaryDir pasta;
};
TYPED_TEST_SUITE(JanelaParcelamento, bancoteste::Todos);

// The clerk splits 100,00: three times 33,33 is refused, the third corrected
// to 33,34 closes; the voucher lists them; the origin view undoes the plan.
TYPED_TEST(JanelaParcelamento, ClerkSplitsATitlePrintsTheVoucherAndUndoesThePlan)
{
    TFCARBaixa w(this->d, nullptr, kHojeParcelamento);
    ASSERT_TRUE(janelateste::Abrir(w));
    // Reopening with a key makes that title the current one, and the split button acts on the
    // current title.
    w.Reabrir(this->chave("NF100"));
    RespostasRoteirizadas respostas;
    QStringList voucher;
    QString pdf;
    QStringList passos;
    // Runs inside the click on SBParcelamento further down, so the checks in it are over before
    // that click returns. The locals are captured by reference and have to outlive the window's
    // use of the callback.
    w.ExecutarParcelamento = [&](TFParcelamento& d) {
        d.show();
        EXPECT_EQ(d.windowTitle(), u"Parcelamento");
        EXPECT_EQ(d.PSaldo->text(), u"R$ 100,00");
        EXPECT_EQ(d.DBCBPlanoContas->count(), 2);   // the empty item and FRETES
        // Closing without rows would leave the title untouched; the clerk types.
        d.Botao("Inserir")->click();
        // The new row proposes the document of the title being split, and no second row can be
        // inserted while this one is being edited.
        EXPECT_EQ(d.DBEdit7->text(), u"NF100");
        EXPECT_FALSE(d.Botao("Inserir")->isEnabled());
        // Looked up later in the Cheque column of the saved instalments, to show that what is
        // typed here reaches the database.
        d.DBEdit6->setText(QStringLiteral("000777"));
        // Keyed as typed: what an instalment's value cannot be is refused
        // naming the text and the box (the largest a money type holds used
        // to end the program), the typing and the row staying.
        for (const QString& recusado : {QStringLiteral("922337203685478"), QStringLiteral("999999999999999,99"),
                                        QStringLiteral("-999999999999999"), QStringLiteral("0,005"), QStringLiteral("-3")}) {
            // The characters are sent as separate key presses, so the field's own key handling
            // sees them; setText would go around it. Selecting the old text first makes the new
            // typing replace it.
            d.DBEValor->setFocus();
            d.DBEValor->selectAll();
            QTest::keyClicks(d.DBEValor, recusado);
            // Cleared on each turn so that the list compared below holds just the refusal of this
            // value.
            respostas.limpar();
            QTest::keyClick(d.DBEValor, Qt::Key_Return);
            EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("'%1' não é um valor válido para Valor.").arg(recusado)});
            EXPECT_EQ(d.DBEValor->text(), recusado);
            EXPECT_EQ(d.EstadoAtual(), TFParcelamento::Estado::Inserindo);
            if (recusado == u"922337203685478") janelateste::Foto(d, QStringLiteral("45-TFParcelamento-recusado"));
        }
        // The refused values never became instalments: the row being inserted is not in the grid
        // yet.
        EXPECT_EQ(d.Grade->rowCount(), 0);
        // 100,00 less 33,33 leaves 66,67, so Enter saves this instalment and opens the next. The
        // second leaves 33,34 and the third 0,01, which is still enough to open a fourth row.
        digitarValor(d, QStringLiteral("33,33"));
        EXPECT_EQ(d.EstadoAtual(), TFParcelamento::Estado::Inserindo);   // the next one opened at once
        d.DBEVencimento->setDate(kHojeParcelamento.addDays(30));
        d.DBEdit6->clear();
        digitarValor(d, QStringLiteral("33,33"));
        digitarValor(d, QStringLiteral("33,33"));
        // A balance of 0,01 opens one more row: closing now is refused.
        EXPECT_EQ(d.EstadoAtual(), TFParcelamento::Estado::Inserindo);
        // Closing has two refusals, in this order: a row still being edited, and then a sum that
        // differs from the title. The second shows up only after Cancelar has dropped the open
        // row, when 99,99 stands against 100,00.
        EXPECT_FALSE(d.Fechar());
        EXPECT_EQ(respostas.ultimo(), u"Impossível fechar, alteração de dados em andamento");
        d.Botao("Cancelar")->click();
        EXPECT_FALSE(d.Fechar());
        EXPECT_EQ(respostas.ultimo(), u"O valor do parcelamento diverge do título");
        EXPECT_EQ(d.Grade->rowCount(), 3);
        // Editar works on the current row, so the dialog is moved to the third instalment first.
        d.Ultimo();
        d.Botao("Editar")->click();
        d.DBEValor->setText(QStringLiteral("33,34"));
        // 33,33 + 33,33 + 33,34 makes 100,00. With no balance left Enter opens no further row; if
        // it did, the closing below would be refused.
        QTest::keyClick(d.DBEValor, Qt::Key_Return);
        EXPECT_EQ(d.PSaldo->text(), u"R$ 0,00");
        salvarTela(d, "TFParcelamento");
        // Takes the place of the printing and reads the text back from an exported PDF.
        // ASSERT_TRUE leaves just this lambda when it fails; pdf then stays empty and the checks
        // after the click fail too.
        d.ImprimirComprovante = [&](TFRel_ComprovParcelamento& r) {
            voucher = r.textLines();
            const QString arquivo = QDir(this->pasta.path()).filePath(QStringLiteral("parcelas.pdf"));
            ASSERT_TRUE(r.exportPdf(arquivo));
            pdf = apoio::textoDoPdf(arquivo);
            if (const QByteArray p = qgetenv("PRADOMERIS_CAPTURA"); !p.isEmpty())
                r.renderPage(0, 96).save(QString::fromLocal8Bit(p) + QStringLiteral("/45-ComprovParcelamento.png"));
        };
        d.Botao("SBComprovante")->click();
        passos << QStringLiteral("fechando");
        EXPECT_TRUE(d.Fechar());
    };
    w.Botao("SBParcelamento")->click();
    // Proves that the callback ran to its end once. Had the dialog not opened, the expectations
    // inside the lambda would have been skipped without a failure.
    ASSERT_EQ(passos.size(), 1);
    EXPECT_TRUE(pdf.contains(u"Comprovante de Parcelamento")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(u"ALFA LTDA"));
    EXPECT_TRUE(pdf.contains(u"NF100"));
    EXPECT_TRUE(pdf.contains(u"33,34"));
    EXPECT_TRUE(pdf.contains(u"100,00"));
    EXPECT_TRUE(pdf.contains(kHojeParcelamento.addDays(-5).toString(QStringLiteral("dd/MM/yyyy"))));

    // The instalments are written as open titles, one row for each line of the plan.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'PN' AND Recebimento IS NULL"), 3);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'PN' AND Cobranca IS NOT NULL"), 1);
    // The three instalments and their source share the document NF100, so the number typed in the
    // dialog is what picks out one row.
    EXPECT_EQ(this->valor("SELECT Origem FROM CAReceber WHERE Documento = 'NF100' AND Cheque = '000777'").toString(), u"PN");
    // Three and not four: the settled source has left the list of open titles.
    EXPECT_EQ(this->coluna(w, 2).count(u"NF100"), 3);

    // The origin view from an instalment lists the settled source.
    w.Reabrir(this->valor("SELECT MIN(Chave2) FROM CAReceber WHERE Origem = 'PN'").toLongLong());
    w.Botao("SBOrigem")->click();
    EXPECT_EQ(w.windowTitle(), u"CAR - título parcelado / unificado");
    EXPECT_EQ(this->coluna(w, 2), (QStringList{"NF100"}));
    // In the origin view the split and unify buttons turn into their own undo, as the tooltips
    // show, while discount and settlement are switched off because the rows listed are already
    // settled.
    EXPECT_FALSE(w.Botao("SBDesconto")->isEnabled());
    EXPECT_FALSE(w.Botao("SBBaixa")->isEnabled());
    EXPECT_EQ(w.Botao("SBParcelamento")->toolTip(), u"Desfazer parcelamento");
    EXPECT_EQ(w.Botao("SBUnificar")->toolTip(), u"Desfazer unificação");
    salvarTela(w, "TFCARBaixa-origem");

    // No to the question changes nothing; Yes undoes and returns to the open titles.
    respostas.limpar();
    // The answer has to be queued before the click, since the question is asked while the click is
    // running.
    respostas.responder(ui::Botao::Nao);
    w.Botao("SBParcelamento")->click();
    EXPECT_EQ(respostas.ultimo(), u"Deseja desfazer o parcelamento?");
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'PN'"), 3);
    respostas.responder(ui::Botao::Sim);
    w.Botao("SBParcelamento")->click();
    EXPECT_EQ(respostas.ultimo(), u"Processo realizado com sucesso");
    EXPECT_EQ(w.windowTitle(), u"CAR - títulos em aberto");
    EXPECT_EQ(w.Botao("SBParcelamento")->toolTip(), u"Parcelar título");
    EXPECT_TRUE(w.Botao("SBBaixa")->isEnabled());
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'PN'"), 0);
    // Back to a single NF100: the instalments are gone and the source is open again.
    EXPECT_EQ(this->coluna(w, 2).count(u"NF100"), 1);

    // A second split in a row starts from an empty plan; closing it empty writes nothing.
    w.Reabrir(this->chave("NF050"));
    // An empty plan may be closed although the balance is still 50,00; the sum is compared with
    // the title only once there are instalments.
    w.ExecutarParcelamento = [&](TFParcelamento& d) {
        EXPECT_TRUE(d.Plano().isEmpty());
        EXPECT_EQ(d.PSaldo->text(), u"R$ 50,00");
        EXPECT_TRUE(d.Fechar());
    };
    w.Botao("SBParcelamento")->click();
    EXPECT_TRUE(this->valor("SELECT Recebimento FROM CAReceber WHERE Documento = 'NF050'").isNull());
}

TYPED_TEST(JanelaParcelamento, CounterSaleTitlesAreRefusedUnlessTheProfileAllows)
{
    TFCARBaixa w(this->d, nullptr, kHojeParcelamento);
    ASSERT_TRUE(janelateste::Abrir(w));
    int aberturas = 0;
    // Closing with an empty plan writes nothing, so the same counter-sale title can serve all
    // three cases.
    w.ExecutarParcelamento = [&](TFParcelamento& d) {
        ++aberturas;
        d.Fechar();
    };
    bool escolheu = false;
    // Returns an invalid date; the case checks just whether the window got as far as asking for
    // one.
    w.EscolherVencimentoUnificacao = [&] {
        escolheu = true;
        return QDate();
    };
    // Profile 0 refuses both operations on a counter sale, 71 lets it be split but not unified,
    // and 244 allows both.
    struct Caso {
        int perfil;
        bool parcela, unifica;
    } casos[] = {{0, false, false}, {71, true, false}, {244, true, true}};
    for (const Caso& c : casos) {
        perfil::Iniciar(c.perfil);
        // A new recorder for each case, so a message from the case before can't satisfy the checks
        // below.
        RespostasRoteirizadas respostas;
        aberturas = 0;
        escolheu = false;
        w.Reabrir(this->chave("PDV"));
        w.Botao("SBParcelamento")->click();
        EXPECT_EQ(aberturas, c.parcela ? 1 : 0) << c.perfil;
        // The message has to appear exactly when the dialog does not open, so both a silent
        // refusal and a needless warning fail. The profile number is printed to tell the cases
        // apart.
        EXPECT_EQ(respostas.textos().contains(u"Não é permitido parcelar títulos emitidos em PDV."), !c.parcela) << c.perfil;
        w.Botao("SBUnificar")->click();
        EXPECT_EQ(escolheu, c.unifica) << c.perfil;
        EXPECT_EQ(respostas.textos().contains(u"Não é permitido unificar títulos emitidos em PDV."), !c.unifica) << c.perfil;
    }
    // Without the commission right nothing opens.
    perfil::Iniciar(0);
    // Replaces the fixture's source. NF100 is not a counter sale, so the refusal that follows can
    // come from the missing right alone.
    direitos::DefinirFonte([](const QString&) { return QStringLiteral("F"); });
    RespostasRoteirizadas respostas;
    aberturas = 0;
    w.Reabrir(this->chave("NF100"));
    w.Botao("SBParcelamento")->click();
    EXPECT_EQ(aberturas, 0);
    EXPECT_EQ(respostas.ultimo(), direitos::MensagemSemPermissao);
}

// Unifying: titles of two clients give one message per other client's
// title and write nothing; three of one client make the "UN" title; the
// list prints; the origin view undoes it.
TYPED_TEST(JanelaParcelamento, ClerkUnifiesTitlesPrintsTheListAndUndoes)
{
    TFCARBaixa w(this->d, nullptr, kHojeParcelamento);
    ASSERT_TRUE(janelateste::Abrir(w));
    // Stands in for the date dialog, so no window waits for input.
    w.EscolherVencimentoUnificacao = [] { return kHojeParcelamento.addDays(10); };
    RespostasRoteirizadas respostas;

    // NF100 and PDV belong to C1 and OUTRO to C2: one title of another client, hence one message.
    this->selecionar(w, {"NF100", "OUTRO", "PDV"});
    w.Botao("SBUnificar")->click();
    EXPECT_EQ(respostas.textos().count(u"Somente é possível unificar títulos de um mesmo cliente"), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Recebimento IS NOT NULL"), 0);

    // Fewer than two titles: nothing, no message.
    w.DBGCAR()->clearSelection();
    respostas.limpar();
    w.Botao("SBUnificar")->click();
    EXPECT_TRUE(respostas.textos().isEmpty());

    QString pdf;
    w.ImprimirUnificados = [&](TFRel_TitulosUnificadosCAR& r) {
        const QString arquivo = QDir(this->pasta.path()).filePath(QStringLiteral("unificados.pdf"));
        ASSERT_TRUE(r.exportPdf(arquivo));
        pdf = apoio::textoDoPdf(arquivo);
        if (const QByteArray p = qgetenv("PRADOMERIS_CAPTURA"); !p.isEmpty())
            r.renderPage(0, 96).save(QString::fromLocal8Bit(p) + QStringLiteral("/45-TitulosUnificadosCAR.png"));
    };
    w.Reabrir();
    this->selecionar(w, {"NF100", "NF050", "NF010"});
    respostas.limpar();
    // Answers the question whether to print. The report callback runs because of this Yes, and the
    // second text recorded is a plain notice.
    respostas.responder(ui::Botao::Sim);
    w.Botao("SBUnificar")->click();
    EXPECT_EQ(respostas.textos(), (QStringList{"Imprimir Títulos Unificados?", "Processo realizado com sucesso"}));
    // The sources are tied together by Unificado, which holds the key of one of them, here NF010.
    // chave still finds it because it accepts 'UA'.
    const qint64 grupo = this->chave("NF010");
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'UA' AND Unificado = ?", {grupo}), 3);
    // 100,00 + 50,00 + 0,10; the ten cents would show a sum that loses its decimals.
    EXPECT_EQ(this->valor("SELECT Valor FROM CAReceber WHERE Origem = 'UN'").toDouble(), 150.10);
    EXPECT_TRUE(pdf.contains(u"Títulos unificados (CAR)")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(u"R$ 150,10"));
    EXPECT_TRUE(pdf.contains(u"DINHEIRO"));
    EXPECT_TRUE(pdf.contains(u"ALFA LTDA"));
    EXPECT_FALSE(this->coluna(w, 2).contains(u"NF100"));

    // From the "UN" title the origin view lists the three sources.
    w.Reabrir(this->valor("SELECT Chave2 FROM CAReceber WHERE Origem = 'UN'").toLongLong());
    w.Botao("SBOrigem")->click();
    QStringList fontes = this->coluna(w, 2);
    // Sorted because the order of the rows in the view is not what is being checked.
    fontes.sort();
    EXPECT_EQ(fontes, (QStringList{"NF010", "NF050", "NF100"}));
    // Leaving by the same button returns to the remembered title.
    w.Botao("SBOrigem")->click();
    EXPECT_EQ(w.windowTitle(), u"CAR - títulos em aberto");
    EXPECT_EQ(this->valor("SELECT Origem FROM CAReceber WHERE Chave2 = ?", {w.TituloAtual()}).toString(), u"UN");

    // The undo is offered in the origin view, so the window has to enter it again before
    // SBUnificar can mean undo.
    w.Botao("SBOrigem")->click();
    respostas.limpar();
    respostas.responder(ui::Botao::Sim);
    w.Botao("SBUnificar")->click();
    EXPECT_EQ(respostas.textos(), (QStringList{"Deseja desfazer a unificação?", "Processo realizado com sucesso"}));
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'UN'"), 0);
    // The whole seed is open again under its first Origem: the three sources, plus OUTRO and PDV,
    // which were never unified.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Recebimento IS NULL AND Origem = '0'"), 5);
    EXPECT_EQ(w.windowTitle(), u"CAR - títulos em aberto");
}

// A plain TEST, since the dialog needs no database. The date chosen differs from the one given to
// the constructor, so Data() can't pass by handing back its starting value.
TEST(DialogoUnificar, ExecutarWritesTheDateForTheCallers)
{
    TFCARUnificar d(nullptr, QDate(2026, 6, 15));
    EXPECT_EQ(d.windowTitle(), u"Parâmetros");
    d.DTPData()->setDate(QDate(2026, 7, 1));
    d.BitBtn1()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Data(), QDate(2026, 7, 1));
    salvarTela(d, "TFCARUnificar");
}

// The bank holds one instalment (slip printed, remittance sent): the undo
// from the origin view is refused naming it, and nothing changes; the
// clerk's window stays on the group.
TYPED_TEST(JanelaParcelamento, UndoOfASplitTheBankHoldsIsRefused)
{
    // The plan is saved by GravarParcelamento directly, as the dialog is not what is tested here.
    QList<receivables::Parcela> plano;
    for (const char* v : {"60,00", "40,00"}) {
        receivables::Parcela p;
        p.valor = *Currency::parse(QString::fromLatin1(v));
        p.vencimento = kHojeParcelamento.addDays(30);
        // The number is taken before the append, so the documents become NF100/1 and NF100/2.
        // Their values, 60,00 and 40,00, add up to the title's 100,00.
        p.documento = QStringLiteral("NF100/%1").arg(plano.size() + 1);
        plano << p;
    }
    const QList<qint64> novos = receivables::GravarParcelamento(this->d, this->chave("NF100"), plano);
    // Marks just the second instalment as held by the bank. The keys come back in the order of the
    // plan, so novos[1] is NF100/2, the document the refusal has to name. The date goes through
    // toDb because its stored form depends on the back-end.
    this->exec(QStringLiteral("UPDATE CAReceber SET NossoNumero = '000000123', Cobranca = ? WHERE Chave2 = ?"),
               {db::sql::toDb(this->d.backend(), db::FieldType::Date, kHojeParcelamento), novos[1]});
    TFCARBaixa w(this->d, nullptr, kHojeParcelamento);
    w.resize(1300, 700);
    ASSERT_TRUE(janelateste::Abrir(w));
    // Opened from the first instalment, which the bank does not hold: the undo has to look at the
    // whole group and not just at the title it was reached from.
    w.Reabrir(novos[0]);
    w.Botao("SBOrigem")->click();
    ASSERT_EQ(w.windowTitle(), u"CAR - título parcelado / unificado");
    RespostasRoteirizadas respostas;
    // A standing answer, not a queued one: it also serves the second undo below, after limpar.
    respostas.padrao(ui::Botao::Sim);
    w.Botao("SBParcelamento")->click();
    EXPECT_EQ(respostas.textos(), (QStringList{"Deseja desfazer o parcelamento?",
                                               "Impossível desfazer o parcelamento, o título NF100/2 foi enviado ao banco."}));
    janelateste::Foto(w, QStringLiteral("45-TFCARBaixa-desfazer-no-banco"));
    // Both instalments and the settled source are as before, so the refusal came before any write.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'PN'"), 2);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'PA' AND Recebimento IS NOT NULL"), 1);
    EXPECT_EQ(w.windowTitle(), u"CAR - título parcelado / unificado");
    // Taken out of the bank's collection, the same undo goes.
    this->exec(QStringLiteral("UPDATE CAReceber SET NossoNumero = NULL, Cobranca = NULL WHERE Chave2 = ?"), {novos[1]});
    respostas.limpar();
    // The window has not been reopened since the update, so the undo has to read the bank's
    // columns at the moment of the click.
    w.Botao("SBParcelamento")->click();
    EXPECT_EQ(respostas.ultimo(), u"Processo realizado com sucesso");
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'PN'"), 0);
}
