// The contracts window as a clerk uses it: two titles typed in a row with
// Enter through the grid and the drop-downs, the filters and the total, the
// search, settlement of marked titles with the voucher, the settled view and
// the reversal, and closing with a title being typed.
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/format/Formato.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UContratos.h"
#include "receivables/UConfOperacao.h"
#include "stock/TabelasEstoque.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// One fixed due date for the typed titles and the date filter, so the results do not depend on the
// day the test runs.
const QDate kVencJanela(2026, 7, 10);

}

template <class B>
class JanelaContratos : public coreteste::BancoAplicacao<B> {
protected:
    JanelaContratos()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        config::DefinirPastaTrabalho(pasta.path());
        this->Entrar(QStringLiteral("ANA"));
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C2"}, {"Nome", "BETA SA"}});
        // Stored so that the drop-down has a client to leave out; P1, a product that is no
        // service, does the same for the service list. Both lists are expected to show 2 entries
        // out of 3.
        this->inserir("Cad_Clientes", {{"Cliente", "AUTO"}, {"Nome", "CONSUMIDOR"}});
        this->inserir("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "MONITORAMENTO"}, {"Servico", "T"}});
        this->inserir("Cad_Produtos", {{"Produto", "S2"}, {"Descricao", "RASTREAMENTO"}, {"Servico", "T"}});
        this->inserir("Cad_Produtos", {{"Produto", "P1"}, {"Descricao", "PNEU"}, {"Servico", "F"}});
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
        this->inserir("Cad_Vendedor", {{"Vendedor", "V1"}, {"Nome", "CARLOS"}});
    }
    void TearDown() override
    {
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // Types a cell as the clerk does: the cell, the text, Enter.
    void digitar(TFContratos& w, int coluna, const QString& texto)
    {
        // The cell is not chosen here: Enter moves the cursor on, and the assertion checks that it
        // landed on the expected column. Calls must therefore follow the grid's column order. With
        // an empty text the cell is left as it is and only Enter is pressed. A failed ASSERT
        // leaves this helper, not the calling test.
        ui::GradeEdicao* g = w.DBGContratos;
        const int linha = g->currentIndex().row();
        ASSERT_EQ(g->currentIndex().column(), coluna);
        if (!texto.isEmpty()) { ASSERT_TRUE(g->Digitar(linha, coluna, texto)) << coluna; }
        janelateste::tecla(g, Qt::Key_Return);
    }
    // One title typed through the first ten columns; Enter past the tenth.
    void tituloDigitado(TFContratos& w, const QString& doc, const QString& valor, const QString& cliente,
                        const QString& servico)
    {
        digitar(w, TFContratos::CVencimento, kVencJanela.toString(QStringLiteral("dd/MM/yyyy")));
        // Issued 30 days before the due date, so 10 June 2026 for 10 July 2026.
        digitar(w, TFContratos::CEmissao, kVencJanela.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")));
        digitar(w, TFContratos::CDocumento, doc);
        digitar(w, TFContratos::CNFSe, QString());
        digitar(w, TFContratos::CServico, servico);
        digitar(w, TFContratos::CValor, valor);
        digitar(w, TFContratos::CCliente, cliente);
        digitar(w, TFContratos::CPortador, QStringLiteral("01"));
        digitar(w, TFContratos::CVendedor, QStringLiteral("V1"));
        // Enter on this last cell posts the title and opens a new one. After a call the dataset is
        // in insert mode again, and the next call can begin at once with the due date.
        digitar(w, TFContratos::CComissao, QStringLiteral("5"));
    }
    // Asks the cell's delegate for its text, as the grid does when painting. The model holds the
    // code, such as "C1", while the clerk sees "ALFA LTDA"; reading the model alone would miss a
    // broken lookup.
    QString texto(TFContratos& w, int linha, int coluna)
    {
        const QModelIndex i = w.Modelo().index(linha, coluna);
        auto* del = static_cast<QStyledItemDelegate*>(w.DBGContratos->itemDelegateForIndex(i));
        return del->displayText(i.data(), QLocale());
    }
    // Replaces the settlement dialog by one that confirms at once with the full amount. Each call
    // adds its total to the list, so the length tells how often the dialog was asked for. Only the
    // pointer is captured: the list must live as long as the window may call the handler.
    void baixa(TFContratos& w, QList<Currency>* totais)
    {
        w.MostrarDialogoBaixa = [totais](QWidget*, Currency total) {
            totais->append(total);
            receivables::ParametrosBaixaContrato p;
            p.data = QDateTime(kVencJanela, QTime(0, 0));
            p.operacao = QStringLiteral("01");
            p.documento = QStringLiteral("DEP-1");
            p.imprimirComprovante = true;
            p.valorConfirmado = total;
            return std::optional<receivables::ParametrosBaixaContrato>(p);
        };
    }
    QTemporaryDir pasta;
};
TYPED_TEST_SUITE(JanelaContratos, bancoteste::Todos);

TYPED_TEST(JanelaContratos, DigitaDoisTitulosFiltraLocalizaBaixaEEstorna)
{
    RespostasRoteirizadas respostas;
    // Yes is the standing answer, so questions met on the way, such as the one before a reversal,
    // do not hold up the run.
    respostas.padrao(ui::Botao::Sim);
    TFContratos w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Contratos - títulos em aberto"));
    EXPECT_EQ(w.CBClientes->count(), 2);   // "AUTO" is no client to pick
    EXPECT_EQ(w.CBServicos->count(), 2);   // services only
    EXPECT_EQ(w.CBClientes->currentText(), QStringLiteral("ALFA LTDA"));

    // Two titles in a row: Enter past the tenth column of the first one
    // posts it and opens the next.
    w.Incluir();
    // The key is there as soon as the new title is opened, before anything has been typed.
    EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("00001"));
    this->tituloDigitado(w, QStringLiteral("D1"), QStringLiteral("150,00"), QStringLiteral("C1"), QStringLiteral("S1"));
    EXPECT_EQ(w.TContratos.state(), db::State::Insert);
    // This value is typed with a point and without the second decimal, the first with a comma.
    // Both are accepted: 150.00 + 250.50 gives the total of 400.50 below.
    this->tituloDigitado(w, QStringLiteral("D2"), QStringLiteral("250.5"), QStringLiteral("C2"), QStringLiteral("S2"));
    // The third row opened by Enter is left empty.
    EXPECT_EQ(w.TContratos.state(), db::State::Insert);
    w.Cancelar();
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos"), 2);
    EXPECT_EQ(this->valor("SELECT Chave FROM Contratos WHERE Documento = 'D2'").toString(), QStringLiteral("00002"));
    EXPECT_EQ(this->valor("SELECT Cliente FROM Contratos WHERE Documento = 'D1'").toString(), QStringLiteral("C1"));
    EXPECT_EQ(this->valor("SELECT Servico FROM Contratos WHERE Documento = 'D2'").toString(), QStringLiteral("S2"));
    EXPECT_EQ(this->valor("SELECT Vendedor01 FROM Contratos WHERE Documento = 'D2'").toString(), QStringLiteral("V1"));
    EXPECT_EQ(this->valor("SELECT Acompanhamento FROM Contratos WHERE Documento = 'D1'").toString(), QStringLiteral("F"));
    EXPECT_EQ(w.Modelo().linhasGravadas(), 2);
    EXPECT_EQ(this->texto(w, 0, TFContratos::CCliente), QStringLiteral("ALFA LTDA"));
    EXPECT_EQ(this->texto(w, 1, TFContratos::CServico), QStringLiteral("RASTREAMENTO"));
    // The expected text is built with the program's own formatter, so the comparison does not
    // depend on the separators in use.
    EXPECT_EQ(w.ETotal->text(), formato::FormatFloat(QStringLiteral("R$ #,##0.00"), Currency::fromCents(40050)));

    // Client filter, then the service filter releases nothing of the client
    // group; a new client in the list drops the client part.
    w.CBClientes->setCurrentIndex(w.CBClientes->findText(QStringLiteral("BETA SA")));
    w.SBCliente->click();
    EXPECT_EQ(w.Modelo().linhasGravadas(), 1);
    EXPECT_EQ(w.Total(), Currency::fromCents(25050));
    w.CBServicos->setCurrentIndex(w.CBServicos->findText(QStringLiteral("MONITORAMENTO")));
    // The two filters apply together. D1 is ALFA with MONITORAMENTO and D2 is BETA with
    // RASTREAMENTO, so BETA with MONITORAMENTO matches neither.
    w.SBFiltro->click();
    EXPECT_EQ(w.Modelo().linhasGravadas(), 0);
    EXPECT_EQ(w.Total(), Currency());
    // The date filter releases the service filter of its group.
    w.DTPInicio->setDate(kVencJanela);
    w.DTPFinal->setDate(kVencJanela);
    w.SBFiltrar->click();
    EXPECT_FALSE(w.SBFiltro->isChecked());
    // Both titles fall due on that day, but the client filter still holds BETA, which leaves D2
    // alone.
    EXPECT_EQ(w.Modelo().linhasGravadas(), 1);
    w.DTPFinal->setDate(kVencJanela.addDays(-1));   // a changed date drops the date part
    EXPECT_FALSE(w.SBFiltrar->isChecked());
    w.CBClientes->setCurrentIndex(w.CBClientes->findText(QStringLiteral("ALFA LTDA")));
    EXPECT_FALSE(w.SBCliente->isChecked());
    // The date part went with the changed date and the client part goes with the newly chosen
    // client. No filter is left, so both titles are back.
    EXPECT_EQ(w.Modelo().linhasGravadas(), 2);

    // Search by document, then by value.
    w.SBLocalizarClick();
    EXPECT_EQ(w.SBLocalizar->text(), QStringLiteral("Localizar por: Documento"));
    EXPECT_TRUE(w.ELocalizar->isEnabled());
    w.ELocalizar->setText(QStringLiteral("D2"));
    EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Documento")).AsString(), QStringLiteral("D2"));
    w.ELocalizar->setText(QStringLiteral("D"));   // no exact key: the cursor stays
    EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Documento")).AsString(), QStringLiteral("D2"));
    // Each click moves to the next kind of search. Two clicks pass over the one between document
    // and value, and a further click after value switches the search off and closes the field.
    w.SBLocalizarClick();
    w.SBLocalizarClick();
    EXPECT_EQ(w.SBLocalizar->text(), QStringLiteral("Localizar por: Valor"));
    w.ELocalizar->setText(QStringLiteral("150,00"));
    EXPECT_EQ(w.TContratos.FieldByName(QStringLiteral("Documento")).AsString(), QStringLiteral("D1"));
    w.SBLocalizarClick();
    EXPECT_FALSE(w.ELocalizar->isEnabled());

    // Both titles marked: one dialog with their sum, one voucher of two lines.
    QList<Currency> totais;
    this->baixa(w, &totais);
    QList<receivables::LinhaComprovanteContrato> voucher;
    Currency totalVoucher;
    w.ImprimirComprovante = [&](const QDate&, Currency total, const QList<receivables::LinhaComprovanteContrato>& l) {
        voucher = l;
        totalVoucher = total;
    };
    w.DBGContratos->selectAll();
    EXPECT_EQ(w.Marcados().size(), 2);
    w.SBBaixaClick();
    // One entry means that the two titles were settled through a single dialog with their sum, not
    // one dialog each. The cash and stock tables still get one record for each title, as the
    // counts below show.
    ASSERT_EQ(totais.size(), 1);
    EXPECT_EQ(totais[0], Currency::fromCents(40050));
    EXPECT_EQ(voucher.size(), 2);
    EXPECT_EQ(totalVoucher, Currency::fromCents(40050));
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Origem = 'CON'"), 2);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Estoque WHERE Produto = 'CONTRATO'"), 2);
    EXPECT_EQ(w.Modelo().linhasGravadas(), 0);
    EXPECT_EQ(w.Total(), Currency());

    // The settled view: its caption, columns, hint and total; reversal of one.
    w.SBAlteraClick();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Contratos - títulos baixados"));
    EXPECT_EQ(w.SBBaixa->toolTip(), QStringLiteral("Estornar título"));
    EXPECT_TRUE(w.DBGContratos->isColumnHidden(TFContratos::CPortador));
    EXPECT_FALSE(w.DBGContratos->isColumnHidden(TFContratos::CDocumento2));
    EXPECT_FALSE(w.Controle(QStringLiteral("BIncluir"))->isEnabled());
    EXPECT_FALSE(w.Controle(QStringLiteral("SBDesconto"))->isEnabled());
    EXPECT_EQ(w.Modelo().linhasGravadas(), 2);
    EXPECT_EQ(w.Total(), Currency::fromCents(40050));
    EXPECT_EQ(this->texto(w, 0, TFContratos::CDocumento2), QStringLiteral("DEP-1"));
    // The document is read from whichever title comes first, so the checks below do not depend on
    // how the settled view is sorted.
    w.TContratos.First();
    const QString estornado = w.TContratos.FieldByName(QStringLiteral("Documento")).AsString();
    // With nothing marked, the button works on the title under the cursor, so just one of the two
    // is reversed.
    w.DBGContratos->clearSelection();
    w.SBBaixaClick();
    EXPECT_TRUE(respostas.contem(QStringLiteral("Estornar este título")));
    EXPECT_EQ(w.Modelo().linhasGravadas(), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa WHERE Origem = 'CON'"), 1);
    EXPECT_TRUE(this->valor("SELECT Recebimento FROM Contratos WHERE Documento = ?", {estornado}).isNull());
    // A reversal empties Recebimento but leaves Documento2, so the title is open again and still
    // carries "DEP-1" from its settlement.
    EXPECT_EQ(this->valor("SELECT Documento2 FROM Contratos WHERE Documento = ?", {estornado}).toString(),
              QStringLiteral("DEP-1"));
    w.SBAlteraClick();
    EXPECT_EQ(w.Modelo().linhasGravadas(), 1);
    EXPECT_FALSE(w.DBGContratos->isColumnHidden(TFContratos::CPortador));

    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA") && TypeParam::tipo == db::Backend::SQLite) {
        this->inserir("Contratos", {{"Chave", "00009"}, {"Documento", "ACOMP"}, {"Valor", 90}, {"Cliente", "C1"},
                                    {"Servico", "S2"}, {"Vencimento", kVencJanela}, {"Acompanhamento", "T"}});
        // The extra title was inserted past the window. The dataset is read again, then the grid,
        // then the total, so that the picture shows matching rows and sum.
        w.TContratos.Refresh();
        w.Modelo().recarregar();
        w.somagrid();
        w.grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/40-TFContratos.png"));
    }
}

TYPED_TEST(JanelaContratos, ExcluirPedeDireitoEConfirmacaoEFecharGravaTituloComValor)
{
    RespostasRoteirizadas respostas;
    this->inserir("Contratos", {{"Chave", "00001"}, {"Documento", "X1"}, {"Valor", 10}, {"Vencimento", kVencJanela}});
    auto* w = new TFContratos(this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    // Without the right, deletion ends with the refusal. The question "Deseja excluir?" comes only
    // once the right is back, and answering no keeps the title.
    this->semDireito = QStringList{QStringLiteral("ExcluirContratos")};
    w->Excluir();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Desculpe, você não tem permissão"));
    this->semDireito.clear();
    respostas.responder(ui::Botao::Nao);
    w->Excluir();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Deseja excluir?"));
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos"), 1);

    // The settlement dialog is the receivables window's, with the amount
    // shown but closed and interest and discount closed; cancelling it
    // settles nothing.
    {
        bool visto = false;
        // Must be set before the button is pressed: SBBaixaClick does not return while the dialog
        // is open, and the timer fires inside the dialog's own event loop. If the active window is
        // not the expected dialog the handler returns early, and visto stays false.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TFConfOperacao*>(QApplication::activeModalWidget());
            if (!d) return;
            visto = true;
            EXPECT_FALSE(d->EValor->isEnabled());
            EXPECT_FALSE(d->EJuros->isEnabled());
            EXPECT_FALSE(d->EDesconto->isEnabled());
            EXPECT_EQ(d->CBRecebimento->focusPolicy(), Qt::NoFocus);
            d->BBCancelar->click();
        });
        w->SBBaixaClick();
        EXPECT_TRUE(visto);
        EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa"), 0);
    }

    // A title being typed with a value is posted when the window closes.
    w->Incluir();
    this->digitar(*w, TFContratos::CVencimento, kVencJanela.toString(QStringLiteral("dd/MM/yyyy")));
    this->digitar(*w, TFContratos::CEmissao, kVencJanela.toString(QStringLiteral("dd/MM/yyyy")));
    this->digitar(*w, TFContratos::CDocumento, QStringLiteral("FECHA"));
    this->digitar(*w, TFContratos::CNFSe, QString());
    this->digitar(*w, TFContratos::CServico, QString());
    // Typed without Enter, so the value is in the row but the title is not posted yet, and the
    // cursor has not moved on. This is the state in which the window is then closed.
    ASSERT_TRUE(w->DBGContratos->Digitar(w->DBGContratos->currentIndex().row(), TFContratos::CValor, QStringLiteral("33")));
    // close() returns true when the window accepted the closing. The count after it shows that the
    // half-typed title was stored, although service, client, bearer and seller had not been filled
    // in.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos WHERE Documento = 'FECHA'"), 1);
}
