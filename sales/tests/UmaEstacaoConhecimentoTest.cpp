// One clerk alone on a freight document, through the window: a new
// document priced by weight or by value, an NF-e typed into its grid, then
// a click on the document list. The sum of the NF-e becomes the document's
// "Valor NF", the freight is posted again and its instalments written; no
// step says that another workstation changed the document.
#include "BancoVendas.h"

#include "platform/db/Expect.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/UVendas2.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace {

template <class B>
class UmaEstacaoConhecimento : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        auto ins = [this](const char* t, const QVariantMap& v) { this->inserir(QString::fromLatin1(t), v); };
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}});
        ins("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"UF", "SP"}});
        ins("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "30/60 dias"}, {"Prazo01", 30.0}, {"Prazo02", 60.0}});
        ins("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "Frete"}, {"Servico", "T"}});
    }
    // The instalments written for the document, value by value.
    QStringList parcelas(const QString& chave)
    {
        QStringList r;
        db::sql::Statement st =
            db::sql::exec(this->d, QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave = ? ORDER BY Vencimento"), {chave});
        while (st->next())
            r << Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(0)).toLongLong())
                     .toPlainString(2);
        return r;
    }
    Currency dinheiro(const char* coluna, const QString& chave)
    {
        const QVariant v = this->valor(QStringLiteral("SELECT %1 FROM Vendas WHERE Chave = ?").arg(QLatin1String(coluna)), {chave});
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, v).toLongLong());
    }
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(UmaEstacaoConhecimento, Bancos);

// A key to whatever takes it now: the open cell's editor, otherwise the grid.
void teclaNaGrade(ui::GradeEdicao* g, int key, const QString& texto = {})
{
    QWidget* alvo = g->indexWidget(g->currentIndex());
    janelateste::tecla(alvo ? alvo : g, key, Qt::NoModifier, texto);
}

TYPED_TEST(UmaEstacaoConhecimento, ANFeDigitadaESaidaDaGradeLancaOFreteEAsParcelas)
{
    const struct {
        const char* modo;
        const char* uf;        // "T": "F. Peso" checked
        const char* fValor;    // "F. Valor" of the stock row
        const char* frete;
        QStringList parcelas;
    } casos[] = {
        {"F. Peso", "T", "", "800,00", {"400.00", "400.00"}},
        {"F. Valor", "SP", "500", "500,00", {"250.00", "250.00"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        this->respostas.limpar();
        this->respostas.padrao(ui::Botao::Sim);
        TFVendas2 w(this->d);
        ASSERT_TRUE(janelateste::Abrir(w));
        w.BBIncluirClick();
        auto campo = [&](const char* n) -> db::Field& { return w.TVendas.FieldByName(QLatin1String(n)); };
        campo("FretePorConta").SetAsString(QStringLiteral("Remetente"));
        campo("Cliente").SetAsString(QStringLiteral("00007"));
        campo("Remetente").SetAsString(QStringLiteral("00007"));
        campo("TpRecebimento").SetAsString(QStringLiteral("02"));
        campo("UF").SetAsString(QLatin1String(c.uf));
        w.TEstoque.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("S1"));
        w.TEstoque.FieldByName(QStringLiteral("PCadastro")).SetAsString(QStringLiteral("0,80"));   // V. Peso
        w.TEstoque.FieldByName(QStringLiteral("CCadastro")).SetAsString(QLatin1String(c.fValor));
        w.EEmissaoExit();
        // Into the NF-e grid (the document is posted), one row typed with Enter.
        ui::GradeEdicao* g = w.DBGNotas();
        g->setFocus();
        QCoreApplication::processEvents();
        const QString chave = campo("Chave").AsString();
        ASSERT_FALSE(chave.isEmpty()) << this->respostas.textos().join(u" / ").toStdString();
        g->setCurrentIndex(g->model()->index(0, 0));
        for (const QString& v : {QStringLiteral("35230112345678000199550010000012341000012345"), QStringLiteral("1.000"),
                                 QStringLiteral("8.000,00")}) {
            for (QChar ch : v) teclaNaGrade(g, 0, QString(ch));
            teclaNaGrade(g, Qt::Key_Return);
        }
        // The clerk clicks the list of documents.
        QWidget* lista = w.Controle(QStringLiteral("DBGVendas"));
        ASSERT_TRUE(lista);
        lista->setFocus();
        QTest::qWait(20);
        QCoreApplication::processEvents();

        EXPECT_FALSE(this->respostas.textos().contains(db::staleMessage())) << this->respostas.textos().join(u" / ").toStdString();
        EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM NFVenda WHERE Chave = ?"), {chave}).toInt(), 1);
        EXPECT_EQ(this->dinheiro("ValorNF", chave), Currency::fromInt(8000));
        EXPECT_EQ(qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("DBETotalFrete")))->text(), QLatin1String(c.frete));
        EXPECT_EQ(this->parcelas(chave), c.parcelas);
        EXPECT_EQ(w.TVendas.state(), db::State::Browse);
        // The document is edited again by the same clerk: no conflict either.
        ASSERT_TRUE(w.BBAlterarClick());
        campo("Outros").SetAsString(QStringLiteral("0"));
        EXPECT_TRUE(w.BBGravarClick()) << this->respostas.textos().join(u" / ").toStdString();
        w.close();
    }
}


// NF-e rows stored before the grid checked their keys: the document's key
// typed twice, an NFC-e's key (model 65). A weight corrected on a row
// writes the row and posts the document again, its key not being typed:
// the row whose key another row repeats takes it (it adds no key the
// document lacked); a key that is no NF-e is still refused as the row is
// posted, with its reason, and nothing is written.
TYPED_TEST(UmaEstacaoConhecimento, APesoCorrigidoNumaNotaGravadaAntesDaConferenciaDasChaves)
{
    const QString valida = QStringLiteral("35230112345678000199550010000012341000012345");
    const QString nfce = QStringLiteral("35230112345678000199650010000012341000012348");
    auto ins = [this](const char* t, const QVariantMap& v) { this->inserir(QString::fromLatin1(t), v); };
    ins("Vendas", {{"Chave", "00001"}, {"Documento", "00001"}, {"Cliente", "00007"}, {"Remetente", "00007"},
                   {"FretePorConta", "Remetente"}, {"TpRecebimento", "02"}, {"UF", "T"},
                   {"Emissao", QDateTime(QDate::currentDate(), QTime(0, 0))}, {"ER", "F"}, {"Impresso", "F"}});
    ins("Estoque", {{"Chave1", "00001"}, {"Tipo", "Saída2"}, {"Produto", "S1"}, {"Quantidade", -1.0},
                    {"PCadastro", "0.80"}, {"Semana", 300.0}, {"Unidade", 1.0}, {"Cancelado", "F"},
                    {"Data", QDateTime(QDate::currentDate(), QTime(0, 0))}});
    for (const QString& nf : {valida, valida, nfce})
        ins("NFVenda", {{"Chave", "00001"}, {"NF", nf}, {"Peso", 100.0}, {"Valor", "1000"}});
    sales::GravarLancamento(this->d, QStringLiteral("00001"));
    const struct {
        int linha;
        const char* motivo;   // empty: written
        double pesos[3];
    } casos[] = {
        {1, "", {100, 150, 100}},
        {0, "", {150, 150, 100}},
        {2, "modelo 65", {150, 150, 100}},
    };
    TFVendas2 w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    ASSERT_TRUE(w.TVendas.Locate(QStringLiteral("Chave"), QStringLiteral("00001")));
    ui::GradeEdicao* g = w.DBGNotas();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        this->respostas.limpar();
        g->setCurrentIndex(g->model()->index(c.linha, 1));
        EXPECT_TRUE(g->Digitar(c.linha, 1, QStringLiteral("150")));
        w.DBGNotasExit();
        if (*c.motivo)
            EXPECT_TRUE(this->respostas.ultimo().contains(QLatin1String(c.motivo))) << this->respostas.ultimo().toStdString();
        else
            EXPECT_EQ(this->respostas.textos(), QStringList());
        QList<double> pesos;
        db::sql::Statement st = db::sql::exec(
            this->d, QStringLiteral("SELECT Peso FROM NFVenda WHERE Chave = '00001' ORDER BY Chave2"), {});
        while (st->next()) pesos << st->value(0).toDouble();
        EXPECT_EQ(pesos, QList<double>(std::begin(c.pesos), std::end(c.pesos)));
        // The freight follows the stored weights: 0,80 a kilo.
        const double soma = c.pesos[0] + c.pesos[1] + c.pesos[2];
        EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT FretePeso FROM Vendas WHERE Chave = '00001'")).toDouble(),
                         soma * 0.8);
    }
    w.close();
}

}
