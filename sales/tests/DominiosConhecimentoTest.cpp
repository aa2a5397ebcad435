// The numbers of the freight document hold the domain their meaning gives,
// by whatever box: an NF-e's weight takes no sign, the ICMS rate is a
// percentage of two places, "V. Peso" a value per weight of two; what is
// refused is named by the caption the clerk reads, and nothing is written.
#include "BancoVendas.h"

#include "platform/db/EscritaDeOutraVersao.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/UVendas2.h"

#include <QTest>

#include <optional>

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

// A party's register row written before its columns kept the document's
// places (an amount of three places, a value per weight of three, its
// state's ICMS rate of three): the party is refused whole. Set by code,
// the document keeps the party it had, that party's defaults and rate, and
// its stock row as it was. Typed into the code box (which takes each key
// as it comes), the key that completes the code is refused with the same
// message and nothing of that party reaches the document. The message
// names the document's field and the value; posted, the document is
// stored with the party it keeps.
TEST_F(DominiosConhecimento, APartyWhoseDefaultsTheDocumentCannotHoldIsRefusedWhole)
{
    exec(QStringLiteral("INSERT INTO Cad_ICMS (UF, Aliquota1) VALUES ('RJ', 12.345)"));
    exec(QStringLiteral("UPDATE Cad_Clientes SET SecCat = 21, ValorVol = 4, AdValorem = 3 WHERE Cliente = '00002'"));
    exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Fantasia, UF, SecCat, ValorVol) VALUES "
                        "('00003', 'Tres Casas', 'TRES', 'MG', 1.555, 4),"
                        "('00004', 'Rio Ltda', 'RIO', 'RJ', 21, 4),"
                        "('00005', 'Peso Ltda', 'PESO', 'MG', 21, 0.555)"));
    auto w = std::make_unique<TFVendas2>(d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    w->BBIncluirClick();
    db::Field& cliente = w->TVendas.FieldByName(QStringLiteral("Cliente"));
    w->TVendas.FieldByName(QStringLiteral("FretePorConta")).SetAsString(QStringLiteral("Destinatário"));
    w->TEstoque.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("S1"));
    w->TEstoque.FieldByName(QStringLiteral("Semana")).SetAsFloat(100);
    cliente.SetAsString(QStringLiteral("00002"));
    const auto documento = [&w] {
        QStringList r;
        for (const char* c : {"Cliente", "SecCat", "AdValorem", "ICMS"})
            r << w->TVendas.FieldByName(QString::fromLatin1(c)).AsString();
        r << w->TEstoque.FieldByName(QStringLiteral("PCadastro")).AsString();
        return r;
    };
    const QStringList antes = documento();
    EXPECT_EQ(antes, (QStringList{"00002", "21.00", "3", "7", "4.00"}));
    const struct {
        const char* codigo;
        const char* recusa;
    } casos[] = {
        {"00003", "'1,555' não é um valor válido para SecCat."},
        {"00004", "'12,345' não é um valor válido para ICMS."},
        {"00005", "'0,555' não é um valor válido para V. Peso."},
    };
    auto* caixa = w->findChild<ui::DBEdit*>(QStringLiteral("DBECodCliente"));
    ASSERT_TRUE(caixa);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        try {
            cliente.SetAsString(QString::fromLatin1(c.codigo));
            ADD_FAILURE() << "aceito";
        } catch (const ErroComMensagem& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.recusa));
        }
        EXPECT_EQ(documento(), antes);
        EXPECT_EQ(digitar(*w, "DBECodCliente", QString::fromLatin1(c.codigo)), QString::fromUtf8(c.recusa));
        const QStringList depois = documento();
        EXPECT_NE(depois[0], QString::fromLatin1(c.codigo));
        EXPECT_NE(depois[1], u"1.56");
        EXPECT_NE(depois[3], u"12.35");
        EXPECT_NE(depois[4], u"0.56");
        EXPECT_EQ(caixa->text(), depois[0]);
        if (c.codigo == std::string_view("00003")) janelateste::Foto(*w, QStringLiteral("31-TFVendas2-parte-recusada"));
        cliente.SetAsString(QStringLiteral("00002"));
        EXPECT_EQ(documento(), antes);
    }
    ASSERT_TRUE(w->BBGravarClick()) << respostas.textos().join(u'|').toStdString();
    const QString chave = w->TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    EXPECT_EQ(valor(QStringLiteral("SELECT Cliente FROM Vendas WHERE Chave = ?"), {chave}).toString(), u"00002");
    EXPECT_EQ(valor(QStringLiteral("SELECT ICMS FROM Vendas WHERE Chave = ?"), {chave}).toDouble(), 7.0);
    EXPECT_EQ(valor(QStringLiteral("SELECT PCadastro FROM Estoque WHERE Chave1 = ?"), {chave}).toDouble(), 4.0);
}

// A document an earlier version stored with what its fields no longer take
// (an ICMS rate and a "SecCat" of three places, a value per weight of
// three, an NF-e weight with a sign): the window opens on it and shows
// each as stored; an edit that leaves them untouched is stored and keeps
// them; the clerk corrects them box by box and cell by cell, and the
// document is stored so.
TEST_F(DominiosConhecimento, AStoredDocumentWithValuesItsFieldsNoLongerTakeOpensAndIsCorrected)
{
    std::optional<db::sql::EscritaDeOutraVersao> comoOutraVersao(std::in_place);
    exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('01', 'A PRAZO', 30)"));
    exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, FretePorConta, TpRecebimento, UF, Emissao, ICMS, "
                        "SecCat, ValorNF, ER, Impresso, Devolucao, Observacoes) VALUES ('00050', '00050', '00002', "
                        "'Destinatário', '01', 'T', ?, 12.345, 1.555, 0, 'F', 'F', 'F', 'antigo')"),
         {db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)))});
    exec(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto, Quantidade, PCadastro, Semana, Unidade, Cancelado) "
                        "VALUES ('00050', 'Saída2', 'S1', -1, 0.555, 0, 1, 'F')"));
    exec(QStringLiteral("INSERT INTO NFVenda (Chave, NF, Peso, Valor, UFEmitente, CNPJEmitente) VALUES "
                        "('00050', '35230112345678000199550010000012341000012345', -500, 1000, 'SP', '12345678000195')"));
    comoOutraVersao.reset();
    auto w = std::make_unique<TFVendas2>(d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    ASSERT_TRUE(w->TVendas.Locate(QStringLiteral("Chave"), QStringLiteral("00050")));
    w->AfterScroll();
    QCoreApplication::processEvents();
    const auto caixa = [&w](const char* nome) {
        auto* e = w->findChild<ui::DBEdit*>(QLatin1String(nome));
        return e ? e->text() : QStringLiteral("?");
    };
    EXPECT_EQ(caixa("DBEICMS"), u"12,345");
    EXPECT_EQ(caixa("DBEVPeso"), u"0,555");
    respostas.limpar();
    ASSERT_TRUE(w->BBAlterarClick()) << respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(digitar(*w, "DBEObservacoes", QStringLiteral("revisto")), QString());
    // Leaving the box for the NF-e grid posts the document as it is.
    if (w->TVendas.state() != db::State::Browse) {
        ASSERT_TRUE(w->BBGravarClick()) << respostas.textos().join(u'|').toStdString();
    }
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
    const auto guardado = [this](const char* sql) { return valor(QString::fromLatin1(sql)).toDouble(); };
    EXPECT_EQ(valor(QStringLiteral("SELECT Observacoes FROM Vendas WHERE Chave = '00050'")).toString(), u"revisto");
    EXPECT_EQ(guardado("SELECT ICMS FROM Vendas WHERE Chave = '00050'"), 12.345);
    EXPECT_EQ(guardado("SELECT SecCat FROM Vendas WHERE Chave = '00050'"), 1.555);
    EXPECT_EQ(guardado("SELECT PCadastro FROM Estoque WHERE Chave1 = '00050'"), 0.555);

    ASSERT_TRUE(w->BBAlterarClick()) << respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(digitar(*w, "DBEICMS", QStringLiteral("12,35")), QString());
    EXPECT_EQ(digitar(*w, "DBESecCat", QStringLiteral("1,56")), QString());
    EXPECT_EQ(digitar(*w, "DBEVPeso", QStringLiteral("0,55")), QString());
    ui::GradeEdicao* g = w->DBGNotas();
    respostas.limpar();
    ASSERT_TRUE(w->DBGNotasEnter()) << respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(g->model()->index(0, 1).data().toString(), u"-500,00");
    EXPECT_TRUE(g->Digitar(0, 1, QStringLiteral("500"))) << respostas.textos().join(u'|').toStdString();
    w->DBGNotasExit();
    if (w->TVendas.state() != db::State::Browse) {
        ASSERT_TRUE(w->BBGravarClick()) << respostas.textos().join(u'|').toStdString();
    }
    janelateste::Foto(*w, QStringLiteral("31-TFVendas2-guardado-corrigido"));
    EXPECT_EQ(guardado("SELECT ICMS FROM Vendas WHERE Chave = '00050'"), 12.35);
    EXPECT_EQ(guardado("SELECT SecCat FROM Vendas WHERE Chave = '00050'"), 1.56);
    EXPECT_EQ(guardado("SELECT PCadastro FROM Estoque WHERE Chave1 = '00050'"), 0.55);
    EXPECT_EQ(guardado("SELECT Peso FROM NFVenda WHERE Chave = '00050'"), 500.0);
    EXPECT_EQ(caixa("DBEICMS"), u"12,35");
}
