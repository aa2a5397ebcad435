// The freight document and pending-order windows as the clerk sees them on
// a 1366x768 screen: every caption whole, dates without a time, the "NF"
// box showing its number, and the clerk told before the print builds again
// the instalments he changed.
#include "BancoVendas.h"

#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/testsupport/Varredura.h"
#include "platform/ui/ControlesDados.h"
#include "sales/EmissaoCTe.h"
#include "sales/ImpressaoConhecimento.h"
#include "sales/UPendencias.h"
#include "sales/UVendas2.h"
#include "core/Perfil.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The main window's MDI area on a 1366x768 screen (menu, toolbar and
// status bar take the rest).
const QSize kAreaMDI(1366, 640);

// Prints nothing: the paper print is not what these tests look at.
class PapelNenhum : public sales::IEmissaoCTe {
public:
    void Emitir(const sales::PedidoCTe&) override {}
    void Reimprimir(const sales::PedidoCTe&) override {}
    void ConsultarResultado(const sales::PedidoCTe&) override {}
    bool ImprimirPapel(const sales::PedidoCTe&, int, const QString&) override { return true; }
};

class TelasVendas : public BancoVendas {
protected:
    void SetUp() override
    {
        BancoVendas::SetUp();
        Entrar(QStringLiteral("MARIA"));
        SomenteConcedidos();
        conceder(Direito::Cancelar);
        exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, Mensagem, CTE) VALUES ('Transportes', 'Frete pago', 41)"));
        exec(QStringLiteral("INSERT INTO Cad_ICMS (UF, Aliquota1) VALUES ('MG', 7)"));
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Fantasia, UF) VALUES ('00002', 'Destino Ltda', 'DEST', 'MG')"));
        exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01, Prazo02) VALUES ('01', 'A PRAZO', 30, 60)"));
        area.resize(kAreaMDI);
    }
    void TearDown() override
    {
        sales::DefinirEmissaoCTe(nullptr);
        perfil::Iniciar(0);
        area.closeAllSubWindows();
        BancoVendas::TearDown();
    }
    // The window as the menu opens it: a child of the MDI area.
    TFVendas2& abrir()
    {
        auto* w = new TFVendas2(d);
        area.addSubWindow(w)->show();
        EXPECT_TRUE(janelateste::Abrir(area));
        QApplication::processEvents();
        return *w;
    }
    db::Field& campo(TFVendas2& w, const char* n) { return w.TVendas.FieldByName(QString::fromLatin1(n)); }
    void novo(TFVendas2& w, const char* outros)
    {
        w.BBIncluirClick();
        campo(w, "FretePorConta").SetAsString(QStringLiteral("Tomador de serviço"));
        campo(w, "Cliente").SetAsString(QStringLiteral("00002"));
        campo(w, "TpRecebimento").SetAsString(QStringLiteral("01"));
        campo(w, "Outros").SetAsString(QString::fromLatin1(outros));
        campo(w, "Emissao").SetAsDateTime(QDate(2026, 12, 14).startOfDay());
        ASSERT_TRUE(w.BBGravarClick()) << respostas.textos().join(u'|').toStdString();
    }
    QMdiArea area;
    RespostasRoteirizadas respostas;
};

TEST_F(TelasVendas, TheDocumentsListShowsTheIssueDateWithoutATime)
{
    TFVendas2& w = abrir();
    novo(w, "100");
    novo(w, "50");
    auto* lista = w.findChild<QTableView*>(QStringLiteral("DBGVendas"));
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->model()->rowCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(lista->model()->index(i, 0).data().toString(), QStringLiteral("14/12/2026"));
}

// At the window's fixed width of 1013 px: the longest search caption, the
// invoice total or "Cancelado em" beside "Impresso", and freight values of
// six whole digits.
TEST_F(TelasVendas, EveryCaptionOfTheDocumentWindowShowsWhole)
{
    TFVendas2& w = abrir();
    novo(w, "999999.99");
    // "F. Valor" ticked: the invoice total shows.
    exec(QStringLiteral("UPDATE Vendas SET Devolucao = 'T'"));
    w.TVendas.Refresh();
    w.AfterScroll();
    QApplication::processEvents();
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS"); !pasta.isEmpty()) {
        QDir().mkpath(pasta);
        area.grab().save(pasta + QStringLiteral("/conhecimento.png"));
    }
    const QList<varredura::Achado> totais = varredura::TextosCortados(&w);
    EXPECT_TRUE(totais.isEmpty()) << varredura::Listar(totais).toStdString();
    // The total, "R$" and all, beside "Impresso", not over it.
    auto* impresso = w.findChild<QCheckBox*>(QStringLiteral("DBCBImpresso"));
    ASSERT_TRUE(impresso);
    EXPECT_TRUE(w.ETotal()->text().startsWith(QStringLiteral("R$"))) << w.ETotal()->text().toStdString();
    const QRect rTotal(w.ETotal()->mapTo(&w, QPoint(0, 0)), w.ETotal()->size());
    const QRect rImpresso(impresso->mapTo(&w, QPoint(0, 0)), impresso->size());
    EXPECT_FALSE(rTotal.intersects(rImpresso));
    EXPECT_GE(w.ETotal()->width(), w.ETotal()->fontMetrics().horizontalAdvance(w.ETotal()->text()));

    // Cancelled: "Cancelado em" and the date.
    exec(QStringLiteral("UPDATE Vendas SET Cancelado = '2026-12-14 00:00:00'"));
    w.TVendas.Refresh();
    w.AfterScroll();
    QApplication::processEvents();
    EXPECT_EQ(w.ETotal()->text(), QStringLiteral("Cancelado em 14/12/2026"));
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS"); !pasta.isEmpty())
        area.grab().save(pasta + QStringLiteral("/conhecimento-cancelado.png"));
    const QList<varredura::Achado> cancelado = varredura::TextosCortados(&w);
    EXPECT_TRUE(cancelado.isEmpty()) << varredura::Listar(cancelado).toStdString();

    // Each caption of the search button.
    auto* localizar = w.findChild<QToolButton*>(QStringLiteral("SBLocalizar"));
    ASSERT_TRUE(localizar);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(localizar->text().toStdString());
        EXPECT_GE(localizar->width(), localizar->fontMetrics().horizontalAdvance(localizar->text()) + 4);
        localizar->click();
        QApplication::processEvents();
    }
    const QList<varredura::Achado> fora = varredura::ForaDaJanela(&w, area.viewport()->size());
    EXPECT_TRUE(fora.isEmpty()) << varredura::Listar(fora).toStdString();
}

TEST_F(TelasVendas, ThePrintSaysSoBeforeItBuildsAgainTheInstalmentsTheClerkChanged)
{
    PapelNenhum papel;
    sales::DefinirEmissaoCTe(&papel);
    perfil::Marcar(355);
    TFVendas2& w = abrir();
    auto* imprimir = w.findChild<QToolButton*>(QStringLiteral("SpeedButton4"));
    ASSERT_TRUE(imprimir);

    // Printed as the freight made the instalments: nothing to say.
    novo(w, "100");
    respostas.limpar();
    imprimir->click();
    EXPECT_FALSE(respostas.contem(sales::MensagemParcelasRefeitas));

    // The clerk moves a due date and changes a value, then prints.
    novo(w, "300");
    const QString chave = campo(w, "Chave").AsString();
    exec(QStringLiteral("UPDATE CAReceber SET Vencimento = '2027-02-20 00:00:00', Valor = 200 WHERE Chave = ? AND "
                        "Documento LIKE '%P1/2'"),
         {chave});
    exec(QStringLiteral("UPDATE CAReceber SET Valor = 100 WHERE Chave = ? AND Documento LIKE '%P2/2'"), {chave});
    w.TCAReceber.Refresh();
    respostas.limpar();
    imprimir->click();
    ASSERT_TRUE(respostas.contem(sales::MensagemParcelasRefeitas)) << respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(respostas.textos().indexOf(sales::MensagemParcelasRefeitas), 0);   // before anything else
    // Replaced as the Part allows: the freight's own instalments again.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND Valor = 150"), {chave}), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT ER FROM Vendas WHERE Chave = ?"), {chave}).toString(), QStringLiteral("T"));

    // Printed again: the instalments are not rebuilt any more, nothing to say.
    respostas.limpar();
    imprimir->click();
    EXPECT_FALSE(respostas.contem(sales::MensagemParcelasRefeitas));
}

class TelaPendencias : public BancoVendas {
protected:
    void SetUp() override
    {
        BancoVendas::SetUp();
        Entrar(QStringLiteral("MARIA"));
        auto ins = [this](const char* t, const QVariantMap& v) { inserir(QString::fromLatin1(t), v); };
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}, {"NF", 41}});
        ins("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"UF", "SP"}, {"Tipo", "F"}});
        ins("Cad_Produtos", {{"Produto", "0001"}, {"Descricao", "PARAFUSO"}});
        ins("Estoque", {{"Chave1", "PENDE"}, {"Data", QDateTime(QDate(2026, 3, 10), QTime(9, 0))}, {"Produto", "0001"},
                        {"Descricao", "PARAFUSO"}, {"Quantidade", -2.0}, {"Preco", 5.0}, {"Faturado", "2"},
                        {"Cliente", "00007"}, {"Tipo", "Saída"}, {"Cancelado", "F"}});
    }
    RespostasRoteirizadas respostas;
};

TEST_F(TelaPendencias, TheNumberBoxShowsTheWholeNumber)
{
    TFPendencias w(d, QStringLiteral("00007"));
    ASSERT_TRUE(janelateste::Abrir(w));
    w.SBNumerarNF->click();
    ASSERT_FALSE(w.EDocumento->text().isEmpty()) << respostas.textos().join(u'|').toStdString();
    EXPECT_TRUE(w.EDocumento->text().endsWith(QStringLiteral("42"))) << w.EDocumento->text().toStdString();
    const QList<varredura::Achado> cortes = varredura::TextosCortados(&w);
    EXPECT_TRUE(cortes.isEmpty()) << varredura::Listar(cortes).toStdString();
    // The box holds its longest number too.
    w.EDocumento->setText(QString(w.EDocumento->maxLength(), u'0'));
    const QList<varredura::Achado> longo = varredura::TextosCortados(&w);
    EXPECT_TRUE(longo.isEmpty()) << varredura::Listar(longo).toStdString();
}

}
