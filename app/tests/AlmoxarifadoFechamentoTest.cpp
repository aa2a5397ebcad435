// The warehouse windows on the whole program, as the clerk meets them on a
// 1366x768 screen, on both back-ends:
// - the entry's "Frete" typed "10.50", "12,345" and "1.5" and the window
//   closed by Ctrl+F4, "Sair" and the main window's close (Alt+F4): each time
//   the close is refused with the box's message, the program stays and
//   nothing is stored; Esc gives the box up, and "12,34" typed and left
//   pending is taken as the window closes: the head, its freight forecast,
//   the total on the screen and the payment authorisation agree to the cent;
// - a new line of the entry and of the exit, its item typed and then
//   emptied, or given up with Esc after its item, and left for another line:
//   neither is stored, and the entry's receipt prints the one real line;
// - a new forecast line of the entry, its account typed (its cost centre
//   comes with it) and then emptied, and left: not stored;
// - the inventory's date typed "31022026" and Enter while the message box
//   takes the focus: refused, the inventory not posted, the typing kept;
//   Ctrl+F4 refused; then corrected and posted.
// Screenshots go into PRADOMERIS_CAPTURA (scripts/capturas.sh).
#include "AplicacaoTeste.h"

#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "stock/UBalancoInventario.h"
#include "stock/UEntradaAlmoxarifado.h"
#include "stock/URel_DocumentosAlmoxarifado.h"
#include "stock/URel_EntradaAlmoxarifado.h"
#include "stock/USaidaAlmoxarifado.h"

#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A message box as the clerk meets it: it takes the focus from the window
// while it is shown (a box the platform shows would), then gives it back.
class RespostasComCaixa : public RespostasRoteirizadas {
public:
    ui::Resposta responder(const ui::Pergunta& p) override
    {
        QWidget* ativa = QApplication::activeWindow();
        caixa.setWindowTitle(p.titulo);
        caixa.show();
        caixa.activateWindow();
        (void)QTest::qWaitForWindowActive(&caixa, 1000);
        const ui::Resposta r = RespostasRoteirizadas::responder(p);
        caixa.hide();
        if (ativa) {
            ativa->activateWindow();
            (void)QTest::qWaitForWindowActive(ativa, 1000);
        }
        return r;
    }
    QWidget caixa;
};

template <class B>
class AlmoxarifadoFechamento : public aplicacaoteste::Aplicacao<B> {
protected:
    void SetUp() override
    {
        aplicacaoteste::Aplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        inserir("Cad_Faturadores", {{"Faturador", "03"}, {"Descricao", "A VISTA"}, {"Prazo01", 0.0}});
        inserir("Cad_Fornecedores", {{"Fornecedor", "00001"}, {"RazaoSocial", "Papelaria Sul"}, {"Transportador", "F"}});
        inserir("Despesas", {{"Despesa", "3.01"}, {"Descricao", "Material de escritório"}, {"Grupo", "0007"}, {"Movimento", "T"}});
        for (auto [p, desc] : {std::pair{"A0001", "Papel A4"}, std::pair{"A0002", "Caneta azul"}})
            inserir("ProdutosAlmoxarifado", {{"Produto", p}, {"Descricao", desc}, {"Unidade", "UN"}, {"Custo", 2.5}, {"Servico", "F"}});
    }
    db::Database& banco() { return bd::Bancos().Database1; }
    void inserir(const char* tabela, const bancoteste::Valores& v) { bancoteste::Inserir(banco(), QLatin1String(tabela), v); }
    QVariant valor(const QString& sql)
    {
        db::sql::Statement q = db::sql::exec(banco(), sql);
        return q->next() ? q->value(0) : QVariant();
    }
    qlonglong contar(const QString& sql) { return valor(sql).toLongLong(); }

    // Opens a window by its menu entry, as the clerk does.
    template <class J>
    J* abrir(const char* entrada)
    {
        menu::Acao(*this->principal, QLatin1String(entrada))->trigger();
        QApplication::processEvents();
        QMdiSubWindow* sub = this->principal->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<J*>(sub->widget()) : nullptr;
    }
    static QMdiSubWindow* moldura(QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }
    void foto(const QString& nome) { janelateste::Foto(*this->principal, nome); }

    // A cell clicked and typed, then Enter.
    void celula(ui::GradeEdicao* g, int linha, const char* campo, const QString& texto)
    {
        ui::ModeloEdicao* m = g->Modelo();
        const QModelIndex i = m->index(linha, m->coluna(QLatin1String(campo)));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        g->setFocus();
        for (QChar c : texto) {
            QWidget* alvo = g->indexWidget(g->currentIndex());
            janelateste::tecla(alvo ? alvo : g, 0, Qt::NoModifier, QString(c));
        }
        if (QWidget* editor = g->indexWidget(g->currentIndex())) janelateste::tecla(editor, Qt::Key_Return);
        else janelateste::tecla(g, Qt::Key_Return);
    }
    // The cell emptied as the clerk empties it: a key opens it, Backspace, Enter.
    void esvaziar(ui::GradeEdicao* g, int linha, const char* campo)
    {
        ui::ModeloEdicao* m = g->Modelo();
        const QModelIndex i = m->index(linha, m->coluna(QLatin1String(campo)));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        janelateste::tecla(g, 0, Qt::NoModifier, QStringLiteral("x"));
        QWidget* editor = g->indexWidget(g->currentIndex());
        ASSERT_TRUE(editor);
        janelateste::tecla(editor, Qt::Key_Backspace);
        janelateste::tecla(editor, Qt::Key_Return);
    }
    void clicarLinha(ui::GradeEdicao* g, int linha)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->Modelo()->index(linha, 0)).center());
    }
};

using Bancos = ::testing::Types<bancoteste::SQLite, bancoteste::Firebird>;
TYPED_TEST_SUITE(AlmoxarifadoFechamento, Bancos);

TYPED_TEST(AlmoxarifadoFechamento, TheEntryClosedWithARefusedFreightStaysAndStoresNothingOfIt)
{
    auto& t = *this;
    RespostasRoteirizadas respostas;
    TFEntradaAlmoxarifado* j = t.template abrir<TFEntradaAlmoxarifado>("EntradaAlmoxarifado1");
    ASSERT_TRUE(j);
    QMdiSubWindow* sub = t.moldura(j);
    QTest::mouseClick(j->DBNavigator1->BotaoDe(ui::DBNavigator::Incluir), Qt::LeftButton);
    ASSERT_EQ(j->TEntrada.state(), db::State::Edit);
    const QString chave = j->Chave();
    for (const char* lista : {"DBLCBFornecedor", "DBLCBDespesa", "DBLCBTpRecebimento"}) {
        auto* c = j->findChild<ui::DBLookupComboBox*>(QLatin1String(lista));
        ASSERT_TRUE(c) << lista;
        c->setFocus(Qt::TabFocusReason);
        janelateste::digitar(c, lista == std::string("DBLCBFornecedor") ? QStringLiteral("Pap")
                               : lista == std::string("DBLCBDespesa")   ? QStringLiteral("Mat")
                                                                         : QStringLiteral("A v"));
    }
    auto* frete = j->findChild<ui::DBEdit*>(QStringLiteral("DBEFrete"));
    ASSERT_TRUE(frete);
    const auto freteGravado = [&] {
        return t.valor(QStringLiteral("SELECT Frete FROM EntradaAlmoxarifado WHERE Chave = '%1'").arg(chave));
    };
    const QVariant antes = freteGravado();

    // Ctrl+F4, "Sair" and the main window's close, each with the text pending.
    for (const char* texto : {"10.50", "12,345", "1.5"}) {
        SCOPED_TRACE(texto);
        const QString mensagem = formato::MensagemValorInvalido(QString::fromLatin1(texto), QStringLiteral("Frete"));
        frete->setFocus(Qt::TabFocusReason);
        frete->selectAll();
        janelateste::digitar(frete, QString::fromLatin1(texto));
        const std::function<void()> fechamentos[] = {
            [&] { QTest::keyClick(frete, Qt::Key_F4, Qt::ControlModifier); },
            [&] { menu::Acao(*t.principal, QStringLiteral("Sair1"))->trigger(); },
            [&] {
                respostas.responder(ui::Botao::Sim);   // "Encerrar aplicação ?"
                EXPECT_FALSE(t.principal->close());
            },
        };
        for (const auto& fechar : fechamentos) {
            respostas.limpar();
            fechar();
            QApplication::processEvents();
            EXPECT_TRUE(respostas.textos().contains(mensagem)) << respostas.textos().join(u'|').toStdString();
            EXPECT_TRUE(t.principal->isVisible());
            EXPECT_TRUE(t.principal->mdiArea()->subWindowList().contains(sub));
            EXPECT_EQ(frete->text(), QString::fromLatin1(texto));
            EXPECT_TRUE(frete->hasFocus());
            EXPECT_TRUE(j->TEntrada.FieldByName(QStringLiteral("Frete")).IsNull());
            EXPECT_EQ(freteGravado(), antes);
        }
        if (QByteArray(texto) == "10.50") t.foto(QStringLiteral("FEntradaAlmoxarifado-frete-recusado-ao-fechar"));
        janelateste::tecla(frete, Qt::Key_Escape);
        EXPECT_TRUE(frete->text().isEmpty());
    }
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = '%1'").arg(chave)), 0);

    // A freight typed and left pending is the entry's when the window closes.
    frete->setFocus(Qt::TabFocusReason);
    janelateste::digitar(frete, QStringLiteral("12,34"));
    respostas.limpar();
    ASSERT_TRUE(sub->close());
    QApplication::processEvents();
    EXPECT_EQ(Currency::fromDouble(freteGravado().toDouble()), Currency::fromCents(1234));
    EXPECT_EQ(Currency::fromDouble(t.valor(QStringLiteral("SELECT SUM(Valor) FROM Orcamento WHERE Chave = '%1'").arg(chave)).toDouble()),
              Currency::fromCents(1234));
    // The screen and the paper say the same.
    TFEntradaAlmoxarifado* outra = t.template abrir<TFEntradaAlmoxarifado>("EntradaAlmoxarifado1");
    ASSERT_TRUE(outra);
    ASSERT_EQ(outra->Chave(), chave);
    EXPECT_TRUE(outra->LTotal->text().contains(u"12,34")) << outra->LTotal->text().toStdString();
    TFRel_AutorizacaoPagamentoAlmoxarifado autorizacao(QStringLiteral("Empresa"), almoxarifado::LerDadosImpressao(t.banco(), chave));
    ASSERT_GE(autorizacao.prepare(), 1);
    EXPECT_TRUE(autorizacao.textLines().join(u'\n').contains(u"12,34"));
    t.foto(QStringLiteral("FEntradaAlmoxarifado-frete-12-34"));
}

TYPED_TEST(AlmoxarifadoFechamento, ALineWhoseItemIsEmptiedOrGivenUpWithEscIsNotStored)
{
    auto& t = *this;
    RespostasRoteirizadas respostas;
    respostas.padrao(ui::Botao::Nao);   // no cost update
    {
        SCOPED_TRACE("entrada");
        TFEntradaAlmoxarifado* j = t.template abrir<TFEntradaAlmoxarifado>("EntradaAlmoxarifado1");
        ASSERT_TRUE(j);
        QTest::mouseClick(j->DBNavigator1->BotaoDe(ui::DBNavigator::Incluir), Qt::LeftButton);
        auto* conta = j->findChild<ui::DBLookupComboBox*>(QStringLiteral("DBLCBDespesa"));
        ASSERT_TRUE(conta);
        conta->setFocus(Qt::TabFocusReason);
        janelateste::digitar(conta, QStringLiteral("Mat"));
        QTest::mouseClick(j->DBNavigator1->BotaoDe(ui::DBNavigator::Gravar), Qt::LeftButton);
        ASSERT_EQ(j->TEntrada.state(), db::State::Browse);
        const QString chave = j->Chave();
        ui::GradeEdicao* g = j->DBGItens;
        t.celula(g, 0, "Produto", QStringLiteral("A0001"));
        t.celula(g, 0, "Quantidade", QStringLiteral("4"));
        t.celula(g, 0, "Preco", QStringLiteral("25"));   // Enter on the price posts it and opens the next line
        ASSERT_EQ(j->TItens.state(), db::State::Insert);
        // The item typed, then emptied; another line clicked.
        t.celula(g, 1, "Produto", QStringLiteral("A0002"));
        t.esvaziar(g, 1, "Produto");
        t.clicarLinha(g, 0);
        EXPECT_EQ(j->TItens.state(), db::State::Browse);
        // A new line (Enter past the last line's price), its item, Esc.
        t.celula(g, 0, "Preco", QStringLiteral("25"));
        ASSERT_EQ(j->TItens.state(), db::State::Insert);
        t.celula(g, 1, "Produto", QStringLiteral("A0002"));
        janelateste::tecla(g, Qt::Key_Escape);
        EXPECT_EQ(j->TItens.state(), db::State::Browse);
        t.clicarLinha(g, 0);
        t.foto(QStringLiteral("FEntradaAlmoxarifado-linha-vazia-descartada"));
        EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = '%1' AND Tipo = '%2'").arg(chave, QStringLiteral("Entrada"))), 1);
        const auto dados = almoxarifado::LerDadosImpressao(t.banco(), chave);
        ASSERT_EQ(dados.linhas.size(), 1);
        TFRel_CompEntradaAlmoxarifado comprovante({}, dados);
        ASSERT_GE(comprovante.prepare(), 1);
        const QString texto = comprovante.textLines().join(u'\n');
        EXPECT_TRUE(texto.contains(u"Papel A4"));
        EXPECT_FALSE(texto.contains(u"Caneta azul"));
        EXPECT_TRUE(texto.contains(u"100,00")) << texto.toStdString();
        ASSERT_TRUE(t.moldura(j)->close());
    }
    {
        SCOPED_TRACE("saída");
        TFSaidaAlmoxarifado* j = t.template abrir<TFSaidaAlmoxarifado>("SaidaAlmoxarifado1");
        ASSERT_TRUE(j);
        QTest::mouseClick(j->DBNavigator1->BotaoDe(ui::DBNavigator::Incluir), Qt::LeftButton);
        QTest::mouseClick(j->DBNavigator1->BotaoDe(ui::DBNavigator::Gravar), Qt::LeftButton);
        ASSERT_EQ(j->TSaida.state(), db::State::Browse);
        const QString chave = j->Chave();
        ui::GradeEdicao* g = j->DBGItens;
        t.celula(g, 0, "Produto", QStringLiteral("A0001"));
        t.celula(g, 0, "Quantidade", QStringLiteral("3"));
        t.celula(g, 0, "Lote", QStringLiteral("L1"));
        ASSERT_EQ(j->TItens.state(), db::State::Insert);
        t.celula(g, 1, "Produto", QStringLiteral("A0002"));
        t.esvaziar(g, 1, "Produto");
        t.clicarLinha(g, 0);
        EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = '%1' AND Tipo = '%2'").arg(chave, QStringLiteral("Saída"))), 1);
        t.celula(g, 0, "Lote", QStringLiteral("L1"));
        ASSERT_EQ(j->TItens.state(), db::State::Insert);
        t.celula(g, 1, "Produto", QStringLiteral("A0002"));
        janelateste::tecla(g, Qt::Key_Escape);
        t.clicarLinha(g, 0);
        t.foto(QStringLiteral("FSaidaAlmoxarifado-linha-vazia-descartada"));
        EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = '%1' AND Tipo = '%2'").arg(chave, QStringLiteral("Saída"))), 1);
        const auto dados = almoxarifado::LerComprovanteSaida(t.banco(), chave);
        EXPECT_EQ(dados.total, Currency::fromCents(-750));
        ASSERT_TRUE(t.moldura(j)->close());
    }
    EXPECT_TRUE(respostas.textos().filter(QStringLiteral("não é")).isEmpty()) << respostas.textos().join(u'|').toStdString();
}

TYPED_TEST(AlmoxarifadoFechamento, TheInventoryDateRefusedIsNotPostedAndStaysTyped)
{
    auto& t = *this;
    RespostasComCaixa respostas;
    TFBalancoInventario* j = t.template abrir<TFBalancoInventario>("Inventario1");
    ASSERT_TRUE(j);
    QTest::mouseClick(j->DBNavigator1->BotaoDe(ui::DBNavigator::Incluir), Qt::LeftButton);
    ASSERT_EQ(j->TInventario.state(), db::State::Edit);
    const QString chave = j->Chave();
    const auto dataGravada = [&] {
        return t.valor(QStringLiteral("SELECT Data FROM BalancoFisicoAlmoxarifado WHERE Chave = '%1'").arg(chave)).toDate();
    };
    const QDate antes = dataGravada();
    ASSERT_TRUE(j->DBEData->hasFocus());
    janelateste::digitar(j->DBEData, QStringLiteral("31022026"));
    janelateste::tecla(j->DBEData, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("\"31022026\" não é uma data válida.")});
    EXPECT_EQ(j->DBEData->text(), QStringLiteral("31022026"));
    EXPECT_EQ(j->TInventario.state(), db::State::Edit);
    EXPECT_EQ(dataGravada(), antes);
    t.foto(QStringLiteral("FBalancoInventario-data-recusada"));
    // Closed now: refused the same way, nothing posted.
    respostas.limpar();
    QTest::keyClick(j->DBEData, Qt::Key_F4, Qt::ControlModifier);
    QTest::qWait(20);
    EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("\"31022026\" não é uma data válida.")});
    EXPECT_TRUE(t.principal->mdiArea()->subWindowList().contains(t.moldura(j)));
    EXPECT_EQ(dataGravada(), antes);
    EXPECT_EQ(j->DBEData->text(), QStringLiteral("31022026"));
    // Corrected, it is posted.
    respostas.limpar();
    j->DBEData->selectAll();
    janelateste::digitar(j->DBEData, QStringLiteral("28022026"));
    janelateste::tecla(j->DBEData, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(dataGravada(), QDate(2026, 2, 28));
    EXPECT_EQ(j->TInventario.state(), db::State::Browse);
}

}

namespace {
// A forecast line of the entry whose account is typed (it brings its cost
// centre) and then emptied holds nothing of its own: left for another
// line, it is not stored as a payable forecast without date or amount.
TYPED_TEST(AlmoxarifadoFechamento, AForecastLineWhoseAccountIsEmptiedIsNotStored)
{
    auto& t = *this;
    RespostasRoteirizadas respostas;
    respostas.padrao(ui::Botao::Nao);
    TFEntradaAlmoxarifado* j = t.template abrir<TFEntradaAlmoxarifado>("EntradaAlmoxarifado1");
    ASSERT_TRUE(j);
    QTest::mouseClick(j->DBNavigator1->BotaoDe(ui::DBNavigator::Incluir), Qt::LeftButton);
    auto* conta = j->findChild<ui::DBLookupComboBox*>(QStringLiteral("DBLCBDespesa"));
    ASSERT_TRUE(conta);
    conta->setFocus(Qt::TabFocusReason);
    janelateste::digitar(conta, QStringLiteral("Mat"));
    QTest::mouseClick(j->DBNavigator1->BotaoDe(ui::DBNavigator::Gravar), Qt::LeftButton);
    ASSERT_EQ(j->TEntrada.state(), db::State::Browse);
    const QString chave = j->Chave();
    const auto previsoes = [&] { return t.contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = '%1'").arg(chave)); };
    const qlonglong antes = previsoes();
    ui::GradeEdicao* g = j->DBGPrevisoes;
    ui::ModeloEdicao* m = g->Modelo();
    // A first forecast typed whole; Enter past its last column posts it and
    // opens the next line.
    g->setFocus();
    g->setCurrentIndex(QModelIndex());
    for (QChar c : QStringLiteral("01012027")) {
        QWidget* alvo = g->indexWidget(g->currentIndex());
        janelateste::tecla(alvo ? alvo : g, 0, Qt::NoModifier, QString(c));
    }
    if (QWidget* editor = g->indexWidget(g->currentIndex())) janelateste::tecla(editor, Qt::Key_Return);
    t.celula(g, 0, "Valor", QStringLiteral("30"));
    t.celula(g, 0, "Despesa", QStringLiteral("3.01"));
    g->setCurrentIndex(m->index(0, m->columnCount() - 1));
    janelateste::tecla(g, Qt::Key_Return);
    ASSERT_EQ(previsoes(), antes + 1);
    ASSERT_EQ(j->TPrevisoes.state(), db::State::Insert);
    // On the new line the account typed brings its cost centre; then the
    // account is emptied and the clerk clicks the first line.
    const int nova = m->linhaAtual();
    t.celula(g, nova, "Despesa", QStringLiteral("3.01"));
    ASSERT_EQ(j->TPrevisoes.FieldByName(QStringLiteral("Grupo")).AsString(), QStringLiteral("0007"));
    t.esvaziar(g, nova, "Despesa");
    t.clicarLinha(g, 0);
    QApplication::processEvents();
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(previsoes(), antes + 1);
    EXPECT_NE(j->TPrevisoes.state(), db::State::Insert);
    t.foto(QStringLiteral("FEntradaAlmoxarifado-previsao-vazia-descartada"));
    ASSERT_TRUE(t.moldura(j)->close());
}
}
