// The counter-sale window as a cashier uses it, offscreen: seller, lines,
// discount, money, receipt types with the instalment dialog, the closing
// with its change, two sales in a row, the pending sale and closing the
// window during a sale.
#include "BancoVendas.h"

#include "core/ECF.h"
#include "core/AjustesInstalacao.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/URecFaturado4.h"
#include "sales/URecFaturado5.h"
#include "sales/UVendAuto4.h"
#include "sales/UVendAuto5.h"
#include "sales/UCancelarPDV.h"
#include "sales/UPendencias.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using janelateste::tecla;

// Shared ground for the tests below: a seeded database, one counter window driven by keystrokes,
// and hooks that stand in for the dialogs. Tests read the outcome from three places: the window's
// fields, the database rows and the text that reached the printer file.
class JanelaBalcao : public BancoVendas {
protected:
    // The base class goes first because the inserts need its database. The seeded prices, rates
    // and caps are the source of the amounts the tests expect, so changing one of them changes
    // those totals.
    void SetUp() override
    {
        BancoVendas::SetUp();
        Entrar(QStringLiteral("MARIA"));
        // The statements go through fromUtf8 because some carry accented text such as 'Não', which
        // a Latin-1 conversion would store wrongly.
        auto x = [this](const char* sql) { exec(QString::fromUtf8(sql)); };
        x("INSERT INTO Cad_Grupos (Grupo, Descricao, Promocao) VALUES ('01', 'Ferragens', 'Não')");
        // Product 0002 hangs on this promotion group, which keeps its line out of the percentage
        // discount: 10,00 stays 10,00 while the other lines drop by 10 %.
        x("INSERT INTO Cad_Grupos (Grupo, Descricao, Promocao) VALUES ('02', 'Ofertas', 'Sim')");
        x("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
          "VALUES ('0001', 'PARAFUSO', 20, 15, 8, '01', 'F')");
        x("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
          "VALUES ('0002', 'BRINDE', 10, 9, 5, '02', 'F')");
        x("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
          "VALUES ('AB1', 'BUCHA', 1.5, 1, 0.5, '01', 'F')");
        x("INSERT INTO Cad_Vendedor (Vendedor, Nome, Comissao) VALUES ('00012', 'JOAO BALCAO', 5)");
        x("INSERT INTO Cad_Clientes (Cliente, Nome, Classificacao, CCorrente) VALUES ('00007', 'CLIENTE TRES', '03', 'F')");
        // With CCorrente 'T' this record is kept out of the window's client list, yet its code
        // still counts when the next one is chosen: a new client gets 00010, not 00008.
        x("INSERT INTO Cad_Clientes (Cliente, Nome, CCorrente) VALUES ('00009', 'CONTA INTERNA', 'T')");
        // Clients of class '03' pay the table price plus this percentage: 20,00 becomes 22,00.
        x("INSERT INTO TabelaPrecos (Percentual3) VALUES (10)");
        x("UPDATE ECF SET DescontoMaximo = 10");
        x("INSERT INTO Cad_Faturadores (Faturador, Descricao, Taxa01) VALUES ('01', 'CARTAO CREDITO', 3)");
        modulo();
        // The hook is static, so it is assigned again for each test with the current fixture
        // captured. It records the ids and the rate instead of opening the instalment dialog,
        // which would otherwise wait for input.
        TFVendaAuto::MostrarRecFaturado = [this](db::Database&, const QList<qint64>& ids, double taxa) {
            instalmentos << ids;
            taxaVista = taxa;
        };
        // The lambda reads produtoEscolhido when it is called, so a test can set the chosen code
        // after SetUp has run.
        TFVendaAuto::LocalizarProduto = [this] { return produtoEscolhido; };
        // Receipts and booklets go to a file of the test.
        instalacao = std::make_unique<config::InstalacaoTemporaria>();
        (*instalacao)->ImpressoraDOS = pastaImpressora.filePath(QStringLiteral("impressora.txt"));
        // The printer path has to be set before this call, which puts the settings into force.
        instalacao->Aplicar();
    }
    // The window works on the fixture's database, so it is destroyed before the base class tears
    // that down. Left to the member's destructor, it would go only after TearDown had finished.
    void TearDown() override
    {
        w.reset();
        instalacao.reset();
        BancoVendas::TearDown();
    }
    // Returns everything printed so far in the test, not just the last receipt. A file that can't
    // be opened, for instance because nothing was printed yet, gives an empty array.
    QByteArray impresso() const
    {
        QFile f(config::Instalacao().ImpressoraDOS);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Builds a fresh window and keeps it in w, so the returned reference holds until the next call
    // or TearDown. The check is an EXPECT because gtest's ASSERT macros need a function returning
    // void.
    TFVendaAuto& abrir()
    {
        w = std::make_unique<TFVendaAuto>(d);
        EXPECT_TRUE(janelateste::Abrir(*w));
        return *w;
    }
    // Types a text into a field and presses Enter, as the cashier does.
    void digitar(QLineEdit* e, const QString& texto, bool enter = true)
    {
        e->setFocus();
        // With the old content selected, the typed text replaces it instead of being added to it.
        e->selectAll();
        janelateste::digitar(e, texto);
        // Enter goes to the widget that has the focus after the typing, which need not be e if the
        // typing moved it on.
        if (enter) tecla(QApplication::focusWidget(), Qt::Key_Return);
    }
    // Records a sale line. The quantity is put straight into its field without keystrokes; when it
    // is left out the field keeps its value, which is 1 after each recorded line.
    void produto(const char* codigo, const char* qtd = nullptr)
    {
        if (qtd) w->AEQuantidade->setText(QString::fromLatin1(qtd));
        digitar(w->EProduto, QString::fromLatin1(codigo));
    }
    // Gives the object name of the focused widget, or an empty string when none has the focus, so
    // a failed comparison shows where the focus went.
    QString foco() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

    std::unique_ptr<TFVendaAuto> w;
    RespostasRoteirizadas respostas;
    QTemporaryDir pastaImpressora;
    std::unique_ptr<config::InstalacaoTemporaria> instalacao;
    QList<qint64> instalmentos;
    // Starts at -1, a value no rate takes, so a hook that was never called can't pass for one that
    // received a rate.
    double taxaVista = -1;
    QString produtoEscolhido;
};

// Runs two sales through the same window to show that the first leaves nothing behind: lines,
// payment fields and key all start again. The first closes with change and a receipt, the second
// without a receipt after a refused closing.
TEST_F(JanelaBalcao, DuasVendasSeguidasComDescontoDinheiroETroco)
{
    TFVendaAuto& j = abrir();
    EXPECT_EQ(j.windowTitle(), u"PDV");
    EXPECT_EQ(j.AEQuantidade->text(), u"1");
    // The payment fields can't take the focus while lines are being entered. F11 or F12 opens
    // them, and the closing shuts them again.
    EXPECT_EQ(j.EDinheiro->focusPolicy(), Qt::NoFocus);

    // Without a seller the product is refused and the focus moves to the field that is missing.
    produto("0001");
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("O vendedor precisa ser determinado"));
    EXPECT_EQ(foco(), u"EVendedor");

    digitar(j.EVendedor, QStringLiteral("00012"));
    EXPECT_EQ(j.ENomeVendedor->text(), u"JOAO BALCAO");
    EXPECT_EQ(j.EComissao->text(), u"5");
    EXPECT_EQ(foco(), u"AEQuantidade");
    // Copied now because the window moves on to another key with the next sale, while the receipt
    // and stock checks further down still need this one.
    const QString chave1 = j.Venda.ChaveVenda;

    produto("0001", "2");
    produto("0002");
    // The tick makes only the next line a return. It clears itself once the line is recorded, so a
    // later product is sold normally.
    j.CBCancelamento->setChecked(true);
    produto("ab1");   // typed in lower case: the field turns it to upper case
    EXPECT_EQ(j.MReferencia->count(), 3);
    EXPECT_EQ(j.MVenda->item(2)->text(), u"DEV - BUCHA");
    EXPECT_EQ(j.MQuantidade->item(0)->text(), u"2 x ");
    // The value list shows the unit price, 20,00, and not the 40,00 of the whole line.
    EXPECT_EQ(j.MValor->item(0)->text(), u"R$ 20,00");
    EXPECT_FALSE(j.CBCancelamento->isChecked());
    // 2 x 20,00 + 10,00 - 1,50 for the returned item = 48,50.
    EXPECT_EQ(j.ETotal->text(), u"R$ 48,50");
    EXPECT_EQ(foco(), u"EProduto");
    EXPECT_EQ(j.AEQuantidade->text(), u"1");

    produto("9999");
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Produto não cadastrado"));

    // F12: payment entry with receipt.
    tecla(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_EQ(foco(), u"EDesconto1");
    EXPECT_TRUE(j.Venda.ModoImpressao);
    janelateste::digitar(j.EDesconto1, QStringLiteral("15"));
    tecla(j.EDesconto1, Qt::Key_Return);
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("O desconto máximo permitido é 10"));
    // Lets queued events run, so that the focus is checked where it finally settles after the
    // message.
    QApplication::processEvents();
    EXPECT_EQ(foco(), u"EDesconto1");
    // The refused 15 is not kept: the field falls back to 0 and the cashier has to type a new
    // percentage.
    EXPECT_EQ(j.EDesconto1->text(), u"0");
    digitar(j.EDesconto1, QStringLiteral("10"));
    // 40,00 - 10 % = 36,00; the promotion line stays 10,00; the return -1,35.
    EXPECT_EQ(j.ETotal->text(), u"R$ 44,65");
    digitar(j.EDesconto2, QString());
    EXPECT_EQ(j.EDesconto2->text(), u"0");
    digitar(j.EDinheiro, QStringLiteral("50.00"));   // the point types the decimal comma
    EXPECT_EQ(j.EDinheiro->text(), u"50,00");
    EXPECT_EQ(j.EPagamento->text(), u"R$ 50,00");
    digitar(j.ECheque, QString());
    EXPECT_EQ(foco(), u"EFaturador");
    // Saves a picture of the window only when the environment variable names a folder. It is taken
    // before the closing, while the payment fields are still filled.
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        j.grab().save(pasta + QStringLiteral("/21-TFVendaAuto.png"));
    tecla(j.EFaturador, Qt::Key_Return);   // empty code: the closing

    // 50,00 paid less 44,65 due leaves 5,35.
    EXPECT_EQ(j.ETroco->text(), u"R$ 5,35");
    // The receipt of this sale only: its three lines, the seller, the 10 % and the money.
    const QByteArray cupom = impresso();
    // Matching from the first byte also shows that nothing else reached the printer file ahead of
    // this receipt.
    EXPECT_TRUE(cupom.startsWith("\x1b\x0f\r\nCupom n. " + chave1.toLatin1() + "\r\n")) << cupom.left(40).toStdString();
    EXPECT_TRUE(cupom.contains("Vendedor - JOAO BALCAO\r\n"));
    EXPECT_TRUE(cupom.contains("PARAFUSO"));
    EXPECT_TRUE(cupom.contains("BUCHA"));
    EXPECT_TRUE(cupom.contains("10,00 %\r\n"));
    EXPECT_TRUE(cupom.contains("Dinheiro                                      R$ 50,00\r\n"));
    EXPECT_FALSE(cupom.contains("Cliente - "));
    EXPECT_FALSE(j.Venda.CupomAberto);
    EXPECT_EQ(j.MReferencia->count(), 0);
    EXPECT_EQ(foco(), u"EVendedor");
    EXPECT_EQ(j.EDinheiro->focusPolicy(), Qt::NoFocus);
    // The return counts as a stock line like the two sales, while the unknown code 9999 left no
    // row.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1' AND Chave1 = ?"), {chave1}), 3);

    // The second sale: a new key, its own lines, nothing of the first one.
    digitar(j.EVendedor, QStringLiteral("00012"));
    produto("0002", "3");
    const QString chave2 = j.Venda.ChaveVenda;
    EXPECT_NE(chave2, chave1);
    EXPECT_EQ(j.ETotal->text(), u"R$ 30,00");
    // F11 opens the same payment entry as F12 but leaves the receipt off.
    tecla(QApplication::focusWidget(), Qt::Key_F11);
    EXPECT_FALSE(j.Venda.ModoImpressao);
    digitar(j.EDesconto1, QString());
    digitar(j.EDesconto2, QString());
    // One centavo short of 30,00 is enough to refuse the closing. The sale stays open with its
    // 29,99 in place, so adding 0,01 by cheque completes it.
    digitar(j.EDinheiro, QStringLiteral("29,99"));
    digitar(j.ECheque, QString());
    tecla(j.EFaturador, Qt::Key_Return);
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Recebimento diverge do total"));
    EXPECT_TRUE(j.Venda.CupomAberto);
    digitar(j.ECheque, QStringLiteral("0,01"));
    tecla(j.EFaturador, Qt::Key_Return);
    EXPECT_FALSE(j.Venda.CupomAberto);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1' AND Chave1 = ?"), {chave2}), 1);
    // One row per closed sale; the refused attempt in between added none.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento")), 2);
}

// Covers a sale of 5 x 20,00 paid entirely in instalments. It also shows that the window can't be
// closed while the sale is open and closes normally afterwards.
TEST_F(JanelaBalcao, RecebimentoFaturadoEFechamentoRecusadoComCupomAberto)
{
    TFVendaAuto& j = abrir();
    digitar(j.EVendedor, QStringLiteral("00012"));
    produto("0001", "5");
    j.close();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Impossível fechar, cupom em andamento"));
    EXPECT_TRUE(j.isVisible());

    tecla(QApplication::focusWidget(), Qt::Key_F12);
    digitar(j.EDesconto1, QString());
    digitar(j.EDesconto2, QString());
    digitar(j.EDinheiro, QString());
    digitar(j.ECheque, QString());
    // No code starts with 9, so this is refused. A partial code that does match, as 0 does for 01,
    // is accepted further down.
    digitar(j.EFaturador, QStringLiteral("9"));
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Faturador não cadastrado"));
    EXPECT_EQ(foco(), u"EFaturador");
    digitar(j.EFaturador, QStringLiteral("0"));   // a prefix of "01"
    EXPECT_EQ(j.ENomeFaturador->text(), u"CARTAO CREDITO");
    EXPECT_EQ(foco(), u"EFaturadorValor");
    digitar(j.EFaturadorValor, QStringLiteral("100"));
    EXPECT_EQ(foco(), u"EVencimento");
    EXPECT_EQ(j.EVencimento->date(), QDate::currentDate()) << "today unless another date is typed";
    tecla(j.EVencimento, Qt::Key_Return);
    EXPECT_EQ(foco(), u"EParcelas");
    digitar(j.EParcelas, QStringLiteral("0"));
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Impossível calcular para menos de 1 parcela"));
    QApplication::processEvents();
    EXPECT_EQ(foco(), u"EParcelas");
    // The refused instalment count must leave no receivable behind, otherwise the valid entry that
    // follows would add to it.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 0);
    digitar(j.EParcelas, QStringLiteral("3"));
    EXPECT_EQ(instalmentos.size(), 3);
    EXPECT_DOUBLE_EQ(taxaVista, 3);
    EXPECT_EQ(j.EPagamento->text(), u"R$ 100,00");
    // The entry fields are emptied and the focus returns to the first one, ready for another
    // receipt of this kind. Enter on the empty code then closes the sale.
    EXPECT_TRUE(j.EFaturador->text().isEmpty());
    EXPECT_TRUE(j.EParcelas->text().isEmpty());
    EXPECT_EQ(foco(), u"EFaturador");
    tecla(j.EFaturador, Qt::Key_Return);
    EXPECT_FALSE(j.Venda.CupomAberto);
    EXPECT_EQ(j.ETroco->text(), u"R$ 0,00");
    // The key can still be read from the window here because it stays that of the closed sale
    // until a new one begins.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ?"), {j.Venda.ChaveVenda}), 3);
    j.close();
    EXPECT_FALSE(j.isVisible());
}

TEST_F(JanelaBalcao, DialogoDeParcelasAndaPelasColunasERecalculaOLiquido)
{
    // The receivables are created directly through CounterSale, without a window or sale lines,
    // because the dialog only needs their ids.
    sales::CounterSale v(d);
    v.Vendedor = {QStringLiteral("00012"), QStringLiteral("JOAO BALCAO"), 5};
    sales::CounterSale::Recebimento r;
    r.faturador = {QStringLiteral("01"), QStringLiteral("CARTAO CREDITO"), 3};
    r.valor = Currency::fromInt(100);
    r.parcelas = 3;
    QString m;
    const QList<qint64> ids = v.LancarRecebimento(r, &m);
    // This has to stop the test on failure, since ids[0] is used below.
    ASSERT_EQ(ids.size(), 3);

    TFRecFaturado dlg(d, ids, 3);
    EXPECT_EQ(dlg.windowTitle(), u"Recebimento Faturado");
    EXPECT_EQ(dlg.BitBtn1->text(), QStringLiteral("Emitir carnê"));
    ASSERT_TRUE(janelateste::Abrir(dlg));
    ASSERT_EQ(dlg.DBGrid1->model()->rowCount(), 3);
    ASSERT_EQ(dlg.DBGrid1->model()->columnCount(), 6);
    EXPECT_EQ(dlg.DBGrid1->model()->headerData(5, Qt::Horizontal).toString(), u"Valor");

    ASSERT_TRUE(dlg.DBGrid1->Digitar(0, 0, QStringLiteral("341")));
    ASSERT_TRUE(dlg.DBGrid1->Digitar(0, 5, QStringLiteral("40")));
    EXPECT_EQ(valor(QStringLiteral("SELECT Banco FROM CAReceber WHERE Chave2 = ?"), {ids[0]}).toString(), u"341");
    // The stored form of money depends on the backend, so the value is converted through fromDb
    // and compared as an exact Currency. Typing 40 at a 3 % rate stores 40,00 - 1,20 = 38,80.
    const auto liquido = Currency::fromRaw(
        db::sql::fromDb(d.backend(), db::FieldType::Money,
                        valor(QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave2 = ?"), {ids[0]}))
            .toLongLong());
    EXPECT_EQ(liquido, Currency::fromCents(3880));

    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        dlg.grab().save(pasta + QStringLiteral("/21-TFRecFaturado.png"));
    dlg.DBGrid1->setCurrentIndex(dlg.DBGrid1->model()->index(0, 0));
    // Three rows of six columns make 18 cells, so 17 presses lead from the first cell to the last,
    // row 2 column 5, with the dialog still open. The 18th press accepts it.
    for (int i = 0; i < 6 * 3 - 1; ++i) {
        dlg.DBGrid1->Enter();
        EXPECT_TRUE(dlg.isVisible()) << i;
    }
    EXPECT_EQ(dlg.DBGrid1->currentIndex().row(), 2);
    EXPECT_EQ(dlg.DBGrid1->currentIndex().column(), 5);
    dlg.DBGrid1->Enter();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    respostas.limpar();
    dlg.BitBtn1Click();
    EXPECT_EQ(respostas.textos().count(QStringLiteral("Insira o carnê na impressora")), 3);
    // The printer file holds only these slips, as this test closes no sale: 39 line ends over
    // three instalments, 13 for each.
    EXPECT_EQ(impresso().count("\r\n"), 39);
}

// Leaves a sale pending on a client's account. The client is required first, then created from the
// window, then swapped for one whose class changes the price.
TEST_F(JanelaBalcao, PendenciaECadastroDeCliente)
{
    TFVendaAuto& j = abrir();
    digitar(j.EVendedor, QStringLiteral("00012"));
    produto("0001");
    tecla(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("É necessário determinar o cliente."));
    // The refusal comes before anything is written, so the account has no entry yet.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 0);

    // Only clients proper are listed, by name.
    QStringList nomes;
    for (int i = 0; i < j.ECliente->count(); ++i) nomes << j.ECliente->itemText(i);
    EXPECT_EQ(nomes, QStringList{QStringLiteral("CLIENTE TRES")});

    // "Cadastrar": a new client with the next client code.
    j.BitBtn1Click();
    ASSERT_TRUE(j.DBGClientes->Digitar(j.DBGClientes->Modelo()->linhaAtual(), 0, QStringLiteral("NOVO CLIENTE")));
    j.AEQuantidade->setFocus();
    respostas.limpar();
    j.DBGClientesExit();
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT Cliente FROM Cad_Clientes WHERE Nome = 'NOVO CLIENTE'")).toString(), u"00010");
    EXPECT_EQ(j.ECliente->currentText(), u"NOVO CLIENTE");
    EXPECT_EQ(j.Venda.Cliente.codigo, u"00010");

    // The client chosen in the list: lines at its class price, pending on its account.
    j.ECliente->setCurrentIndex(j.ECliente->findText(QStringLiteral("CLIENTE TRES")));
    // The index was set by code, so the test calls the change handler itself to have the choice
    // reach Venda.Cliente.
    j.EClienteChange();
    EXPECT_EQ(j.Venda.Cliente.codigo, u"00007");
    produto("0001");
    EXPECT_EQ(j.MValor->item(1)->text(), u"R$ 22,00");
    // The answer is queued before the key press because the question comes up while F10 is being
    // handled, when the test has no chance to reply.
    respostas.responder(ui::Botao::Nao);
    tecla(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Processo realizado com sucesso."));
    EXPECT_FALSE(j.Venda.CupomAberto);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Documento = 'PDV'")), 2);
    // Pending lines are marked '2', where a closed sale has '1'. Both lines carry the mark,
    // including the one entered before the client was chosen.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '2'")), 2);
    EXPECT_TRUE(j.ECliente->currentText().isEmpty());
}

// A 3.000,00 line with 1.000,00 off, paid 2.000,00: the line keeps what
// was charged, and "Alterar / Cancelar PDV" closes on the untouched sale.
// Then 100,00 less 10 % left on the client's account: the line holds the
// 90,00 the account was debited, and the pending order shows 90,00.
TEST_F(JanelaBalcao, DescontoFicaNasLinhasDaVendaEDaPendencia)
{
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
                        "VALUES ('M3', 'GERADOR', 3000, 3000, 1000, '01', 'F')"));
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
                        "VALUES ('C100', 'CAIXA', 100, 100, 50, '01', 'F')"));
    exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, CCorrente) VALUES ('00011', 'CLIENTE ONZE', 'F')"));
    // 1.000,00 off 3.000,00 is about 33 %, far above the cap of 10 set by the fixture.
    exec(QStringLiteral("UPDATE ECF SET DescontoMaximo = 50"));
    TFVendaAuto& j = abrir();
    digitar(j.EVendedor, QStringLiteral("00012"));
    produto("M3");
    const QString chave = j.Venda.ChaveVenda;
    tecla(QApplication::focusWidget(), Qt::Key_F11);
    digitar(j.EDesconto1, QString());
    digitar(j.EDesconto2, QStringLiteral("1000"));
    EXPECT_EQ(j.ETotal->text(), u"R$ 2.000,00");
    digitar(j.EDinheiro, QStringLiteral("2000"));
    digitar(j.ECheque, QString());
    tecla(j.EFaturador, Qt::Key_Return);
    EXPECT_FALSE(j.Venda.CupomAberto);
    // The discount lowers the stored unit price itself, from 3000 to 2000, so whatever adds up the
    // lines later arrives at the amount charged.
    EXPECT_EQ(valor(QStringLiteral("SELECT Preco FROM Estoque WHERE Chave1 = ?"), {chave}).toDouble(), 2000.0);

    // The next sale, left pending with 10 % off.
    digitar(j.EVendedor, QStringLiteral("00012"));
    j.ECliente->setCurrentIndex(j.ECliente->findText(QStringLiteral("CLIENTE ONZE")));
    j.EClienteChange();
    produto("C100");
    tecla(QApplication::focusWidget(), Qt::Key_F11);
    // The cap returns to 10 while payment entry is already open. A discount of exactly 10 % sits
    // on the limit and is accepted.
    exec(QStringLiteral("UPDATE ECF SET DescontoMaximo = 10"));
    digitar(j.EDesconto1, QStringLiteral("10"));
    EXPECT_EQ(j.ETotal->text(), u"R$ 90,00");
    respostas.responder(ui::Botao::Nao);   // no receipt
    tecla(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Processo realizado com sucesso."));
    EXPECT_EQ(valor(QStringLiteral("SELECT Valor FROM Caixa WHERE CCorrente = '00011'")).toDouble(), -90.0);
    // Sold quantities are stored as negative numbers, hence the factor -1 to get a positive
    // amount. The filter on '2' leaves out the first sale, which is closed.
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(Preco * Quantidade) * -1 FROM Estoque WHERE Faturado = '2'")).toDouble(), 90.0);

    TFCancelarPDV alteracao(d);
    ASSERT_TRUE(janelateste::Abrir(alteracao));
    alteracao.EChave->setFocus();
    janelateste::digitar(alteracao.EChave, chave);
    tecla(alteracao.EChave, Qt::Key_Return);
    EXPECT_EQ(alteracao.DBEdit10->text(), u"R$ 2.000,00");
    EXPECT_EQ(alteracao.MTotal->text(), u"R$ 2.000,00");
    respostas.limpar();
    alteracao.accept();
    EXPECT_FALSE(alteracao.isVisible());
    // A message here would mean the window found a difference between the lines and the payment of
    // a sale nobody changed.
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();

    TFPendencias pendencia(d, QStringLiteral("00011"));
    ASSERT_TRUE(janelateste::Abrir(pendencia));
    EXPECT_EQ(pendencia.ETotal->text(), u"R$ 90,00");
}

// A money discount over many small lines, keyed in the window: 40 lines of
// 0,25 with 5,00 off store 0,1250 each, 20 lines of 1,01 with 10,10 off
// 0,5050 each; the lines add up to what was charged and none is negative.
TEST_F(JanelaBalcao, DescontoDaMesmaFracaoEmCadaLinhaDigitada)
{
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
                        "VALUES ('P25', 'PREGO', 0.25, 0.25, 0.1, '01', 'F')"));
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
                        "VALUES ('P101', 'REBITE', 1.01, 1.01, 0.5, '01', 'F')"));
    exec(QStringLiteral("UPDATE ECF SET DescontoMaximo = 50"));
    TFVendaAuto& j = abrir();
    // Each discount is exactly half of the gross, so the same text also serves as the money paid
    // and the expected sum of the lines. A new case that isn't half off would need a separate
    // amount for those.
    const struct {
        const char* produto;
        int linhas;
        const char* bruto;
        const char* desconto;
        const char* total;
        // Half of 0,25 is 0,125, which two decimals couldn't hold, so the stored price has to keep
        // more.
        double preco;
    } casos[] = {{"P25", 40, "R$ 10,00", "5,00", "R$ 5,00", 0.125}, {"P101", 20, "R$ 20,20", "10,10", "R$ 10,10", 0.505}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.produto);
        digitar(j.EVendedor, QStringLiteral("00012"));
        for (int i = 0; i < c.linhas; ++i) produto(c.produto);
        const QString chave = j.Venda.ChaveVenda;
        EXPECT_EQ(j.ETotal->text(), QString::fromUtf8(c.bruto));
        tecla(QApplication::focusWidget(), Qt::Key_F11);
        digitar(j.EDesconto1, QString());
        digitar(j.EDesconto2, QString::fromUtf8(c.desconto));
        EXPECT_EQ(j.ETotal->text(), QString::fromUtf8(c.total));
        digitar(j.EDinheiro, QString::fromUtf8(c.desconto));
        digitar(j.ECheque, QString());
        tecla(j.EFaturador, Qt::Key_Return);
        EXPECT_FALSE(j.Venda.CupomAberto);
        db::sql::Statement st = db::sql::exec(d, QStringLiteral("SELECT Preco FROM Estoque WHERE Chave1 = ?"), {chave});
        int linhas = 0;
        while (st->next()) {
            ++linhas;
            EXPECT_EQ(st->value(0).toDouble(), c.preco);
        }
        // The loop above passes when the query finds no rows, so the count is what proves that
        // every line was stored and compared.
        EXPECT_EQ(linhas, c.linhas);
        // The database sum arrives as a double. Turning both sides into Currency compares amounts
        // of money and not their binary fractions.
        EXPECT_EQ(Currency::fromDouble(
                      valor(QStringLiteral("SELECT SUM(Preco * Quantidade) * -1 FROM Estoque WHERE Chave1 = ?"), {chave}).toDouble()),
                  *Currency::parse(QString::fromUtf8(c.desconto)));
    }
}

TEST_F(JanelaBalcao, ConsultaDePrecosEF2)
{
    // Of the three movements only this one counts towards the stock shown: the 5 are cancelled and
    // the 3 are dated two days ahead. Adding them all would give 15 instead of 7,000.
    exec(QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Data, Cancelado) VALUES ('0001', 7, ?, 'F')"),
         {db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)))});
    exec(QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Data, Cancelado) VALUES ('0001', 5, ?, 'T')"),
         {db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)))});
    exec(QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Data, Cancelado) VALUES ('0001', 3, ?, 'F')"),
         {db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime(QDate::currentDate().addDays(2), QTime(0, 0)))});
    TFVendaAuto& j = abrir();
    digitar(j.ELocProduto, QStringLiteral("0001"));
    EXPECT_EQ(j.ELocPreco->text(), u"R$ 20,00");
    EXPECT_EQ(j.ELocDescricao->text(), u"PARAFUSO");
    EXPECT_EQ(j.MEstoque->text(), u"7,000");
    // The code field empties after each lookup, ready for the next product, while the result stays
    // on show.
    EXPECT_TRUE(j.ELocProduto->text().isEmpty());

    // F2 fills the focused code field only.
    produtoEscolhido = QStringLiteral("0002");
    j.EVendedor->setFocus();
    tecla(j.EVendedor, Qt::Key_F2);
    EXPECT_TRUE(j.EProduto->text().isEmpty());
    j.EProduto->setFocus();
    tecla(j.EProduto, Qt::Key_F2);
    EXPECT_EQ(j.EProduto->text(), u"0002");
}

// The single command PDV opens a different window depending on the kind held in ecf::Atual(),
// which is read when the command runs. The factories are registered again here so that the windows
// use the test's database.
TEST_F(JanelaBalcao, ComandoPDVAbreAJanelaDoTipo)
{
    coreteste::ComandosRegistrados reg(sales::RegistrarVendaBalcao, sales::ComandosVendaBalcao);
    // The window over the test's database.
    comandos::RegistrarJanela(QStringLiteral("TFVendaAuto"), [this]() -> QWidget* { return new TFVendaAuto(d); });
    ecf::Atual().Tipo = 1;
    // The caller owns the created window, hence the unique_ptr.
    std::unique_ptr<QWidget> aberta(comandos::CriarJanela(QStringLiteral("PDV")));
    EXPECT_TRUE(qobject_cast<TFVendaAuto*>(aberta.get()));
    aberta.reset();
    // Each kind opens its window.
    comandos::RegistrarJanela(QStringLiteral("TFVendaAuto5"),
                              [this]() -> QWidget* { return new TFVendaAuto5(d, ecf::Atual().Tipo); });
    comandos::RegistrarJanela(QStringLiteral("TFVendaAuto4"), [this]() -> QWidget* { return new TFVendaAuto4(d); });
    // Kinds 4, 5 and 6 share TFVendaAuto5, which receives the kind as an argument, and 7 opens
    // TFVendaAuto4. The number in the class name is therefore not the kind.
    for (int tipo : {4, 5, 6, 7}) {
        ecf::Atual().Tipo = tipo;
        std::unique_ptr<QWidget> j(comandos::CriarJanela(QStringLiteral("PDV")));
        if (tipo == 7) EXPECT_TRUE(qobject_cast<TFVendaAuto4*>(j.get()));
        else EXPECT_TRUE(qobject_cast<TFVendaAuto5*>(j.get())) << tipo;
    }
    respostas.limpar();
    ecf::Atual().Tipo = 3;
    // Kind 3 has no counter window: the command returns null and shows no message, so callers must
    // check the pointer.
    EXPECT_EQ(comandos::CriarJanela(QStringLiteral("PDV")), nullptr);
    EXPECT_TRUE(respostas.textos().isEmpty());
    // This state lives outside the fixture, so the kind is set back and doesn't carry over from
    // this test.
    ecf::Atual().Tipo = 0;
}

}
