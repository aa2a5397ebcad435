// The pending-order window and the revenue closing window as a clerk uses
// them, offscreen: receipts typed with the "NF" box, a refused closing, a
// partial closing, the checkout and the deletion it allows, sending to
// sales, numbering, and a run of "Faturamento" with its slip and reports.
#include "BancoVendas.h"
#include "platform/db/Expect.h"

#include "core/Comandos.h"
#include "core/Login.h"
#include "core/AjustesInstalacao.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/UFaturamento.h"
#include "sales/UPendencias.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QDate kHojeJanela(2026, 3, 10);

// Screenshots for a person to look at, when asked for.
void fotoJanela(QWidget& w, const char* nome)
{
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    if (pasta.isEmpty()) return;
    QDir().mkpath(pasta);
    w.grab().save(pasta + QStringLiteral("/") + QString::fromLatin1(nome) + QStringLiteral(".png"));
}

class JanelaPendencia : public BancoVendas {
protected:
    void SetUp() override
    {
        BancoVendas::SetUp();
        Entrar(QStringLiteral("MARIA"));
        auto ins = [this](const char* t, const QVariantMap& v) { inserir(QString::fromLatin1(t), v); };
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}, {"NF", 41}, {"Selo", "000000007"}});
        ins("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"UF", "SP"}, {"Vendedor", "00012"},
                             {"Prazo", "02"}, {"Portador", "03"}, {"Tipo", "F"}});
        ins("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "BOLETO 0/30"}, {"Prazo01", 0.0}, {"Prazo02", 30.0}});
        ins("Cad_Produtos", {{"Produto", "0001"}, {"Descricao", "PARAFUSO"}});
        for (int i = 0; i < 5; ++i)
            ins("Estoque", {{"Chave1", "PENDE"}, {"Data", QDateTime(kHojeJanela.addDays(i - 4), QTime(9, 0))}, {"Produto", "0001"},
                            {"Descricao", "PARAFUSO"}, {"Quantidade", -2.0}, {"Preco", 5.0}, {"Faturado", i == 2 ? "5" : "2"},
                            {"Cliente", "00007"}, {"Tipo", "Saída"}, {"Cancelado", "F"}, {"Responsavel", "ANA"}});
        TFPendencias::Hoje = [] { return kHojeJanela; };
        TFPendencias::EscolherRecebimento = [this](db::Database&) { return escolha; };
    }
    void TearDown() override
    {
        w.reset();
        TFPendencias::Hoje = [] { return QDate::currentDate(); };
        BancoVendas::TearDown();
    }
    TFPendencias& abrir()
    {
        w = std::make_unique<TFPendencias>(d, QStringLiteral("00007"));
        EXPECT_TRUE(janelateste::Abrir(*w));
        return *w;
    }
    // A receipt typed in the grid: insert, cells, post.
    void receber(const char* documento, const char* dias, const char* valor)
    {
        w->DBNavigator1->Executar(ui::AcaoNavegador::Incluir);
        ui::ModeloEdicao* m = w->DBGCAReceber->Modelo();
        const int l = m->linhaAtual();
        if (l < 0) return;
        w->DBGCAReceber->Digitar(l, m->coluna(QStringLiteral("Dias")), QString::fromLatin1(dias));
        w->DBGCAReceber->Digitar(l, m->coluna(QStringLiteral("Documento")), QString::fromLatin1(documento));
        w->DBGCAReceber->setCurrentIndex(m->index(l, m->coluna(QStringLiteral("Documento"))));
        w->DBGCAReceber->setCurrentIndex(m->index(l, m->coluna(QStringLiteral("Vencimento"))));
        w->DBGCAReceber->Digitar(l, m->coluna(QStringLiteral("Tipo")), QStringLiteral("02"));
        w->DBGCAReceber->Digitar(l, m->coluna(QStringLiteral("Valor")), QString::fromLatin1(valor));
        w->DBNavigator1->Executar(ui::AcaoNavegador::Gravar);
    }
    void selecionar(const QList<int>& linhas)
    {
        w->DBGEstoque->clearSelection();
        for (int l : linhas)
            w->DBGEstoque->selectionModel()->select(w->DBGEstoque->model()->index(l, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::unique_ptr<TFPendencias> w;
    std::optional<QString> escolha;
    RespostasRoteirizadas respostas;
};

TEST_F(JanelaPendencia, RecebimentosEEncerramento)
{
    abrir();
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 50,00"));
    EXPECT_TRUE(w->ENome->isReadOnly());
    EXPECT_TRUE(w->ETipo->isReadOnly());
    EXPECT_EQ(w->SBNF->toolTip(), QStringLiteral("Emitir NF"));
    // Without a document number no receipt is taken.
    w->DBNavigator1->Executar(ui::AcaoNavegador::Incluir);
    EXPECT_EQ(respostas.ultimo(), sales::msgpendencia::DocumentoNaoDeterminado);
    EXPECT_EQ(w->QCAR.state(), db::State::Browse);

    w->EDocumento->setText(QStringLiteral("123"));
    receber("", "15", "30");
    receber("124", "30", "19,99");
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CARPendencias WHERE Chave = 'P0000' AND Cliente = '00007'")), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT Documento FROM CARPendencias ORDER BY Chave2")).toString(), QStringLiteral("123"));
    fotoJanela(*w, "22-pendencias");

    // 30.00 + 19.99 against 50.00: refused, nothing written.
    respostas.responder(ui::Botao::Sim);   // NF não impressa
    respostas.responder(ui::Botao::Sim);   // Deseja encerrar
    w->SBEncerrarClick();
    EXPECT_EQ(respostas.ultimo(), sales::msgpendencia::RecebimentoDiverge);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 0);

    // Corrected to 20.00 the order closes and the window goes.
    exec(QStringLiteral("UPDATE CARPendencias SET Valor = 20 WHERE Documento = '124'"));
    w->QCAR.Refresh();
    respostas.responder(ui::Botao::Sim);
    respostas.responder(ui::Botao::Sim);
    w->SBEncerrarClick();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'E' AND Chave = '00001'")), 2);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1' AND CCadastro = 1")), 5);
}

TEST_F(JanelaPendencia, ParcialECheckout)
{
    abrir();
    selecionar({0, 3});
    w->SBPendenciaParcialClick();
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 20,00"));
    EXPECT_EQ(w->LinhasDaAcao().size(), 2);
    w->SBCheckoutClick();
    EXPECT_EQ(respostas.ultimo(), sales::msgpendencia::Sucesso);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM PDV")), 2);
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 30,00"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Estado.ExclusaoPermitida);
    // One deletion is then taken, and only one.
    w->QEstoque.First();
    EXPECT_TRUE(w->QEstoque.Delete());
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 20,00"));
    EXPECT_FALSE(w->QEstoque.Delete());
}

TEST_F(JanelaPendencia, EnviarParaVendasENumerar)
{
    abrir();
    w->SBNumerarNFClick();
    EXPECT_EQ(w->EDocumento->text(), QStringLiteral("00042"));
    // Closing the payment-method dialog without "Executar": nothing is sent.
    respostas.responder(ui::Botao::Sim);
    escolha.reset();
    w->SBVendasClick();
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Vendas")), 0);
    EXPECT_TRUE(w->isVisible());

    respostas.responder(ui::Botao::Nao);   // the client's payment method
    w->SBVendasClick();
    EXPECT_EQ(respostas.ultimo(), sales::msgpendencia::VendaCriada + QStringLiteral("00001"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = '00001' AND Origem = 'PE'")), 2);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '00001' AND Faturado = '1'")), 5);
    EXPECT_FALSE(w->isVisible());
}

// Two workstations show the same pending order; the first sends it to
// sales. The second is refused, sees the order as it now stands, and the
// goods are billed once.
TEST_F(JanelaPendencia, SegundaJanelaNaoEnviaDeNovoParaVendas)
{
    abrir();
    TFPendencias outra(d, QStringLiteral("00007"));
    ASSERT_TRUE(janelateste::Abrir(outra));
    EXPECT_EQ(outra.ETotal->text(), QStringLiteral("R$ 50,00"));

    respostas.responder(ui::Botao::Nao);
    w->SBVendasClick();
    EXPECT_EQ(respostas.ultimo(), sales::msgpendencia::VendaCriada + QStringLiteral("00001"));

    respostas.responder(ui::Botao::Nao);
    outra.SBVendasClick();
    EXPECT_EQ(respostas.ultimo(), db::staleMessage());
    EXPECT_TRUE(outra.isVisible());
    EXPECT_EQ(outra.ETotal->text(), QStringLiteral("R$ 0,00"));
    fotoJanela(outra, "22b-pendencias-apos-recusa");
    EXPECT_TRUE(outra.Estado.Linhas.isEmpty());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Vendas")), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(Valor) FROM CAReceber")).toDouble(), 50.0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '00001' AND Faturado = '1'")), 5);
}

TEST_F(JanelaPendencia, EditarLinhaAcertaOTotal)
{
    abrir();
    ui::ModeloEdicao* m = w->DBGEstoque->Modelo();
    // 2 x 5.00 typed as 3 (positive, as the clerk types it): the line is stored negative, the total grows 5.00.
    ASSERT_TRUE(w->DBGEstoque->Digitar(0, m->coluna(QStringLiteral("Quantidade")), QStringLiteral("3")));
    ASSERT_TRUE(w->QEstoque.Post());
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 55,00"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Quantidade = -3 AND Desconto = 0")), 1);
    // An unknown product is refused with its message.
    w->DBGEstoque->Digitar(1, m->coluna(QStringLiteral("Produto")), QStringLiteral("9999"));
    EXPECT_EQ(respostas.ultimo(), sales::msgpendencia::ProdutoNaoCadastrado);
    w->QEstoque.Cancel();
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 55,00"));
}

// A line's price takes no sign: 4 × -2,50 is refused with its heading and
// the order's total keeps its 50,00; the line keeps its price.
TEST_F(JanelaPendencia, PrecoDaLinhaSemSinal)
{
    abrir();
    ui::ModeloEdicao* m = w->DBGEstoque->Modelo();
    const QString total = w->ETotal->text();
    respostas.limpar();
    EXPECT_FALSE(w->DBGEstoque->Digitar(0, m->coluna(QStringLiteral("Preco")), QStringLiteral("-2,50")));
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("'-2,50' não é um valor válido para Preço."));
    if (w->QEstoque.state() != db::State::Browse) w->QEstoque.Cancel();
    EXPECT_EQ(w->ETotal->text(), total);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Preco < 0")), 0);
}

// A key to whatever takes it now: the open cell's editor, otherwise the grid.
void teclaNasLinhas(ui::GradeEdicao* g, int key, const QString& texto = {})
{
    QWidget* alvo = g->indexWidget(g->currentIndex());
    janelateste::tecla(alvo ? alvo : g, key, Qt::NoModifier, texto);
    QCoreApplication::processEvents();
}
void digitarNasLinhas(ui::GradeEdicao* g, const QString& texto)
{
    for (QChar c : texto) teclaNasLinhas(g, 0, QString(c));
    teclaNasLinhas(g, Qt::Key_Return);
}
// The clerk clicks a control: the focus goes there (and leaves the grid it was in).
void clicarEm(QWidget* w)
{
    w->setFocus();
    QTest::qWait(20);
    QCoreApplication::processEvents();
}

// The clerk adds a line and changes one as he types them: Insert (the
// blank line, on its date), Enter over the date, the product, quantity and
// price each with Enter; then a quantity typed over and a click on the
// receipts. Each line is posted as the cursor leaves it, with the line
// rules ("PENDE", today, the client, pending), and the total follows at
// once; the order then closes against receipts of that total.
TEST_F(JanelaPendencia, LinhaIncluidaEAlteradaComoOBalconistaDigita)
{
    abrir();
    ui::GradeEdicao* g = w->DBGEstoque;
    ui::ModeloEdicao* m = g->Modelo();
    clicarEm(g);
    teclaNasLinhas(g, Qt::Key_Insert);
    EXPECT_EQ(g->currentIndex().row(), 5);   // the blank line after the five lines
    EXPECT_EQ(g->currentIndex().column(), m->coluna(QStringLiteral("Data")));
    teclaNasLinhas(g, Qt::Key_Return);   // the date left empty: today
    EXPECT_EQ(g->currentIndex().column(), m->coluna(QStringLiteral("Produto")));
    digitarNasLinhas(g, QStringLiteral("0001"));
    EXPECT_EQ(g->currentIndex().column(), m->coluna(QStringLiteral("Quantidade")));
    digitarNasLinhas(g, QStringLiteral("4"));
    digitarNasLinhas(g, QStringLiteral("2,50"));
    // Past the price: the next line, and the new one is stored.
    EXPECT_EQ(w->QEstoque.state(), db::State::Browse);
    EXPECT_EQ(respostas.textos(), QStringList());
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 60,00"));
    db::sql::Statement st = db::sql::exec(
        d, QStringLiteral("SELECT Chave1, Data, Cliente, Faturado, Quantidade, Preco, Descricao, Tipo, Responsavel "
                          "FROM Estoque WHERE Preco = 2.5"));
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->value(0).toString(), QStringLiteral("PENDE"));
    EXPECT_EQ(db::sql::fromDb(d.backend(), db::FieldType::DateTime, st->value(1)).toDateTime().date(), kHojeJanela);
    EXPECT_EQ(st->value(2).toString(), QStringLiteral("00007"));
    EXPECT_EQ(st->value(3).toString(), QStringLiteral("2"));
    EXPECT_EQ(st->value(4).toDouble(), -4);
    EXPECT_EQ(st->value(6).toString(), QStringLiteral("PARAFUSO"));
    EXPECT_EQ(st->value(7).toString(), QStringLiteral("Saída"));
    EXPECT_EQ(st->value(8).toString(), QStringLiteral("MARIA"));
    EXPECT_FALSE(st->next());
    janelateste::Foto(*w, QStringLiteral("pendencias-linha-incluida"));

    // The first line's quantity typed over (2 -> 3), Enter, then a click on
    // the receipts grid: stored, and the total with it.
    clicarEm(g);
    g->setCurrentIndex(m->index(0, m->coluna(QStringLiteral("Quantidade"))));
    digitarNasLinhas(g, QStringLiteral("3"));
    clicarEm(w->DBGCAReceber);
    EXPECT_EQ(w->QEstoque.state(), db::State::Browse);
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 65,00"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Quantidade = -3")), 1);
    EXPECT_EQ(respostas.textos(), QStringList());
    janelateste::Foto(*w, QStringLiteral("pendencias-linha-alterada"));

    // Receipts of that total close the order, the new line with the others.
    w->EDocumento->setText(QStringLiteral("123"));
    receber("", "30", "65");
    respostas.responder(ui::Botao::Sim);
    respostas.responder(ui::Botao::Sim);
    w->SBEncerrarClick();
    EXPECT_FALSE(respostas.contem(sales::msgpendencia::RecebimentoDiverge)) << respostas.textos().join(u" / ").toStdString();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1'")), 6);
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(Valor) FROM CAReceber")).toDouble(), 65.0);
}

// A partial closing as a lone clerk makes it: two lines selected and
// totalled, then a line typed (the total follows it), a line outside the
// selection corrected (the partial total does not), receipts of the total
// shown, "Encerrar": the two lines and the new one are closed, the others
// stay pending, and nobody is told another user changed anything. A real
// second workstation's change of a totalled line is still told.
TEST_F(JanelaPendencia, ParcialComLinhaIncluidaDepoisEncerraSemAvisoDeOutroUsuario)
{
    abrir();
    ui::GradeEdicao* g = w->DBGEstoque;
    ui::ModeloEdicao* m = g->Modelo();
    selecionar({0, 3});
    w->SBPendenciaParcialClick();
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 20,00"));

    clicarEm(g);
    teclaNasLinhas(g, Qt::Key_Insert);
    teclaNasLinhas(g, Qt::Key_Return);
    digitarNasLinhas(g, QStringLiteral("0001"));
    digitarNasLinhas(g, QStringLiteral("4"));
    digitarNasLinhas(g, QStringLiteral("2,50"));
    EXPECT_EQ(w->QEstoque.state(), db::State::Browse);
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 30,00"));
    // A line outside the partial closing typed over: the partial total stays.
    clicarEm(g);
    g->setCurrentIndex(m->index(1, m->coluna(QStringLiteral("Quantidade"))));
    digitarNasLinhas(g, QStringLiteral("3"));
    clicarEm(w->DBGCAReceber);
    EXPECT_EQ(w->QEstoque.state(), db::State::Browse);
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 30,00"));
    EXPECT_EQ(respostas.textos(), QStringList());
    janelateste::Foto(*w, QStringLiteral("pendencias-parcial-linha-incluida"));

    w->EDocumento->setText(QStringLiteral("123"));
    receber("", "30", "30");
    respostas.responder(ui::Botao::Sim);
    respostas.responder(ui::Botao::Sim);
    w->SBEncerrarClick();
    EXPECT_FALSE(respostas.contem(db::staleMessage())) << respostas.textos().join(u" / ").toStdString();
    EXPECT_FALSE(respostas.contem(sales::msgpendencia::RecebimentoDiverge)) << respostas.textos().join(u" / ").toStdString();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1' AND CCadastro = 1")), 3);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1' AND Preco = 2.5")), 1);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado IN ('2', '5')")), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(Valor) FROM CAReceber")).toDouble(), 30.0);
}

TEST_F(JanelaPendencia, ParcialAlteradaPorOutraEstacaoAindaEAvisada)
{
    abrir();
    selecionar({0, 3});
    w->SBPendenciaParcialClick();
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 20,00"));
    w->EDocumento->setText(QStringLiteral("123"));
    receber("", "30", "20");
    // Another workstation raises the price of a totalled line.
    const qint64 linha = w->Estado.Linhas.at(3);
    exec(QStringLiteral("UPDATE Estoque SET Preco = 6 WHERE Chave2 = ?"), {linha});
    respostas.responder(ui::Botao::Sim);
    respostas.responder(ui::Botao::Sim);
    w->SBEncerrarClick();
    EXPECT_EQ(respostas.ultimo(), db::staleMessage());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1'")), 0);
}

// A line begun on the blank line and left with nothing typed is no line;
// one without a quantity is refused with the rule's message and stays typed.
TEST_F(JanelaPendencia, LinhaEmBrancoSemNadaOuIncompleta)
{
    abrir();
    ui::GradeEdicao* g = w->DBGEstoque;
    clicarEm(g);
    teclaNasLinhas(g, Qt::Key_Insert);
    clicarEm(w->DBGCAReceber);
    EXPECT_EQ(w->QEstoque.state(), db::State::Browse);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 5);
    EXPECT_EQ(respostas.textos(), QStringList());

    clicarEm(g);
    g->setCurrentIndex(g->Modelo()->index(5, g->Modelo()->coluna(QStringLiteral("Produto"))));
    digitarNasLinhas(g, QStringLiteral("0001"));
    EXPECT_EQ(w->QEstoque.state(), db::State::Insert);
    clicarEm(w->DBGCAReceber);
    EXPECT_EQ(respostas.ultimo(), sales::msgpendencia::QuantidadeIndeterminada);
    EXPECT_EQ(w->QEstoque.state(), db::State::Insert);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 5);
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 50,00"));
}

TEST_F(JanelaPendencia, Perfil25)
{
    perfil::DefinirNumeroArmazenado(25);
    abrir();
    EXPECT_EQ(w->SBNF->toolTip(), QStringLiteral("Enviar para vendas"));
    perfil::DefinirNumeroArmazenado(0);
}

TEST_F(JanelaPendencia, EmitirNFNumeraEImprime)
{
    perfil::DefinirNumeroArmazenado(7);
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("nf.txt"));
    TFPendencias::PortaNF = [arquivo] { return arquivo; };
    abrir();
    receber("D1", "0", "20");
    w->SBNFClick();
    EXPECT_EQ(w->EDocumento->text(), QStringLiteral("00042"));
    EXPECT_TRUE(w->Estado.NFImpressa);
    EXPECT_EQ(valor(QStringLiteral("SELECT Selo FROM Cad_Empresa")).toString(), QStringLiteral("000000008"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray nota = f.readAll();
    f.close();
    EXPECT_TRUE(nota.contains("CLIENTE SETE"));
    EXPECT_EQ(nota.count("PARAFUSO"), 5);
    EXPECT_TRUE(nota.endsWith("00042\r\n\x0c\r\n"));
    fotoJanela(*w, "24-pendencias-nf");

    // Printing again in the same window keeps the number; only the seal advances.
    w->SBNFClick();
    EXPECT_EQ(w->EDocumento->text(), QStringLiteral("00042"));
    EXPECT_EQ(contar(QStringLiteral("SELECT NF FROM Cad_Empresa")), 42);
    EXPECT_EQ(valor(QStringLiteral("SELECT Selo FROM Cad_Empresa")).toString(), QStringLiteral("000000009"));

    // Profile 15 without its layout: the message, nothing numbered.
    perfil::DefinirNumeroArmazenado(15);
    w->EDocumento->clear();
    w->SBNFClick();
    EXPECT_EQ(respostas.ultimo(), comandos::MensagemIndisponivel);
    EXPECT_EQ(valor(QStringLiteral("SELECT Selo FROM Cad_Empresa")).toString(), QStringLiteral("000000009"));

    // Profile 25 without a number: the message, nothing numbered.
    perfil::DefinirNumeroArmazenado(25);
    w->SBNFClick();
    EXPECT_EQ(respostas.ultimo(), sales::msgpendencia::DocumentoNaoDeterminado);
    EXPECT_EQ(valor(QStringLiteral("SELECT Selo FROM Cad_Empresa")).toString(), QStringLiteral("000000009"));

    // A port that cannot be opened: an error shown, the numbers stay advanced, no crash.
    perfil::DefinirNumeroArmazenado(7);
    TFPendencias::PortaNF = [&pasta] { return pasta.filePath(QStringLiteral("nao/existe/lpt1")); };
    w->SBNFClick();
    EXPECT_EQ(contar(QStringLiteral("SELECT NF FROM Cad_Empresa")), 43);
    EXPECT_FALSE(respostas.ultimo().isEmpty());
    TFPendencias::PortaNF = [] { return config::Instalacao().ImpressoraDOS; };
    perfil::DefinirNumeroArmazenado(0);
}

TEST_F(JanelaPendencia, NotaBMarcaAsLinhasImprimeEFechaOuDevolve)
{
    perfil::DefinirNumeroArmazenado(14);
    exec(QStringLiteral("UPDATE Cad_Produtos SET Preco_Tabela = 5, Unidade = 'UN', ICMS = 18"));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("nf.txt"));
    TFPendencias::PortaNF = [arquivo] { return arquivo; };
    auto lerNota = [&arquivo] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Two lines selected, no ISS, partial closing: only they are marked and listed.
    abrir();
    selecionar({0, 1});
    respostas.responder(ui::Botao::Nao);   // Incluir ISS?
    respostas.responder(ui::Botao::Sim);   // Fechamento parcial?
    w->EPedido->setText(QStringLiteral("PED-9"));
    w->SBNFClick();
    EXPECT_TRUE(respostas.textos().contains(sales::msgpendencia::IncluirISS));
    EXPECT_TRUE(respostas.textos().contains(sales::msgpendencia::FechamentoParcial));
    EXPECT_EQ(w->EDocumento->text(), QStringLiteral("00042"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Selo FROM Cad_Empresa")).toString(), QStringLiteral("000000008"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = 'P'")), 2);
    EXPECT_EQ(w->DBGEstoque->Modelo()->linhasGravadas(), 2);
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("R$ 20,00"));
    QByteArray nota = lerNota();
    EXPECT_EQ(nota.count("PARAFUSO"), 1);   // the two lines grouped
    EXPECT_TRUE(nota.contains("1  UN           4           R$ 5,000            R$ 20,000 18")) << nota.toStdString();
    EXPECT_TRUE(nota.contains("Pedido - PED-9"));
    EXPECT_TRUE(nota.contains("VENDAS DE MERC. ADQ. OU REC. TERC.              5.102"));
    EXPECT_TRUE(nota.endsWith("00042\r\n\r\r\n\r\r\n\r\r\n\r\r\n"));
    fotoJanela(*w, "24-pendencias-notaB");

    // The order closes over the lines printed.
    receber("D1", "0", "20");
    respostas.responder(ui::Botao::Sim);   // Deseja encerrar
    w->SBEncerrarClick();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1'")), 2);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado IN ('2', '5')")), 3);

    // Nothing selected: no partial question, every listed line marked;
    // closing the window without ending the order returns them to "2".
    abrir();
    respostas.limpar();
    respostas.responder(ui::Botao::Sim);   // Incluir ISS?
    w->SBNFClick();
    EXPECT_EQ(respostas.textos(), QStringList{sales::msgpendencia::IncluirISS});
    EXPECT_EQ(w->EDocumento->text(), QStringLiteral("00043"));
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = 'P'")), 3);
    nota = lerNota();
    EXPECT_TRUE(nota.contains("Referente ao frete de       6 m3 de")) << nota.toStdString();
    w->close();
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '2'")), 3);
    TFPendencias::PortaNF = [] { return config::Instalacao().ImpressoraDOS; };
    perfil::DefinirNumeroArmazenado(0);
}

TEST_F(JanelaPendencia, FecharDevolveLinhasMarcadas)
{
    exec(QStringLiteral("UPDATE Estoque SET Faturado = 'P' WHERE Faturado = '2'"));
    abrir();
    w->close();
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '2'")), 4);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '5'")), 1);
}

TEST_F(JanelaPendencia, Faturamento)
{
    inserir(QStringLiteral("Faturamento"), {{"Data", QDateTime(kHojeJanela, QTime(10, 0))}, {"Dinheiro", 100.0}, {"Cheque", 25.0},
                                            {"Responsavel", "MARIA"}});
    inserir(QStringLiteral("SuprimentosPDV"), {{"Data", QDateTime(kHojeJanela, QTime(11, 0))}, {"Tipo", "Sangria"},
                                               {"Valor", -10.0}, {"Usuario", "MARIA"}});
    login::DeclararTabelas();
    db::ensure(d, {db::Schema::find(QStringLiteral("Splash"))});
    inserir(QStringLiteral("Splash"), {{"Nome", "MARIA"}});
    // A billed line of a seller and a client, and a title of a payment method with its abbreviation.
    inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "00012"}, {"Nome", "JOAO BALCAO"}});
    exec(QStringLiteral("UPDATE Cad_Faturadores SET Sigla = 'BOL'"));
    inserir(QStringLiteral("Estoque"), {{"Data", QDateTime(kHojeJanela, QTime(9, 0))}, {"Produto", "0001"}, {"Quantidade", -4.0},
                                        {"Preco", 12.5}, {"Faturado", "1"}, {"Cliente", "00007"}, {"Tipo", "Saída2"},
                                        {"Cancelado", "F"}, {"Vendedor", "00012"}, {"Responsavel", "MARIA"}});
    inserir(QStringLiteral("CAReceber"), {{"Chave", "00050"}, {"Emissao", kHojeJanela}, {"Valor", 50.0}, {"Valor2", 50.0},
                                          {"Tipo", "02"}, {"Origem", "0"}, {"Criador", "V"}, {"Responsavel", "MARIA"},
                                          {"Cancelado", "F"}});
    TFFaturamento f(d);
    ASSERT_TRUE(janelateste::Abrir(f));
    EXPECT_EQ(f.CBUsuario->currentText(), QStringLiteral("Todos"));
    f.DTPInicial->setDate(kHojeJanela);
    f.DTPFinal->setDate(kHojeJanela);
    f.SBExecutarProcessoClick();
    EXPECT_EQ(f.EDinheiro->text(), QStringLiteral("R$ 90,00"));
    EXPECT_EQ(f.ECheques->text(), QStringLiteral("R$ 25,00"));
    EXPECT_EQ(f.EPendencias->text(), QStringLiteral("R$ 10,00"));
    EXPECT_EQ(f.EFaturamento->text(), QStringLiteral("R$ 60,00"));
    EXPECT_EQ(f.QVendedor.RecordCount(), 1);
    EXPECT_EQ(f.QCliente.RecordCount(), 1);
    EXPECT_EQ(f.QSigla.RecordCount(), 1);
    fotoJanela(f, "22-faturamento");

    int relatorios = 0;
    TFFaturamento::MostrarRelatorio = [&](report::Report& r, QWidget*) {
        ++relatorios;
        EXPECT_GE(r.prepare(), 1);
        // The abbreviations' list ends with its total.
        if (relatorios == 1) {
            EXPECT_TRUE(r.textLines().contains(QStringLiteral("50,00"))) << r.textLines().join(u'\n').toStdString();
        }
        const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
        if (!pasta.isEmpty())
            r.renderPage(0, 80).save(pasta + QStringLiteral("/22-rel-%1.png").arg(relatorios));
    };
    f.SpeedButton2Click();
    f.SpeedButton5Click();
    EXPECT_EQ(relatorios, 2);
    TFFaturamento::MostrarRelatorio = [](report::Report& r, QWidget* pai) { r.preview(pai); };

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("slip.txt"));
    TFFaturamento::PortaSlip = [&] { return arquivo; };
    f.SpeedButton3Click();
    TFFaturamento::PortaSlip = [] { return config::Instalacao().ImpressoraDOS; };
    EXPECT_TRUE(QFile(arquivo).size() > 0);

    // The cash posting through the operation dialog, its list shown on "Caixa contábil".
    struct DialogoOperacao : QDialog {
        QString* vista;
        explicit DialogoOperacao(QString* v) : vista(v)
        {
            auto* lista = new QComboBox(this);
            lista->setObjectName(QStringLiteral("CBOperacao"));
            lista->addItems({QStringLiteral("Banco do Brasil"), QStringLiteral("Caixa contábil"), QStringLiteral("Cofre")});
        }
        int exec() override
        {
            *vista = findChild<QComboBox*>(QStringLiteral("CBOperacao"))->currentText();
            return QDialog::Accepted;
        }
    };
    QString operacaoVista;
    comandos::RegistrarJanela(QStringLiteral("TFConfOperacao2"),
                              [&operacaoVista] { return static_cast<QWidget*>(new DialogoOperacao(&operacaoVista)); });
    f.SpeedButton4Click();
    comandos::Remover(QStringLiteral("TFConfOperacao2"));
    EXPECT_EQ(operacaoVista, QStringLiteral("Caixa contábil"));
    EXPECT_EQ(respostas.ultimo(), sales::msgfaturamento::Sucesso);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Origem = 'FAT'")), 2);
}

}
