// The check boxes of the registrations window on a new row: a box the clerk
// leaves unticked stores "F" (a new collection account without "Pré
// impresso" prints the bar-coded slip), a ticked one "T"; the chart of
// accounts' "Despesa" left unticked stays empty, the cost account the cost
// reports look for. Including a row and cancelling it stores nothing.
#include "BancoCadastros.h"

#include "core/Direitos.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "registrations/UCadastros.h"

#include <QApplication>
#include <map>
#include <memory>

using namespace registrations;
using ui::DBNavigator;

class MarcasNovaLinha : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        direitos::DefinirFonte([](const QString&) { return "T"; });
        for (const auto& [nome, tabela] :
             {std::pair{"TClientes", "Cad_Clientes"}, {"TCCorrente", "Cad_Clientes"}, {"TFornecedores", "Cad_Fornecedores"},
              {"TProdutos", "Cad_Produtos"}, {"TServicos", "Cad_Produtos"}, {"TVendedores", "Cad_Vendedor"},
              {"TOperacoes", "Operacoes"}, {"TDespesas", "Despesas"}, {"TFaturadores", "Cad_Faturadores"},
              {"TGrupos", "Cad_Grupos"}, {"TGruposClientes", "Cad_GruposClientes"}})
            tabelas[QString::fromLatin1(nome)] = std::make_unique<db::Table>(d, QString::fromLatin1(tabela));
        DefinirFonteDatasets([this](const QString& n) -> db::Dataset* {
            auto it = tabelas.find(n);
            return it == tabelas.end() ? nullptr : it->second.get();
        });
    }
    void TearDown() override
    {
        DefinirFonteDatasets({});
        direitos::DefinirFonte({});
        tabelas.clear();
        BancoCadastros::TearDown();
    }
    // The stored text of `coluna` in the row `chave` = `valor`; "(nulo)" when empty.
    QString guardado(const QString& tabela, const QString& chave, const QString& valor, const QString& coluna)
    {
        db::sql::Statement q =
            db::sql::exec(d, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(coluna, tabela, chave), {valor});
        if (!q->next()) return QStringLiteral("(sem linha)");
        return q->value(0).isNull() ? QStringLiteral("(nulo)") : q->value(0).toString().trimmed();
    }

    std::map<QString, std::unique_ptr<db::Table>> tabelas;
};

namespace {

struct CasoMarcaAba {
    int aba;
    const char* dataset;
    const char* tabela;
    const char* chave;
    const char* valor;
    std::map<QString, QString> outros;      // other fields the row needs (the tab's filter)
    std::map<QString, QString> esperado;    // every check box of the tab -> stored after the post
};

const QList<CasoMarcaAba>& CasosMarcas()
{
    static const QList<CasoMarcaAba> c = {
        {TFCadastros::Clientes, "TClientes", "Cad_Clientes", "Cliente", "09001", {{"CCorrente", "F"}},
         {{"Bloqueio", "F"}, {"MalaDireta", "F"}, {"Consumidor", "F"}, {"IncideIS", "F"}}},
        {TFCadastros::Fornecedores, "TFornecedores", "Cad_Fornecedores", "Fornecedor", "09001", {{"Transportador", "F"}},
         {{"Fabricante", "F"}}},
        {TFCadastros::Produtos, "TProdutos", "Cad_Produtos", "Produto", "9001", {{"Servico", "F"}},
         {{"Promocao", "F"}, {"Tabela", "F"}, {"Inativo", "F"}}},
        {TFCadastros::Vendedores, "TVendedores", "Cad_Vendedor", "Vendedor", "901", {}, {{"Inativo", "F"}}},
        {TFCadastros::Operacoes, "TOperacoes", "Operacoes", "Operacao", "91", {},
         {{"PreImpresso", "F"}, {"Cartorio", "F"}}},
        {TFCadastros::CCorrente, "TCCorrente", "Cad_Clientes", "Cliente", "09002", {{"CCorrente", "T"}},
         {{"Bloqueio", "F"}}},
        {TFCadastros::Despesas, "TDespesas", "Despesas", "Despesa", "9.1", {},
         {{"Movimento", "F"}, {"TipoDespesa", "(nulo)"}}},
        {TFCadastros::Faturadores, "TFaturadores", "Cad_Faturadores", "Faturador", "91", {},
         {{"AlterarPDV", "F"}, {"TEF", "F"}, {"TaxaBoleto", "F"}, {"Boleto", "F"}}},
    };
    return c;
}

QStringList camposDasMarcas(QWidget* pagina)
{
    QStringList l;
    for (ui::DBCheckBox* c : pagina->findChildren<ui::DBCheckBox*>()) l << c->NomeCampo();
    l.sort();
    return l;
}

}

TEST_F(MarcasNovaLinha, CaixaDesmarcadaGravaF)
{
    for (const CasoMarcaAba& caso : CasosMarcas()) {
        SCOPED_TRACE(caso.dataset);
        TFCadastros w;
        auto& a = w.aba(caso.aba);
        w.PageControl1->setCurrentIndex(caso.aba);
        QStringList esperadas;
        for (const auto& [campo, _] : caso.esperado) esperadas << campo;
        esperadas.sort();
        // The table names every check box of the tab.
        ASSERT_EQ(camposDasMarcas(a.pagina), esperadas);

        db::Dataset& ds = *tabelas[QString::fromLatin1(caso.dataset)];
        a.movimento->Clicar(DBNavigator::Incluir);
        ASSERT_EQ(ds.state(), db::State::Insert);
        // The boxes' values are not typing: the new row is not changed yet.
        EXPECT_FALSE(ds.Modified());
        for (ui::DBCheckBox* c : a.pagina->findChildren<ui::DBCheckBox*>()) EXPECT_FALSE(c->isChecked()) << c->NomeCampo().toStdString();
        ds.FieldByName(QString::fromLatin1(caso.chave)).SetAsString(QString::fromLatin1(caso.valor));
        for (const auto& [campo, valor] : caso.outros) ds.FieldByName(campo).SetAsString(valor);
        a.gravacao->Clicar(DBNavigator::Gravar);
        ASSERT_EQ(ds.state(), db::State::Browse);
        for (const auto& [campo, valor] : caso.esperado)
            EXPECT_EQ(guardado(QString::fromLatin1(caso.tabela), QString::fromLatin1(caso.chave),
                               QString::fromLatin1(caso.valor), campo),
                      valor)
                << campo.toStdString();
    }
}

TEST_F(MarcasNovaLinha, MarcadaGravaTECanceladaNadaGrava)
{
    TFCadastros w;
    auto& a = w.aba(TFCadastros::Operacoes);
    w.PageControl1->setCurrentIndex(TFCadastros::Operacoes);
    db::Dataset& ds = *tabelas[QStringLiteral("TOperacoes")];
    auto* pre = w.Controle<ui::DBCheckBox>(QStringLiteral("DBCBPreImpresso"));
    ASSERT_NE(pre, nullptr);

    // Included and cancelled: nothing stored.
    a.movimento->Clicar(DBNavigator::Incluir);
    a.gravacao->Clicar(DBNavigator::Cancelar);
    EXPECT_EQ(guardado(QStringLiteral("Operacoes"), QStringLiteral("Operacao"), QStringLiteral("91"),
                       QStringLiteral("PreImpresso")),
              QStringLiteral("(sem linha)"));

    // Two accounts in a row: the first ticked, the second left alone.
    for (const auto& [operacao, marcar, esperado] :
         {std::tuple{"91", true, "T"}, std::tuple{"92", false, "F"}}) {
        a.movimento->Clicar(DBNavigator::Incluir);
        ds.FieldByName(QStringLiteral("Operacao")).SetAsString(QString::fromLatin1(operacao));
        if (marcar) pre->click();
        EXPECT_EQ(pre->isChecked(), marcar);
        a.gravacao->Clicar(DBNavigator::Gravar);
        EXPECT_EQ(guardado(QStringLiteral("Operacoes"), QStringLiteral("Operacao"), QString::fromLatin1(operacao),
                           QStringLiteral("PreImpresso")),
                  QString::fromLatin1(esperado));
    }

    // An older row with nothing stored is shown unticked and left as it is
    // when only looked at.
    exec(QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('93', 'ANTIGA')"));
    ds.Refresh();
    ASSERT_TRUE(ds.Locate(QStringLiteral("Operacao"), QStringLiteral("93")));
    EXPECT_FALSE(pre->isChecked());
    EXPECT_EQ(ds.state(), db::State::Browse);
    EXPECT_EQ(guardado(QStringLiteral("Operacoes"), QStringLiteral("Operacao"), QStringLiteral("93"),
                       QStringLiteral("PreImpresso")),
              QStringLiteral("(nulo)"));
}

// The window gone, its dataset's new rows no longer take the boxes' values.
TEST_F(MarcasNovaLinha, JanelaFechadaDeixaOsValores)
{
    db::Dataset& ds = *tabelas[QStringLiteral("TOperacoes")];
    {
        TFCadastros w;
        EXPECT_EQ(ds.NewRowDefault(QStringLiteral("PreImpresso")).toString(), QStringLiteral("F"));
    }
    EXPECT_FALSE(ds.NewRowDefault(QStringLiteral("PreImpresso")).isValid());
}
