// The releases, the lot dialog, the lot proposal, the requirement dialog
// and the scheduling window as a clerk uses them, on every back-end.
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Sql.h"
#include "platform/report/Report.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "stock/LotesProducao.h"
#include "stock/TabelasEstoque.h"
#include "stock/ULotesProducao.h"
#include "stock/UProgramacaoProducao.h"
#include "stock/UTransformacao.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using bancoteste::Todos;

namespace {

// Takes a picture only when PRADOMERIS_FOTOS names a folder, so an ordinary run writes nothing.
// The results of mkpath and save are not checked: a picture that cannot be written does not fail
// the test.
void fotografarPlanejamento(QWidget& w, const char* nome)
{
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    if (pasta.isEmpty()) return;
    QDir().mkpath(pasta);
    w.grab().save(pasta + u'/' + QString::fromLatin1(nome));
}

}

template <class B>
class JanelaPlanejamento : public coreteste::BancoAplicacao<B> {
protected:
    JanelaPlanejamento() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}, true) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // The working folder is a temporary one, so files written there stay out of the real
        // installation.
        config::DefinirPastaTrabalho(m_pasta.path());
        this->Entrar(QStringLiteral("ANA"));
        for (const char* p : {"ACAB", "MP"})
            this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", p}, {"Descricao", p}, {"Custo", 2.0},
                                                           {"Servico", "F"}, {"Inativo", "F"}, {"Grupo", "0001"},
                                                           {"Minimo", 10.0}});
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0001"}, {"Descricao", "Bolos"}, {"SuperGrupo", "01"}});
        this->inserir(QStringLiteral("Cad_SuperGruposProdutos"), {{"Grupo", "01"}, {"Descricao", "Confeitaria"}});
        // These 100 units of MP carry no lot. They count as stock but not towards A, B or C, which
        // is why a release can run out of lots while MP is still plentiful.
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", "Cadas"}, {"Produto", "MP"}, {"Quantidade", 100.0},
                                                  {"Tipo", "Balanço"}});
        // The third value is the month of expiry, and the entry is dated two months earlier: A
        // enters on 1 January and expires on 1 March 2026, B enters on 1 February and expires on 1
        // April. A therefore comes first by either date.
        for (auto [lote, q, validade] : {std::tuple{"A", 6.0, 3}, std::tuple{"B", 4.0, 4}}) {
            this->inserir(QStringLiteral("Estoque"), {{"Chave1", "Cadas"}, {"Produto", "MP"}, {"Quantidade", q},
                                                      {"Tipo", "Entrada"}, {"Lote", lote},
                                                      {"Data", QDateTime(QDate(2026, validade - 2, 1), QTime())}});
            this->inserir(QStringLiteral("Lotes"), {{"Produto", "MP"}, {"Lote", lote},
                                                    {"Validade", QDateTime(QDate(2026, validade, 1), QTime())}});
        }
        // Lot C is in stock but not in the register: offered by the dialog only.
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", "Cadas"}, {"Produto", "MP"}, {"Quantidade", 5.0},
                                                  {"Tipo", "Entrada"}, {"Lote", "C"},
                                                  {"Data", QDateTime(QDate(2026, 1, 1), QTime())}});
        // The formula of ACAB: one unit made (ENSA 1) consumes one unit of MP (ENSA 2, stored
        // negative). An order of 8 thus needs exactly 8 of MP, which keeps the lot arithmetic in
        // the tests easy to follow.
        this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00001"}, {"Produto", "ACAB"}});
        this->inserir(QStringLiteral("FormulacaoConfig"),
                      {{"Chave", "00001"}, {"Produto", "MP"}, {"ENSA", "2"}, {"Quantidade", -1.0}, {"Unidade", 0}});
        this->inserir(QStringLiteral("FormulacaoConfig"),
                      {{"Chave", "00001"}, {"Produto", "ACAB"}, {"ENSA", "1"}, {"Quantidade", 1.0}, {"Percentual", 100.0}});
    }
    void TearDown() override
    {
        // The setting is cleared while the folder still exists; m_pasta deletes it only when the
        // fixture is destroyed, after TearDown.
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    config::InstalacaoTemporaria ajustes;
    // Fills in and posts an order header for ACAB and returns its key. A refused post is recorded
    // as a failure but does not stop the test, so the key returned then need not belong to a new
    // order.
    QString novaOrdem(TFTransformacao& w, double quantidade, const char* lote = "")
    {
        w.Incluir();
        w.TProducao.FieldByName(QStringLiteral("Formula")).SetAsString(QStringLiteral("ACAB"));
        w.TProducao.FieldByName(QStringLiteral("Quantidade")).SetAsFloat(quantidade);
        w.TProducao.FieldByName(QStringLiteral("Lote")).SetAsString(QString::fromLatin1(lote));
        EXPECT_TRUE(w.GravarCabecalho());
        return w.OrdemAtual();
    }
    // Lists the raw-material rows in the data set's order as "lot=quantity", for example "A=-6"; a
    // row without lot reads "=-1". It walks the window's own data set and leaves it at the end, so
    // a caller that needs a certain row must select it afterwards.
    QStringList lotesMP(TFTransformacao& w)
    {
        QStringList r;
        for (w.TMateriaPrima.First(); !w.TMateriaPrima.Eof(); w.TMateriaPrima.Next())
            r << w.TMateriaPrima.FieldByName(QStringLiteral("Lote")).AsString().trimmed() + u'='
                     + QString::number(w.TMateriaPrima.FieldByName(QStringLiteral("Quantidade")).AsFloat());
        return r;
    }
    QTemporaryDir m_pasta;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(JanelaPlanejamento, Todos);

TYPED_TEST(JanelaPlanejamento, ReleasesOverLotsAChosenLotAndTheProposedLot)
{
    // The settings are applied before the window is created, and the check on InventarioLote below
    // confirms that the window took them up.
    this->ajustes->LoteAutomaticoProducao = QStringLiteral("Sim");
    this->ajustes->InventarioLote = QStringLiteral("Sim");
    this->ajustes.Aplicar();
    auto* w = new TFTransformacao(this->d, this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    EXPECT_TRUE(w->InventarioLote);

    // Two orders in a row, each released over the lots.
    const QString primeira = this->novaOrdem(*w, 8, "L1");
    // The 8 units needed use up the 6 of A, and the other 2 come from B, giving one row per lot.
    w->findChild<QToolButton*>(QStringLiteral("SBLiberarMateriaPrima"))->click();
    EXPECT_EQ(this->lotesMP(*w), (QStringList{"A=-6", "B=-2"}));
    w->findChild<QToolButton*>(QStringLiteral("SBLiberarProdutoAcabado"))->click();
    EXPECT_EQ(w->TProdutoAcabado.RecordCount(), 1);
    // Releasing the finished product also enters its lot L1 in the register.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Lotes WHERE Produto = 'ACAB' AND Lote = 'L1'")).toLongLong(), 1);
    fotografarPlanejamento(*w, "70-TFTransformacao-liberada.png");

    // Of the 3 units needed, B covers its last 2. The third gets a row without lot, although C has
    // 5 in stock, because C is not in the register.
    const QString segunda = this->novaOrdem(*w, 3);
    EXPECT_NE(primeira, segunda);
    w->findChild<QToolButton*>(QStringLiteral("SBLiberarMateriaPrima"))->click();
    // Lot B is what is left after the first order (2 of B taken).
    EXPECT_EQ(this->lotesMP(*w), (QStringList{"B=-2", "=-1"}));

    // Ctrl+L on the row without lot: B is spent, Enter on the dialog's first row chooses C.
    w->DBGMateriaPrima->setFocus();
    w->DBGMateriaPrima->setCurrentIndex(w->DBGMateriaPrima->Modelo()->index(1, 0));
    bool viuDialogo = false;
    // LoteClick does not return until the modal dialog closes, so the answer has to be queued
    // beforehand; the timer fires inside the dialog's event loop. If no dialog is open the
    // callback does nothing, and viuDialogo stays false to report it.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TFLotesProducao*>(QApplication::activeModalWidget());
        if (!d) return;
        viuDialogo = true;
        fotografarPlanejamento(*d, "70-TFLotesProducao.png");
        janelateste::tecla(d->DBGrid1, Qt::Key_Return);
    });
    w->LoteClick();
    EXPECT_TRUE(viuDialogo);
    EXPECT_EQ(this->lotesMP(*w), (QStringList{"B=-2", "C=-1"}));
    EXPECT_EQ(this->respostas.textos(), QStringList());
    // The accounting export offers the lot picked last.
    EXPECT_EQ(producao::UltimoLoteEscolhido(), QStringLiteral("C"));
    // Left without a pick: the row keeps its lot and no lot is left over.
    viuDialogo = false;
    // viuDialogo was reset above, since the true left by the first dialog would hide a second one
    // that never opened.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TFLotesProducao*>(QApplication::activeModalWidget());
        if (!d) return;
        viuDialogo = true;
        d->reject();
    });
    w->LoteClick();
    EXPECT_TRUE(viuDialogo);
    EXPECT_EQ(this->lotesMP(*w), (QStringList{"B=-2", "C=-1"}));
    EXPECT_TRUE(producao::UltimoLoteEscolhido().isEmpty());

    // A new order's lot is proposed on leaving "Lote".
    w->Incluir();
    w->TProducao.FieldByName(QStringLiteral("Data")).SetAsDateTime(QDateTime(QDate(2026, 3, 10), QTime()));
    w->ProporLote();
    // The lot follows the order's date, not today's: 26 for the year, 03 for the month, then 001
    // as the number.
    EXPECT_EQ(w->TProducao.FieldByName(QStringLiteral("Lote")).AsString(), QStringLiteral("2603001"));
    // The header was never posted, so it is dropped before the window closes.
    w->CancelarCabecalho();
    w->close();
}

TYPED_TEST(JanelaPlanejamento, RequirementTypedAndSchedulingCreatesOrders)
{
    {
        TFNecessidadeProducao n(this->d, this->d);
        // "Imprimir" now previews the requirement printout: the test takes
        // the layout instead of a modal preview.
        QStringList impressos;
        n.mostrar = [&](report::Report& r) { impressos << r.title; };
        ASSERT_TRUE(janelateste::Abrir(n));
        // Typed in lower case on purpose: the query below expects the product stored as ACAB.
        ASSERT_TRUE(n.DBGrid1->Digitar(0, 0, QStringLiteral("acab")));
        ASSERT_TRUE(n.DBGrid1->Digitar(0, 3, QStringLiteral("10")));
        fotografarPlanejamento(n, "70-TFNecessidadeProducao.png");
        n.ImprimirClick();
        EXPECT_EQ(impressos.size(), 1);
        // Ten of ACAB at one MP each give -10, with the sign of the formula line. The rows are
        // read after ImprimirClick, so this also checks what printing leaves in the table.
        EXPECT_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM NecessidadeProducao WHERE PAcabado = 'F'")).toDouble(), -10);
        EXPECT_EQ(this->valor(QStringLiteral("SELECT Produto FROM NecessidadeProducao WHERE PAcabado = 'T'")).toString().trimmed(), u"ACAB");
        n.LimparClick();
        EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM NecessidadeProducao WHERE PAcabado = 'T'")).toLongLong(), 0);
    }
    this->inserir(QStringLiteral("Pedidos"), {{"Chave", "00001"}, {"Cotacao", "F"}});
    // The sale is dated on the day of the run, unlike the fixed 2026 dates of the fixture.
    this->inserir(QStringLiteral("MovimentoPedidos"), {{"Chave1", "00001"}, {"Produto", "ACAB"}, {"Quantidade", -2.5},
                                                       {"Tipo", "Saída2"}, {"Data", QDateTime(QDate::currentDate(), QTime())}});
    auto* p = new TFProgramacaoProducao(this->d, this->d);
    ASSERT_TRUE(janelateste::Abrir(*p));
    // The fixture has a single super group, so the other entry is one the window adds itself.
    EXPECT_EQ(p->CBSuperGrupo->count(), 2);
    p->ExecutarProcessoClick();
    ASSERT_EQ(p->Linhas.size(), 1);
    // 2.5 ordered plus the product's minimum of 10; the fixture puts no ACAB in stock that could
    // reduce it.
    EXPECT_DOUBLE_EQ(p->Linhas[0].produzir, 12.5);
    // Not a number: told, nothing changes.
    this->respostas.responder(ui::Botao::OK, QStringLiteral("abc"));
    p->AlterarQuantidadeClick();
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("'abc' não é um valor válido para Quantidade."));
    // The answer is queued before the click that asks for it. The comma is the decimal separator
    // here, so "3,5" is read as 3.5.
    this->respostas.responder(ui::Botao::OK, QStringLiteral("3,5"));
    p->AlterarQuantidadeClick();
    EXPECT_DOUBLE_EQ(p->Linhas[0].produzir, 3.5);
    fotografarPlanejamento(*p, "70-TFProgramacaoProducao.png");

    // Without the production right the orders are refused.
    this->semDireito << direitos::Coluna(Direito::Producao);
    p->ExecutarProducaoClick();
    // Besides proving the refusal, the empty table lets the later query read the new order without
    // a WHERE.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Producao")).toLongLong(), 0);
    EXPECT_EQ(this->respostas.ultimo(), direitos::MensagemSemPermissao);
    // The right is given back first, or the second attempt would be refused as well.
    this->semDireito.clear();
    this->respostas.responder(ui::Botao::Sim);
    p->ExecutarProducaoClick();
    // The line asked for 3.5 but the order is stored as a whole 4.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Producao")).toDouble(), 4);
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Processo realizado com sucesso"));
}
