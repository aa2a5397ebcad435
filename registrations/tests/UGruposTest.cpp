// Product groups: the group price update on every back-end and the window
// as a clerk uses it.
#include "BancoCadastros.h"
#include "registrations/UGrupos.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <stdexcept>

using ui::AcaoNavegador;

namespace {

// Types a whole cell as the keyboard does, through the grid.
void digitarNaGradeGrupos(ui::GradeEdicao* g, const QString& texto)
{
    // The text goes into the grid's current cell, so the caller has to place the cursor first.
    const QModelIndex i = g->currentIndex();
    g->Digitar(i.row(), i.column(), texto);
}

template <class B>
class AtualizacaoGrupo : public BancoCadastrosEm<B> {
protected:
    void SetUp() override
    {
        BancoCadastrosEm<B>::SetUp();
        this->exec(QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, Tabela, Promocao) VALUES ('0001', 'Peças', 'Sim', 'Não')"));
        this->exec(QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, Tabela, Promocao) VALUES ('0002', 'Outros', 'Sim', 'Não')"));
        produto("0001", "0001", 10);
        produto("0002", "0001", 19.99);
        produto("0003", "0001", 3.3333);
        produto("0004", "0002", 10);
    }
    void produto(const char* codigo, const char* grupo, double custo)
    {
        // Only the cost differs between products. Both numbered lists used here, the standard
        // price and the margin start at 1, which none of the expected prices for group 0001
        // equals.
        this->exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Grupo, Servico, Custo, Preco_Tabela, Margem, "
                                  "PrecoTabela05, PrecoTabela20) VALUES (?, 'x', ?, 'F', ?, 1, 1, 1, 1)"),
                   {QString::fromLatin1(codigo), QString::fromLatin1(grupo), custo});
    }
    // Gives one column of all products in product order, with four decimals so that a price not
    // rounded to cents shows: 3.3333 would stay 3.3333 instead of 3.3300. The column name goes
    // into the SQL text as it is, so pass only a literal from the test.
    QString precos(const char* coluna)
    {
        QStringList l;
        auto q = db::sql::exec(this->d, QStringLiteral("SELECT %1 FROM Cad_Produtos ORDER BY Produto").arg(QLatin1String(coluna)));
        while (q->next()) l << QString::number(q->value(0).toDouble(), 'f', 4);
        return l.join(u',');
    }
};
TYPED_TEST_SUITE(AtualizacaoGrupo, bancoteste::Todos);

TYPED_TEST(AtualizacaoGrupo, UmaListaDoGrupoRecalculadaDoCusto)
{
    // The percentage is added to the cost, not to the old price. With Padrão at 12.5, 10 becomes
    // 11.25, 19.99 gains 2.49875 and becomes 22.49, and 3.3333 becomes 3.75. At 0 % the price is
    // the cost rounded to cents. The last column is product 0004 of the other group and stays 1.
    struct Caso {
        const char* lista;
        double percentual;
        const char* coluna;
        const char* esperado;
        const char* margens;
    } casos[] = {
        {"Tabela 05", 0, "PrecoTabela05", "10.0000,19.9900,3.3300,1.0000", "1.0000,1.0000,1.0000,1.0000"},
        {"Padrão", 12.5, "Preco_Tabela", "11.2500,22.4900,3.7500,1.0000", "12.5000,12.5000,12.5000,1.0000"},
        // 19.99 + 10 %: 1.999 rounds half away from zero to 2.00
        {"Tabela 20", 10, "PrecoTabela20", "11.0000,21.9900,3.6700,1.0000", "12.5000,12.5000,12.5000,1.0000"},
    };
    // The cases share one database and run in order, so each sees what the earlier ones wrote.
    for (const Caso& c : casos) {
        // The return value counts the products updated: the three of group 0001.
        EXPECT_EQ(registrations::AtualizarTabelaGrupo(this->d, QStringLiteral("0001"), QString::fromUtf8(c.lista),
                                                      c.percentual),
                  3);
        EXPECT_EQ(this->precos(c.coluna), QString::fromLatin1(c.esperado)) << c.lista;
        // Margem follows the percentage only for the standard list. Tabela 05 leaves it at 1, and
        // after Tabela 20 it still holds the 12.5 written by the Padrão case.
        EXPECT_EQ(this->precos("Margem"), QString::fromLatin1(c.margens)) << c.lista;
    }
    // The other lists of the group stay. (The test database has no
    // price-change table: the update writes no history row.)
    EXPECT_EQ(this->precos("PrecoTabela05"), u"10.0000,19.9900,3.3300,1.0000");
    // A name that is no price list raises std::invalid_argument, while a failure in the database
    // raises db::Error, as the next test shows.
    EXPECT_THROW(registrations::AtualizarTabelaGrupo(this->d, QStringLiteral("0001"), QStringLiteral("Custo; DROP"), 1),
                 std::invalid_argument);
}

TYPED_TEST(AtualizacaoGrupo, UmaFalhaDeixaOsPrecosComoEstavam)
{
    // Read before the column is dropped, as the reference for the rollback check at the end.
    const QString antes = this->precos("Preco_Tabela");
    // The margin is written after the prices: without its column the
    // update fails half-way and the prices already written go back.
    this->exec(this->d.backend() == db::Backend::Firebird ? QStringLiteral("ALTER TABLE Cad_Produtos DROP Margem")
                                                          : QStringLiteral("ALTER TABLE Cad_Produtos DROP COLUMN Margem"));
    // 900 % would turn a cost of 10 into 100, so a price left behind by the failed update could
    // not pass for the starting 1.
    EXPECT_THROW(registrations::AtualizarTabelaGrupo(this->d, QStringLiteral("0001"), QStringLiteral("Padrão"), 900),
                 db::Error);
    EXPECT_EQ(this->precos("Preco_Tabela"), antes);
}

// The window tests run once, on the base fixture's database, and not once per back-end.
class JanelaGrupos : public BancoCadastros {};

TEST_F(JanelaGrupos, ParametrosCanceladosNaoMudamNada)
{
    exec(QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, Tabela, Promocao) VALUES ('0001', 'Peças', 'Sim', 'Não')"));
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Grupo, Servico, Custo, Preco_Tabela) VALUES ('0001', 'x', '0001', 'F', 10, 1)"));
    modulo();
    TFGrupos w;
    w.show();
    // The first argument tells whether the parameters were confirmed. With false the call shows no
    // message and the price stays 1; with true the cost of 10 plus 50 % gives 15 and the clerk is
    // told that the table was updated.
    w.AtualizarTabela(false, QStringLiteral("Padrão"), 50);
    EXPECT_TRUE(respostas.textos().isEmpty());
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Preco_Tabela FROM Cad_Produtos")).toDouble(), 1.0);
    w.AtualizarTabela(true, QStringLiteral("Padrão"), 50);
    EXPECT_EQ(respostas.ultimo(), registrations::MensagemTabelaAtualizada);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Preco_Tabela FROM Cad_Produtos")).toDouble(), 15.0);
}

TEST_F(JanelaGrupos, DialogoDeParametros)
{
    modulo();
    // The decimal comma is read, an empty box counts as 0 %, and a negative number or plain text
    // is refused. The value column matters only for the accepted cases.
    struct Caso {
        const char* texto;
        bool aceito;
        double valor;
    } casos[] = {{"12,5", true, 12.5}, {"", true, 0}, {"-5", false, 0}, {"x", false, 0}};
    for (const Caso& c : casos) {
        // A new dialog for each case, so that no result is carried over from the one before.
        TFConfAtualizarTabela d;
        EXPECT_EQ(d.CBTabela->count(), 21);
        EXPECT_EQ(d.CBTabela->currentText(), u"Padrão");
        // Index 5 reads back as "Tabela 05" below, so the position in the box matches that list's
        // number.
        d.CBTabela->setCurrentIndex(5);
        d.EPercentual->setText(QString::fromLatin1(c.texto));
        d.BitBtn1Click();
        EXPECT_EQ(d.Resultado().has_value(), c.aceito) << c.texto;
        if (c.aceito) {
            EXPECT_DOUBLE_EQ(d.Resultado()->percentual, c.valor) << c.texto;
            EXPECT_EQ(d.Resultado()->lista, u"Tabela 05");
        }
    }
}

TEST_F(JanelaGrupos, PromocaoPorTeclasEIndiceDeVoltaAoFechar)
{
    exec(QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, Tabela, Promocao) VALUES ('0001', 'Zinco', 'Sim', 'Sim')"));
    // The group stores the promotion as Sim/Não and the product as T/F, so the group rule has to
    // translate when it carries the change over.
    exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Grupo, Servico, Promocao, Tabela) VALUES ('0001', 'x', '0001', 'F', 'T', 'T')"));
    TDataModule1& m = modulo();
    {
        TFGrupos w;
        w.show();
        EXPECT_EQ(m.TGrupos.IndexFieldNames(), u"Grupo");
        w.DBGrid1->setCurrentIndex(w.Modelo->index(0, 4));
        // A key that is neither a yes nor a no must not even open the row for editing: the table
        // stays in Browse.
        janelateste::tecla(w.DBGrid1, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        EXPECT_EQ(m.TGrupos.state(), db::State::Browse);
        janelateste::tecla(w.DBGrid1, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);   // posted through the group rule
        EXPECT_EQ(m.TGrupos.state(), db::State::Browse);
        EXPECT_EQ(w.DBGrid1->currentIndex().column(), 1);

        // A second group typed after the first one: "+" leaves the cursor on
        // its description (the code comes by itself), the grid keeping the focus.
        w.DBGrid1->setCurrentIndex(w.Modelo->index(0, 0));
        w.DBGrid1->setFocus();
        w.DBNavigator1->Executar(AcaoNavegador::Incluir);
        EXPECT_EQ(w.DBGrid1->currentIndex().row(), w.Modelo->linhaAtual());
        EXPECT_EQ(w.DBGrid1->currentIndex().column(), 1);
        digitarNaGradeGrupos(w.DBGrid1, QStringLiteral("Alumínio"));
        w.DBNavigator1->Executar(AcaoNavegador::Gravar);
        w.RBDescricao->click();
        w.ELocalizar->setText(QStringLiteral("Zinco"));
        // The new group is the current row before the search. Zinco sorts after Alumínio by
        // description, so landing on 0001 shows that the typed text was searched for and not that
        // the first row was taken.
        EXPECT_EQ(m.TGrupos.FieldByName(QStringLiteral("Grupo")).AsString(), u"0001");
        w.close();
    }
    // Both rows are read from the database after the window is gone. The single "n" changed the
    // group to Não and its product from T to F.
    EXPECT_EQ(valor(QStringLiteral("SELECT Promocao FROM Cad_Grupos WHERE Grupo = '0001'")).toString(), u"Não");
    EXPECT_EQ(valor(QStringLiteral("SELECT Promocao FROM Cad_Produtos")).toString(), u"F");
    EXPECT_EQ(valor(QStringLiteral("SELECT Descricao FROM Cad_Grupos WHERE Grupo = '0002'")).toString(), u"Alumínio");
    EXPECT_EQ(m.TGrupos.IndexFieldNames(), u"Descricao");
}

}
