// The production window and the formula editor as a clerk uses them, on
// every back-end: two orders in a row, Produzir, typing in the grids, lock,
// cancel and close; a formula opened from the registrations window.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "stock/CustosProducao.h"
#include "stock/RegrasProducao.h"
#include "stock/TabelasEstoque.h"
#include "stock/UFormula01.h"
#include "stock/UTransformacao.h"
#include "stock/ImpressosProducao.h"
#include "core/AjustesInstalacao.h"
#include "core/RegrasCadastro.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using bancoteste::Todos;

namespace {

// A window's picture for the closing note, when a folder is asked for.
void fotografarProducao(QWidget& w, const char* nome)
{
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    if (pasta.isEmpty()) return;
    QDir().mkpath(pasta);
    w.grab().save(pasta + u'/' + QString::fromLatin1(nome));
}

int colunaDaGrade(ui::GradeEdicao* g, const char* campo) { return g->Modelo()->coluna(QString::fromLatin1(campo)); }

}

template <class B>
class JanelaProducao : public coreteste::BancoAplicacao<B> {
protected:
    JanelaProducao() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}, true) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        this->Entrar(QStringLiteral("ANA"));
        for (auto [codigo, descricao, volumes] : {std::tuple{"ACAB", "Bolo de fubá", QVariant()},
                                                  std::tuple{"MP1", "Fubá", QVariant()},
                                                  std::tuple{"MP2", "Ovos (dúzia)", QVariant(12.0)}})
            this->inserir(QStringLiteral("Cad_Produtos"),
                          {{"Produto", codigo}, {"Descricao", QString::fromUtf8(descricao)}, {"Custo", 2.0},
                           {"Preco_Tabela", 5.0}, {"QtdVolumes", volumes}, {"Servico", "F"}, {"Inativo", "F"},
                           {"Unidade", "UN"}, {"RendimentoEsperado", 95.0}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "SRV1"}, {"Descricao", "Embalagem"}, {"Servico", "T"}});
        for (const char* p : {"MP1", "MP2"})
            this->inserir(QStringLiteral("Estoque"),
                          {{"Chave1", "Cadas"}, {"Produto", p}, {"Quantidade", 100.0}, {"Tipo", "Balanço"}});
        this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00001"}, {"Produto", "ACAB"}, {"Manipulacao", "1"}});
        this->inserir(QStringLiteral("FormulacaoConfig"),
                      {{"Chave", "00001"}, {"Produto", "MP1"}, {"ENSA", "2"}, {"Quantidade", -0.5}, {"Unidade", 0}});
        this->inserir(QStringLiteral("FormulacaoConfig"),
                      {{"Chave", "00001"}, {"Produto", "ACAB"}, {"ENSA", "1"}, {"Quantidade", 1.0}, {"Percentual", 100.0}});
        this->inserir(QStringLiteral("Funcionarios"), {{"Funcionario", "0001"}, {"Nome", "José"}, {"Salario", 1900.0}});
        this->inserir(QStringLiteral("FormulaFuncionarios"), {{"Chave", "00001"}, {"Funcionario", "0001"}, {"Minutos", 6.0}});
        this->inserir(QStringLiteral("Maquinas"), {{"Maquina", "001"}, {"Descricao", "Mistura"}, {"Valor", 10.0}});
    }
    void TearDown() override
    {
        comandos::Remover(QStringLiteral("TFProdutos2"));
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // A new order as the clerk types its header.
    QString novaOrdem(TFTransformacao& w, const char* produto, double quantidade, const char* documento = "")
    {
        w.Incluir();
        EXPECT_EQ(w.TProducao.state(), db::State::Insert);
        w.TProducao.FieldByName(QStringLiteral("Formula")).SetAsString(QString::fromLatin1(produto));
        w.TProducao.FieldByName(QStringLiteral("Quantidade")).SetAsFloat(quantidade);
        w.TProducao.FieldByName(QStringLiteral("Documento")).SetAsString(QString::fromLatin1(documento));
        EXPECT_TRUE(w.GravarCabecalho());
        return w.OrdemAtual();
    }
    qlonglong contar(const QString& sql) { return this->valor(sql).toLongLong(); }
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(JanelaProducao, Todos);

TYPED_TEST(JanelaProducao, TwoOrdersProducedTypedLockedCancelledAndClosed)
{
    auto* w = new TFTransformacao(this->d, this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));

    // Two orders in a row: each its own key, the document taken from it.
    EXPECT_EQ(this->novaOrdem(*w, "ACAB", 10), u"000001");
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT RendimentoEsperado FROM Producao WHERE Producao = '000001'")).toDouble(), 95);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM Producao WHERE Producao = '000001'")).toString(), u"000001");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Responsavel FROM Producao WHERE Producao = '000001'")).toString(), u"ANA");
    w->ProduzirClick();
    EXPECT_EQ(w->TMateriaPrima.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(w->TMateriaPrima.FieldByName(QStringLiteral("Quantidade")).AsFloat(), -5);
    EXPECT_EQ(w->TProdutoAcabado.RecordCount(), 1);
    {
        // Enter past the last typed column of a line with a product: the
        // blank line for the next one; past a line without product: the
        // finished-product grid.
        ui::GradeEdicao* g = w->DBGMateriaPrima;
        g->setFocus();
        g->setCurrentIndex(g->Modelo()->index(0, g->UltimaEnter));
        g->Enter();
        EXPECT_EQ(g->currentIndex().row(), g->Modelo()->linhasGravadas());
        EXPECT_EQ(g->currentIndex().column(), colunaDaGrade(g, "Produto"));
        g->setCurrentIndex(g->Modelo()->index(g->Modelo()->linhasGravadas(), g->UltimaEnter));
        g->Enter();
        EXPECT_TRUE(w->DBGProdutoAcabado->hasFocus());
        EXPECT_EQ(w->TMateriaPrima.RecordCount(), 1);
    }

    // The second order names the first one's document: a warning, posted.
    this->respostas.limpar();
    EXPECT_EQ(this->novaOrdem(*w, "ACAB", 4, "000001"), u"000002");
    EXPECT_TRUE(this->respostas.contem(producao::MensagemDocumentoUsado));
    EXPECT_EQ(w->TMateriaPrima.RecordCount(), 0);   // the new order's rows, not the previous one's
    w->ProduzirClick();
    ASSERT_EQ(w->TMateriaPrima.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(w->TMateriaPrima.FieldByName(QStringLiteral("Quantidade")).AsFloat(), -2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000001' AND Quantidade = -5")), 1);

    // Typing a raw material on the blank line: 2 volumes of 12 become -24.
    ui::GradeEdicao* g = w->DBGMateriaPrima;
    const int nova = g->Modelo()->linhasGravadas();
    ASSERT_TRUE(g->Digitar(nova, colunaDaGrade(g, "Produto"), QStringLiteral("mp2")));
    ASSERT_TRUE(g->Digitar(nova, colunaDaGrade(g, "Unidade"), QStringLiteral("2")));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000002' AND Produto = 'MP2' "
                                          "AND Quantidade = -24 AND Unidade = -2")),
              1);
    // A quantity typed positive is stored negative; "." is the decimal separator.
    ASSERT_TRUE(g->Digitar(nova, colunaDaGrade(g, "Quantidade"), QStringLiteral("3.5")));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Produto = 'MP2' AND Quantidade = -3.5")), 1);
    // Beyond the stock without the right: one message, quantity 0.
    this->semDireito << QStringLiteral("VendasPrazo");
    this->respostas.limpar();
    g->Digitar(nova, colunaDaGrade(g, "Quantidade"), QStringLiteral("500"));
    EXPECT_EQ(this->respostas.textos().size(), 1);
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("Ovos (dúzia)")));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Produto = 'MP2' AND Quantidade = 0")), 1);
    fotografarProducao(*w, "69-producao.png");

    // Locked: the grids take nothing and Produzir changes nothing.
    w->BloquearClick();
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Impresso FROM Producao WHERE Producao = '000002'")).toString(), u"T");
    EXPECT_FALSE(g->Digitar(g->Modelo()->linhasGravadas(), colunaDaGrade(g, "Produto"), QStringLiteral("MP1")));
    this->respostas.limpar();
    w->ProduzirClick();
    EXPECT_TRUE(this->respostas.contem(producao::MensagemBloqueada));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000002'")), 3);

    // Cancel: "Não" changes nothing, "Sim" cancels with an audit row.
    this->respostas.responder(ui::Botao::Nao);
    w->CancelarProducaoClick();
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Cancelamento FROM Producao WHERE Producao = '000002'")).isNull());
    this->respostas.responder(ui::Botao::Sim);
    w->CancelarProducaoClick();
    EXPECT_TRUE(this->respostas.contem(producao::PerguntaCancelar));
    EXPECT_TRUE(w->LCancelado->isVisible());
    EXPECT_TRUE(w->LCancelado->text().startsWith(u"Cancelado em "));
    EXPECT_FALSE(w->SBProduzir->isEnabled());
    EXPECT_TRUE(w->SBCalcularCusto->isEnabled());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000002' AND Cancelado = 'F'")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Operacao = 'Cancelando'")), 1);
    fotografarProducao(*w, "69-producao-cancelada.png");

    // Back to the first order: live again on screen.
    w->TProducao.First();
    EXPECT_FALSE(w->LCancelado->isVisible());
    EXPECT_TRUE(w->SBProduzir->isEnabled());
    // A zero row of the current order goes on closing; the other order's stays.
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "000001"}, {"Produto", "MP1"}, {"Quantidade", 0.0}, {"Tipo", "Produção"}});
    EXPECT_TRUE(w->close());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000001' AND Quantidade = 0")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000002' AND Quantidade = 0")), 1);
}

// Ctrl+Delete on a raw material row, after "Sim": that stock row goes by the
// production rules, the finished row and the other order's rows stay.
TYPED_TEST(JanelaProducao, CtrlDeleteRemovesTheRowThroughTheRules)
{
    auto* w = new TFTransformacao(this->d, this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    EXPECT_EQ(this->novaOrdem(*w, "ACAB", 10), u"000001");
    w->ProduzirClick();
    EXPECT_EQ(this->novaOrdem(*w, "ACAB", 4), u"000002");
    w->ProduzirClick();
    ASSERT_EQ(w->TMateriaPrima.RecordCount(), 1);
    ui::GradeEdicao* g = w->DBGMateriaPrima;
    g->setFocus();
    g->setCurrentIndex(g->Modelo()->index(0, colunaDaGrade(g, "Produto")));
    this->respostas.responder(ui::Botao::Sim);
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(this->respostas.contem(regras::MensagemExcluir));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000002' AND Quantidade < 0")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000002' AND Quantidade > 0")), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000001'")), 2);
    EXPECT_TRUE(w->close());
}

TYPED_TEST(JanelaProducao, F2PutsTheProductWhereTheFocusWasLast)
{
    comandos::RegistrarConsulta(QStringLiteral("TFProdutos2"), [] { return std::optional(ui::Escolha(QStringLiteral("MP1"))); });
    auto* w = new TFTransformacao(this->d, this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    this->novaOrdem(*w, "ACAB", 1);
    w->UltimaSecao = TFTransformacao::Secao::MateriaPrima;
    w->ProdutosClick();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000001' AND Produto = 'MP1'")), 1);
    w->UltimaSecao = TFTransformacao::Secao::Cabecalho;
    w->ProdutosClick();
    EXPECT_EQ(w->TProducao.state(), db::State::Edit);
    EXPECT_EQ(w->TProducao.FieldByName(QStringLiteral("Formula")).AsString(), u"MP1");
    w->CancelarCabecalho();
    EXPECT_TRUE(w->close());
}

TYPED_TEST(JanelaProducao, TheFormulaOpensFromTheRegisterAndKeepsItsRules)
{
    coreteste::ComandosRegistrados registro(producao::RegistrarFormula, {QStringLiteral("TFFormula01")});
    TDataModule1& m = this->modulo();
    m.TProdutos.Open();
    ASSERT_TRUE(m.TProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("MP2")));
    direitos::DefinirFonte([](const QString& coluna) {
        return coluna == u"FormulaProducao" ? QStringLiteral("2") : QStringLiteral("T");
    });
    std::unique_ptr<QWidget> janela(comandos::CriarJanela(QStringLiteral("TFFormula01")));
    auto* f = qobject_cast<TFFormula01*>(janela.get());
    ASSERT_NE(f, nullptr);
    // The head was created with the user's level and the next key.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Transformacao FROM Transformacao WHERE Produto = 'MP2'")).toString(), u"00002");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Manipulacao FROM Transformacao WHERE Produto = 'MP2'")).toString(), u"2");
    EXPECT_EQ(f->CBProducao->currentIndex(), 1);
    ASSERT_TRUE(janelateste::Abrir(*f));

    ui::GradeEdicao* mp = f->DBGMateriaPrima;
    ASSERT_TRUE(mp->Digitar(0, colunaDaGrade(mp, "Produto"), QStringLiteral("mp1")));
    ASSERT_TRUE(mp->Digitar(0, colunaDaGrade(mp, "Quantidade"), QStringLiteral("2,5")));
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM FormulacaoConfig WHERE Chave = '00002' AND ENSA = '2'")).toDouble(), -2.5);
    EXPECT_EQ(f->LQuantidadeSaida->text().trimmed(), u"2,500");
    ui::GradeEdicao* pa = f->DBGProdutos;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pa->Digitar(i, colunaDaGrade(pa, "Produto"), QStringLiteral("MP2")));
        ASSERT_TRUE(pa->Digitar(i, colunaDaGrade(pa, "Percentual"), QStringLiteral("33,333")));
    }
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM FormulacaoConfig WHERE Chave = '00002' AND ENSA = '1'")), 3);
    EXPECT_FALSE(f->VerificarPercentual());
    EXPECT_TRUE(this->respostas.contem(producao::MensagemPercentual));
    ASSERT_TRUE(pa->Digitar(2, colunaDaGrade(pa, "Percentual"), QStringLiteral("33,334")));
    ASSERT_TRUE(pa->Digitar(1, colunaDaGrade(pa, "Percentual"), QStringLiteral("33,333")));
    ASSERT_TRUE(pa->Digitar(0, colunaDaGrade(pa, "Percentual"), QStringLiteral("33,333")));
    EXPECT_TRUE(f->VerificarPercentual());
    // Without quantity on the first product line the register cost stays.
    QString custoDe;
    producao::CustoPadraoFormula = [&](db::Database&, const QString& chave, bool) { custoDe = chave; };
    f->done(QDialog::Accepted);
    EXPECT_TRUE(custoDe.isEmpty());
    f = nullptr;
    janela.reset(comandos::CriarJanela(QStringLiteral("TFFormula01")));
    f = qobject_cast<TFFormula01*>(janela.get());
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(janelateste::Abrir(*f));
    pa = f->DBGProdutos;
    EXPECT_EQ(pa->Modelo()->linhasGravadas(), 3);
    ASSERT_TRUE(pa->Digitar(0, colunaDaGrade(pa, "Quantidade"), QStringLiteral("1")));
    f->CBProducaoChange(2);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Manipulacao FROM Transformacao WHERE Produto = 'MP2'")).toString(), u"3");
    fotografarProducao(*f, "69-formula.png");

    // The standard cost hook runs on closing (the first product line makes something).
    f->accept();
    producao::CustoPadraoFormula = nullptr;
    EXPECT_EQ(custoDe, u"00002");

    // A user of level 1 may not open this level-3 formula; level 0 may.
    direitos::DefinirFonte([](const QString& coluna) {
        return coluna == u"FormulaProducao" ? QStringLiteral("1") : QStringLiteral("T");
    });
    this->respostas.limpar();
    EXPECT_EQ(comandos::CriarJanela(QStringLiteral("TFFormula01")), nullptr);
    EXPECT_TRUE(this->respostas.contem(direitos::MensagemSemPermissao));

    // A service's formula opens only with the right "Producao".
    m.TServicos.Open();
    ASSERT_TRUE(m.TServicos.Locate(QStringLiteral("Produto"), QStringLiteral("SRV1")));
    direitos::DefinirFonte([](const QString& coluna) { return coluna == u"Producao" ? QStringLiteral("F") : QStringLiteral("T"); });
    this->respostas.limpar();
    EXPECT_EQ(comandos::CriarJanela(QStringLiteral("TFFormula01"), comandos::OpcaoServico), nullptr);
    EXPECT_TRUE(this->respostas.contem(direitos::MensagemSemPermissao));
    direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
    std::unique_ptr<QWidget> servico(comandos::CriarJanela(QStringLiteral("TFFormula01"), comandos::OpcaoServico));
    ASSERT_NE(servico, nullptr);
    EXPECT_FALSE(static_cast<TFFormula01*>(servico.get())->CBProducao->isEnabled());
}

namespace {
// A click on a cell, keys typed into it (the editor the first key opens)
// and Enter, as the clerk types a formula.
void digitarCelula(ui::GradeEdicao* g, int linha, const char* campo, const QString& texto)
{
    const QModelIndex i = g->Modelo()->index(linha, colunaDaGrade(g, campo));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    for (QChar c : texto) {
        QWidget* alvo = g->indexWidget(g->currentIndex());
        janelateste::tecla(alvo ? alvo : g, 0, Qt::NoModifier, QString(c));
    }
    QWidget* alvo = g->indexWidget(g->currentIndex());
    janelateste::tecla(alvo ? alvo : g, Qt::Key_Return);
}
}

// A new product's formula typed cell by cell (its only product line takes
// 100 %), then an order of it dated by typing, produced, released, closed and
// costed.
TYPED_TEST(JanelaProducao, AFormulaTypedWith100PercentServesAnOrderToTheEnd)
{
    coreteste::ComandosRegistrados registro(producao::RegistrarFormula, {QStringLiteral("TFFormula01")});
    this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "NOVO"}, {"Descricao", "Pão de queijo"}, {"Custo", 0.0},
                                                   {"Servico", "F"}, {"Inativo", "F"}, {"Unidade", "UN"}});
    TDataModule1& m = this->modulo();
    m.TProdutos.Open();
    ASSERT_TRUE(m.TProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("NOVO")));
    direitos::DefinirFonte([](const QString& c) { return c == u"FormulaProducao" ? QStringLiteral("0") : QStringLiteral("T"); });
    {
        std::unique_ptr<QWidget> janela(comandos::CriarJanela(QStringLiteral("TFFormula01")));
        auto* f = qobject_cast<TFFormula01*>(janela.get());
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(janelateste::Abrir(*f));
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        digitarCelula(f->DBGMateriaPrima, 0, "Produto", QStringLiteral("mp1"));
        digitarCelula(f->DBGMateriaPrima, 0, "Quantidade", QStringLiteral("2"));
        digitarCelula(f->DBGProdutos, 0, "Produto", QStringLiteral("NOVO"));
        // Every cell typed after the line exists: no check while the grid
        // keeps the focus.
        digitarCelula(f->DBGProdutos, 0, "Quantidade", QStringLiteral("1"));
        digitarCelula(f->DBGProdutos, 0, "Percentual", QStringLiteral("100"));
        EXPECT_FALSE(this->respostas.contem(producao::MensagemPercentual)) << this->respostas.textos().join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(
            this->valor(QStringLiteral("SELECT Percentual FROM FormulacaoConfig WHERE Produto = 'NOVO' AND ENSA = '1'")).toDouble(),
            100);
        // Leaving the grid checks the total: 100 % passes.
        QTest::mouseClick(f->findChild<QWidget*>(QStringLiteral("DBEEnergia")), Qt::LeftButton);
        QTest::qWait(20);
        EXPECT_FALSE(this->respostas.contem(producao::MensagemPercentual));
        // A second product line of 10 % makes 110 %: said once the focus leaves.
        digitarCelula(f->DBGProdutos, 1, "Produto", QStringLiteral("ACAB"));
        digitarCelula(f->DBGProdutos, 1, "Percentual", QStringLiteral("10"));
        EXPECT_FALSE(this->respostas.contem(producao::MensagemPercentual));
        QTest::mouseClick(f->findChild<QWidget*>(QStringLiteral("DBEEnergia")), Qt::LeftButton);
        QTest::qWait(20);
        EXPECT_EQ(this->respostas.textos().count(producao::MensagemPercentual), 1);
        EXPECT_TRUE(f->DBGProdutos->hasFocus());
        digitarCelula(f->DBGProdutos, 1, "Percentual", QStringLiteral("0"));
        f->accept();
    }

    this->respostas.limpar();
    auto* w = new TFTransformacao(this->d, this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->Incluir();
    auto* data = w->findChild<QLineEdit*>(QStringLiteral("DBEData"));
    ASSERT_TRUE(data && data->hasFocus());
    janelateste::digitar(data, QStringLiteral("10032026"));
    janelateste::tecla(data, Qt::Key_Tab);
    EXPECT_EQ(w->TProducao.FieldByName(QStringLiteral("Data")).AsDate(), QDate(2026, 3, 10));
    w->TProducao.FieldByName(QStringLiteral("Formula")).SetAsString(QStringLiteral("NOVO"));
    w->TProducao.FieldByName(QStringLiteral("Quantidade")).SetAsFloat(10);
    ASSERT_TRUE(w->GravarCabecalho());
    const QString ordem = w->OrdemAtual();
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Data FROM Producao WHERE Producao = ?"), {ordem}).toDate(), QDate(2026, 3, 10));
    w->ProduzirClick();
    w->LiberarMateriaPrimaClick();
    w->LiberarProdutoAcabadoClick();
    EXPECT_FALSE(this->respostas.contem(producao::MensagemSemFormula)) << this->respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Produto = 'MP1' AND Quantidade = -20"),
                          {ordem})
                  .toInt(),
              1);
    EXPECT_FALSE(this->valor(QStringLiteral("SELECT Inicio FROM Producao WHERE Producao = ?"), {ordem}).isNull());
    EXPECT_FALSE(this->valor(QStringLiteral("SELECT Final FROM Producao WHERE Producao = ?"), {ordem}).isNull());
    w->CalcularCustoClick();
    EXPECT_TRUE(this->respostas.contem(producao::MensagemCustoCalculado)) << this->respostas.textos().join(u'|').toStdString();
    EXPECT_GT(this->valor(QStringLiteral("SELECT Custo FROM Estoque WHERE Chave1 = ? AND Produto = 'NOVO' AND Quantidade > 0"),
                          {ordem})
                  .toDouble(),
              0);
    EXPECT_TRUE(w->close());
}

// The level "Sem acesso" (and a level the permissions window shows as such)
// opens no product formula and creates none; the other levels keep their
// rules. "ACAB" has a formula of level 1; "MP1" has none.
TYPED_TEST(JanelaProducao, TheLevelWithoutAccessNeitherOpensNorCreatesAFormula)
{
    coreteste::ComandosRegistrados registro(producao::RegistrarFormula, {QStringLiteral("TFFormula01")});
    TDataModule1& m = this->modulo();
    m.TProdutos.Open();
    // A head of level "4" such as a product clone made by a user without access leaves.
    this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00009"}, {"Produto", "MP2"}, {"Manipulacao", "4"}});
    const struct {
        const char* nivel;
        const char* produto;
        bool abre;
    } casos[] = {
        {"4", "MP1", false}, {"4", "ACAB", false}, {"4", "MP2", false}, {"", "MP1", false}, {"7", "MP1", false},
        {"1", "ACAB", true}, {"0", "MP2", true},   {"3", "MP1", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("nível \"") + c.nivel + "\", produto " + c.produto);
        const QString nivel = QString::fromLatin1(c.nivel);
        direitos::DefinirFonte([nivel](const QString& coluna) { return coluna == u"FormulaProducao" ? nivel : QStringLiteral("T"); });
        ASSERT_TRUE(m.TProdutos.Locate(QStringLiteral("Produto"), QString::fromLatin1(c.produto)));
        const qlonglong antes = this->contar(QStringLiteral("SELECT COUNT(*) FROM Transformacao"));
        this->respostas.limpar();
        std::unique_ptr<QWidget> janela(comandos::CriarJanela(QStringLiteral("TFFormula01")));
        EXPECT_EQ(janela != nullptr, c.abre);
        EXPECT_EQ(this->respostas.contem(direitos::MensagemSemPermissao), !c.abre);
        if (!c.abre) { EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Transformacao")), antes); }
    }
    // The level-3 user created MP1's first formula with their level.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Manipulacao FROM Transformacao WHERE Produto = 'MP1'")).toString(), u"3");
    direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
}

// Costs keep four places: a raw material whose register cost production
// kept so (1,2345) and the unit cost "Calcular custo" gives the finished
// product. The order's lines show them, before and after the calculation,
// and nothing is refused.
TYPED_TEST(JanelaProducao, LinesShowTheCostsProductionKeeps)
{
    this->exec(QStringLiteral("UPDATE Cad_Produtos SET Custo = ? WHERE Produto = 'MP1'"),
               {db::sql::toDb(this->d.backend(), db::FieldType::Money, qlonglong(12345))});
    auto* w = new TFTransformacao(this->d, this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    this->novaOrdem(*w, "ACAB", 3);
    this->respostas.limpar();
    w->ProduzirClick();
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u'|').toStdString();
    ASSERT_EQ(w->TMateriaPrima.RecordCount(), 1);
    ASSERT_EQ(w->TProdutoAcabado.RecordCount(), 1);
    EXPECT_EQ(w->TMateriaPrima.FieldByName(QStringLiteral("Custo")).AsCurrency(), Currency::fromRaw(12345));
    w->CalcularCustoClick();
    EXPECT_EQ(this->respostas.textos(), QStringList{producao::MensagemCustoCalculado});
    ASSERT_EQ(w->TMateriaPrima.RecordCount(), 1);
    ASSERT_EQ(w->TProdutoAcabado.RecordCount(), 1);
    // 1,5 × 1,2345 of raw material and 3 × 6 minutes of a salary of
    // 1.900,00 (3,00) for 3 made: 1,61725, to the even 1,6172.
    EXPECT_EQ(w->TProdutoAcabado.FieldByName(QStringLiteral("Custo")).AsCurrency(), Currency::fromRaw(16172));
    EXPECT_TRUE(w->close());
}

TYPED_TEST(JanelaProducao, AMachineWithoutDescriptionStaysInEdit)
{
    TFCadastroMaquinas d(this->d);
    ASSERT_TRUE(janelateste::Abrir(d));
    d.DBNavigator1->Executar(ui::AcaoNavegador::Incluir);
    d.Dados().FieldByName(QStringLiteral("Setor")).SetAsString(QStringLiteral("Batedeira"));
    EXPECT_FALSE(d.Gravar());
    EXPECT_TRUE(this->respostas.contem(producao::MensagemDescricaoObrigatoria));
    EXPECT_EQ(d.Dados().state(), db::State::Insert);
    d.Dados().FieldByName(QStringLiteral("Descricao")).SetAsString(QStringLiteral("Batimento"));
    EXPECT_TRUE(d.Gravar());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Maquina FROM Maquinas WHERE Descricao = 'Batimento'")).toString(), u"002");
    fotografarProducao(d, "69-processos.png");
    d.accept();
}

// The map buttons as a clerk uses them: the control map leaves the order
// open, the result map of a produced order locks it and its grid, and under
// profile switch 6 the same button prints the requisition instead.
TYPED_TEST(JanelaProducao, TheMapsOfTheCurrentOrder)
{
    auto* w = new TFTransformacao(this->d, this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    QStringList vistos;
    w->mostrarLayout = [&](report::Report& r) { vistos << r.title; };
    const QString ordem = this->novaOrdem(*w, "ACAB", 10);
    w->ProduzirClick();
    ASSERT_EQ(w->OrdemAtual(), ordem);
    ASSERT_TRUE(producao::LerMapa(this->d, this->d, ordem).ordem.existe) << ordem.toStdString();
    w->MapaControleClick();
    EXPECT_EQ(vistos, (QStringList{"Mapa para controle"})) << this->respostas.textos().join(u'\n').toStdString();
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Impresso FROM Producao WHERE Producao = ?"), {ordem}).toString(), u"F");
    w->MapaResultadoClick();
    EXPECT_EQ(vistos.last(), u"Mapa de resultados");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Impresso FROM Producao WHERE Producao = ?"), {ordem}).toString(), u"T");
    ui::GradeEdicao* g = w->DBGMateriaPrima;
    EXPECT_FALSE(g->Digitar(g->Modelo()->linhasGravadas(), colunaDaGrade(g, "Produto"), QStringLiteral("MP2")));

    // A second order: its own map, not the previous one's.
    const QString segunda = this->novaOrdem(*w, "ACAB", 2);
    EXPECT_NE(segunda, ordem);
    w->ProduzirClick();
    perfil::Marcar(6);
    QTemporaryDir pasta;
    {
        config::InstalacaoTemporaria instalacao;
        instalacao->ImpressoraDOS = pasta.filePath(QStringLiteral("impressora.txt"));
        instalacao.Aplicar();
        this->respostas.responder(ui::Botao::OK, QStringLiteral("EXPEDICAO"));
        const int mapas = vistos.size();
        w->MapaResultadoClick();
        EXPECT_EQ(vistos.size(), mapas);   // no map: the labels went to the printer
    }
    QFile f(pasta.filePath(QStringLiteral("impressora.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    EXPECT_TRUE(texto.contains("DESTINO: EXPEDICAO")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("MAT. PRIMA: Fub\xE1")) << texto.toStdString();
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Impresso FROM Producao WHERE Producao = ?"), {segunda}).toString(), u"F");
    fotografarProducao(*w, "84-producao.png");
    w->close();
}

// The raw-material grid typed from the keyboard alone: Enter goes from typed
// column to typed column (the cost and unit shown beside the quantity are no
// stops), the quantity typed after it is kept; a key typed on a column shown
// only goes to the next one that takes it. Two lines in a row.
TYPED_TEST(JanelaProducao, EnterGoesFromTypedColumnToTypedColumnAndNothingTypedIsLost)
{
    coreteste::ComandosRegistrados registro(producao::RegistrarFormula, {QStringLiteral("TFFormula01")});
    TDataModule1& m = this->modulo();
    m.TProdutos.Open();
    ASSERT_TRUE(m.TProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("ACAB")));
    direitos::DefinirFonte([](const QString& coluna) {
        return coluna == u"FormulaProducao" ? QStringLiteral("0") : QStringLiteral("T");
    });
    std::unique_ptr<QWidget> janela(comandos::CriarJanela(QStringLiteral("TFFormula01")));
    auto* f = qobject_cast<TFFormula01*>(janela.get());
    ASSERT_NE(f, nullptr);
    f->resize(1000, 640);
    ASSERT_TRUE(janelateste::Abrir(*f));
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    ui::GradeEdicao* g = f->DBGMateriaPrima;
    const auto titulo = [g] { return g->Modelo()->headerData(g->currentIndex().column(), Qt::Horizontal).toString(); };
    const auto teclar = [](const QString& texto, bool enter = true) {
        if (!texto.isEmpty()) janelateste::digitarNoFoco(texto);
        if (enter) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(10);
    };
    // The formula has one raw material (MP1); the blank line takes the next.
    const struct {
        const char* produto;
        const char* quantidade;
        double gravada;
    } linhas[] = {{"mp2", "3", -3.0}, {"acab", "1,25", -1.25}};
    for (const auto& l : linhas) {
        SCOPED_TRACE(l.produto);
        const int linha = g->Modelo()->linhasGravadas();
        g->setFocus(Qt::TabFocusReason);
        g->setCurrentIndex(g->Modelo()->index(linha, colunaDaGrade(g, "Produto")));
        QStringList caminho{titulo()};
        teclar(QString::fromLatin1(l.produto));
        caminho << titulo();
        teclar({});   // no reference
        caminho << titulo();
        teclar({});   // no packing units
        caminho << titulo();
        EXPECT_EQ(caminho, (QStringList{"Produto", "Referência", "Saída(unid.)", "Saída(qtd)"}));
        if (linha == 1) janelateste::Foto(*f, QStringLiteral("formula-materia-prima-enter"));
        teclar(QString::fromLatin1(l.quantidade));
        EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM FormulacaoConfig WHERE Chave = '00001' "
                                                    "AND ENSA = '2' AND Produto = ?"),
                                     {QString::fromLatin1(l.produto).toUpper()})
                             .toDouble(),
                         l.gravada);
    }
    // A quantity typed on the cost column goes to the next column that takes
    // typing, never lost.
    g->setFocus(Qt::MouseFocusReason);
    g->setCurrentIndex(g->Modelo()->index(0, colunaDaGrade(g, "CustoProduto")));
    teclar(QStringLiteral("7"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Unidade FROM FormulacaoConfig WHERE Chave = '00001' AND ENSA = '2' "
                                         "AND Produto = 'MP1'")).toInt(),
              7);
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u'|').toStdString();
}
