// The counter windows of types 4 to 7 and the change window as a cashier uses
// them, offscreen: a type-5 sale through the client panel, two sellers, the
// price floor, the credit limit, the instalment dialog and its receipt; a
// second sale registering client and product and left pending; the type-7
// window; changing and cancelling a stored sale.
#include "BancoVendas.h"
#include "platform/db/Expect.h"

#include "core/ECF.h"
#include "core/AjustesInstalacao.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "sales/UCancelarPDV.h"
#include "sales/URecFaturado4.h"
#include "sales/URecFaturado5.h"
#include "sales/UVendAuto4.h"
#include "sales/UVendAuto5.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using janelateste::tecla;

// Dereferences the parse result without a check, so it is only for literals known to parse. They
// are written with a decimal point ("44.62"), while the windows show and take a comma ("R$
// 22,00").
Currency Rj(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Seeds one product, two sellers, one client with credit already in use and one card issuer, so
// the amounts in the tests can be worked out by hand. The instalment dialog is replaced by a
// recorder and the printer by a temporary file. Tests read the outcome from the window, from the
// tables and from the recorded messages.
class JanelasBalcao5 : public BancoVendas {
protected:
    // The base SetUp comes first because the login and the inserts need its database. Windows are
    // built in the test bodies, after the rows, the hook and the installation settings are in
    // place.
    void SetUp() override
    {
        BancoVendas::SetUp();
        Entrar(QStringLiteral("MARIA"));
        auto x = [this](const char* sql) { exec(QString::fromUtf8(sql)); };
        x("INSERT INTO Cad_Grupos (Grupo, Descricao, Promocao) VALUES ('01', 'Ferragens', 'Não')");
        // The table price of 20 is what a sale without a client uses. The tests that enter client
        // 00007 get 22 instead, through the percentage in TabelaPrecos.
        x("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
          "VALUES ('0001', 'PARAFUSO', 20, 15, 8, '01', 'F')");
        x("INSERT INTO Cad_Vendedor (Vendedor, Nome, Comissao) VALUES ('00012', 'JOAO BALCAO', 5)");
        x("INSERT INTO Cad_Vendedor (Vendedor, Nome, Comissao) VALUES ('00013', 'ANA BALCAO', 2)");
        // Classificacao 03 selects Percentual3, so this client pays 20 + 10 % = 22. The client's
        // commission of 4 differs from both sellers' rates (5 and 2), which lets a test tell whose
        // rate was applied.
        x("INSERT INTO Cad_Clientes (Cliente, Nome, Classificacao, CCorrente, CGC, Limite, Comissao) "
          "VALUES ('00007', 'CLIENTE TRES', '03', 'F', '123.456.789-09', 1000, 4)");
        x("INSERT INTO TabelaPrecos (Percentual3) VALUES (10)");
        // The 3 % rate is taken off what is receivable: 46,00 becomes 44,62 and 100,00 becomes
        // 97,00.
        x("INSERT INTO Cad_Faturadores (Faturador, Descricao, Taxa01) VALUES ('01', 'CARTAO CREDITO', 3)");
        // Estoque holds stock entries and sale lines in one table. An entry is positive, as here,
        // and a sale line is stored negative, so selling 5 writes -5.
        x("INSERT INTO Estoque (Produto, Quantidade, Cancelado) VALUES ('0001', 40, 'F')");
        // 950 open against a limit of 1000 leaves 50 of credit. The due date is bound as a
        // parameter through toDb because its stored form depends on the backend.
        exec(QStringLiteral("INSERT INTO CAReceber (Cliente, Valor, Vencimento, Cancelado) VALUES ('00007', 950, ?, 'F')"),
             {db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime(QDate::currentDate().addDays(5), QTime(0, 0)))});
        modulo();
        // Takes the place of the modal receipt dialog and keeps what the window passed to it. The
        // ids are appended one by one, so the size of parcelas is the number of instalments
        // created.
        TFVendaAuto5::MostrarRecFaturado = [this](db::Database&, const QList<qint64>& ids, double taxa, Currency v) {
            parcelas << ids;
            taxaVista = taxa;
            valorVisto = v;
        };
        // The printer path is set before Aplicar, and impresso() later finds it through
        // config::Instalacao(). Output therefore lands in this test's own temporary folder.
        instalacao = std::make_unique<config::InstalacaoTemporaria>();
        (*instalacao)->ImpressoraDOS = pasta.filePath(QStringLiteral("impressora.txt"));
        instalacao->Aplicar();
    }
    void TearDown() override
    {
        // Released explicitly so that the settings go before the base class tears down. Left to
        // the member's destructor, that would happen only after TearDown had finished.
        instalacao.reset();
        BancoVendas::TearDown();
    }
    // Returns an empty array when the file cannot be opened, so a test that expects nothing
    // printed also passes when the file was never created.
    QByteArray impresso() const
    {
        QFile f(config::Instalacao().ImpressoraDOS);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Selects the old content first so that typing replaces it. Enter goes to whichever widget has
    // the focus after typing, which need not be e. With enter false the cursor stays, and the
    // caller decides how the field is left.
    void digitar(QWidget* e, const QString& texto, bool enter = true)
    {
        e->setFocus();
        if (auto* l = qobject_cast<QLineEdit*>(e)) l->selectAll();
        janelateste::digitar(e, texto);
        if (enter) tecla(QApplication::focusWidget(), Qt::Key_Return);
    }
    // An unknown text gives index -1 from findText, which clears the selection instead of failing
    // here, so a misspelt name shows up only in a later expectation.
    void escolher(QComboBox* c, const QString& texto)
    {
        c->setFocus();
        c->setCurrentIndex(c->findText(texto));
    }
    // Empty when no widget has the focus, so a comparison fails cleanly instead of dereferencing
    // null.
    QString foco() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }
    // Goes through fromDb because the stored form of money depends on the backend. The result is
    // the raw integer of Currency, so amounts are compared exactly, with no floating point.
    Currency moeda(const QString& sql, const QVariantList& v = {})
    {
        return Currency::fromRaw(db::sql::fromDb(d.backend(), db::FieldType::Money, valor(sql, v)).toLongLong());
    }
    // Saves a screenshot only when PRADOMERIS_CAPTURA names a folder; in an ordinary run it does
    // nothing. A failed save is not reported and does not affect the test.
    void foto(QWidget& w, const char* nome)
    {
        if (const QString p = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !p.isEmpty())
            w.grab().save(p + QLatin1Char('/') + QLatin1String(nome));
    }

    // Answers the message boxes and records their texts. An answer set with responder() must be
    // queued before the click that raises the question.
    RespostasRoteirizadas respostas;
    QTemporaryDir pasta;
    std::unique_ptr<config::InstalacaoTemporaria> instalacao;
    QList<qint64> parcelas;
    double taxaVista = -1;
    Currency valorVisto;
};

// Both sales run in one window on purpose of state: the second starts from whatever the first
// one's closing left in the fields.
TEST_F(JanelasBalcao5, VendaTipo5PeloPainelEDepoisPendenteComCadastros)
{
    // These two rights serve the second sale, which registers a client and a product from the
    // counter. The right to alter prices is not granted, and the refusal of the lower price
    // further down depends on that.
    conceder(Direito::CadProdutos);
    conceder(Direito::CadClientes);
    TFVendaAuto5 w(d, 5);
    ASSERT_TRUE(janelateste::Abrir(w));
    EXPECT_EQ(w.windowTitle(), u"PDV");
    EXPECT_EQ(w.EVencimento->date(), QDate::currentDate().addDays(30));
    EXPECT_DOUBLE_EQ(w.EstoqueAbertura().value(QStringLiteral("0001")), 40);

    // The client by the digits of the CPF typed with other punctuation.
    digitar(w.ECPF, QStringLiteral("123456789/09"));
    EXPECT_EQ(w.ECliente->text(), u"CLIENTE TRES");
    w.EPedido->setFocus();   // leaving the panel takes the key
    const QString k = w.EChave->text();
    EXPECT_EQ(k.size(), 5);
    digitar(w.EPedido, QStringLiteral("12"));
    digitar(w.EProduto, QStringLiteral("0001"));
    EXPECT_EQ(w.EDescricaoProduto->text(), u"PARAFUSO");
    EXPECT_EQ(w.MPreco->text(), u"R$ 22,00");   // class 03: 10 %
    EXPECT_EQ(w.MEstoque->text(), u"40,000");
    EXPECT_EQ(foco(), u"CBVendedor");
    escolher(w.CBVendedor, QStringLiteral("JOAO BALCAO"));
    escolher(w.CBVendedor02, QStringLiteral("ANA BALCAO"));
    // The client's 4 is used although the chosen seller's own rate is 5.
    EXPECT_EQ(w.EComissao->text(), u"4");   // the client's commission
    // Enter is withheld here so that the field is left by the focus change on the next line. The
    // empty second commission is then filled with 4, although ANA's own rate is 2.
    digitar(w.EComissao2, QString(), false);
    w.EQuantidade->setFocus();
    EXPECT_EQ(w.EComissao2->text(), u"4");
    digitar(w.MPreco, QStringLiteral("20"));   // below the offered price, no right CAR
    digitar(w.EQuantidade, QStringLiteral("1"));
    EXPECT_TRUE(respostas.contem(QStringLiteral("Sem permissão para alterar preço")));
    // Once a line is stored the client panel is locked, so the client whose price and limit apply
    // cannot change in mid-sale. Closing the sale unlocks it again.
    EXPECT_FALSE(w.GBCliente->isEnabled());
    EXPECT_EQ(foco(), u"EProduto");
    EXPECT_EQ(w.ETotal->text(), u"R$ 22,00");
    // The refused 20 does not stop the sale: the line is stored at the offered 22.
    EXPECT_EQ(moeda(QStringLiteral("SELECT Preco FROM Estoque WHERE Chave1 = ?"), {k}), Rj("22"));

    // 950,00 open + 22,00: 44,00 more passes, then 44,00 more is refused.
    for (const char* q : {"2", "2"}) {
        digitar(w.EProduto, QStringLiteral("0001"));
        escolher(w.CBVendedor, QStringLiteral("JOAO BALCAO"));
        digitar(w.EQuantidade, QString::fromLatin1(q));
    }
    // The check counts what is already in the sale, not the line being entered. The second line
    // sees 950 + 22 = 972 and passes; the third sees 950 + 66 = 1016, which is 16 over 1000. That
    // is why the message says 16,00 and the total stays at 22 + 44 = 66.
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Cliente acima do seu limite em R$ 16,00 procure o seu gerente"));
    EXPECT_TRUE(w.EQuantidade->text().isEmpty());
    EXPECT_EQ(w.ETotal->text(), u"R$ 66,00");
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Vendedor2 = '00013'"), {k}), 2);
    foto(w, "25-TFVendaAuto5.png");

    // F12: money and an instalment set, then the closing.
    tecla(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_EQ(foco(), u"EDesconto1");
    digitar(w.EDesconto1, QString());
    digitar(w.EDesconto2, QString());
    // The payment is split to match the total exactly: 20 in cash and 46 through the issuer make
    // 66.
    digitar(w.EDinheiro, QStringLiteral("20"));
    digitar(w.ECheque, QString());
    digitar(w.EFaturador, QStringLiteral("01"));
    EXPECT_EQ(w.ENomeFaturador->text(), u"CARTAO CREDITO");
    digitar(w.EFaturadorValor, QStringLiteral("46"));
    w.EVencimento->setFocus();
    digitar(w.EParcelas, QStringLiteral("2"));
    ASSERT_EQ(parcelas.size(), 2);
    // The hook receives the gross 46, while the receivables add up to the net amount: 46 less 3 %
    // (1,38) is 44,62.
    EXPECT_EQ(valorVisto, Rj("46"));
    EXPECT_EQ(moeda(QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Chave = ?"), {k}), Rj("44.62"));
    EXPECT_EQ(foco(), u"EFaturador");
    tecla(w.EFaturador, Qt::Key_Return);   // closing
    EXPECT_FALSE(w.Venda.CupomAberto);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Faturado = '1'"), {k}), 2);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento WHERE Chave = ? AND Pedido = '12'"), {k}), 2);
    EXPECT_TRUE(w.EChave->text().isEmpty());
    EXPECT_TRUE(w.GBCliente->isEnabled());
    EXPECT_EQ(foco(), u"ELocalizar");
    const QByteArray cupom = impresso();
    EXPECT_TRUE(cupom.contains(k.toLatin1())) << cupom.left(200).toStdString();
    EXPECT_TRUE(cupom.contains("PARAFUSO"));

    // The second sale: a new client and a new product, left pending.
    digitar(w.ECPF, QStringLiteral("111.222.333-44"));
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Cliente não cadastrado, deseja Cadastrar ?"));
    EXPECT_EQ(foco(), u"ECliente");
    // Typed without Enter; moving to EPedido is what leaves the panel. That one step registers the
    // client and takes the new sale's key, so the key can be read right after it.
    janelateste::digitar(w.ECliente, QStringLiteral("CLIENTE NOVO"));
    w.EPedido->setFocus();
    const QString k2 = w.EChave->text();
    EXPECT_NE(k2, k);
    const QString novo = valor(QStringLiteral("SELECT Cliente FROM Cad_Clientes WHERE Nome = 'CLIENTE NOVO'")).toString();
    EXPECT_FALSE(novo.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT CGC FROM Cad_Clientes WHERE Cliente = ?"), {novo}).toString(), u"111.222.333-44");
    // The code is typed in lower case and stored as NOVO9, which is the form the query below looks
    // for.
    digitar(w.EProduto, QStringLiteral("novo9"));
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Produto não cadastrado, deseja cadastrar?"));
    EXPECT_EQ(foco(), u"EDescricaoProduto");
    digitar(w.EDescricaoProduto, QStringLiteral("CHAVE INGLESA"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE Produto = 'NOVO9' AND Embalagem = 'Cadastro em PDV'")), 1);
    escolher(w.CBVendedor, QStringLiteral("ANA BALCAO"));
    digitar(w.MPreco, QStringLiteral("5"));
    w.CBTroca->setChecked(false);
    digitar(w.EQuantidade, QStringLiteral("2,5"));
    // The typed 2,5 is stored as -2.5, the sign of goods leaving stock.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Quantidade FROM Estoque WHERE Chave1 = ?"), {k2}).toDouble(), -2.5);
    EXPECT_EQ(valor(QStringLiteral("SELECT Cliente FROM Estoque WHERE Chave1 = ?"), {k2}).toString(), novo);
    // Cleared so that the comparison below sees exactly the messages raised by F10, in their
    // order.
    respostas.limpar();
    tecla(QApplication::focusWidget(), Qt::Key_F10);
    EXPECT_EQ(respostas.textos(), (QStringList{QStringLiteral("Imprimir comprovante ?"),
                                               QStringLiteral("Processo realizado com sucesso.")}));
    // Faturado tells the states apart in these tests: 0 is a line of an open sale, 1 a line closed
    // with payment and 2 a line left pending.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Faturado = '2'"), {k2}), 1);
    // The query has no key filter, so it covers both sales: the one closed with cash leaves no row
    // in Caixa either.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 0);
    // The pending amount goes to the current account column: 2,5 units at 5,00 make 12,50.
    EXPECT_EQ(moeda(QStringLiteral("SELECT CCorrente FROM Faturamento WHERE Chave = ?"), {k2}), Rj("12.5"));
    EXPECT_TRUE(impresso().endsWith("\x0c") || impresso().contains("\x0c"));
}

// "Cancelar venda" answered No: the sale goes on with its lines and its
// total, and it closes only when what is paid covers that total.
TEST_F(JanelasBalcao5, CancelarVendaRespondidoNaoMantemOTotal)
{
    TFVendaAuto5 w(d, 5);
    ASSERT_TRUE(janelateste::Abrir(w));
    digitar(w.ECPF, QStringLiteral("123456789/09"));
    w.EPedido->setFocus();
    const QString k = w.EChave->text();
    digitar(w.EPedido, QStringLiteral("12"));
    digitar(w.EProduto, QStringLiteral("0001"));
    escolher(w.CBVendedor, QStringLiteral("JOAO BALCAO"));
    digitar(w.EQuantidade, QStringLiteral("1"));
    ASSERT_EQ(w.ETotal->text(), u"R$ 22,00");

    respostas.responder(ui::Botao::Nao);
    w.SBCancelaVendaClick();
    EXPECT_EQ(w.ETotal->text(), u"R$ 22,00");
    // The sale object is checked besides the screen, because the closing compares the payment with
    // a total that must survive the unanswered cancellation.
    EXPECT_EQ(w.Venda.TotalCupom, Rj("22"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Faturado = '0'"), {k}), 1);

    // Nothing paid: refused, nothing billed.
    tecla(QApplication::focusWidget(), Qt::Key_F12);
    // Passes through the payment fields leaving them empty, so the closing is tried with 0 paid
    // against 22.
    for (QLineEdit* e : {w.EDesconto1, w.EDesconto2, w.EDinheiro, w.ECheque}) digitar(e, QString());
    respostas.limpar();
    tecla(w.EFaturador, Qt::Key_Return);
    EXPECT_TRUE(respostas.contem(sales::msgbalcao::RecebimentoDiverge));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Faturado = '1'"), {k}), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento")), 0);

    // The money of the whole sale closes it.
    digitar(w.EDinheiro, QStringLiteral("22"));
    digitar(w.ECheque, QString());
    tecla(w.EFaturador, Qt::Key_Return);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Faturado = '1'"), {k}), 1);
    EXPECT_EQ(moeda(QStringLiteral("SELECT SUM(Dinheiro) FROM Faturamento WHERE Chave = ?"), {k}), Rj("22"));

    // Yes on the next sale's line deletes it and empties the total.
    digitar(w.EProduto, QStringLiteral("0001"));
    escolher(w.CBVendedor, QStringLiteral("JOAO BALCAO"));
    digitar(w.EQuantidade, QStringLiteral("1"));
    ASSERT_EQ(w.ETotal->text(), u"R$ 22,00");
    respostas.responder(ui::Botao::Sim);
    w.SBCancelaVendaClick();
    EXPECT_TRUE(w.ETotal->text().isEmpty());
    EXPECT_EQ(w.Venda.TotalCupom, Currency());
    // The line is removed from the table, not marked as cancelled. The seeded stock entry does not
    // match this filter.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '0'")), 0);
}

// The instalments are created directly through the sale object, with no product line, so the
// dialog is tested apart from the counter window.
TEST_F(JanelasBalcao5, RecebimentoFaturado5ConfereOTotal)
{
    sales::CounterSale v(d, sales::VarianteDoTipo(5));
    v.Vendedor = {QStringLiteral("00012"), QStringLiteral("JOAO BALCAO"), 5};
    sales::CounterSale::Recebimento r;
    r.faturador = {QStringLiteral("01"), QStringLiteral("CARTAO CREDITO"), 3};
    r.valor = Rj("100");
    r.parcelas = 3;
    QString m;
    const QList<qint64> ids = v.LancarRecebimento(r, &m);
    TFRecFaturado5 dlg(d, ids, 3, Rj("100"));
    ASSERT_TRUE(janelateste::Abrir(dlg));
    EXPECT_EQ(dlg.windowTitle(), u"Recebimento Faturado");
    EXPECT_EQ(dlg.PValor->text(), u"Total = R$ 97,00");
    EXPECT_FALSE(dlg.BitBtn1->isVisible());
    foto(dlg, "25-TFRecFaturado5.png");
    // One cent is enough to make the dialog refuse to close. Since 97,00 does not divide evenly by
    // 3, the split has to keep the remainder in some instalment for the untouched set to be
    // accepted at the end.
    exec(QStringLiteral("UPDATE CAReceber SET Valor = Valor - 0.01 WHERE Chave2 = ?"), {ids[0]});
    dlg.accept();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Valor total diverge do valor atribuído na venda"));
    EXPECT_TRUE(dlg.isVisible());
    exec(QStringLiteral("UPDATE CAReceber SET Valor = Valor + 0.01 WHERE Chave2 = ?"), {ids[0]});
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(JanelasBalcao5, JanelaTipo7)
{
    TFVendaAuto::MostrarRecFaturado4 = nullptr;
    TFVendaAuto4 w(d);
    ASSERT_TRUE(janelateste::Abrir(w));
    EXPECT_EQ(w.CBCancelamento->text(), u"Cancelar");
    EXPECT_FALSE(w.Pendencia1->isEnabled());
    EXPECT_EQ(w.SpeedButton2->toolTip(), u"Alterar / excluir vendas");
    const int antes = valor(QStringLiteral("SELECT Chave FROM Numeracao")).toString().toInt();
    // With no line launched yet, each pass through the seller field takes a new key, so three
    // passes move the counter by three.
    for (int i = 0; i < 3; ++i) digitar(w.EVendedor, QStringLiteral("00012"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Chave FROM Numeracao")).toString().toInt(), antes + 3);
    EXPECT_EQ(w.ENomeVendedor->text(), u"JOAO BALCAO");
    EXPECT_EQ(foco(), u"EComissao");
    digitar(w.EComissao, QStringLiteral("7"));
    // Enter on the product alone stores the line, with no quantity typed; the row is already in
    // Estoque when the next checks read it. The typed commission of 7 replaces the seller's 5.
    digitar(w.EProduto, QStringLiteral("0001"));
    EXPECT_EQ(foco(), u"AEQuantidade");
    const QString k = w.Venda.ChaveVenda;
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT ComissVendedor FROM Estoque WHERE Chave1 = ?"), {k}).toDouble(), 7);
    foto(w, "25-TFVendaAuto4.png");
    tecla(QApplication::focusWidget(), Qt::Key_F12);
    digitar(w.EDesconto1, QString());
    digitar(w.EDesconto2, QString());
    // No client was entered, so one unit costs the table price of 20 and this cash covers it.
    digitar(w.EDinheiro, QStringLiteral("20"));
    digitar(w.ECheque, QString());
    tecla(w.EFaturador, Qt::Key_Return);
    EXPECT_FALSE(w.Venda.CupomAberto);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND ER = 'T' AND Faturado = '1'"), {k}), 1);
    // Unlike the type-5 closing, this one sends nothing to the printer file.
    EXPECT_TRUE(impresso().isEmpty());
    EXPECT_EQ(foco(), u"AEQuantidade");
}

// Type 7: the clerk passes through the seller field again in the middle of
// a sale; the sale keeps its key and its closing bills every line shown.
TEST_F(JanelasBalcao5, Tipo7VendedorNoMeioDaVendaFechaTodasAsLinhas)
{
    TFVendaAuto::MostrarRecFaturado4 = nullptr;
    TFVendaAuto4 w(d);
    ASSERT_TRUE(janelateste::Abrir(w));
    digitar(w.EVendedor, QStringLiteral("00012"));
    digitar(w.EComissao, QStringLiteral("7"));
    digitar(w.EProduto, QStringLiteral("0001"));
    const QString k = w.Venda.ChaveVenda;
    // Read after the first line is stored, so any number taken by the second pass through the
    // seller field would show as a difference.
    const QString contador = valor(QStringLiteral("SELECT Chave FROM Numeracao")).toString();
    digitar(w.EVendedor, QStringLiteral("00013"));
    EXPECT_EQ(w.ENomeVendedor->text(), u"ANA BALCAO");
    EXPECT_EQ(w.Venda.ChaveVenda, k);
    EXPECT_EQ(valor(QStringLiteral("SELECT Chave FROM Numeracao")).toString(), contador);
    digitar(w.EComissao, QStringLiteral("7"));
    digitar(w.EProduto, QStringLiteral("0001"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Faturado = '0'"), {k}), 2);

    tecla(QApplication::focusWidget(), Qt::Key_F12);
    digitar(w.EDesconto1, QString());
    digitar(w.EDesconto2, QString());
    // Two lines of one unit at 20 each.
    digitar(w.EDinheiro, QStringLiteral("40"));
    digitar(w.ECheque, QString());
    tecla(w.EFaturador, Qt::Key_Return);
    EXPECT_FALSE(w.Venda.CupomAberto);
    // Counted without the key on purpose: a line stranded under another key would still be open
    // and would be caught here.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '0'")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Faturado = '1'"), {k}), 2);
    EXPECT_EQ(moeda(QStringLiteral("SELECT SUM(Dinheiro) FROM Faturamento WHERE Chave = ?"), {k}), Rj("40"));

    // The next sale takes a new key at its seller again.
    digitar(w.EVendedor, QStringLiteral("00012"));
    EXPECT_NE(w.Venda.ChaveVenda, k);
}

TEST_F(JanelasBalcao5, AlterarEExcluirVendaGravada)
{
    conceder(Direito::Cancelar);
    conceder(Direito::AlterarPreco);
    sales::CounterSale v(d);
    v.Vendedor = {QStringLiteral("00012"), QStringLiteral("JOAO BALCAO"), 5};
    QString m;
    // There is no client, so the line is 5 units at the table price of 20.
    ASSERT_TRUE(v.LancarLinha(QStringLiteral("0001"), 5, false, false, &m));   // 100,00
    // Copied while the sale is still open, so the checks below do not depend on what closing
    // leaves in v.
    const QString k = v.ChaveVenda;
    // Passes through the payment stage before Encerrar, so that the sale knows 100 has been paid
    // against its total of 100.
    v.EntrarPagamento(Currency());
    v.SairPagamento(Rj("100"));
    sales::CounterSale::Encerramento e;
    e.dinheiro = Rj("100");
    v.Encerrar(e);

    QByteArray reimpresso;
    // Replaces the printing with a recorder of the key and reports success to the window.
    TFCancelarPDV::Reimprimir = [&](db::Database&, const sales::DadosCupom& dados) {
        reimpresso = dados.chave.toLatin1();
        return true;
    };
    TFCancelarPDV w(d);
    ASSERT_TRUE(janelateste::Abrir(w));
    EXPECT_EQ(w.windowTitle(), u"Alterar / Cancelar PDV");
    digitar(w.EChave, k);
    EXPECT_EQ(w.DBEdit10->text(), u"R$ 100,00");
    EXPECT_EQ(w.MTotal->text(), u"R$ 100,00");
    EXPECT_EQ(w.DBEdit12->text(), u"0001");
    // Raising the price by 2,00 a unit: the window stays open until the money follows.
    w.DBEdit4->setText(QStringLiteral("22"));
    // Setting the text alone stores nothing; GravarLinha writes the line and refreshes the totals,
    // 5 x 22 = 110. The money received is still 100, so closing is refused next.
    w.GravarLinha();
    EXPECT_EQ(w.DBEdit10->text(), u"R$ 110,00");
    foto(w, "25-TFCancelarPDV.png");
    w.accept();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Impossível fechar, recebimento diverge da venda"));
    EXPECT_TRUE(w.isVisible());
    digitar(w.DBEDinheiro, QStringLiteral("110"));
    EXPECT_EQ(moeda(QStringLiteral("SELECT Dinheiro FROM Faturamento WHERE Chave = ?"), {k}), Rj("110"));
    w.SpeedButton1Click();
    EXPECT_EQ(reimpresso, k.toLatin1());
    // Cancelled: nothing stays to balance.
    w.BitBtn1Click();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Processo realizado com sucesso"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Cancelado = 'T'"), {k}), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento WHERE Chave = ? AND Cancelado = 'T'"), {k}), 1);
    EXPECT_TRUE(w.EChave->text().isEmpty());
    w.accept();
    EXPECT_FALSE(w.isVisible());
}

// A line is deleted with the line grid's navigator; the window then closes
// only once the money no longer pays for the deleted line.
TEST_F(JanelasBalcao5, AlterarPDVExcluiLinhaPeloNavegador)
{
    conceder(Direito::Cancelar);
    sales::CounterSale v(d);
    v.Vendedor = {QStringLiteral("00012"), QStringLiteral("JOAO BALCAO"), 5};
    QString m;
    ASSERT_TRUE(v.LancarLinha(QStringLiteral("0001"), 5, false, false, &m));   // 100,00
    ASSERT_TRUE(v.LancarLinha(QStringLiteral("0001"), 1, false, false, &m));   // 20,00
    const QString k = v.ChaveVenda;
    v.EntrarPagamento(Currency());
    v.SairPagamento(Rj("120"));
    sales::CounterSale::Encerramento e;
    e.dinheiro = Rj("120");
    v.Encerrar(e);

    TFCancelarPDV w(d);
    ASSERT_TRUE(janelateste::Abrir(w));
    digitar(w.EChave, k);
    EXPECT_EQ(w.DBEdit10->text(), u"R$ 120,00");
    ASSERT_NE(w.NavLinhas, nullptr);
    QToolButton* excluir = w.NavLinhas->BotaoDe(ui::DBNavigator::Excluir);
    ASSERT_TRUE(excluir && excluir->isEnabled());
    // Moves to the one-unit line launched second. The quantity check confirms which line is
    // current before anything is deleted.
    w.NavLinhas->BotaoDe(ui::DBNavigator::Ultimo)->click();
    EXPECT_EQ(w.DBEdit3->text(), u"-1");

    respostas.responder(ui::Botao::Nao);   // "Excluir registro?" answered No: nothing deleted
    excluir->click();
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ?"), {k}), 2);
    respostas.responder(ui::Botao::Sim);
    excluir->click();
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ?"), {k}), 1);
    // The surviving row must be the five-unit line, not merely some row, and the total falls from
    // 120 to 100 while the money is still 120.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Quantidade FROM Estoque WHERE Chave1 = ?"), {k}).toDouble(), -5);
    EXPECT_EQ(w.DBEdit10->text(), u"R$ 100,00");
    EXPECT_EQ(w.DBEdit3->text(), u"-5");

    w.accept();
    EXPECT_EQ(respostas.ultimo(), sales::msgalteracaopdv::RecebimentoDiverge);
    EXPECT_TRUE(w.isVisible());
    digitar(w.DBEDinheiro, QStringLiteral("100"));
    w.accept();
    EXPECT_FALSE(w.isVisible());
}

// Two workstations show the same stored sale in "Alterar / Cancelar PDV":
// the first raises the money, then the second, still showing the old
// money, is refused on its change and on its cancellation, and sees the
// sale as it now stands; the first one's change stays as written.
TEST_F(JanelasBalcao5, DuasJanelasDeAlteracaoNaMesmaVenda)
{
    sales::CounterSale v(d);
    v.Vendedor = {QStringLiteral("00012"), QStringLiteral("JOAO BALCAO"), 5};
    QString m;
    ASSERT_TRUE(v.LancarLinha(QStringLiteral("0001"), 5, false, false, &m));   // 100,00
    const QString k = v.ChaveVenda;
    // Sets the paid amount directly, where the other stored-sale tests go through EntrarPagamento
    // and SairPagamento.
    v.TotalPago = Rj("100");
    sales::CounterSale::Encerramento e;
    e.dinheiro = Rj("100");
    v.Encerrar(e);

    // Each window's fields as its clerk leaves them (two windows, one keyboard).
    const auto sair = [](TFCancelarPDV& w, QLineEdit* campo, const QString& texto) {
        campo->setText(texto);
        if (campo == w.EChave) w.EChaveExit();
        else w.GravarCaixa();
    };
    TFCancelarPDV primeira(d), segunda(d);
    ASSERT_TRUE(janelateste::Abrir(primeira));
    ASSERT_TRUE(janelateste::Abrir(segunda));
    sair(primeira, primeira.EChave, k);
    sair(segunda, segunda.EChave, k);
    EXPECT_EQ(segunda.DBEDinheiro->text(), u"R$ 100,00");

    // The cash is written at 60 before the cheque brings the sum back to 100. The balance is
    // therefore not demanded at each field, only when the window is closed.
    sair(primeira, primeira.DBEDinheiro, QStringLiteral("60"));
    sair(primeira, primeira.DBEdit2, QStringLiteral("40"));
    EXPECT_EQ(moeda(QStringLiteral("SELECT Cheque FROM Faturamento WHERE Chave = ?"), {k}), Rj("40"));

    respostas.limpar();
    // This window still holds 100 in cash and no cheque. Its write is refused as stale, and the
    // fields are reloaded with the stored 60 and 40, so the typed 10 is dropped.
    sair(segunda, segunda.DBEdit2, QStringLiteral("10"));
    EXPECT_EQ(respostas.ultimo(), db::staleMessage());
    EXPECT_EQ(segunda.DBEDinheiro->text(), u"R$ 60,00");
    EXPECT_EQ(segunda.DBEdit2->text(), u"R$ 40,00");
    EXPECT_EQ(moeda(QStringLiteral("SELECT Dinheiro FROM Faturamento WHERE Chave = ?"), {k}), Rj("60"));
    EXPECT_EQ(moeda(QStringLiteral("SELECT Cheque FROM Faturamento WHERE Chave = ?"), {k}), Rj("40"));

    // Cancelled by the first; the second's cancellation is refused and its key cleared.
    primeira.BitBtn1Click();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Processo realizado com sucesso"));
    // The reload after the first refusal does not help here: the sale changed again when the other
    // window cancelled it, so this copy is stale once more.
    segunda.BitBtn1Click();
    EXPECT_EQ(respostas.ultimo(), db::staleMessage());
    EXPECT_TRUE(segunda.EChave->text().isEmpty());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento WHERE Chave = ? AND Cancelado = 'T'"), {k}), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Cancelado = 'T'"), {k}), 1);
}

// The same window class is opened here as type 4. No right is granted, so the first button is
// refused, while the two fiscal buttons get as far as their confirmation question.
TEST_F(JanelasBalcao5, BotoesDoTipo5SemDireitoEFiscais)
{
    TFVendaAuto5 w(d, 4);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.SBBaixaClick();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Desculpe, você não tem permissão"));
    w.SBReducaoZClick();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Efetuar redução Z?"));
    w.SBCancelaCupomClick();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Cancelar último cupom fiscal emitido?"));
}

}
