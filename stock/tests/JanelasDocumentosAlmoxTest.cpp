// The warehouse exit, order and inventory windows driven as a clerk does,
// offscreen: two exits in a row typed through the grid, the total and the
// cancellation refused the second time; two orders, a merge, a partial
// release confirmed into an entry shown in the entry window; an inventory
// counted through the grid, executed and then closed to edits. With
// PRADOMERIS_CAPTURA set each window and printout is saved there.
#include "LinhaGradeTeste.h"
#include "core/JanelasAbertas.h"

#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/LocalizarPor.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/TabelasVendas.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/RelatoriosAlmoxarifado.h"
#include "stock/TabelasEstoque.h"
#include "stock/UBalancoInventario.h"
#include "stock/UEntradaAlmoxarifado.h"
#include "stock/UPedidoAlmoxarifado.h"
#include "stock/URel_DocumentosAlmoxarifado.h"
#include "stock/URel_EntradaAlmoxarifado.h"
#include "stock/USaidaAlmoxarifado.h"

#include <QLabel>
#include <QPointer>
#include <QSqlRecord>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using bancoteste::Todos;

namespace {
void capturarDocAlmox(QWidget& w, const char* nome)
{
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        w.grab().save(pasta + QStringLiteral("/76-") + QLatin1String(nome) + QStringLiteral(".png"));
}
void capturarRelDocAlmox(report::Report& r, const char* nome)
{
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        r.renderPage(0, 70).save(pasta + QStringLiteral("/76-") + QLatin1String(nome) + QStringLiteral(".png"));
}
}

template <class B>
class JanelasDocAlmox : public coreteste::BancoAplicacao<B> {
protected:
    JanelasDocAlmox()
        : coreteste::BancoAplicacao<B>({sales::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas}, true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        this->Entrar(QStringLiteral("ANA"));
        this->inserir(QStringLiteral("Cad_Faturadores"),
                      {{"Faturador", "03"}, {"Descricao", "30/60/90"}, {"Prazo01", 30.0}, {"Prazo02", 60.0}, {"Prazo03", 90.0}});
        this->inserir(QStringLiteral("Cad_Fornecedores"),
                      {{"Fornecedor", "00001"}, {"RazaoSocial", "Papelaria Sul"}, {"Transportador", "F"}, {"Fone", "3333-1000"}});
        this->inserir(QStringLiteral("Despesas"),
                      {{"Despesa", "3.01"}, {"Descricao", "Material de escritório"}, {"Grupo", "0007"}, {"Movimento", "T"}});
        this->inserir(QStringLiteral("Cad_Setores"), {{"CodSetor", "001"}, {"Descricao", "Manutenção"}});
        for (auto [p, desc] : {std::pair{"A0001", "Papel A4"}, std::pair{"A0002", "Caneta azul"}})
            this->inserir(QStringLiteral("ProdutosAlmoxarifado"),
                          {{"Produto", p}, {"Descricao", desc}, {"Unidade", "UN"}, {"Custo", 2.5}, {"Servico", "F"},
                           {"Fornecedor", "00001"}, {"Minimo", 20.0}});
        this->inserir(QStringLiteral("EstoqueAlmoxarifado"),
                      {{"Chave1", "E0001"}, {"Produto", "A0001"}, {"Quantidade", 7.5}, {"Preco", 2.5}, {"Tipo", "Entrada"},
                       {"Data", QDate(2026, 3, 1)}, {"Cancelado", "F"}});
    }
    // Types the cells of the current (or a new) line and presses Enter on `ultima`.
    void linha(ui::GradeEdicao* g, db::Dataset& ds, const QList<QPair<const char*, QString>>& celulas, const char* ultima)
    {
        estoqueteste::DigitarLinha(g, ds, celulas, ultima);
    }
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(JanelasDocAlmox, Todos);

TYPED_TEST(JanelasDocAlmox, TwoExitsInARowTotalAndCancellation)
{
    this->respostas.padrao(ui::Botao::Sim);
    TFSaidaAlmoxarifado j(this->d);
    ASSERT_TRUE(janelateste::Abrir(j));
    EXPECT_EQ(j.windowTitle(), u"Saída em almoxarifado");

    j.Incluir();
    EXPECT_EQ(j.Chave(), u"00001");
    j.TSaida.FieldByName(QStringLiteral("Historico")).SetAsString(QStringLiteral("Limpeza da oficina"));
    j.TSaida.FieldByName(QStringLiteral("CodSetor")).SetAsString(QStringLiteral("001"));
    j.TSaida.FieldByName(QStringLiteral("Documento")).Clear();
    ASSERT_TRUE(j.Gravar());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM SaidaAlmoxarifado WHERE Chave = '00001'")).toString(), u"00001");
    this->linha(j.DBGItens, j.TItens, {{"Produto", QStringLiteral("A0001")}, {"Quantidade", QStringLiteral("3")}}, "Lote");
    // Enter on the last column posted the line and appended the next one.
    EXPECT_EQ(j.TItens.state(), db::State::Insert);
    this->linha(j.DBGItens, j.TItens, {{"Produto", QStringLiteral("A0002")}, {"Quantidade", QStringLiteral("1")},
                                       {"Lote", QStringLiteral("L9")}}, "Lote");
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = '00001' AND Tipo = 'Saída' "
                                          "AND Quantidade < 0 AND Historico = 'Limpeza da oficina'")),
              2);
    EXPECT_TRUE(j.LTotal->text().contains(u"10,00")) << j.LTotal->text().toStdString();
    capturarDocAlmox(j, "TFSaidaAlmoxarifado");

    // The second exit keeps its own line.
    j.Incluir();
    EXPECT_EQ(j.Chave(), u"00002");
    ASSERT_TRUE(j.Gravar());
    this->linha(j.DBGItens, j.TItens, {{"Produto", QStringLiteral("A0002")}, {"Quantidade", QStringLiteral("4")}}, "Lote");
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = '00001'")), 2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = '00002'")), 1);

    // The receipt of the first exit.
    const auto dados = almoxarifado::LerComprovanteSaida(this->d, QStringLiteral("00001"));
    EXPECT_EQ(dados.total, Currency::fromInt(-10));
    TFRel_CompSaidaAlmoxarifado comprovante({}, dados);
    EXPECT_GE(comprovante.prepare(), 1);
    const QString texto = comprovante.textLines().join(u'\n');
    EXPECT_TRUE(texto.contains(u"Papel A4"));
    EXPECT_TRUE(texto.contains(u"Auditoria (Responsável)"));
    capturarRelDocAlmox(comprovante, "TFRel_CompSaidaAlmoxarifado");

    // Cancelled once; the second time is refused and keeps the first date.
    ASSERT_TRUE(j.TSaida.Locate(QStringLiteral("Chave"), QStringLiteral("00001")));
    j.Cancelamento();
    EXPECT_TRUE(j.LTotal->text().startsWith(u"Cancelado em ")) << j.LTotal->text().toStdString();
    EXPECT_FALSE(j.DBGItens->isEnabled());
    this->respostas.limpar();
    j.Cancelamento();
    EXPECT_EQ(this->respostas.ultimo(), almoxarifado::MensagemSaidaCancelada);

    // The window shows the second exit open while another workstation
    // cancels it: the clerk's cancellation is refused with the message, the
    // other's stays, and the window shows the exit cancelled.
    ASSERT_TRUE(j.TSaida.Locate(QStringLiteral("Chave"), QStringLiteral("00002")));
    j.TotalizarSaida();
    EXPECT_FALSE(j.LTotal->text().startsWith(u"Cancelado em "));
    {
        auto outra = bancoteste::OutraEstacao(this->d);
        ASSERT_TRUE(outra);
        almoxarifado::CancelarSaida(*outra, QStringLiteral("00002"), QStringLiteral("RUI"), QDate(2026, 3, 9));
        db::sql::dropCache(outra->connectionName());
        outra->close();
    }
    this->respostas.limpar();
    j.Cancelamento();
    EXPECT_EQ(this->respostas.ultimo(), db::staleMessage());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Responsavel FROM SaidaAlmoxarifado WHERE Chave = '00002'")).toString().trimmed(),
              u"RUI");
    EXPECT_TRUE(j.LTotal->text().startsWith(u"Cancelado em 09/03/2026")) << j.LTotal->text().toStdString();
}

// One path per line: a line typed in the grid of the exit, order and
// inventory windows and the same line written by the rule the other rules
// and tests call are the same row (all but its own key).
TYPED_TEST(JanelasDocAlmox, GridLineAndRuleLineAreTheSameRow)
{
    this->respostas.padrao(ui::Botao::Sim);
    const auto linhas = [this](const char* tabela, const char* pai, const QString& chave) {
        QList<QStringList> r;
        db::sql::Statement st = db::sql::exec(
            this->d, QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY Chave2").arg(QLatin1String(tabela), QLatin1String(pai)),
            {chave});
        while (st->next()) {
            QStringList l;
            const QSqlRecord rec = st->record();
            for (int i = 0; i < rec.count(); ++i)
                if (rec.fieldName(i).compare(QStringLiteral("Chave2"), Qt::CaseInsensitive) != 0)
                    l << rec.fieldName(i).toUpper() + u'=' + st->value(i).toString();
            r << l;
        }
        return r;
    };
    {
        SCOPED_TRACE("saída");
        TFSaidaAlmoxarifado j(this->d);
        ASSERT_TRUE(janelateste::Abrir(j));
        j.Incluir();
        j.TSaida.FieldByName(QStringLiteral("Historico")).SetAsString(QStringLiteral("Limpeza"));
        ASSERT_TRUE(j.Gravar());
        this->linha(j.DBGItens, j.TItens, {{"Produto", QStringLiteral("A0001")}, {"Quantidade", QStringLiteral("3")},
                                           {"Lote", QStringLiteral("L1")}}, "Lote");
        almoxarifado::InserirLinhaSaida(this->d, j.Chave(), QStringLiteral("A0001"), 3, QStringLiteral("L1"));
        const auto l = linhas("EstoqueAlmoxarifado", "Chave1", j.Chave());
        ASSERT_EQ(l.size(), 2);
        EXPECT_EQ(l[0], l[1]);
    }
    {
        SCOPED_TRACE("pedido");
        TFPedidoAlmoxarifado j(this->d);
        ASSERT_TRUE(janelateste::Abrir(j));
        j.Incluir();
        j.TPedido.FieldByName(QStringLiteral("Fornecedor")).SetAsString(QStringLiteral("00001"));
        j.TPedido.FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2026, 3, 1));
        ASSERT_TRUE(j.Gravar());
        this->linha(j.DBGItens, j.TItens, {{"Produto", QStringLiteral("A0001")}, {"Quantidade", QStringLiteral("10")},
                                           {"ICMS", QStringLiteral("12")}, {"IPI", QStringLiteral("5")},
                                           {"Preco", QStringLiteral("2,5")}}, "Preco");
        almoxarifado::InserirLinhaPedido(this->d, j.Chave(), QStringLiteral("A0001"), 10, Currency::fromDouble(2.5), 12, 5);
        const auto l = linhas("EstoquePedidoAlmoxarifado", "Chave1", j.Chave());
        ASSERT_EQ(l.size(), 2);
        EXPECT_EQ(l[0], l[1]);
    }
    {
        SCOPED_TRACE("inventário");
        TFBalancoInventario j(this->d);
        ASSERT_TRUE(janelateste::Abrir(j));
        j.Incluir();
        j.TInventario.FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2026, 3, 10));
        ASSERT_TRUE(j.Gravar());
        this->linha(j.DBGLinhas, j.TLinhas, {{"Produto", QStringLiteral("a0001")}, {"Quantidade", QStringLiteral("10")}},
                    "Quantidade");
        almoxarifado::InserirLinhaInventario(this->d, j.Chave(), QStringLiteral("a0001"), 10);
        const auto l = linhas("BalancoProdutosAlmoxarifado", "Chave", j.Chave());
        ASSERT_EQ(l.size(), 2);
        EXPECT_EQ(l[0], l[1]);
        // An item not registered is refused by both.
        EXPECT_THROW(almoxarifado::InserirLinhaInventario(this->d, j.Chave(), QStringLiteral("X9"), 1), db::Error);
        EXPECT_EQ(linhas("BalancoProdutosAlmoxarifado", "Chave", j.Chave()).size(), 2);
    }
}

TYPED_TEST(JanelasDocAlmox, OrdersMergedAndPartlyConfirmedIntoAnEntry)
{
    this->respostas.padrao(ui::Botao::Sim);
    TFPedidoAlmoxarifado j(this->d);
    ASSERT_TRUE(janelateste::Abrir(j));
    EXPECT_EQ(j.windowTitle(), u"Pedidos para almoxarifado");
    auto cabecalho = [&] {
        j.TPedido.FieldByName(QStringLiteral("Fornecedor")).SetAsString(QStringLiteral("00001"));
        j.TPedido.FieldByName(QStringLiteral("Despesa")).SetAsString(QStringLiteral("3.01"));
        j.TPedido.FieldByName(QStringLiteral("TpRecebimento")).SetAsString(QStringLiteral("03"));
        j.TPedido.FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2026, 3, 1));
        ASSERT_TRUE(j.Gravar());
    };
    j.Incluir();
    const QString primeiro = j.Chave();
    EXPECT_EQ(primeiro, u"00001");
    cabecalho();
    this->linha(j.DBGItens, j.TItens, {{"Produto", QStringLiteral("A0001")}, {"Quantidade", QStringLiteral("10")},
                                       {"Preco", QStringLiteral("10")}}, "Preco");
    j.GerarPrevisoes();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM PrevisaoOrcamento WHERE Chave = ?"), {primeiro}), 3);

    j.Incluir();
    const QString segundo = j.Chave();
    EXPECT_EQ(segundo, u"00002");
    cabecalho();
    this->linha(j.DBGItens, j.TItens, {{"Produto", QStringLiteral("A0001")}, {"Quantidade", QStringLiteral("2")},
                                       {"Preco", QStringLiteral("10")}}, "Preco");
    j.GerarPrevisoes();
    capturarDocAlmox(j, "TFPedidoAlmoxarifado");

    // The merge dialog lists the other open order of the supplier.
    ASSERT_TRUE(j.TPedido.Locate(QStringLiteral("Chave"), primeiro));
    {
        TFPedidosDisponiveisAlmoxarifado d(this->d, primeiro, QStringLiteral("00001"));
        EXPECT_EQ(d.windowTitle(), u"Pedidos disponíveis");
        EXPECT_EQ(d.QPedidos.RecordCount(), 1);
        d.show();
        capturarDocAlmox(d, "TFPedidosDisponiveisAlmoxarifado");
    }
    j.Unificar(segundo);
    EXPECT_EQ(this->respostas.ultimo(), almoxarifado::MensagemSucesso);
    ASSERT_EQ(j.Chave(), primeiro);
    const auto linhas = almoxarifado::LinhasPedido(this->d, primeiro);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_DOUBLE_EQ(linhas[0].quantidade, 12);

    // Four of the twelve released, then confirmed.
    j.TItens.First();
    j.TItens.Edit();
    j.TItens.FieldByName(QStringLiteral("Liberado")).SetAsFloat(4);
    ASSERT_TRUE(j.TItens.Post());
    j.BConfirmarClick();
    TFEntradaAlmoxarifado* entrada = janelas::Aberta<TFEntradaAlmoxarifado>(almoxarifado::JanelaEntrada);
    ASSERT_NE(entrada, nullptr);
    EXPECT_EQ(entrada->Localizar->SBLocalizar->text(), u"Localizar por: Chave");
    EXPECT_EQ(entrada->TEntrada.FieldByName(QStringLiteral("Chave")).AsString(), u"00001");
    EXPECT_EQ(entrada->TEntrada.FieldByName(QStringLiteral("Pedido")).AsString(), primeiro);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = '00001' AND Criador = 'A'")), 3);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM EstoqueAlmoxarifado WHERE Chave1 = '00001'")).toDouble(), 4);
    delete entrada;
    const auto resto = almoxarifado::LinhasPedido(this->d, primeiro);
    ASSERT_EQ(resto.size(), 1);
    EXPECT_DOUBLE_EQ(resto[0].quantidade, 8);
    EXPECT_DOUBLE_EQ(resto[0].liberado, 8);

    // The printout of what is left, and the purchase suggestion.
    TFRel_PedidoAlmoxarifado impresso({}, almoxarifado::LerImpressaoPedido(this->d, primeiro));
    EXPECT_GE(impresso.prepare(), 1);
    EXPECT_EQ(impresso.Total, Currency::fromInt(80));
    EXPECT_TRUE(impresso.textLines().join(u'\n').contains(u"Papelaria Sul"));
    capturarRelDocAlmox(impresso, "TFRel_PedidoAlmoxarifado");
    TFRel_SugestaoCompraAlmoxarifado sugestao({}, almoxarifado::SugestaoCompra(this->d));
    EXPECT_GE(sugestao.prepare(), 1);
    const QString s = sugestao.textLines().join(u'\n');
    EXPECT_TRUE(s.contains(u"Caneta azul")) << s.toStdString();   // never moved
    capturarRelDocAlmox(sugestao, "TFRel_SugestaoCompraAlmoxarifado");

    // Cancelled: the grids close.
    j.Cancelamento();
    EXPECT_TRUE(j.LTotal->text().startsWith(u"Cancelado em "));
    EXPECT_FALSE(j.DBGItens->isEnabled());
}

TYPED_TEST(JanelasDocAlmox, InventoryCountedExecutedAndClosed)
{
    this->respostas.padrao(ui::Botao::Sim);
    TFBalancoInventario j(this->d);
    ASSERT_TRUE(janelateste::Abrir(j));
    EXPECT_EQ(j.windowTitle(), u"Inventário de almoxarifado");
    j.Incluir();
    EXPECT_EQ(j.Chave(), u"00001");
    j.TInventario.FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2026, 3, 10));
    ASSERT_TRUE(j.Gravar());
    EXPECT_EQ(j.PExecutado->text(), u"Não");
    // Typed in lower case: the code is upper-cased and found.
    this->linha(j.DBGLinhas, j.TLinhas, {{"Produto", QStringLiteral("a0001")}, {"Quantidade", QStringLiteral("10")}},
                "Quantidade");
    this->linha(j.DBGLinhas, j.TLinhas, {{"Produto", QStringLiteral("A0002")}, {"Quantidade", QStringLiteral("3")}},
                "Quantidade");
    // An unknown code is refused.
    this->respostas.limpar();
    this->linha(j.DBGLinhas, j.TLinhas, {{"Produto", QStringLiteral("X9")}, {"Quantidade", QStringLiteral("1")}}, "Quantidade");
    EXPECT_TRUE(this->respostas.contem(almoxarifado::MensagemProdutoNaoCadastrado));
    if (j.TLinhas.state() == db::State::Insert) j.TLinhas.Cancel();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM BalancoProdutosAlmoxarifado WHERE Chave = '00001'")), 2);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Produto FROM BalancoProdutosAlmoxarifado ORDER BY Chave2")).toString(), u"A0001");

    j.BExecutarClick();
    EXPECT_EQ(this->respostas.ultimo(), almoxarifado::MensagemSucesso);
    EXPECT_EQ(j.PExecutado->text(), u"Sim");
    EXPECT_FALSE(j.BExecutar->isEnabled());
    EXPECT_DOUBLE_EQ(almoxarifado::EstoqueItem(this->d, QStringLiteral("A0001"), QDate(2026, 3, 10)), 10);
    EXPECT_DOUBLE_EQ(almoxarifado::EstoqueItem(this->d, QStringLiteral("A0002")), 3);
    EXPECT_EQ(j.LAlteracao->text(), u"5,500");
    capturarDocAlmox(j, "TFBalancoInventario");

    // After execution nothing more is typed into it.
    this->respostas.limpar();
    j.TLinhas.Insert();
    EXPECT_NE(j.TLinhas.state(), db::State::Insert);
    EXPECT_EQ(this->respostas.ultimo(), almoxarifado::MensagemInventarioExecutado);

    TFRel_BalancoAlmoxarifado impresso({}, almoxarifado::LerImpressaoInventario(this->d, QStringLiteral("00001")));
    EXPECT_GE(impresso.prepare(), 1);
    EXPECT_EQ(impresso.Total, Currency::fromCents(3250));
    capturarRelDocAlmox(impresso, "TFRel_BalancoAlmoxarifado");
}

namespace {
// A click through the window, as the mouse gives it.
void clicarAlmox(QWidget& janela, QWidget* c)
{
    QTest::mouseClick(janela.windowHandle(), Qt::LeftButton, {}, c->mapTo(&janela, c->rect().center()));
}
// Keys typed into the grid's open cell (the grid itself when none is open).
void digitarNaGradeAlmox(ui::GradeEdicao* g, const QString& texto)
{
    for (QChar c : texto) {
        QWidget* alvo = g->indexWidget(g->currentIndex());
        janelateste::tecla(alvo ? alvo : g, 0, Qt::NoModifier, QString(c));
    }
}
void enterNaGradeAlmox(ui::GradeEdicao* g)
{
    QWidget* alvo = g->indexWidget(g->currentIndex());
    janelateste::tecla(alvo ? alvo : g, Qt::Key_Return);
}
// A new inventory of 10/03/2026 and its first count typed as a clerk types
// it, Enter across the line: the line is posted and a blank one opened.
void contarUmaLinhaAlmox(TFBalancoInventario& j)
{
    j.Incluir();
    j.TInventario.FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2026, 3, 10));
    ASSERT_TRUE(j.Gravar());
    ui::GradeEdicao* g = j.DBGLinhas;
    g->setFocus();
    digitarNaGradeAlmox(g, QStringLiteral("a0001"));
    for (int k = 0; k < 4 && g->currentIndex().column() != g->Modelo()->coluna(QStringLiteral("Quantidade")); ++k)
        enterNaGradeAlmox(g);
    digitarNaGradeAlmox(g, QStringLiteral("10"));
    enterNaGradeAlmox(g);
}
}

// The exit and the entry as a clerk types them: the date as digits, then the
// first line started by typing its code into the empty grid and Enter across
// it; the exit's sector picked while the exit is only shown is stored by the
// navigator's post.
TYPED_TEST(JanelasDocAlmox, LinesStartedByTypingTheirCodeAndASectorPickedOutsideEdit)
{
    this->respostas.padrao(ui::Botao::Nao);
    TFSaidaAlmoxarifado s(this->d);
    ASSERT_TRUE(janelateste::Abrir(s));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    clicarAlmox(s, s.DBNavigator1->BotaoDe(ui::DBNavigator::Incluir));
    ASSERT_TRUE(s.DBEData->hasFocus());
    // The new exit shows today: the digits typed replace it.
    EXPECT_EQ(s.DBEData->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    janelateste::digitar(s.DBEData, QStringLiteral("09032026"));
    janelateste::tecla(s.DBEData, Qt::Key_Tab);
    EXPECT_EQ(s.TSaida.FieldByName(QStringLiteral("Data")).AsDate(), QDate(2026, 3, 9));
    s.DBGItens->setFocus();   // entering the lines posts the head
    ASSERT_EQ(s.TSaida.state(), db::State::Browse) << this->respostas.textos().join(u'|').toStdString();
    ASSERT_EQ(s.DBGItens->Modelo()->rowCount(), 0);
    digitarNaGradeAlmox(s.DBGItens, QStringLiteral("A0001"));
    enterNaGradeAlmox(s.DBGItens);   // on to the quantity (past the description)
    EXPECT_EQ(s.DBGItens->currentIndex().column(), s.DBGItens->Modelo()->coluna(QStringLiteral("Descricao")));
    enterNaGradeAlmox(s.DBGItens);
    digitarNaGradeAlmox(s.DBGItens, QStringLiteral("3"));
    enterNaGradeAlmox(s.DBGItens);
    enterNaGradeAlmox(s.DBGItens);   // "Lote": the line is posted
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Produto = 'A0001' "
                                          "AND Quantidade = -3 AND Tipo = 'Saída'"),
                           {s.Chave()}),
              1);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Data FROM EstoqueAlmoxarifado WHERE Chave1 = ?"), {s.Chave()}).toDate(),
              QDate(2026, 3, 9));

    // The exit is only shown: the sector picked in its list starts the edit
    // and the post stores it.
    if (s.TItens.state() == db::State::Insert) s.TItens.Cancel();
    ASSERT_EQ(s.TSaida.state(), db::State::Browse);
    s.DBLCBSetor->setFocus(Qt::TabFocusReason);
    janelateste::digitar(s.DBLCBSetor, QStringLiteral("manu"));
    EXPECT_EQ(s.DBLCBSetor->currentText(), QStringLiteral("Manutenção"));
    EXPECT_EQ(s.TSaida.state(), db::State::Edit);
    EXPECT_TRUE(s.DBNavigator1->BotaoDe(ui::DBNavigator::Gravar)->isEnabled());
    clicarAlmox(s, s.DBNavigator1->BotaoDe(ui::DBNavigator::Gravar));
    EXPECT_EQ(s.TSaida.state(), db::State::Browse);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT CodSetor FROM SaidaAlmoxarifado WHERE Chave = ?"), {s.Chave()}).toString(),
              u"001");

    // The entry: its head, then the first line typed into the empty grid.
    TFEntradaAlmoxarifado e(this->d);
    ASSERT_TRUE(janelateste::Abrir(e));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    clicarAlmox(e, e.DBNavigator1->BotaoDe(ui::DBNavigator::Incluir));
    ASSERT_TRUE(e.DBEData->hasFocus());
    janelateste::digitar(e.DBEData, QStringLiteral("100326"));
    janelateste::tecla(e.DBEData, Qt::Key_Return);
    EXPECT_EQ(e.TEntrada.FieldByName(QStringLiteral("Data")).AsDate(), QDate(2026, 3, 10));
    e.TEntrada.FieldByName(QStringLiteral("Fornecedor")).SetAsString(QStringLiteral("00001"));
    e.TEntrada.FieldByName(QStringLiteral("Despesa")).SetAsString(QStringLiteral("3.01"));
    e.DBGItens->setFocus();
    ASSERT_EQ(e.TEntrada.state(), db::State::Browse) << this->respostas.textos().join(u'|').toStdString();
    digitarNaGradeAlmox(e.DBGItens, QStringLiteral("A0002"));
    enterNaGradeAlmox(e.DBGItens);
    enterNaGradeAlmox(e.DBGItens);
    digitarNaGradeAlmox(e.DBGItens, QStringLiteral("5"));
    enterNaGradeAlmox(e.DBGItens);
    e.DBGItens->setCurrentIndex(e.DBGItens->Modelo()->index(0, e.DBGItens->Modelo()->coluna(QStringLiteral("Preco"))));
    digitarNaGradeAlmox(e.DBGItens, QStringLiteral("2,50"));
    enterNaGradeAlmox(e.DBGItens);   // "Preço": the line is posted
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Produto = 'A0002' "
                                          "AND Quantidade = 5 AND Tipo = 'Entrada'"),
                           {e.Chave()}),
              1);
    if (e.TItens.state() == db::State::Insert) e.TItens.Cancel();
}

// Enter past the last column opens a new line; the clerk types nothing in
// it and clicks a line typed before. A line nobody typed into is no line:
// the grid drops it and lands on the line clicked, and nothing is stored,
// shown again or printed for it: the entry's lines, its total on the screen
// and its "Comprovante de entrada" agree. The same in the exit's and the
// inventory's grids.
TYPED_TEST(JanelasDocAlmox, ALineNeverTypedIntoIsNoLineWhenTheClerkClicksAnother)
{
    this->respostas.padrao(ui::Botao::Nao);
    const auto clicarLinha = [](ui::GradeEdicao* g, int linha) {
        const QRect celula = g->visualRect(g->Modelo()->index(linha, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, celula.center());
        QCoreApplication::processEvents();
    };
    const auto enterAte = [](ui::GradeEdicao* g, const char* coluna) {
        for (int k = 0; k < 12 && g->currentIndex().column() != g->Modelo()->coluna(QLatin1String(coluna)); ++k)
            enterNaGradeAlmox(g);
    };

    // The entry: two lines typed, Enter past the second opens a third.
    QString chave;
    {
        TFEntradaAlmoxarifado e(this->d);
        ASSERT_TRUE(janelateste::Abrir(e));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        clicarAlmox(e, e.DBNavigator1->BotaoDe(ui::DBNavigator::Incluir));
        chave = e.Chave();
        e.TEntrada.FieldByName(QStringLiteral("Fornecedor")).SetAsString(QStringLiteral("00001"));
        e.TEntrada.FieldByName(QStringLiteral("Despesa")).SetAsString(QStringLiteral("3.01"));
        e.TEntrada.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("777"));
        ui::GradeEdicao* g = e.DBGItens;
        g->setFocus();
        ASSERT_EQ(e.TEntrada.state(), db::State::Browse) << this->respostas.textos().join(u'|').toStdString();
        for (const auto& [produto, quantidade, preco] : {std::tuple{"A0001", "4", "25,00"}, std::tuple{"A0002", "2", "5,00"}}) {
            digitarNaGradeAlmox(g, QLatin1String(produto));
            enterAte(g, "Quantidade");
            digitarNaGradeAlmox(g, QLatin1String(quantidade));
            enterAte(g, "Preco");
            digitarNaGradeAlmox(g, QLatin1String(preco));
            enterNaGradeAlmox(g);   // the line posted, a new one opened
        }
        ASSERT_EQ(e.TItens.state(), db::State::Insert);
        ASSERT_EQ(g->Modelo()->rowCount(), 3);
        clicarLinha(g, 0);
        EXPECT_EQ(e.TItens.state(), db::State::Browse);
        EXPECT_EQ(g->Modelo()->rowCount(), 2);
        EXPECT_EQ(g->currentIndex().row(), 0);
        EXPECT_TRUE(e.LTotal->text().contains(u"110,00")) << e.LTotal->text().toStdString();
        capturarDocAlmox(e, "linha-em-branco-entrada");
    }
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Entrada'"),
                           {chave}),
              2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Produto IS NULL")), 0);
    {
        // Read again: the two lines.
        TFEntradaAlmoxarifado e(this->d);
        ASSERT_TRUE(janelateste::Abrir(e));
        ASSERT_TRUE(e.TEntrada.Locate(QStringLiteral("Chave"), chave));
        e.DBGItens->Modelo()->recarregar();
        EXPECT_EQ(e.DBGItens->Modelo()->rowCount(), 2);
    }
    const auto dados = almoxarifado::LerDadosImpressao(this->d, chave);
    TFRel_CompEntradaAlmoxarifado comprovante({}, dados);
    EXPECT_GE(comprovante.prepare(), 1);
    EXPECT_EQ(comprovante.Linhas.rowCount(), 2);
    const QString papel = comprovante.textLines().join(u'\n');
    EXPECT_TRUE(papel.contains(u"R$ 100,00") && papel.contains(u"R$ 10,00")) << papel.toStdString();
    capturarRelDocAlmox(comprovante, "linha-em-branco-comprovante");

    // The exit.
    {
        TFSaidaAlmoxarifado s(this->d);
        ASSERT_TRUE(janelateste::Abrir(s));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
        s.Incluir();
        ASSERT_TRUE(s.Gravar());
        ui::GradeEdicao* g = s.DBGItens;
        g->setFocus();
        digitarNaGradeAlmox(g, QStringLiteral("A0001"));
        enterAte(g, "Quantidade");
        digitarNaGradeAlmox(g, QStringLiteral("3"));
        enterAte(g, "Lote");
        enterNaGradeAlmox(g);
        ASSERT_EQ(s.TItens.state(), db::State::Insert);
        clicarLinha(g, 0);
        EXPECT_EQ(s.TItens.state(), db::State::Browse);
        EXPECT_EQ(g->Modelo()->rowCount(), 1);
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Saída'"),
                               {s.Chave()}),
                  1);
    }
    // The inventory.
    {
        TFBalancoInventario j(this->d);
        ASSERT_TRUE(janelateste::Abrir(j));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
        contarUmaLinhaAlmox(j);
        ui::GradeEdicao* g = j.DBGLinhas;
        ASSERT_EQ(j.TLinhas.state(), db::State::Insert);
        clicarLinha(g, 0);
        EXPECT_EQ(j.TLinhas.state(), db::State::Browse);
        EXPECT_EQ(g->Modelo()->rowCount(), 1);
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM BalancoProdutosAlmoxarifado")), 1);
    }
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM BalancoProdutosAlmoxarifado WHERE Produto IS NULL")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Produto IS NULL")), 0);
}

// Half cents as the inventory window shows them, as its printout prints
// them and as the stock report prints them: one rounding, a half to the even
// cent. Counted 1,25 of an item at 25,10 with 7,5 in stock, and 1,25 of one
// at 12,50 never moved: the window shows -156,88 (-6,25 × 25,10) and 15,62
// (1,25 × 12,50); both papers print 31,38 (1,25 × 25,10) and 15,62, total
// 47,00.
TYPED_TEST(JanelasDocAlmox, HalfCentsShowAndPrintOneWay)
{
    this->respostas.padrao(ui::Botao::Sim);
    this->exec(QStringLiteral("UPDATE ProdutosAlmoxarifado SET Custo = ? WHERE Produto = 'A0001'"), {25.10});
    this->exec(QStringLiteral("UPDATE ProdutosAlmoxarifado SET Custo = ? WHERE Produto = 'A0002'"), {12.50});
    TFBalancoInventario j(this->d);
    ASSERT_TRUE(janelateste::Abrir(j));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    j.Incluir();
    j.TInventario.FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2026, 3, 10));
    ASSERT_TRUE(j.Gravar());
    ui::GradeEdicao* g = j.DBGLinhas;
    ui::ModeloEdicao* m = g->Modelo();
    g->setFocus();
    for (const char* produto : {"a0001", "a0002"}) {
        digitarNaGradeAlmox(g, QLatin1String(produto));
        for (int k = 0; k < 4 && g->currentIndex().column() != m->coluna(QStringLiteral("Quantidade")); ++k)
            enterNaGradeAlmox(g);
        digitarNaGradeAlmox(g, QStringLiteral("1,25"));
        enterNaGradeAlmox(g);
    }
    clicarAlmox(j, j.BExecutar);
    ASSERT_EQ(this->respostas.ultimo(), almoxarifado::MensagemSucesso);
    const int valor = m->coluna(QStringLiteral("Valor"));
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, valor).data().toString(), QStringLiteral("-156,88"));
    EXPECT_EQ(m->index(1, valor).data().toString(), QStringLiteral("15,62"));
    capturarDocAlmox(j, "inventario-meio-centavo");

    TFRel_BalancoAlmoxarifado inventario({}, almoxarifado::LerImpressaoInventario(this->d, j.Chave()));
    EXPECT_GE(inventario.prepare(), 1);
    const QString papelInventario = inventario.textLines().join(u'\n');
    for (const char* texto : {"R$ 31,38", "R$ 15,62", "R$ 47,00"})
        EXPECT_TRUE(papelInventario.contains(QLatin1String(texto))) << texto << "\n" << papelInventario.toStdString();
    capturarRelDocAlmox(inventario, "inventario-meio-centavo-impresso");

    const auto linhas =
        almoxarifado::LerTotalEstoque(this->d, QDate(2026, 3, 10), QDate(2026, 3, 9), almoxarifado::GruposNenhum, false);
    TFRel_EstoqueAlmoxarifado estoque({}, QDate(2026, 3, 9), QDate(2026, 3, 10), linhas, false);
    EXPECT_GE(estoque.prepare(), 1);
    const QString papelEstoque = estoque.textLines().join(u'\n');
    for (const char* texto : {"31,38", "15,62", "47,00"})
        EXPECT_TRUE(papelEstoque.contains(QLatin1String(texto))) << texto << "\n" << papelEstoque.toStdString();
    EXPECT_EQ(estoque.Total, inventario.Total);
    capturarRelDocAlmox(estoque, "estoque-meio-centavo-impresso");
}

// Enter after the last counted quantity opens a blank line; the lines'
// post leaves no row without a product.
TYPED_TEST(JanelasDocAlmox, ThePostAfterTheLastCountedLineStoresNoBlankRow)
{
    this->respostas.padrao(ui::Botao::Sim);
    TFBalancoInventario j(this->d);
    ASSERT_TRUE(janelateste::Abrir(j));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    contarUmaLinhaAlmox(j);
    EXPECT_EQ(j.TLinhas.state(), db::State::Insert);
    clicarAlmox(j, j.NavLinhas->findChild<QToolButton*>(QStringLiteral("Gravar")));
    EXPECT_EQ(j.TLinhas.state(), db::State::Browse);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM BalancoProdutosAlmoxarifado WHERE Chave = '00001'")), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM BalancoProdutosAlmoxarifado WHERE Produto IS NULL")), 0);
}

// Two lines typed into an order through the grid; Enter after the second
// opens a blank line, the clerk clicks the first line without typing, then
// confirms: the order is confirmed into an entry, never "changed by another
// user", and the blank line leaves nothing behind.
TYPED_TEST(JanelasDocAlmox, ABlankLineLeftByAClickDoesNotStopTheOrdersConfirmation)
{
    this->respostas.padrao(ui::Botao::Sim);
    TFPedidoAlmoxarifado j(this->d);
    ASSERT_TRUE(janelateste::Abrir(j));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    j.Incluir();
    const QString chave = j.Chave();
    j.TPedido.FieldByName(QStringLiteral("Fornecedor")).SetAsString(QStringLiteral("00001"));
    j.TPedido.FieldByName(QStringLiteral("Despesa")).SetAsString(QStringLiteral("3.01"));
    j.TPedido.FieldByName(QStringLiteral("TpRecebimento")).SetAsString(QStringLiteral("03"));
    ui::GradeEdicao* g = j.DBGItens;
    g->setFocus();   // entering the lines posts the head
    ASSERT_EQ(j.TPedido.state(), db::State::Browse) << this->respostas.textos().join(u'|').toStdString();
    ui::ModeloEdicao* m = g->Modelo();
    for (const auto& [produto, quantidade] : {std::pair{"A0001", "10"}, std::pair{"A0002", "4"}}) {
        digitarNaGradeAlmox(g, QLatin1String(produto));
        enterNaGradeAlmox(g);   // on to the quantity (past the description)
        enterNaGradeAlmox(g);
        digitarNaGradeAlmox(g, QLatin1String(quantidade));
        enterNaGradeAlmox(g);   // "Liberado" follows the quantity
        enterNaGradeAlmox(g);
        enterNaGradeAlmox(g);   // ICMS, IPI
        enterNaGradeAlmox(g);
        digitarNaGradeAlmox(g, QStringLiteral("3"));
        enterNaGradeAlmox(g);   // "Preço": the line is posted and a blank one opened
    }
    EXPECT_EQ(j.TItens.state(), db::State::Insert);
    EXPECT_EQ(m->linhasGravadas(), 2);
    // A click on the first line; nothing typed on the blank one.
    const QRect celula = g->visualRect(m->index(0, m->coluna(QStringLiteral("Produto"))));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, celula.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(g->currentIndex().row(), 0);

    clicarAlmox(j, j.findChild<QPushButton*>(QStringLiteral("BConfirmar")));
    EXPECT_FALSE(this->respostas.textos().contains(db::staleMessage())) << this->respostas.textos().join(u'|').toStdString();
    TFEntradaAlmoxarifado* entrada = janelas::Aberta<TFEntradaAlmoxarifado>(almoxarifado::JanelaEntrada);
    ASSERT_NE(entrada, nullptr);
    const QString e = entrada->TEntrada.FieldByName(QStringLiteral("Chave")).AsString();
    delete entrada;
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Entrada'"), {e}), 2);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT SUM(Quantidade) FROM EstoqueAlmoxarifado WHERE Chave1 = ?"), {e}).toDouble(), 14);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Produto IS NULL")), 0);
    // Everything was released: the order is gone with its lines.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoquePedidoAlmoxarifado WHERE Chave1 = ?"), {chave}), 0);
}

// The clerk types a line and, without Enter, clicks into the forecasts: the
// line is posted and the forecasts are made for it, in the order window as
// in the entry window.
TYPED_TEST(JanelasDocAlmox, LeavingTheLinesForTheForecastsPostsTheLineAndMakesTheForecasts)
{
    this->respostas.padrao(ui::Botao::Sim);
    // The head as typed, a line typed without Enter, then a click into the
    // forecasts: the window's key.
    const auto sairParaPrevisoes = [this](auto& j, db::Table& cabecalho, db::Table& itens, const char* documento) {
        EXPECT_TRUE(janelateste::Abrir(j));
        EXPECT_TRUE(QTest::qWaitForWindowActive(&j));
        j.Incluir();
        const QString chave = j.Chave();
        cabecalho.FieldByName(QStringLiteral("Fornecedor")).SetAsString(QStringLiteral("00001"));
        if (documento) cabecalho.FieldByName(QStringLiteral("Documento")).SetAsString(QString::fromLatin1(documento));
        cabecalho.FieldByName(QStringLiteral("Despesa")).SetAsString(QStringLiteral("3.01"));
        cabecalho.FieldByName(QStringLiteral("TpRecebimento")).SetAsString(QStringLiteral("03"));
        ui::GradeEdicao* g = j.DBGItens;
        ui::ModeloEdicao* m = g->Modelo();
        g->setFocus();   // entering the lines posts the head
        if (itens.state() != db::State::Insert) itens.Insert();
        m->recarregar();
        const int l = m->linhaAtual();
        for (const auto& [campo, texto] : {std::pair{"Produto", "A0001"}, std::pair{"Quantidade", "10"}, std::pair{"Preco", "3"}})
            EXPECT_TRUE(g->Digitar(l, m->coluna(QLatin1String(campo)), QLatin1String(texto)));
        g->setCurrentIndex(m->index(l, m->coluna(QStringLiteral("Preco"))));
        clicarAlmox(j, j.DBGPrevisoes);
        QCoreApplication::processEvents();
        return chave;
    };
    {
        TFPedidoAlmoxarifado j(this->d);
        const QString chave = sairParaPrevisoes(j, j.TPedido, j.TItens, nullptr);
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoquePedidoAlmoxarifado WHERE Chave1 = ?"), {chave}), 1);
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM PrevisaoOrcamento WHERE Chave = ?"), {chave}), 3);
        EXPECT_EQ(j.DBGPrevisoes->Modelo()->linhasGravadas(), 3);
        janelateste::Foto(j, QStringLiteral("TFPedidoAlmoxarifado-previsoes"));
    }
    {
        TFEntradaAlmoxarifado e(this->d);
        const QString chave = sairParaPrevisoes(e, e.TEntrada, e.TItens, "125");
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ?"), {chave}), 1);
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = ?"), {chave}), 3);
        janelateste::Foto(e, QStringLiteral("TFEntradaAlmoxarifado-previsoes"));
    }
}

// An item code that is no row of the register, typed on an order line as a
// clerk types it: the line is refused with the code named and nothing is
// stored; the clerk types a real item on the same line and goes on. An
// order line stored before the codes were checked does not become an
// entry line nor payables when the order is confirmed.
TYPED_TEST(JanelasDocAlmox, AnItemCodeThatDoesNotExistIsNoOrderLine)
{
    this->respostas.padrao(ui::Botao::Sim);
    TFPedidoAlmoxarifado j(this->d);
    j.resize(1300, 700);
    ASSERT_TRUE(janelateste::Abrir(j));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    j.Incluir();
    const QString chave = j.Chave();
    j.TPedido.FieldByName(QStringLiteral("Fornecedor")).SetAsString(QStringLiteral("00001"));
    j.TPedido.FieldByName(QStringLiteral("Despesa")).SetAsString(QStringLiteral("3.01"));
    j.TPedido.FieldByName(QStringLiteral("TpRecebimento")).SetAsString(QStringLiteral("03"));
    ui::GradeEdicao* g = j.DBGItens;
    g->setFocus();   // entering the lines posts the head
    ASSERT_EQ(j.TPedido.state(), db::State::Browse) << this->respostas.textos().join(u'|').toStdString();
    const auto digitar = [&](const char* produto) {
        digitarNaGradeAlmox(g, QLatin1String(produto));
        enterNaGradeAlmox(g);   // on to the quantity (past the description)
        enterNaGradeAlmox(g);
        digitarNaGradeAlmox(g, QStringLiteral("2"));
        enterNaGradeAlmox(g);   // "Liberado" follows the quantity
        enterNaGradeAlmox(g);
        enterNaGradeAlmox(g);   // ICMS, IPI
        enterNaGradeAlmox(g);
        digitarNaGradeAlmox(g, QStringLiteral("5"));
        enterNaGradeAlmox(g);   // "Preço": the line is posted
    };
    this->respostas.limpar();
    digitar("ZZZ9");
    EXPECT_TRUE(this->respostas.textos().contains(
        QStringLiteral("O código \"ZZZ9\" informado em Produto não existe no cadastro Produtos para almoxarifado.")))
        << this->respostas.textos().join(u'|').toStdString();
    janelateste::Foto(j, QStringLiteral("76-TFPedidoAlmoxarifado-codigo-inexistente"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoquePedidoAlmoxarifado WHERE Chave1 = ?"), {chave}), 0);

    // The stored order line of an item that is not in the register (typed
    // before the check) is refused at the confirmation: no entry, no payables.
    this->exec(QStringLiteral("INSERT INTO EstoquePedidoAlmoxarifado (Chave1, Produto, Quantidade, Liberado, Preco, Tipo, Data, "
                              "Cancelado) VALUES (?, 'ZZZ9', 2, 2, 5, 'Entrada', ?, 'F')"),
               {chave, db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(QDate(2026, 3, 1), QTime()))});
    const qlonglong entradas = this->contar(QStringLiteral("SELECT COUNT(*) FROM EntradaAlmoxarifado"));
    try {
        almoxarifado::PreparaCompra(this->d, chave, QDate(2026, 3, 2));
        ADD_FAILURE() << "confirmado";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O código \"ZZZ9\" informado em Produto não existe no cadastro Produtos para almoxarifado."));
    }
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EntradaAlmoxarifado")), entradas);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Criador = 'A'")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Produto = 'ZZZ9'")), 0);
}

// "Incluir" writes the new document's head at once; the clerk who then
// gives it up ("Cancelar", or the window closed untouched) leaves no
// document behind, in the exit, order and inventory windows alike. One with
// something typed into its head, or a line, is the clerk's and stays.
TYPED_TEST(JanelasDocAlmox, ANewDocumentGivenUpLeavesNoHeadBehind)
{
    this->respostas.padrao(ui::Botao::Nao);
    struct Janela {
        const char* nome;
        const char* tabela;
        std::function<QWidget*()> abrir;
        std::function<ui::DBNavigator*(QWidget*)> navegador;
        std::function<db::Table&(QWidget*)> cabecalho;
        const char* campoTexto;   // a head field the clerk types into
    };
    const QList<Janela> janelas = {
        {"saída", "SaidaAlmoxarifado", [this] { return static_cast<QWidget*>(new TFSaidaAlmoxarifado(this->d)); },
         [](QWidget* w) { return static_cast<TFSaidaAlmoxarifado*>(w)->DBNavigator1; },
         [](QWidget* w) -> db::Table& { return static_cast<TFSaidaAlmoxarifado*>(w)->TSaida; }, "Historico"},
        {"pedido", "PedidoAlmoxarifado", [this] { return static_cast<QWidget*>(new TFPedidoAlmoxarifado(this->d)); },
         [](QWidget* w) { return static_cast<TFPedidoAlmoxarifado*>(w)->DBNavigator1; },
         [](QWidget* w) -> db::Table& { return static_cast<TFPedidoAlmoxarifado*>(w)->TPedido; }, "Observacoes"},
        {"inventário", "BalancoFisicoAlmoxarifado", [this] { return static_cast<QWidget*>(new TFBalancoInventario(this->d)); },
         [](QWidget* w) { return static_cast<TFBalancoInventario*>(w)->DBNavigator1; },
         [](QWidget* w) -> db::Table& { return static_cast<TFBalancoInventario*>(w)->TInventario; }, "Responsavel"},
    };
    for (const Janela& j : janelas) {
        SCOPED_TRACE(j.nome);
        const auto cabecalhos = [&] { return this->contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(j.tabela))); };
        const qlonglong antes = cabecalhos();
        // "Incluir", then "Cancelar": nothing stays.
        QPointer<QWidget> w = j.abrir();
        ASSERT_TRUE(janelateste::Abrir(*w));
        clicarAlmox(*w, j.navegador(w)->BotaoDe(ui::DBNavigator::Incluir));
        EXPECT_EQ(cabecalhos(), antes + 1);
        clicarAlmox(*w, j.navegador(w)->BotaoDe(ui::DBNavigator::Cancelar));
        EXPECT_EQ(cabecalhos(), antes);
        EXPECT_EQ(j.cabecalho(w).state(), db::State::Browse);
        capturarDocAlmox(*w, (std::string("novo-desistido-") + j.tabela).c_str());
        // "Incluir", then the window closed untouched: nothing stays.
        clicarAlmox(*w, j.navegador(w)->BotaoDe(ui::DBNavigator::Incluir));
        EXPECT_EQ(cabecalhos(), antes + 1);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(cabecalhos(), antes);
        // Something typed into the head, then closed: saved, as "Gravar" saves it.
        w = j.abrir();
        ASSERT_TRUE(janelateste::Abrir(*w));
        clicarAlmox(*w, j.navegador(w)->BotaoDe(ui::DBNavigator::Incluir));
        j.cabecalho(w).FieldByName(QLatin1String(j.campoTexto)).SetAsString(QStringLiteral("guardado"));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(cabecalhos(), antes + 1);
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'guardado'")
                                   .arg(QLatin1String(j.tabela), QLatin1String(j.campoTexto))),
                  1);
        // Saved, then edited and given up: the saved document stays.
        w = j.abrir();
        ASSERT_TRUE(janelateste::Abrir(*w));
        clicarAlmox(*w, j.navegador(w)->BotaoDe(ui::DBNavigator::Incluir));
        clicarAlmox(*w, j.navegador(w)->BotaoDe(ui::DBNavigator::Gravar));
        EXPECT_EQ(cabecalhos(), antes + 2);
        j.cabecalho(w).Edit();
        clicarAlmox(*w, j.navegador(w)->BotaoDe(ui::DBNavigator::Cancelar));
        EXPECT_EQ(cabecalhos(), antes + 2);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(cabecalhos(), antes + 2);
    }
    // A new exit with a line typed, then "Cancelar": the line makes it the
    // clerk's; it stays with its line.
    TFSaidaAlmoxarifado s(this->d);
    ASSERT_TRUE(janelateste::Abrir(s));
    const qlonglong saidas = this->contar(QStringLiteral("SELECT COUNT(*) FROM SaidaAlmoxarifado"));
    clicarAlmox(s, s.DBNavigator1->BotaoDe(ui::DBNavigator::Incluir));
    const QString chave = s.Chave();
    ui::GradeEdicao* g = s.DBGItens;
    g->setFocus();
    digitarNaGradeAlmox(g, QStringLiteral("A0001"));
    for (int k = 0; k < 6 && g->currentIndex().column() != g->Modelo()->coluna(QStringLiteral("Quantidade")); ++k)
        enterNaGradeAlmox(g);
    digitarNaGradeAlmox(g, QStringLiteral("2"));
    for (int k = 0; k < 6 && g->currentIndex().column() != g->Modelo()->coluna(QStringLiteral("Lote")); ++k)
        enterNaGradeAlmox(g);
    enterNaGradeAlmox(g);   // the line posted, a new one opened
    clicarAlmox(s, s.DBNavigator1->BotaoDe(ui::DBNavigator::Cancelar));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM SaidaAlmoxarifado")), saidas + 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Saída'"), {chave}), 1);
}
