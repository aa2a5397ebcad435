// The small registers, the seller picker and the transfer of a seller's
// clients, used as a clerk uses them.
#include "BancoCadastros.h"
#include "registrations/CadastrosPequenos.h"

#include <QComboBox>
#include <QRadioButton>

using ui::AcaoNavegador;

namespace {

// Types a whole cell as the keyboard does, through the grid.
void digitarNaGrade(ui::GradeEdicao* g, const QString& texto)
{
    // The text goes into the current cell, so the cursor has to be on the right one before the
    // call.
    const QModelIndex i = g->currentIndex();
    g->Digitar(i.row(), i.column(), texto);
}

// Starts each test with two active sellers and an inactive one, and four clients: 00001 and 00002
// with Ana, 00003 with Bruno, 00004 with Carla.
template <class B>
class TransferenciaVendedores : public BancoCadastrosEm<B> {
protected:
    void SetUp() override
    {
        // The base opens the database and creates the tables; the inserts below need both.
        BancoCadastrosEm<B>::SetUp();
        for (const auto& [codigo, nome, inativo] : {std::tuple{"00001", "Ana", "F"}, std::tuple{"00002", "Bruno", "F"},
                                                    std::tuple{"00003", "Carla", "T"}})
            this->exec(QStringLiteral("INSERT INTO Cad_Vendedor (Vendedor, Nome, Inativo, DescontoMaximo) VALUES (?, ?, ?, 7.5)"),
                       {QString::fromLatin1(codigo), QString::fromLatin1(nome), QString::fromLatin1(inativo)});
        int n = 0;
        // The braced list is evaluated from left to right, so ++n has run before the name uses n:
        // the first client is 00001, "Cliente 1".
        for (const char* vendedor : {"00001", "00001", "00002", "00003"})
            this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Vendedor) VALUES (?, ?, ?)"),
                       {QStringLiteral("%1").arg(++n, 5, 10, QChar(u'0')), QStringLiteral("Cliente %1").arg(n),
                        QString::fromLatin1(vendedor)});
    }
    // The sellers in client order, joined by commas, so that one comparison covers both who moved
    // and who stayed.
    QString vendedores()
    {
        QStringList l;
        auto q = db::sql::exec(this->d, QStringLiteral("SELECT Vendedor FROM Cad_Clientes ORDER BY Cliente"));
        while (q->next()) l << q->value(0).toString();
        return l.join(u',');
    }
};
TYPED_TEST_SUITE(TransferenciaVendedores, bancoteste::Todos);

// The cases share one database and build on each other, so their order matters: the second moves
// clients 00001 and 00002 to Bruno, the third moves 00004 to Ana, and the fourth finds no client
// of 00009 and leaves that result standing.
TYPED_TEST(TransferenciaVendedores, TodosOsClientesDeUmVendedorPassamAOutro)
{
    struct Caso {
        const char* origem;
        const char* destino;
        int movidos;
        const char* depois;
    } casos[] = {
        {"00001", "00001", 2, "00001,00001,00002,00003"},   // the origin chosen again changes nothing
        {"00001", "00002", 2, "00002,00002,00002,00003"},   // clients of other sellers stay
        {"00003", "00001", 1, "00002,00002,00002,00001"},   // away from an inactive seller
        {"00009", "00001", 0, "00002,00002,00002,00001"},
    };
    for (const Caso& c : casos) {
        // The count is of the clients found with the origin seller, not of those whose seller
        // differs afterwards: 00001 to 00001 reports 2.
        EXPECT_EQ(registrations::TransferirClientes(this->d, QString::fromLatin1(c.origem), QString::fromLatin1(c.destino)),
                  c.movidos);
        EXPECT_EQ(this->vendedores(), QString::fromLatin1(c.depois)) << c.origem << "->" << c.destino;
    }
}

TYPED_TEST(TransferenciaVendedores, OSeletorOfereceSoOsAtivos)
{
    this->modulo();
    // A marker that is no seller's code, to show whether closing without a choice touches the
    // caller's variable.
    CodigoSelecionado = QStringLiteral("antes");
    {
        TFVendedores w;
        ASSERT_EQ(w.ComboBox1->count(), 2);   // the inactive seller is not offered
        EXPECT_EQ(w.ComboBox1->itemText(0), u"Ana");
        EXPECT_EQ(w.ComboBox1->currentText(), u"Ana");
        w.close();   // closed by the title bar: the caller's value stays
        EXPECT_FALSE(w.Escolhido().has_value());
    }
    EXPECT_EQ(CodigoSelecionado, u"antes");
    TFVendedores w;
    // Index 1 is Bruno, the second active seller. Confirming fills both the shared
    // CodigoSelecionado and the window's own Escolhido().
    w.ComboBox1->setCurrentIndex(1);
    w.BitBtn1Click();
    EXPECT_EQ(CodigoSelecionado, u"00002");
    ASSERT_TRUE(w.Escolhido().has_value());
    EXPECT_EQ(w.Escolhido()->codigo, u"00002");
    // The 7.5 given to the sellers in SetUp, compared as the exact ratio 75/10 and not as a
    // floating-point number.
    EXPECT_EQ(w.Escolhido()->descontoMaximo, Exact::ratio(75, 10));
}

class CadastrosPequenos : public BancoCadastros {};

// A single letter fills the yes/no column: "s" stores "Sim" and "n" stores "Não". The first window
// does it on a new row, the second on a stored one.
TEST_F(CadastrosPequenos, PlanoDeContasTomaSimENaoPelasTeclas)
{
    modulo();
    {
        TFSuperGruposDespesas w;
        w.show();
        w.DBGrid1->setFocus();
        w.DBNavigator1->Executar(AcaoNavegador::Incluir);
        EXPECT_EQ(w.DBGrid1->currentIndex(), w.Modelo->index(0, 1));   // the description, after the code
        digitarNaGrade(w.DBGrid1, QStringLiteral("Viagens"));
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(w.DBGrid1->currentIndex().column(), 2);
        janelateste::tecla(w.DBGrid1, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);   // last column: next row, back to "Descrição"
        EXPECT_EQ(w.DBGrid1->currentIndex().column(), 1);
        // The test does not press Gravar; the row has to be in the table once the window has
        // closed.
        w.close();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT PlanoContas FROM Cad_SuperGruposDespesas")).toString(), u"Sim");
    EXPECT_EQ(valor(QStringLiteral("SELECT Descricao FROM Cad_SuperGruposDespesas")).toString(), u"Viagens");
    {
        TFSuperGruposDespesas w;
        w.show();
        // Straight to the yes/no column of the stored row, without Edit: the key itself has to
        // open the row for editing.
        w.DBGrid1->setCurrentIndex(w.Modelo->index(0, 2));
        janelateste::tecla(w.DBGrid1, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));   // puts the row into edit
        w.close();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT PlanoContas FROM Cad_SuperGruposDespesas")).toString(), u"Não");
}

// Only descriptions are typed; the codes 01 and 02 are given by the program in the order of
// insertion. The second half searches with the field that the radio button selects.
TEST_F(CadastrosPequenos, DoisGruposDeClientesSeguidosELocalizar)
{
    modulo();
    {
        TFGrupoClientes w;
        w.show();
        w.DBNavigator1->Executar(AcaoNavegador::Incluir);
        EXPECT_EQ(w.DBGrid1->currentIndex(), w.Modelo->index(0, 1));
        digitarNaGrade(w.DBGrid1, QStringLiteral("Atacado"));
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);
        // The first group is still unsaved here, so the second Incluir must not lose it; the count
        // of 2 below checks that.
        w.DBNavigator1->Executar(AcaoNavegador::Incluir);
        EXPECT_EQ(w.DBGrid1->currentIndex(), w.Modelo->index(1, 1));
        digitarNaGrade(w.DBGrid1, QStringLiteral("Varejo"));
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);
        w.close();
    }
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Cad_GruposClientes")), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT Descricao FROM Cad_GruposClientes WHERE Grupo = '02'")).toString(), u"Varejo");
    EXPECT_EQ(valor(QStringLiteral("SELECT Descricao FROM Cad_GruposClientes WHERE Grupo = '01'")).toString(), u"Atacado");

    TFGrupoClientes w;
    w.show();
    w.RBDescricao->click();
    w.ELocalizar->setText(QStringLiteral("Varejo"));
    EXPECT_EQ(w.Dados().FieldByName(QStringLiteral("Grupo")).AsString(), u"02");
    // Staying on 02 shows that a prefix of "Varejo" is not enough and that a failed search leaves
    // the cursor where it was.
    w.ELocalizar->setText(QStringLiteral("Var"));   // no exact key: no move
    EXPECT_EQ(w.Dados().FieldByName(QStringLiteral("Grupo")).AsString(), u"02");
    w.RBCodigo->click();
    // The same box now searches by code, and the move from 02 to 01 shows that the radio button
    // changed the key.
    w.ELocalizar->setText(QStringLiteral("01"));
    EXPECT_EQ(w.Dados().FieldByName(QStringLiteral("Descricao")).AsString(), u"Atacado");
}

// The pick has two outcomes, depending on the state of the client table. In Edit it only fills the
// field, and the user's Post or Cancel decides; in Browse it is written to the database at once.
TEST_F(CadastrosPequenos, ContatoEscolhidoComOClienteEmEdicaoEsperaOPostDoUsuario)
{
    inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00001"}, {"Nome", "Transportes Sul"}, {"Contato", "Antigo"}, {"CCorrente", "F"},
                                                {"Fone", "3333-0000"}, {"Endereco", "Rua A, 1"}, {"UF", "RS"},
                                                {"EMail", "sul@exemplo.com.br"}});
    inserir(QStringLiteral("ContatosClientes"), {{"Cliente", "00001"}, {"Contato", "01"}, {"Nome", "Maria"}});
    TDataModule1& m = modulo();
    // The seeded client has no CNPJ, and the post in the second half has to go through without
    // one.
    m.CNPJObrigatorio = QStringLiteral("Não");
    m.TClientes.Open();
    m.TClientes.Edit();
    {
        TFContatosClientes w;
        w.show();
        ASSERT_EQ(w.Modelo->rowCount(), 1);
        w.AoEscolher();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    EXPECT_EQ(m.TClientes.state(), db::State::Edit);
    EXPECT_EQ(m.TClientes.FieldByName(QStringLiteral("Contato")).AsString(), u"Maria");
    // Discards the picked name, which shows that it had not reached the database, and brings the
    // table back to Browse, the state the second half starts from.
    m.TClientes.Cancel();
    EXPECT_EQ(valor(QStringLiteral("SELECT Contato FROM Cad_Clientes")).toString(), u"Antigo");

    // With the client only shown, the pick is posted at once.
    TFContatosClientes w;
    w.show();
    w.AoEscolher();
    // If the state is wrong, the dialog texts collected so far are printed, as they may tell why
    // the post was refused.
    EXPECT_EQ(m.TClientes.state(), db::State::Browse) << respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT Contato FROM Cad_Clientes")).toString(), u"Maria");
}

// Typing 5, Enter, 2, Enter fills discount and commission and opens a second row. That row gets
// discount 0, and the close must keep the first and drop the second.
TEST_F(CadastrosPequenos, DescontoSemValorNaoFicaAoFechar)
{
    inserir(QStringLiteral("Cad_SuperGruposProdutos"), {{"Grupo", "01"}, {"Descricao", "Bebidas"}});
    modulo();
    {
        TFDescontosSupergrupo w(QStringLiteral("01"));
        w.show();
        // Rows are not opened by typing into a cell; the Incluir below is what makes the first one
        // available.
        EXPECT_FALSE(w.Modelo->flags(w.Modelo->index(0, 0)) & Qt::ItemIsEditable);   // no edit by itself
        w.DBNavigator1->Executar(AcaoNavegador::Incluir);
        w.DBGrid1->setCurrentIndex(w.Modelo->index(0, 0));
        digitarNaGrade(w.DBGrid1, QStringLiteral("5"));
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);
        digitarNaGrade(w.DBGrid1, QStringLiteral("2"));
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);   // "Comissao": a new row after the last
        EXPECT_EQ(w.Modelo->rowCount(), 2);
        EXPECT_EQ(w.DBGrid1->currentIndex().row(), 1);
        EXPECT_EQ(w.DBGrid1->currentIndex().column(), 0);
        digitarNaGrade(w.DBGrid1, QStringLiteral("0"));
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);
        w.close();   // the row with discount 0 is dropped
    }
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM ComissaoSupergrupos")), 1);
    // The supergroup was not typed in the grid; it comes from the code given to the window's
    // constructor.
    EXPECT_EQ(valor(QStringLiteral("SELECT Supergrupo FROM ComissaoSupergrupos")).toString(), u"01");
    // The commission of 2 identifies the surviving row as the first one.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Comissao FROM ComissaoSupergrupos")).toDouble(), 2.0);
}

TEST_F(CadastrosPequenos, AreasEGruposDeFornecedoresGuardamSuasLinhas)
{
    modulo();
    {
        TFAreasCliente w;
        w.show();
        w.DBNavigator1->Executar(AcaoNavegador::Incluir);
        // The test puts the cursor on the description itself here, while the supplier groups below
        // rely on Incluir having placed it.
        w.DBGrid1->setCurrentIndex(w.Modelo->index(0, 1));
        digitarNaGrade(w.DBGrid1, QStringLiteral("Centro"));
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(w.DBGrid1->currentIndex().column(), 1);   // last column: the cursor stays
        // The area is still unsaved at this point, so the close has to write it. The supplier
        // groups are saved one by one with Gravar.
        w.close();
    }
    {
        TFGrupoFornecedor w;
        w.show();
        for (const char* d : {"Peças", "Pneus"}) {
            w.DBNavigator1->Executar(AcaoNavegador::Incluir);
            // The literals hold UTF-8, and "Peças" would be garbled if read as Latin-1.
            digitarNaGrade(w.DBGrid1, QString::fromUtf8(d));
            janelateste::tecla(w.DBGrid1, Qt::Key_Return);
            w.DBNavigator1->Executar(AcaoNavegador::Gravar);
        }
        w.close();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT Descricao FROM AreasCliente")).toString(), u"Centro");
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Cad_GruposFornecedores")), 2);
}

}
