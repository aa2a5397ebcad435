/*
 * Fills a fresh database with a small catalogue whose rows each carry one trait a product search
 * has to get right, and gives the tests helpers to add stock and order lines, read back the codes
 * found and type into a field. The fixture is a template over the back-end, so the same rows serve
 * whichever one a test names. The dialog openers and the last product of the lookup window are
 * static and shared between tests, so the teardown puts them back to neutral values. Stock and
 * orders start empty here, and a test adds the lines it needs.
 */
#pragma once
// A test database of the product lookup: the registrations' tables with the
// variant grids and similar products, a few products, groups, suppliers,
// stock and order lines, on any back-end.
#include "BancoCadastros.h"
#include "registrations/ConsultaProdutos.h"
#include "registrations/TabelasProdutos.h"
#include "registrations/UProdutos2.h"

#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

// Works on a copy of the registrations' list, so appending the product tables leaves the shared
// list as it was.
inline QList<coreteste::Declaracao> DonosDasTabelasDosProdutos()
{
    QList<coreteste::Declaracao> d = DonosDasTabelasDosCadastros;
    d << registrations::DeclararTabelasProdutos;
    return d;
}

// What a product dialog has chosen, as the openers put it into a product
// field (the code, or the multi-pick text); empty while nothing is.
inline QString Escolhido(const ui::ComResultado<ui::Escolha>& dialogo)
{
    return dialogo.Resultado() ? produtos::TextoEscolhido(*dialogo.Resultado()) : QString();
}

template <class B>
class BancoProdutosEm : public coreteste::BancoAplicacao<B> {
protected:
    BancoProdutosEm() : coreteste::BancoAplicacao<B>(DonosDasTabelasDosProdutos(), true) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A fatal failure or a skip in the base only returns from the base's own method; without
        // this check the inserts would run with no usable database behind them.
        if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0001"}, {"Descricao", "Ferragens"}, {"SuperGrupo", "01"}, {"Tabela", "Sim"}});
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0002"}, {"Descricao", "Tintas"}, {"SuperGrupo", "02"}, {"Tabela", "Sim"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00001"}, {"RazaoSocial", "Fornecedor Um"}, {"Fantasia", "UM"},
                                                            {"Transportador", "F"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00002"}, {"RazaoSocial", "Fornecedor Dois"}, {"Fantasia", "DOIS"},
                                                            {"Transportador", "F"}});
        // The rows are chosen in contrasting pairs. "0001" and "0002" share a reference and have
        // the same words in another order; "DESCONTO 10%" taken as a LIKE pattern would also find
        // "DESCONTO 100"; "0003" carries an apostrophe and a list of references. "0007" to "0009"
        // differ from the rest in the table, inactive and service flags, and the reference of the
        // variant "0010" begins with that of "0006".
        const struct {
            const char *cod, *desc, *ref, *grupo, *forn, *grade, *tabela, *inativo, *servico, *barras, *aplic;
        } linhas[] = {
            {"0001", "CAIXA GRANDE AZUL", "CX-1", "0001", "00001", "I", "T", "F", "F", "7890001", "Uso geral"},
            {"0002", "AZUL CAIXA", "CX-1", "0002", "00002", "I", "T", "F", "F", "", ""},
            {"0003", "TINTA D'AGUA", "AB1 / T9", "0002", "00001", "I", "T", "F", "F", "", "PAREDE / MURO"},
            {"0004", "DESCONTO 10%", "T9", "0001", "00001", "I", "T", "", "F", "", ""},
            {"0005", "DESCONTO 100", "AB12 / Z", "0002", "00001", "I", "T", "F", "F", "", "MUROS"},
            {"0006", "CAMISETA", "CAM", "0001", "00001", "P", "T", "F", "F", "", ""},
            {"0007", "FORA DA TABELA", "F-1", "0001", "00001", "I", "F", "F", "F", "", ""},
            {"0008", "INATIVO", "I-1", "0001", "00001", "I", "T", "T", "F", "", ""},
            {"0009", "SERVICO", "S-1", "0001", "00001", "I", "T", "F", "T", "", ""},
            {"0010", "VARIANTE", "CAM001010", "0001", "00001", "V", "T", "F", "F", "", ""},
        };
        for (const auto& l : linhas) {
            bancoteste::Valores v{{"Produto", l.cod}, {"Descricao", l.desc}, {"Referencia", l.ref}, {"Grupo", l.grupo},
                                  {"Codigo", l.forn}, {"Grade", l.grade}, {"Tabela", l.tabela}, {"Servico", l.servico},
                                  {"CodigoBarras", l.barras}, {"Aplicacao", l.aplic}, {"Minimo", 4.0},
                                  {"Preco_Tabela", 10.0}, {"PrecoTabela01", 11.5}, {"Unidade", "UN"},
                                  {"ST", "000"}, {"CF", "12345678"}};
            // An empty text means the column is not given at all, as for "0004", so a search also
            // meets a product whose flag was never filled in.
            if (*l.inativo) v.insert(QStringLiteral("Inativo"), l.inativo);
            this->inserir(QStringLiteral("Cad_Produtos"), v);
        }
    }
    void TearDown() override
    {
        // A test may have put in callbacks that refer to its own locals; replacing them with ones
        // that choose nothing keeps the next test from calling into a finished one.
        TFProdutos2::UltimoProduto.clear();
        TFProdutos2::MostrarGrupos = [] { return std::optional<ui::Escolha>(); };
        TFProdutos2::MostrarFornecedores = [] { return std::optional<ui::Escolha>(); };
        TFProdutos2::MostrarFoto = [](const QString&) {};
        TFProdutos2::MostrarGrade = [](db::Database&, const QString&) { return std::optional<ui::Escolha>(); };
        TFProdutos2::MostrarAplicacao = [](const QString&) {};
        coreteste::BancoAplicacao<B>::TearDown();
    }

    void estoque(const QString& produto, double q, const char* cancelado = "F")
    {
        this->inserir(QStringLiteral("Estoque"), {{"Produto", produto}, {"Quantidade", q}, {"Cancelado", cancelado}});
    }
    // The type is read as UTF-8, so it may carry accented letters.
    void pedido(const QString& produto, double q, const char* tipo, const char* cancelado = "F")
    {
        this->inserir(QStringLiteral("MovimentoPedidos"),
                      {{"Produto", produto}, {"Quantidade", q}, {"Tipo", QString::fromUtf8(tipo)}, {"Cancelado", cancelado}});
    }
    // Keeps the order of the dataset, so a test can check sorting; the cursor is left at the end.
    static QStringList codigos(db::Dataset& q)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) r << q.FieldByName(QStringLiteral("Produto")).AsString();
        return r;
    }
    // Sorts its own copy, for comparisons where the order of the rows does not matter.
    static QStringList ordenados(QStringList l)
    {
        l.sort();
        return l;
    }
    // setText replaces the whole content without emitting textEdited, so what follows in the
    // window is set off by the text change or by the Return key sent after it.
    static void enter(QLineEdit* e, const QString& texto)
    {
        e->setText(texto);
        janelateste::tecla(e, Qt::Key_Return);
    }

    RespostasRoteirizadas respostas;
};
