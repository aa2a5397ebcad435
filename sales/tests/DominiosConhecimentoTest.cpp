// The numbers of the freight document hold the domain their meaning gives,
// by whatever box: an NF-e's weight takes no sign, the ICMS rate is a
// percentage of two places, "V. Peso" a value per weight of two; what is
// refused is named by the caption the clerk reads, and nothing is written.
#include "BancoVendas.h"

#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/UVendas2.h"

#include <QTest>

class DominiosConhecimento : public BancoVendas {
protected:
    void SetUp() override
    {
        BancoVendas::SetUp();
        exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, Mensagem) VALUES ('Transportes', 'Frete pago')"));
        exec(QStringLiteral("INSERT INTO Cad_ICMS (UF, Aliquota1) VALUES ('MG', 7)"));
        exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Fantasia, UF) VALUES ('00002', 'Destino Ltda', 'DEST', 'MG')"));
        exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('S1', 'Frete', 'T')"));
    }
    // A box of the window typed into, then Tab: the message, empty when taken.
    QString digitar(TFVendas2& w, const char* caixa, const QString& texto)
    {
        auto* e = w.findChild<ui::DBEdit*>(QLatin1String(caixa));
        EXPECT_TRUE(e) << caixa;
        if (!e) return {};
        respostas.limpar();
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        janelateste::digitar(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
        QTest::qWait(5);
        const QString m = respostas.ultimo();
        if (e->DigitacaoEmCurso()) QTest::keyClick(e, Qt::Key_Escape);
        return m;
    }
    RespostasRoteirizadas respostas;
};

TEST_F(DominiosConhecimento, WeightRateAndValuePerWeightAreRefusedByTheirCaption)
{
    auto w = std::make_unique<TFVendas2>(d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    w->BBIncluirClick();
    w->TVendas.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("00002"));
    w->TEstoque.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("S1"));
    ASSERT_TRUE(w->DBGNotasEnter());
    const QString chave = w->TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    ui::GradeEdicao* g = w->DBGNotas();
    ASSERT_TRUE(g->Digitar(0, 0, QStringLiteral("35230112345678000199550010000012341000012345")));
    // An NF-e's weight: no sign.
    respostas.limpar();
    EXPECT_FALSE(g->Digitar(0, 1, QStringLiteral("-500")));
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("'-500' não é um valor válido para Peso."));
    EXPECT_TRUE(valor(QStringLiteral("SELECT Peso FROM NFVenda WHERE Chave = ?"), {chave}).isNull());
    respostas.limpar();
    EXPECT_TRUE(g->Digitar(0, 1, QStringLiteral("500")));
    // The row is posted once, as the clerk leaves it.
    w->DBGNotasExit();
    EXPECT_EQ(valor(QStringLiteral("SELECT Peso FROM NFVenda WHERE Chave = ?"), {chave}).toDouble(), 500.0);

    ASSERT_TRUE(w->BBAlterarClick());
    // The ICMS rate: a percentage of two places, no sign.
    for (const char* t : {"-5", "1000", "12,345"})
        EXPECT_EQ(digitar(*w, "DBEICMS", QString::fromLatin1(t)), QStringLiteral("'%1' não é um valor válido para ICMS.").arg(QLatin1String(t)));
    EXPECT_EQ(digitar(*w, "DBEICMS", QStringLiteral("12,5")), QString());
    EXPECT_EQ(w->TVendas.FieldByName(QStringLiteral("ICMS")).AsFloat(), 12.5);
    // "V. Peso": the caption names it, not its column.
    EXPECT_EQ(digitar(*w, "DBEVPeso", QStringLiteral("0,555")), QStringLiteral("'0,555' não é um valor válido para V. Peso."));
    EXPECT_EQ(digitar(*w, "DBEVPeso", QStringLiteral("-0,80")), QStringLiteral("'-0,80' não é um valor válido para V. Peso."));
    EXPECT_EQ(digitar(*w, "DBEVPeso", QStringLiteral("0,80")), QString());
    janelateste::Foto(*w, QStringLiteral("31-TFVendas2-dominios"));
    ASSERT_TRUE(w->BBGravarClick()) << respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT ICMS FROM Vendas WHERE Chave = ?"), {chave}).toDouble(), 12.5);
}
