// The receivables window as a clerk uses it: it opens on the open titles
// with their total, "Alterar modos" walks the views with their captions,
// buttons and totals, the rows take their colours, the marked total shows,
// and the commands of later versions say so.
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Expect.h"
#include "platform/format/Formato.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/testsupport/Varredura.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UCARJuros.h"
#include "sales/TabelasVendas.h"
#include "finance/TabelasFinanceiro.h"
#include "receivables/UCARDesconto.h"
#include "receivables/UConfOperacao.h"
#include "receivables/URel_ComprovanteBaixaCAR.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Drives the receivables window TFCARBaixa through its own buttons and grid on each back-end, then
// reads the results from the grid and from the tables. Dialogs are handled in two ways: hooks such
// as ExecutarConfOperacao stand in for running the dialog, and a timer types into those that open
// modally. RespostasRoteirizadas answers the message boxes and keeps their texts. The fixture's
// titles are dated around this fixed day, which the windows receive as their today, so views and
// colours do not depend on the clock; only the interest test uses the real date.
const QDate kHojeJanela(2026, 6, 15);

}

// Fixture for the window tests. A test first fills the tables with preencher(), caixaQueBaixa() or
// its own titles, sets separarCheque() if the views matter, and only then builds the window, which
// lists the titles as it opens.
template <class B>
class JanelaCAR : public coreteste::BancoAplicacao<B> {
protected:
    JanelaCAR()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas})
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // The working folder is a temporary one that goes away with the fixture, so nothing
        // carries over from one test to the next.
        config::DefinirPastaTrabalho(pasta.path());
    }
    void TearDown() override
    {
        // The source of rights and the working folder belong to the whole process, not to the
        // fixture. Left set, the "T" for every right would reach the test that expects a refusal.
        direitos::DefinirFonte({});
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // The titles, the cash drawer and a clerk who may settle them.
    void caixaQueBaixa()
    {
        preencher();
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
        this->Entrar("CAIXA1");
        // Answers "T" whatever right is asked for. Tests that call preencher() alone do without
        // it.
        direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
    }

    void separarCheque(const QString& valor)
    {
        // Call this before building the window: "Sim" gives cheques a view of their own, "Não"
        // leaves them among the open titles, and with another value "Alterar modos" stays where it
        // is.
        ajustes->SepararChequeCAR = valor;
        ajustes.Aplicar();
    }
    config::InstalacaoTemporaria ajustes;

    // Inserts a title, filling in a due date ten days ahead (25/06/2026) and client C1 when the
    // caller gives none. A key given with a null value counts as given, which is how SEMCLI stays
    // without a client. `v` is a copy, so the defaults do not reach the caller.
    void titulo(const QString& doc, bancoteste::Valores v)
    {
        v.insert("Documento", doc);
        if (!v.contains("Vencimento")) v.insert("Vencimento", kHojeJanela.addDays(10));
        if (!v.contains("Cliente")) v.insert("Cliente", "C1");
        this->inserir("CAReceber", v);
    }

    // Writes at least one title for each view and each row colour. The due dates fix the order of
    // the open list: ATRASADO 13/06, VERMELHO 14/06, ABERTO 25/06, CHEQUE 05/07, SEMCLI 15/07.
    // Tests that use row numbers or totals depend on these dates and amounts, so a title added
    // here changes their expectations.
    void preencher()
    {
        const QDate ontem = kHojeJanela.addDays(-1);
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "DINHEIRO"}});
        // Overdue like VERMELHO, but with Acompanhamento set, so that the colour test can tell
        // which of the two wins.
        titulo("ATRASADO", {{"Vencimento", ontem.addDays(-1)}, {"Acompanhamento", "T"}, {"Valor", 200}, {"Marcar", "T"}});
        titulo("VERMELHO", {{"Vencimento", ontem}, {"Valor", 50}});
        titulo("ABERTO", {{"Valor", 1234.5}, {"Marcar", "T"}});
        titulo("CHEQUE", {{"Cheque", "123456"}, {"Valor", 300}, {"Vencimento", kHojeJanela.addDays(20)}});
        titulo("SEMCLI", {{"Cliente", QVariant()}, {"Tipo", "01"}, {"Valor", 10}, {"Vencimento", kHojeJanela.addDays(30)}});
        // From here on a title leaves the open list: through DataVendaCredito when sold, or
        // through Recebimento when settled. A settlement after the window's day goes to the future
        // view, and Origem "UA" to the unified one.
        titulo("VENDIDO", {{"DataVendaCredito", ontem}, {"Valor", 70}});
        titulo("BAIXADO", {{"Recebimento", kHojeJanela}, {"Origem", "0"}, {"Valor", 80}});
        titulo("FUTURO", {{"Recebimento", kHojeJanela.addDays(3)}, {"Origem", "0"}, {"Valor", 90}});
        titulo("UA", {{"Recebimento", ontem}, {"Origem", "UA"}, {"Valor", 30}});
    }

    // Every row of the grid's column `coluna`.
    static QStringList coluna(TFCARBaixa& w, int coluna)
    {
        // The model loads its rows in batches and rowCount() tells only those loaded so far, so
        // everything is fetched before reading.
        QAbstractItemModel* m = w.DBGCAR()->model();
        while (m->canFetchMore({})) m->fetchMore({});
        QStringList r;
        for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, coluna).data().toString();
        return r;
    }

    QTemporaryDir pasta;
};
TYPED_TEST_SUITE(JanelaCAR, bancoteste::Todos);

// Seven steps cover a cycle of six views: the seventh expects the first view again, with the same
// rows and total.
TYPED_TEST(JanelaCAR, AlterarModosWalksTheViewsWithTheirCaptionsButtonsAndTotals)
{
    this->preencher();
    // Without "Sim" the cheque view would be left out and each later step would be off by one.
    this->separarCheque("Sim");
    TFCARBaixa w(this->d, nullptr, kHojeJanela);
    struct Passo {
        QString legenda;
        QStringList documentos;
        QString total;
        bool unificarHabilitado, baixaHabilitado;
        QString dicaBaixa;
    };
    // The first total is 200,00 + 50,00 + 1.234,50 + 10,00 = 1.494,50; the cheque's 300,00 is
    // counted in its own view. Unifying is enabled only for open titles that were not sold, and
    // the settling button turns into a reversal once a view shows settled titles.
    const QList<Passo> passos = {
        {"CAR - títulos em aberto", {"ATRASADO", "VERMELHO", "ABERTO", "SEMCLI"}, "1.494,50", true, true, "Baixar título"},
        {"CAR - títulos em aberto (cheque pré datado)", {"CHEQUE"}, "300,00", true, true, "Baixar título"},
        {"CAR - títulos vendidos (em aberto)", {"VENDIDO"}, "70,00", false, true, "Baixar título"},
        {"CAR - títulos baixados", {"BAIXADO"}, "80,00", false, true, "Estornar título"},
        {"CAR - títulos baixados(data futura)", {"FUTURO"}, "90,00", false, true, "Estornar título"},
        {"CAR - títulos unificados / parcelados", {"UA"}, "30,00", false, false, "Estornar título"},
        {"CAR - títulos em aberto", {"ATRASADO", "VERMELHO", "ABERTO", "SEMCLI"}, "1.494,50", true, true, "Baixar título"},
    };
    for (int i = 0; i < passos.size(); ++i) {
        // The first step is checked without a click, since it is the view in which the window
        // opens.
        if (i > 0) w.Botao("SBAltera")->click();
        const Passo& p = passos[i];
        EXPECT_EQ(w.windowTitle(), p.legenda) << i;
        EXPECT_EQ(this->coluna(w, 2), p.documentos) << p.legenda.toStdString();
        EXPECT_EQ(w.DBEdit4()->text(), p.total) << p.legenda.toStdString();
        EXPECT_EQ(w.Botao("SBUnificar")->isEnabled(), p.unificarHabilitado) << p.legenda.toStdString();
        EXPECT_EQ(w.Botao("SBBaixa")->isEnabled(), p.baixaHabilitado) << p.legenda.toStdString();
        EXPECT_EQ(w.Botao("SBBaixa")->toolTip(), p.dicaBaixa);
        // Steps 0 to 2 are the open, cheque and sold views, and step 6 is the open view again.
        EXPECT_EQ(w.VisaoAberta(), i <= 2 || i == 6) << i;
    }
    // Settled views swap the collection column for the settlement date.
    w.Botao("SBAltera")->click();
    // Three clicks lead from the open view past the cheques and the sold titles to the settled
    // ones.
    w.Botao("SBAltera")->click();
    w.Botao("SBAltera")->click();
    EXPECT_EQ(w.DBGCAR()->model()->headerData(13, Qt::Horizontal).toString(), u"Recebido");
    EXPECT_EQ(w.DBGCAR()->model()->headerData(15, Qt::Horizontal).toString(), u"Doc. Baixa");
    // BAIXADO was received on the window's day, so this is the settlement date and not its due
    // date, 25/06/2026.
    EXPECT_EQ(this->coluna(w, 13), QStringList{"15/06/2026"});
}

// Each setting gets its own window, and the first is closed before the setting changes.
TYPED_TEST(JanelaCAR, WithoutSeparateChequesTheChequeStaysOpenAndAnyOtherValueKeepsTheView)
{
    this->preencher();
    this->separarCheque("Não");
    {
        TFCARBaixa w(this->d, nullptr, kHojeJanela);
        // The four open titles of the other test plus the cheque.
        EXPECT_EQ(this->coluna(w, 2).size(), 5);
        w.Botao("SBAltera")->click();
        // One click goes straight to the sold titles, as there is no cheque view between.
        EXPECT_EQ(w.windowTitle(), u"CAR - títulos vendidos (em aberto)");
    }
    this->separarCheque("Talvez");
    TFCARBaixa w(this->d, nullptr, kHojeJanela);
    w.Botao("SBAltera")->click();
    // An unknown value is no error: the click simply leaves the open view in place.
    EXPECT_EQ(w.windowTitle(), u"CAR - títulos em aberto");
}

TYPED_TEST(JanelaCAR, RowsTakeTheirColoursClientColumnsAndTheMarkedTotal)
{
    this->preencher();
    TFCARBaixa w(this->d, nullptr, kHojeJanela);
    const QStringList docs = this->coluna(w, 2);
    // The setting for cheques is not touched here, and the cheque is listed with the open titles,
    // hence five rows.
    ASSERT_EQ(docs.size(), 5);
    // Follow-up notes win over the overdue red.
    EXPECT_EQ(w.CorDaLinha(docs.indexOf("ATRASADO"), false), QColor(Qt::darkGreen));
    EXPECT_EQ(w.CorDaLinha(docs.indexOf("VERMELHO"), false), QColor(Qt::red));
    // A title not yet due and without notes has no colour of its own, which the window reports as
    // an invalid QColor. With the second argument true the same row gives white.
    EXPECT_FALSE(w.CorDaLinha(docs.indexOf("ABERTO"), false).isValid());
    EXPECT_EQ(w.CorDaLinha(docs.indexOf("ABERTO"), true), QColor(Qt::white));
    // A title without client shows its receipt type.
    const int semCli = docs.indexOf("SEMCLI");
    // Columns 9 and 10 normally show the client's code and name. For SEMCLI they fall back to its
    // Tipo "01" and the description of that payment method.
    EXPECT_EQ(this->coluna(w, 9)[semCli], u"01");
    EXPECT_EQ(this->coluna(w, 10)[semCli], u"DINHEIRO");
    EXPECT_EQ(this->coluna(w, 10)[docs.indexOf("ABERTO")], u"ALFA LTDA");
    // ATRASADO and ABERTO are marked: 200,00 + 1.234,50 = 1.434,50. raw() counts ten-thousandths,
    // hence 14345000.
    EXPECT_EQ(w.TotalMarcado().raw(), 14345000);
    EXPECT_EQ(w.MMarcados()->toPlainText(), formato::FormatFloat("R$ #,##0.00", Currency::fromCents(143450)));
}

// Who wrote the title shows whole in "Auditoria", the bank return's name
// included, and from its start.
TYPED_TEST(JanelaCAR, TheAuditBoxShowsTheWritersNameWhole)
{
    this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}});
    this->titulo("RETORNO", {{"Valor", 100}, {"Responsavel", "Cobrança automática"}});
    TFCARBaixa w(this->d, nullptr, kHojeJanela);
    // Whether a text is cut depends on the width, so the size is fixed before the window opens.
    w.resize(1269, 700);
    ASSERT_TRUE(janelateste::Abrir(w));
    auto* auditoria = w.findChild<QLineEdit*>(QStringLiteral("DBEAuditoria"));
    ASSERT_TRUE(auditoria);
    EXPECT_EQ(auditoria->text(), u"Cobrança automática");
    // With the cursor at 0 the box shows the beginning of a text longer than itself, not its end.
    EXPECT_EQ(auditoria->cursorPosition(), 0);
    // The search starts at the box's parent, so its neighbours there must not be cut either.
    const QList<varredura::Achado> cortados = varredura::TextosCortados(auditoria->parentWidget());
    EXPECT_TRUE(cortados.isEmpty()) << varredura::Listar(cortados).toStdString();
}

TYPED_TEST(JanelaCAR, SelectionInGridOrderAndCommandsNotYetAvailable)
{
    this->preencher();
    TFCARBaixa w(this->d, nullptr, kHojeJanela);
    ASSERT_TRUE(janelateste::Abrir(w));
    // With no row picked, the selection is the current title alone.
    const QList<qint64> atual = w.Selecao();
    ASSERT_EQ(atual.size(), 1);
    EXPECT_EQ(atual.first(), w.TituloAtual());
    QAbstractItemModel* m = w.DBGCAR()->model();
    auto* sel = w.DBGCAR()->selectionModel();
    // Row 3 is picked before row 1 to show that the order of the clicks does not count. Select
    // adds rows without clearing the others. Once rows are picked, the current title is no longer
    // added by itself: the result below holds just these two.
    sel->select(m->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(m->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Rows 1 and 3 of the due-date order, in that order whatever the clicks' order.
    auto chave = [&](const char* doc) {
        return this->valor("SELECT Chave2 FROM CAReceber WHERE Documento = ?", {QString::fromLatin1(doc)}).toLongLong();
    };
    const QList<qint64> escolhidos = w.Selecao();
    EXPECT_EQ(escolhidos, (QList<qint64>{chave("VERMELHO"), chave("CHEQUE")}));
    const qint64 segundo = chave("CHEQUE");
    // Reopening on a title makes it current again.
    w.Reabrir(segundo);
    EXPECT_EQ(w.TituloAtual(), segundo);

    RespostasRoteirizadas respostas;
    for (const char* b : {"SBCobrancaAut", "SBEMail"}) {
        // Cleared for each button, so that the second cannot pass on the first one's message.
        respostas.limpar();
        w.Botao(b)->click();
        EXPECT_EQ(respostas.ultimo(), comandos::MensagemIndisponivel) << b;
    }
}

// The clerk settles one title whole, then two titles with less than their
// total and a voucher, then reverses the first settlement with a reason.
TYPED_TEST(JanelaCAR, ClerkSettlesOneThenASelectionPartlyPrintsTheVoucherAndReverses)
{
    this->caixaQueBaixa();
    TFCARBaixa w(this->d, nullptr, kHojeJanela);
    ASSERT_TRUE(janelateste::Abrir(w));
    auto chave = [&](const char* doc) {
        return this->valor("SELECT Chave2 FROM CAReceber WHERE Documento = ?", {QString::fromLatin1(doc)}).toLongLong();
    };

    // The dialog as the clerk fills it: the amount and the voucher box.
    QString valor;
    bool comprovante = false;
    QStringList amostra;
    // Stands in for running the dialog. It notes the amount proposed, types over it and confirms;
    // its return value tells the window whether there is a result. `valor` and `comprovante` are
    // captured by reference, so each step below sets them before clicking.
    w.ExecutarConfOperacao = [&](TFConfOperacao& dlg) {
        dlg.DTPData->setDate(kHojeJanela);
        amostra << dlg.EValor->text();
        dlg.EValor->setText(valor);
        dlg.EObservacoes->setText(QStringLiteral("balcão"));
        dlg.CBComprovante->setChecked(comprovante);
        // Pictures are saved only when this variable names a folder; the checks do not depend on
        // them.
        if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
            dlg.show();
            dlg.grab().save(QString::fromLocal8Bit(pasta) + QStringLiteral("/34-TFConfOperacao.png"));
        }
        dlg.BBOKClick();
        return dlg.Resultado().has_value();
    };
    QStringList impresso;
    QString numero;
    // Takes the voucher in place of the printer and keeps its number and text lines for the
    // checks.
    w.ImprimirComprovanteBaixa = [&](TFRel_ComprovanteBaixaCAR& r) {
        numero = r.QRLNumeracao->caption;
        impresso = r.textLines();
        if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
            r.renderPage(0, 96).save(QString::fromLocal8Bit(pasta) + QStringLiteral("/34-ComprovanteBaixaCAR.png"));
    };

    // 1. One title, whole.
    w.Reabrir(chave("ABERTO"));
    valor = QStringLiteral("R$ 1.234,50");
    RespostasRoteirizadas respostas;
    w.Botao("SBBaixa")->click();
    EXPECT_EQ(amostra.last(), u"R$ 1.234,50");
    // The amount typed equals the total, so no question about a partial settlement may appear.
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
    EXPECT_FALSE(this->coluna(w, 2).contains("ABERTO"));
    // Caixa.Chave3 holds the title's Chave2; the reversal in step 3 must remove this same row.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Chave3 = ?", {chave("ABERTO")}), 1);
    EXPECT_TRUE(w.DBGCAR()->hasFocus());

    // 2. Two titles with 220,00 of 250,00: the second splits, the voucher prints.
    QAbstractItemModel* m = w.DBGCAR()->model();
    // Read again because ABERTO has left the list and the rows below it moved up.
    const QStringList docs = this->coluna(w, 2);
    auto* sel = w.DBGCAR()->selectionModel();
    sel->select(m->index(docs.indexOf("ATRASADO"), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(m->index(docs.indexOf("VERMELHO"), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The 200,00 of ATRASADO are covered whole. The other 20,00 go to VERMELHO's 50,00, which
    // leaves 30,00 of it open.
    valor = QStringLiteral("220,00");
    comprovante = true;
    // The answer has to be queued before the click, as the question comes up while the click is
    // being handled.
    respostas.responder(ui::Botao::Sim);
    w.Botao("SBBaixa")->click();
    EXPECT_EQ(respostas.ultimo(), u"Confirma a baixa parcial ?");
    EXPECT_EQ(amostra.last(), u"R$ 250,00");
    EXPECT_EQ(numero, u"00001");
    EXPECT_TRUE(impresso.join(u'\n').contains(u"220,00")) << impresso.join(u'\n').toStdString();
    EXPECT_TRUE(impresso.join(u'\n').contains(u"balcão"));
    // The open part becomes a title of its own with Origem "PN", not yet received.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'PN' AND Recebimento IS NULL"), 1);
    EXPECT_TRUE(this->coluna(w, 2).contains("VERMELHO"));   // the open remainder
    // After settling, the two picked rows must not remain picked; the next command would otherwise
    // act on whatever rows now stand there.
    EXPECT_TRUE(w.DBGCAR()->selectionModel()->selectedRows().size() <= 1);

    // 3. The settled view: reverse the first settlement with a reason.
    w.Botao("SBAltera")->click();
    // Two clicks are enough from the open view, since the cheques have no view of their own here.
    w.Botao("SBAltera")->click();
    ASSERT_EQ(w.windowTitle(), u"CAR - títulos baixados");
    w.Reabrir(chave("ABERTO"));
    ASSERT_EQ(w.TituloAtual(), chave("ABERTO"));
    respostas.limpar();
    // Answers are used in the order given: first the "Sim" to the reversal, then the reason typed
    // into the next box.
    respostas.responder(ui::Botao::Sim);
    respostas.responder(ui::Botao::OK, QStringLiteral("valor errado"));
    w.Botao("SBBaixa")->click();
    EXPECT_EQ(respostas.textos().first(), u"Estornar este título");
    // A reversal undoes both sides, the title's Recebimento and its cash entry, and keeps the
    // reason in LogSeguranca.Funcao.
    EXPECT_TRUE(this->valor("SELECT Recebimento FROM CAReceber WHERE Documento = 'ABERTO'").isNull());
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Chave3 = ?", {chave("ABERTO")}), 0);
    EXPECT_EQ(this->valor("SELECT Funcao FROM LogSeguranca WHERE Operacao = 'Estornando'").toString(), u"valor errado");
    EXPECT_FALSE(this->coluna(w, 2).contains("ABERTO"));
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        w.grab().save(QString::fromLocal8Bit(pasta) + QStringLiteral("/34-TFCARBaixa-baixados.png"));

    // A reversal of a consumed title is refused: the split source is "PA".
    w.Botao("SBAltera")->click();
    // From the settled titles, past those with a future date, to the unified and split ones.
    w.Botao("SBAltera")->click();
    ASSERT_EQ(w.windowTitle(), u"CAR - títulos unificados / parcelados");
    EXPECT_FALSE(w.Botao("SBBaixa")->isEnabled());
}

// A discount typed with three places ("1,500") on a title of 100,00: the
// dialog refuses it with its message and stays open, and nothing of the
// title or the cash book changes while it waits or when the clerk gives up;
// corrected to "1,50" on the amount shown, the title is settled for 98,50
// with a discount of 1,50.
TYPED_TEST(JanelaCAR, ADiscountWithMorePlacesThanCentsIsRefusedAndNothingIsWritten)
{
    this->caixaQueBaixa();
    // The discount is booked on this account, which the dialog's account choice below returns.
    this->inserir("Despesas", {{"Despesa", "3.9"}, {"Descricao", "Descontos"}, {"Movimento", "T"}, {"TipoDespesa", "F"}});
    // The cash entries of this settlement carry the title's Chave in Chave2, so a Chave of its own
    // lets the test count them.
    this->titulo("CEM", {{"Chave", "00100"}, {"Valor", 100}});
    const qint64 cem = this->valor("SELECT Chave2 FROM CAReceber WHERE Documento = 'CEM'").toLongLong();
    TFCARBaixa w(this->d, nullptr, kHojeJanela);
    ASSERT_TRUE(janelateste::Abrir(w));
    // Amount and settlement date in one text, so a single comparison covers both. An unsettled
    // title ends in "|" with nothing after it.
    const auto titulo = [&] {
        return this->valor("SELECT Valor FROM CAReceber WHERE Chave2 = ?", {cem}).toString() + u'|'
               + this->valor("SELECT Recebimento FROM CAReceber WHERE Chave2 = ?", {cem}).toString();
    };
    const QString antes = titulo();
    const int caixaAntes = this->contar("SELECT COUNT(*) FROM Caixa");

    // Typed as the clerk types: over what the box shows, a key at a time.
    const auto digitar = [](QLineEdit* e, const QString& texto) {
        // Focus and single keys go through the box's own handling of input, which setText() would
        // pass by.
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        QTest::keyClicks(e, texto);
    };
    RespostasRoteirizadas respostas;
    // The hook runs twice: first the clerk gives up after the refusal, then `corrigir` makes the
    // second run type the discount again.
    bool corrigir = false;
    QStringList recusas;
    w.ExecutarConfOperacao = [&](TFConfOperacao& dlg) {
        dlg.EscolherPlanoContas = [] { return std::optional<QString>(QStringLiteral("3.9")); };
        dlg.DTPData->setDate(kHojeJanela);
        dlg.show();
        dlg.activateWindow();
        (void)QTest::qWaitForWindowActive(&dlg);
        // The first run types the net amount itself; the second leaves the amount the dialog
        // proposes, and there the discount is taken off it.
        if (!corrigir) digitar(dlg.EValor, QStringLiteral("98,50"));
        EXPECT_EQ(dlg.EValor->text(), corrigir ? u"R$ 100,00" : u"98,50");
        digitar(dlg.EDesconto, QStringLiteral("1,500"));
        // Cleared just before the click, so `recusas` holds only what this confirmation said.
        respostas.limpar();
        QTest::mouseClick(dlg.BBOK, Qt::LeftButton);
        recusas = respostas.textos();
        // A refusal leaves no result, puts the clerk back in the box at fault and keeps the text
        // as typed.
        EXPECT_FALSE(dlg.Resultado());
        EXPECT_EQ(dlg.focusWidget(), dlg.EDesconto);
        EXPECT_EQ(dlg.EDesconto->text(), u"1,500");
        // Nothing is written while the dialog waits for the correction.
        EXPECT_EQ(titulo(), antes);
        EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa"), caixaAntes);
        if (!corrigir) {
            // Giving up leaves the dialog without a result, so the window has nothing to settle.
            QTest::mouseClick(dlg.BBCancelar, Qt::LeftButton);
            return dlg.Resultado().has_value();
        }
        // Typed without selecting first: this works only because the refusal leaves the old text
        // selected. Otherwise the keys would be added to "1,500".
        QTest::keyClicks(dlg.EDesconto, QStringLiteral("1,50"));
        respostas.limpar();
        QTest::mouseClick(dlg.BBOK, Qt::LeftButton);
        EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
        return dlg.Resultado().has_value();
    };

    w.Reabrir(cem);
    ASSERT_EQ(w.TituloAtual(), cem);
    w.Botao("SBBaixa")->click();
    EXPECT_EQ(recusas, QStringList{QStringLiteral("Valor dos descontos inválido")});
    EXPECT_EQ(titulo(), antes);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa"), caixaAntes);

    corrigir = true;
    w.Reabrir(cem);
    w.Botao("SBBaixa")->click();
    EXPECT_EQ(recusas, QStringList{QStringLiteral("Valor dos descontos inválido")});
    // 100,00 − 1,50 = 98,50: the title keeps the net amount.
    EXPECT_EQ(this->valor("SELECT Valor FROM CAReceber WHERE Chave2 = ?", {cem}).toDouble(), 98.5);
    EXPECT_FALSE(this->valor("SELECT Recebimento FROM CAReceber WHERE Chave2 = ?", {cem}).isNull());
    // The discount's two rows and the receipt.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Chave2 = '00100' AND Despesa = 'AU' AND Valor = 1.5"), 1);
    // The two discount rows, 1,50 under "AU" and −1,50 under the account, cancel each other, so
    // the three rows add up to the 98,50 received.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Chave2 = '00100' AND Despesa = '3.9' AND Valor = -1.5"), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Chave3 = ? AND Valor = 98.5", {cem}), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Chave2 = '00100'"), 3);
}

// "Acrés./Desc." typed as the clerk types, on a title of 20,00: an amount of
// more places than a title keeps ("0,005") or with a sign ("-3", the kind
// carries it) is refused naming the text and the box, the typing staying in
// the dialog, and nothing changes; "0,50" as "Desconto" leaves the title at
// 19,50 in the database and on the grid, and the cash book's two rows say
// 0,50 each way, so title and cash book agree to the cent.
TYPED_TEST(JanelaCAR, AnAdjustmentIsTypedInCentsWithoutASignAndTitleGridAndCashBookAgree)
{
    this->caixaQueBaixa();
    this->inserir("Despesas", {{"Despesa", "3.9"}, {"Descricao", "DESCONTOS"}, {"Movimento", "T"}, {"TipoDespesa", "F"}});
    this->titulo("VINTE", {{"Chave", "00200"}, {"Valor", 20}});
    const qint64 vinte = this->valor("SELECT Chave2 FROM CAReceber WHERE Documento = 'VINTE'").toLongLong();
    TFCARBaixa w(this->d, nullptr, kHojeJanela);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.Reabrir(vinte);
    ASSERT_EQ(w.TituloAtual(), vinte);
    // The column is read as a number and brought to Currency, so the comparison does not depend on
    // how a back-end writes 19,5 as text.
    const auto valorTitulo = [&] {
        return Currency::fromDouble(this->valor("SELECT Valor FROM CAReceber WHERE Chave2 = ?", {vinte}).toDouble());
    };

    RespostasRoteirizadas respostas;
    QStringList recusas, ficou;
    // Typed in this order into the same open dialog; the first five are refused and the last is
    // accepted. 922337203685478 is just above 922337203685477,5807, the most that 64 bits can hold
    // with four decimals. Both ways of writing zero get a message of their own.
    const QStringList digitados{QStringLiteral("0,005"), QStringLiteral("-3"), QStringLiteral("922337203685478"),
                                QStringLiteral("0"), QStringLiteral("0,00"), QStringLiteral("0,50")};
    // The click on SBDesconto does not return while the dialog is open. The typing is therefore
    // done from a timer, which keeps firing inside the dialog's own event loop.
    QTimer vigia;
    vigia.setInterval(20);
    bool ocupado = false;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<TFCARDesconto*>(QApplication::activeModalWidget());
        // Waiting and typing below process events, so the timer can fire again in the middle of
        // this function. `ocupado` turns those calls away, and so does a moment with no adjustment
        // dialog showing.
        if (ocupado || !dlg || !dlg->isVisible()) return;
        ocupado = true;
        (void)QTest::qWaitForWindowExposed(dlg, 1000);
        // The other fields are filled in correctly first, so that a refusal can only be about the
        // amount.
        dlg->EMotivo->setFocus();
        QTest::keyClicks(dlg->EMotivo, QStringLiteral("pago antes"));
        dlg->CBPlanoContas->setCurrentText(QStringLiteral("DESCONTOS"));
        dlg->CBTipo->setCurrentText(QStringLiteral("Desconto"));
        for (const QString& texto : digitados) {
            dlg->EDesconto->setFocus(Qt::TabFocusReason);
            dlg->EDesconto->selectAll();
            QTest::keyClicks(dlg->EDesconto, texto);
            respostas.limpar();
            QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
            // A result means that the text was accepted. The loop stops before noting it, so both
            // lists hold refusals only.
            if (dlg->Resultado()) break;
            recusas << respostas.textos();
            ficou << dlg->EDesconto->text();
            if (ficou.size() == 1) janelateste::Foto(*dlg, QStringLiteral("34-TFCARDesconto-recusado"));
            // Nothing is written while the dialog waits for the correction.
            EXPECT_EQ(valorTitulo(), Currency::fromInt(20));
            EXPECT_TRUE(dlg->EDesconto->hasFocus());
        }
        ocupado = false;
    });
    vigia.start();
    QTest::mouseClick(w.Botao("SBDesconto"), Qt::LeftButton);
    vigia.stop();

    EXPECT_EQ(recusas, (QStringList{QStringLiteral("'0,005' não é um valor válido para Valor."),
                                    QStringLiteral("'-3' não é um valor válido para Valor."),
                                    QStringLiteral("'922337203685478' não é um valor válido para Valor."),
                                    MensagemAjusteZero, MensagemAjusteZero}));
    EXPECT_EQ(ficou, digitados.mid(0, 5));
    // 20,00 − 0,50 = 19,50. The five refused texts must not have taken anything off as well.
    EXPECT_EQ(valorTitulo(), Currency::fromCents(1950));
    // "Desconto" writes a pair: 0,50 under "AU" with Debito "F", and −0,50 under the chosen
    // account with Debito "T". The count below shows that there is no third row.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Chave2 = '00200' AND Despesa = 'AU' AND Debito = 'F' AND Valor = 0.5"), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Chave2 = '00200' AND Despesa = '3.9' AND Debito = 'T' AND Valor = -0.5"), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Chave2 = '00200'"), 2);
    // The grid shows the title as stored.
    w.Reabrir(vinte);
    // Reabrir makes the title current, so its row is the grid's current one; column 11 is the
    // amount.
    const int linha = w.DBGCAR()->currentIndex().row();
    ASSERT_GE(linha, 0);
    EXPECT_EQ(w.DBGCAR()->model()->index(linha, 11).data().toString(), formato::FormatFloat(QStringLiteral("#,##0.00"), Currency::fromCents(1950)));
}

// The interest dialog typed as the clerk types it: a negative rate, fine or
// daily amount and a rate of 1000 % are refused with the box's name and
// nothing is charged; the rate typed right charges a title of what the
// dialog showed, and the list shows it.
TYPED_TEST(JanelaCAR, InterestIsNeverNegativeAndTheRateIsAPercentage)
{
    // The client of the title, whom the interest title is written for too.
    this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}});
    // Dated from the real day and not from kHojeJanela: the dialog's result below counts the ten
    // days up to today.
    this->titulo("ATRASO", {{"Chave", "00300"}, {"Valor", 1000}, {"Vencimento", QDate::currentDate().addDays(-10)}});
    const qint64 atrasado = this->valor("SELECT Chave2 FROM CAReceber WHERE Documento = 'ATRASO'").toLongLong();
    TFCARBaixa w(this->d, nullptr, kHojeJanela);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.Reabrir(atrasado);
    ASSERT_EQ(w.TituloAtual(), atrasado);
    RespostasRoteirizadas respostas;
    // One refusal: the box typed into, the text, the button that reads it and the message. EMora
    // is tried with both BitBtn3 and BitBtn4, as each of them has to refuse it.
    struct Caso {
        const char* caixa;
        const char* texto;
        const char* botao;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"ETaxa", "-3", "BitBtn2", "'-3' não é um valor válido para Taxa %."},
        {"ETaxa", "1000", "BitBtn2", "'1000' não é um valor válido para Taxa %."},
        {"EMulta", "-50", "BitBtn2", "'-50' não é um valor válido para Multa (%)."},
        {"EMora", "-5", "BitBtn3", "'-5' não é um valor válido para Mora ($)."},
        {"EMora", "-5", "BitBtn4", "'-5' não é um valor válido para Mora ($)."},
    };
    QStringList recusas, esperadas, juros;
    QTimer vigia;
    vigia.setInterval(20);
    bool ocupado = false;
    // Same method as in the adjustment test: the modal dialog is served from a timer, and
    // `ocupado` keeps a second call out.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<TFCARJuros*>(QApplication::activeModalWidget());
        if (ocupado || !dlg || !dlg->isVisible()) return;
        ocupado = true;
        (void)QTest::qWaitForWindowExposed(dlg, 1000);
        for (const Caso& c : casos) {
            // Emptied before each case, so the bad text of the previous one cannot cause the
            // refusal.
            for (QLineEdit* e : {dlg->ETaxa, dlg->EMulta, dlg->EMora}) e->clear();
            auto* caixa = dlg->findChild<QLineEdit*>(QLatin1String(c.caixa));
            // A valid rate goes in when another box is being tried, so that only that box can be
            // refused.
            if (caixa != dlg->ETaxa) QTest::keyClicks(dlg->ETaxa, QStringLiteral("3"));
            caixa->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(caixa, QString::fromLatin1(c.texto));
            respostas.limpar();
            QTest::mouseClick(dlg->findChild<QPushButton*>(QLatin1String(c.botao)), Qt::LeftButton);
            recusas << respostas.textos();
            esperadas << QString::fromUtf8(c.mensagem);
            // The interest box is noted after each refusal; it must still be empty, showing that
            // nothing was calculated.
            juros << dlg->EJuros->text().trimmed();
            if (recusas.size() == 1) janelateste::Foto(*dlg, QStringLiteral("35-TFCARJuros-recusado"));
        }
        // Rate 3 %, ten days late on 1000,00: 10,00.
        for (QLineEdit* e : {dlg->ETaxa, dlg->EMulta, dlg->EMora}) e->clear();
        QTest::keyClicks(dlg->ETaxa, QStringLiteral("3"));
        // BitBtn2 calculates: 3 % of 1000,00 is 30,00 for thirty days, so ten days give 10,00.
        // BitBtn1 then confirms, and that writes the title.
        QTest::mouseClick(dlg->BitBtn2, Qt::LeftButton);
        juros << dlg->EJuros->text().trimmed();
        QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
        ocupado = false;
    });
    vigia.start();
    QTest::mouseClick(w.Botao("SBAtualizar"), Qt::LeftButton);
    vigia.stop();
    EXPECT_EQ(recusas, esperadas);
    EXPECT_EQ(juros, (QStringList{QString(), QString(), QString(), QString(), QString(), QStringLiteral("10,00")}));
    // One interest title in all, and the next count shows that it is the one of 10,00; a refused
    // case that had written something would raise the first count.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'JU'"), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'JU' AND Valor = 10"), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Valor < 0"), 0);
}

TYPED_TEST(JanelaCAR, TwoWorkstationsSettleTheSameTitleTheSecondIsToldAndSeesItGone)
{
    this->caixaQueBaixa();
    // A second connection to the same database plays the other workstation.
    std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    const qint64 aberto = this->valor("SELECT Chave2 FROM CAReceber WHERE Documento = 'ABERTO'").toLongLong();
    {
        // Both windows list the title open; the first settles it, then the
        // second, whose grid still shows it, tries the same.
        TFCARBaixa primeira(this->d, nullptr, kHojeJanela);
        TFCARBaixa segunda(*outra, nullptr, kHojeJanela);
        ASSERT_TRUE(janelateste::Abrir(primeira));
        ASSERT_TRUE(janelateste::Abrir(segunda));
        // Both windows stand on the title before either settles it; this is what makes the second
        // one's list out of date.
        for (TFCARBaixa* w : {&primeira, &segunda}) {
            w->Reabrir(aberto);
            ASSERT_EQ(w->TituloAtual(), aberto);
            w->ExecutarConfOperacao = [](TFConfOperacao& dlg) {
                dlg.DTPData->setDate(kHojeJanela);
                dlg.BBOKClick();
                return dlg.Resultado().has_value();
            };
        }
        RespostasRoteirizadas respostas;
        primeira.Botao("SBBaixa")->click();
        EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
        // The first window's settlement does not reach the second's grid by itself, so the clerk
        // there can still try.
        EXPECT_TRUE(this->coluna(segunda, 2).contains("ABERTO"));
        segunda.Botao("SBBaixa")->click();
        EXPECT_EQ(respostas.ultimo(), db::staleMessage());
        // Refreshed: the title is gone from the second grid too.
        EXPECT_FALSE(this->coluna(segunda, 2).contains("ABERTO"));
        // The refused attempt must leave no second cash entry for the same money.
        EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Chave3 = ?", {aberto}), 1);
    }
    // The block above has destroyed the window that uses this connection. Its cached statements
    // are dropped next, and only then is it closed.
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

TYPED_TEST(JanelaCAR, WithoutTheCommissionRightSBBaixaRefuses)
{
    // preencher() and not caixaQueBaixa(): no source of rights is set, so the clerk has none.
    this->preencher();
    TFCARBaixa w(this->d, nullptr, kHojeJanela);
    bool aberto = false;
    // Records whether the dialog was reached at all; the refusal has to come before it, not after
    // the clerk has filled it in.
    w.ExecutarConfOperacao = [&](TFConfOperacao&) { return aberto = true; };
    RespostasRoteirizadas respostas;
    w.Botao("SBBaixa")->click();
    EXPECT_EQ(respostas.ultimo(), direitos::MensagemSemPermissao);
    EXPECT_FALSE(aberto);
}

TEST(RegistroCAR, TheWindowAndTheOperationChoiceAreRegistered)
{
    coreteste::ComandosRegistrados r(receivables::RegistrarJanelas, {"TFCARBaixa", "TFConfOperacao2"});
    EXPECT_TRUE(comandos::Registrado("TFCARBaixa"));
    EXPECT_TRUE(comandos::Registrado("TFConfOperacao2"));
}
