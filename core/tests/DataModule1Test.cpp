// The shared data module's register rules, driven through its datasets as a
// window would: next codes, defaults, required fields, masks, rights,
// deletion checks and the start-up settlement, on SQLite and Firebird.
#include "core/testsupport/BancoAplicacao.h"
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/RegrasCadastro.h"
#include "core/UDataModule1.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "stock/TabelasEstoque.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <tuple>

using namespace bancoteste;
using namespace coreteste;

namespace {

using ValoresDaLinha = std::map<QString, QVariant>;
using Ajuste = void (*)(config::AjustesInstalacao&);

// Fixture for the module on one back-end. SetUp leaves an empty database and no module: a test
// first inserts the rows it needs and then calls criar(), because the creation step already opens
// datasets and works on what it finds. The tests drive the datasets and read messages back from
// respostas.
template <class B>
class DataModule : public NosBancos<B> {
protected:
    void SetUp() override
    {
        // The tables of the other modules are declared before the base class creates the tables,
        // so that they are created too; the tests write to CAReceber, Estoque and Caixa without
        // any further set-up.
        receivables::DeclararTabelas();
        finance::DeclararTabelas();
        stock::DeclararTabelas();
        NosBancos<B>::SetUp();
        // A skip or a failed assertion in the base SetUp returns only from that function. Without
        // this line the rest would go on with a database that is not open.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        config::DefinirPastaTrabalho(this->pasta.path());
        // The lambda reads semDireito at every question, so a test can take a right away after the
        // module exists. A listed column answers "F", all others "T".
        direitos::DefinirFonte([this](const QString& coluna) { return semDireito.contains(coluna) ? "F" : "T"; });
        perfil::Iniciar(0);
    }
    void TearDown() override
    {
        // The module holds references to the database and goes before the base class closes it.
        // The rights source captures this fixture, so it is replaced before the fixture is
        // destroyed.
        dm.reset();
        direitos::DefinirFonte({});
        perfil::Iniciar(0);
        config::DefinirPastaTrabalho({});
        NosBancos<B>::TearDown();
    }

    // The module over the test database, with the installation's default
    // settings changed by `ajustar`.
    void criar(Ajuste ajustar = nullptr)
    {
        *ajustes.operator->() = config::AjustesInstalacao();
        // The settings were just put back to their defaults, so a test that calls criar() several
        // times carries nothing over from the previous case.
        if (ajustar) ajustar(*ajustes.operator->());
        ajustes.Aplicar();
        // The test database serves as both of the module's databases. The creation step is called
        // separately and sees the settings applied above and the rows inserted so far.
        dm = std::make_unique<TDataModule1>(this->d, this->d, bd::TipoBanco::Standard);
        dm->DataModule1Create();
    }

    // Writes a row by plain SQL, past the module's defaults, checks and code numbering. The table
    // and its columns have to be declared in the schema, because each value is converted by the
    // declared column type to the form this back-end stores.
    void inserir(const QString& tabela, const ValoresDaLinha& v)
    {
        QStringList cols, marcas;
        QVariantList vals;
        const db::TableDef* t = db::Schema::find(tabela);
        // Names, markers and values are appended in the same pass, so the n-th marker belongs to
        // the n-th column.
        for (const auto& [c, valor] : v) {
            cols << c;
            marcas << QStringLiteral("?");
            vals << db::sql::toDb(this->d.backend(), t->column(c)->type, db::sql::canonical(t->column(c)->type, valor));
        }
        db::sql::exec(this->d, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(tabela, cols.join(u','), marcas.join(u',')), vals);
    }
    // Returns the first column of the first row. When there is no row the result is an invalid
    // QVariant, whose isNull() is true as well, so a caller cannot tell a missing row from a NULL
    // column.
    QVariant valor(const QString& sql, const QVariantList& vals = {})
    {
        db::sql::Statement q = db::sql::exec(this->d, sql, vals);
        return q->next() ? q->value(0) : QVariant();
    }
    int contar(const QString& tabela) { return valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(); }

    // Finds a dataset by name and opens it if it is closed. The reference belongs to the current
    // module and is gone after dm.reset() or another criar().
    db::Dataset& ds(const char* nome)
    {
        db::Dataset* r = dm->Dataset(QLatin1String(nome));
        EXPECT_NE(r, nullptr) << nome;
        if (!r->Active()) r->Open();
        return *r;
    }
    // Assigns in the key order of the map, not in the order a test lists the fields: Cidade comes
    // before IBGECidade, and both before UF. This matters for fields that react to one another
    // while they are set.
    static void preencher(db::Dataset& d, const ValoresDaLinha& v)
    {
        for (const auto& [c, valor] : v) d.FieldByName(c).SetValue(valor);
    }
    // A client with every field the rules require.
    static ValoresDaLinha clienteCompleto()
    {
        // The blanks around Nome and after Cidade are part of the data: DefaultsAndStamps expects
        // both to be stored trimmed.
        return {{"Nome", "  Transportes Alfa  "}, {"Tipo", "J"}, {"CGC", "11.222.333/0001-81"},
                {"Inscricao", "123"}, {"Fone", "1133334444"}, {"Fax", "1155556666"}, {"Endereco", "Rua A, 1"},
                {"Bairro", "Centro"}, {"Cidade", "São Paulo "}, {"UF", "SP"}, {"CEP", "01000-000"},
                {"EMail", "alfa@exemplo.com.br"}};
    }
    static ValoresDaLinha fornecedorCompleto()
    {
        return {{"RazaoSocial", "Fornecedor Beta"}, {"Tipo", "J"}, {"CGC", "11.222.333/0001-81"},
                {"Inscricao", "456"}, {"Fone", "1133334444"}, {"Endereco", "Rua B, 2"}, {"UF", "RJ"}};
    }
    static ValoresDaLinha produtoCompleto()
    {
        // Codigo, Grupo, ST, CF and Unidade are the fields that RequiredFields empties one by one;
        // each is refused with its own message.
        return {{"Produto", "P1"}, {"Descricao", "Parafuso"}, {"Codigo", "00001"}, {"Grupo", "0001"},
                {"ST", "000"}, {"CF", "7318"}, {"Unidade", "UN"}};
    }

    config::InstalacaoTemporaria ajustes;
    std::unique_ptr<TDataModule1> dm;
    // Columns for which the rights source answers "F". Empty means that the user may do
    // everything.
    QStringList semDireito;
    RespostasRoteirizadas respostas;
};

TYPED_TEST_SUITE(DataModule, Todos);

// ---------------------------------------------------------------- codes

TYPED_TEST(DataModule, NextCodes)
{
    // One case fills the register, creates the module with its settings and inserts. The loop
    // branches on recusa alone: an empty esperado without a refusal, as in "typed product codes",
    // means that the insert succeeds and the code is left blank for the user.
    struct Caso {
        const char* nome;
        const char* dataset;
        std::vector<std::pair<QString, ValoresDaLinha>> linhas;
        Ajuste ini;
        const char* esperado;   // the key of the new row; empty: refused
        const char* recusa;     // part of the refusal message
    };
    // Turns on automatic product codes with six digits; both settings are texts, as the
    // installation's settings hold them.
    const Ajuste automatico6 = [](config::AjustesInstalacao& a) {
        a.ProdutoAutomatico = QStringLiteral("Sim");
        a.ProdutosDigito = QStringLiteral("6");
    };
    // The next code is the highest number in the shared table plus one: a client after the current
    // account 0020 gets 0021, and a current account after the client 00012 gets 0013. AUTO and
    // 0000 are passed over, so the next client is 00001. After 99 comes 100, which does not fit
    // two characters, and AB cannot be counted on from; both are refused.
    const std::vector<Caso> casos = {
        {"first client", "TClientes", {}, {}, "00001", ""},
        {"first current account", "TCCorrente", {}, {}, "0001", ""},
        {"client after a higher current account",
         "TClientes",
         {{"Cad_Clientes", {{"Cliente", "00012"}, {"CCorrente", "F"}}},
          {"Cad_Clientes", {{"Cliente", "0020"}, {"CCorrente", "T"}}}},
         {},
         "0021",
         ""},
        {"current account after the clients",
         "TCCorrente",
         {{"Cad_Clientes", {{"Cliente", "00012"}, {"CCorrente", "F"}}}},
         {},
         "0013",
         ""},
        {"reserved rows do not count",
         "TClientes",
         {{"Cad_Clientes", {{"Cliente", "AUTO"}, {"CCorrente", "F"}}},
          {"Cad_Clientes", {{"Cliente", "0000"}, {"CCorrente", "F"}}}},
         {},
         "00001",
         ""},
        {"carriers share the suppliers' numbering",
         "TFornecedores",
         {{"Cad_Fornecedores", {{"Fornecedor", "00004"}, {"Transportador", "F"}}},
          {"Cad_Fornecedores", {{"Fornecedor", "00007"}, {"Transportador", "T"}}}},
         {},
         "00008",
         ""},
        {"payment method 98", "TFaturadores", {{"Cad_Faturadores", {{"Faturador", "98"}}}}, {}, "99", ""},
        {"payment method after 99 is refused",
         "TFaturadores",
         {{"Cad_Faturadores", {{"Faturador", "99"}}}},
         {},
         "",
         "não tem mais códigos livres: o código seguinte a \"99\" não cabe em 2 caracteres"},
        {"typed product codes", "TProdutos", {{"Cad_Produtos", {{"Produto", "0007"}}}}, {}, "", ""},
        {"automatic product codes, 6 digits",
         "TProdutos",
         {{"Cad_Produtos", {{"Produto", "000041"}, {"Servico", "F"}}}},
         automatico6,
         "000042",
         ""},
        {"services continue the products' numbering",
         "TServicos",
         {{"Cad_Produtos", {{"Produto", "000042"}, {"Servico", "F"}}}},
         automatico6,
         "000043",
         ""},
        {"first automatic product",
         "TProdutos",
         {{"Cad_Produtos", {{"Produto", "0000"}}}},
         automatico6,
         "000001",
         ""},
        {"first seller", "TVendedores", {}, {}, "00001", ""},
        {"first bank operation", "TOperacoes", {}, {}, "01", ""},
        {"bank operation with a code that is no number",
         "TOperacoes",
         {{"Operacoes", {{"Operacao", "AB"}}}},
         {},
         "",
         "(\"AB\") não é um número inteiro"},
        {"first product group", "TGrupos", {}, {}, "0001", ""},
        {"client group", "TGruposClientes", {{"Cad_GruposClientes", {{"Grupo", "07"}}}}, {}, "08", ""},
        {"client area", "TAreasCliente", {{"AreasCliente", {{"Area", "009"}}}}, {}, "010", ""},
        {"cost centre", "TGruposDespesas", {{"Cad_GruposDespesas", {{"Grupo", "03"}}}}, {}, "04", ""},
        {"supergroup of cost centres", "TSuperGruposDespesas", {}, {}, "01", ""},
        {"product supergroup", "TSuperGruposProdutos", {}, {}, "01", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Only the tables that some case fills are emptied. The other registers stay empty by
        // themselves, because each proposed row is cancelled and never written.
        for (const char* t : {"Cad_Clientes", "Cad_Fornecedores", "Cad_Faturadores", "Cad_Produtos", "Operacoes",
                              "Cad_GruposClientes", "AreasCliente", "Cad_GruposDespesas"})
            db::sql::exec(this->d, QStringLiteral("DELETE FROM ") + t);
        for (const auto& [tabela, v] : c.linhas) this->inserir(tabela, v);
        this->criar(c.ini);
        // Cleared after the creation step, so that the messages examined below can only come from
        // opening the dataset and from the insert.
        this->respostas.limpar();
        db::Dataset& d = this->ds(c.dataset);
        // The cast is unchecked: each dataset named in the cases has to be a TabelaDM, which is
        // where the name of its code field is kept.
        const QString campo = static_cast<TabelaDM&>(d).CampoCodigo;
        d.Insert();
        if (*c.recusa) {
            // A refused code undoes the insert as a whole: the dataset is back in Browse, with no
            // half-made row to cancel.
            EXPECT_EQ(d.state(), db::State::Browse);
            EXPECT_TRUE(this->respostas.contem(QString::fromUtf8(c.recusa))) << this->respostas.ultimo().toStdString();
        } else {
            EXPECT_EQ(d.state(), db::State::Insert);
            EXPECT_EQ(d.FieldByName(campo).AsString(), QString::fromUtf8(c.esperado));
            d.Cancel();
        }
        this->dm.reset();
    }
}

TYPED_TEST(DataModule, ContactsAreNumberedWithinTheirClient)
{
    this->inserir("Cad_Clientes", {{"Cliente", "00001"}, {"CCorrente", "F"}});
    this->inserir("Cad_Clientes", {{"Cliente", "00002"}, {"CCorrente", "F"}});
    for (const char* c : {"01", "02"}) this->inserir("ContatosClientes", {{"Cliente", "00001"}, {"Contato", c}});
    // The higher number belongs to the other client. If numbering ran over the whole table, the
    // new contact would be 06 instead of 03.
    this->inserir("ContatosClientes", {{"Cliente", "00002"}, {"Contato", "05"}});
    this->criar();
    db::Dataset& clientes = this->ds("TClientes");
    // The contacts follow the current client, so the client is positioned before they are opened
    // and the insert takes 00001 from it.
    ASSERT_TRUE(clientes.Locate("Cliente", "00001"));
    db::Dataset& contatos = this->ds("TContatosClientes");
    contatos.Insert();
    EXPECT_EQ(contatos.FieldByName("Contato").AsString(), u"03");
    EXPECT_EQ(contatos.FieldByName("Cliente").AsString(), u"00001");
    contatos.FieldByName("Nome").SetValue("Maria");
    ASSERT_TRUE(contatos.Post());
    EXPECT_EQ(this->valor("SELECT Nome FROM ContatosClientes WHERE Cliente = ? AND Contato = ?",
                          {QStringLiteral("00001"), QStringLiteral("03")}).toString(), u"Maria");
}

// A code taken by another workstation while the row was typed: the row is
// written with the next free code instead of failing on the key.
TYPED_TEST(DataModule, CodeIsTakenAgainWhenTheRowIsWritten)
{
    this->criar();
    db::Dataset& clientes = this->ds("TClientes");
    clientes.Insert();
    // The code is proposed at the insert but not reserved, which leaves room for the row that
    // takes it below.
    ASSERT_EQ(clientes.FieldByName("Cliente").AsString(), u"00001");
    this->preencher(clientes, this->clienteCompleto());
    // Written by direct SQL, as another program would, while the dataset is still in Insert with
    // the same code.
    this->inserir("Cad_Clientes", {{"Cliente", "00001"}, {"CCorrente", "F"}, {"Nome", "Outra estação"}});
    ASSERT_TRUE(clientes.Post());
    // The post noticed that 00001 was gone and moved on to 00002; the dataset shows the code that
    // was really written.
    EXPECT_EQ(clientes.FieldByName("Cliente").AsString(), u"00002");
    EXPECT_EQ(this->valor("SELECT Nome FROM Cad_Clientes WHERE Cliente = ?", {QStringLiteral("00002")}).toString(),
              u"Transportes Alfa");

    // A code typed over the proposed one is kept.
    db::Dataset& vendedores = this->ds("TVendedores");
    vendedores.Insert();
    // 00500 differs from the code proposed at the insert, and so counts as the user's choice even
    // though it leaves a gap in the numbering.
    vendedores.FieldByName("Vendedor").SetValue("00500");
    vendedores.FieldByName("Nome").SetValue("Motorista");
    ASSERT_TRUE(vendedores.Post());
    EXPECT_EQ(this->valor("SELECT Nome FROM Cad_Vendedor WHERE Vendedor = ?", {QStringLiteral("00500")}).toString(),
              u"Motorista");
}

// ---------------------------------------------------------------- defaults and stamps

TYPED_TEST(DataModule, DefaultsAndStamps)
{
    this->criar();
    // Sincronizacao carries the date with its time at zero, so the expected value is today's
    // midnight.
    const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
    struct Caso {
        const char* dataset;
        ValoresDaLinha digitados;
        ValoresDaLinha esperados;
    };
    // For a client, address, district, city, state and postal code are copied to Banco2,
    // RefPessoal1, RefPessoal2, AG2 and CC2, and RefComercial1 joins phone and fax with a slash. A
    // service loses the typed margin of 30, which is stored as 0, and Grosso takes its table price
    // of 12.5.
    const std::vector<Caso> casos = {
        {"TClientes", this->clienteCompleto(),
         {{"Estado", "1"}, {"Consumidor", "F"}, {"Bloqueio", "F"}, {"MalaDireta", "T"}, {"IncideIS", "T"},
          {"CCorrente", "F"}, {"Nome", "Transportes Alfa"}, {"Cidade", "São Paulo"}, {"Banco2", "Rua A, 1"},
          {"RefPessoal1", "Centro"}, {"RefPessoal2", "São Paulo"}, {"AG2", "SP"}, {"CC2", "01000-000"},
          {"RefComercial1", "1133334444/1155556666"}, {"Sincronizacao", hoje}}},
        {"TCCorrente", {{"Nome", "Caixa interno"}}, {{"CCorrente", "T"}}},
        {"TFornecedores", this->fornecedorCompleto(), {{"Transportador", "F"}, {"Sincronizacao", hoje}}},
        {"TFaturadores", {{"Descricao", "Boleto"}}, {{"TaxaBoleto", "F"}, {"Boleto", "T"}}},
        {"TOperacoes", {{"Descricao", "Banco"}}, {{"Cartorio", "F"}, {"DiasProtesto", 5}}},
        {"TProdutos", this->produtoCompleto(),
         {{"Estado", "1"}, {"Tabela", "T"}, {"Inativo", "F"}, {"ReducaoBaseCompra", 0.0}, {"Servico", "F"},
          {"Sincronizacao", hoje}}},
        {"TServicos", {{"Produto", "S1"}, {"Descricao", "Frete"}, {"Preco_Tabela", 12.5}, {"Margem", 30.0}},
         {{"Servico", "T"}, {"Tabela", "T"}, {"Margem", 0.0}, {"Grosso", 12.5}, {"Sincronizacao", hoje}}},
        {"TGrupos", {{"Descricao", "Ferragens"}}, {{"Estado", "1"}, {"Sincronizacao", hoje}}},
        {"TGruposClientes", {{"Descricao", "Atacado"}}, {{"Estado", "1"}, {"Sincronizacao", hoje}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dataset);
        db::Dataset& d = this->ds(c.dataset);
        d.Insert();
        this->preencher(d, c.digitados);
        ASSERT_TRUE(d.Post()) << this->respostas.ultimo().toStdString();
        // Reads the rows again, so the comparison is with what the database holds and not with
        // what the post left in memory.
        d.Refresh();
        for (const auto& [campo, v] : c.esperados) {
            db::Field& f = d.FieldByName(campo);
            // The expected value is brought to the field's own type first; a plain literal could
            // otherwise differ from the stored value in type alone.
            EXPECT_EQ(f.Value(), db::sql::canonical(f.DataType(), v)) << campo.toStdString();
        }
    }
    // An edit stamps "2".
    for (const char* nome : {"TClientes", "TProdutos", "TGrupos", "TGruposClientes"}) {
        SCOPED_TRACE(nome);
        db::Dataset& d = this->ds(nome);
        // The datasets are still open from the loop above and stand on a row, which Edit needs.
        // Nothing is changed, yet the post moves Estado from 1 to 2.
        d.Edit();
        ASSERT_TRUE(d.Post());
        EXPECT_EQ(d.FieldByName("Estado").AsString(), u"2");
    }
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.ultimo().toStdString();
}

TYPED_TEST(DataModule, RegistrationDateOnlyWhileTheRegistrationsWindowAsksForIt)
{
    this->criar();
    db::Dataset& clientes = this->ds("TClientes");
    clientes.Insert();
    EXPECT_TRUE(clientes.FieldByName("Nascimento").IsNull());
    clientes.Cancel();
    // The same open dataset gives a different default after this switch, so the flag is read at
    // each insert and not once at creation.
    this->dm->DataCadastroClienteAutomatico = true;
    clientes.Insert();
    EXPECT_EQ(clientes.FieldByName("Nascimento").AsDate(), QDate::currentDate());
    clientes.Cancel();
}

TYPED_TEST(DataModule, ClientCityComesFromTheMunicipality)
{
    this->inserir("MunicipiosIBGE", {{"IBGECidade", "3550308"}, {"Cidade", "São Paulo"}, {"UF", "SP"}});
    this->criar();
    db::Dataset& clientes = this->ds("TClientes");
    clientes.Insert();
    ValoresDaLinha v = this->clienteCompleto();
    // The typed name disagrees with the municipality code on purpose: the code decides, and the
    // post replaces "Sampa" with the name stored for 3550308.
    v["Cidade"] = "Sampa";
    v["IBGECidade"] = "3550308";
    this->preencher(clientes, v);
    ASSERT_TRUE(clientes.Post());
    EXPECT_EQ(clientes.FieldByName("Cidade").AsString(), u"São Paulo");
}

// The company, the clients and the suppliers: a new state takes the old
// city away, a city of another state is not saved, a city of the state is.
TYPED_TEST(DataModule, ACityBelongsToItsState)
{
    for (auto [codigo, cidade, uf] : {std::tuple{"3509502", "Campinas", "SP"}, std::tuple{"4106902", "Curitiba", "PR"},
                                      std::tuple{"3304557", "Rio de Janeiro", "RJ"}})
        this->inserir("MunicipiosIBGE", {{"IBGECidade", codigo}, {"Cidade", cidade}, {"UF", uf}});
    // The municipality field is named in each case because the suppliers' table spells it
    // IBGECIdade. The same steps then run on all three registers.
    struct Caso {
        const char* dataset;
        const char* tabela;
        const char* codigo;   // the field of the municipality code
        ValoresDaLinha linha;
    };
    ValoresDaLinha cli = this->clienteCompleto();
    cli["Cliente"] = "00001";
    cli["CCorrente"] = "F";
    ValoresDaLinha forn = this->fornecedorCompleto();
    forn["Fornecedor"] = "00001";
    forn["Transportador"] = "F";
    const Caso casos[] = {
        {"TEmpresa", "Cad_Empresa", "IBGECidade", {{"RazaoSocial", "Transportes Boa Viagem"}}},
        {"TClientes", "Cad_Clientes", "IBGECidade", cli},
        {"TFornecedores", "Cad_Fornecedores", "IBGECIdade", forn},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dataset);
        ValoresDaLinha linha = c.linha;
        linha["UF"] = "SP";
        // The row goes in by direct SQL with a city that agrees with its state, so the module
        // starts from a consistent record.
        linha[QLatin1String(c.codigo)] = "3509502";
        linha["Cidade"] = "Campinas";
        this->inserir(QLatin1String(c.tabela), linha);
        this->criar();
        db::Dataset& d = this->ds(c.dataset);
        ASSERT_FALSE(d.IsEmpty());
        const QString codigo = QLatin1String(c.codigo);

        // The state changes: Campinas goes with SP.
        d.Edit();
        d.FieldByName("UF").SetAsString(QStringLiteral("PR"));
        // Both city fields are emptied as soon as UF changes, before any post, so the user sees at
        // once that a city has to be chosen again.
        EXPECT_TRUE(d.FieldByName(codigo).IsNull());
        EXPECT_TRUE(d.FieldByName("Cidade").IsNull());
        ASSERT_TRUE(d.Post()) << this->respostas.ultimo().toStdString();
        EXPECT_TRUE(this->valor(QStringLiteral("SELECT %1 FROM %2").arg(codigo, QLatin1String(c.tabela))).isNull());

        // A code of another state, as an older row or another writer holds it.
        this->respostas.limpar();
        d.Edit();
        // Setting the code alone is accepted at this point; the comparison with the state comes at
        // the post. 3304557 belongs to RJ while the row now says PR.
        d.FieldByName(codigo).SetAsString(QStringLiteral("3304557"));
        EXPECT_FALSE(d.Post());
        EXPECT_EQ(this->respostas.ultimo(),
                  u"A cidade escolhida é de RJ, não da UF PR: escolha a cidade de novo.");
        // The dataset stays in Edit, so the rest of what was typed is not lost and the city can be
        // corrected.
        EXPECT_EQ(d.state(), db::State::Edit);
        d.Cancel();

        // A city of the state is kept; the same state again keeps it.
        d.Edit();
        d.FieldByName(codigo).SetAsString(QStringLiteral("4106902"));
        // Writing PR over PR is no change of state, so the code set on the line before has to
        // survive it.
        d.FieldByName("UF").SetAsString(QStringLiteral("PR"));
        EXPECT_EQ(d.FieldByName(codigo).AsString(), u"4106902");
        ASSERT_TRUE(d.Post()) << this->respostas.ultimo().toStdString();
        // The trim keeps the comparison equal should a back-end hand the code back padded with
        // blanks.
        EXPECT_EQ(this->valor(QStringLiteral("SELECT %1 FROM %2").arg(codigo, QLatin1String(c.tabela))).toString().trimmed(),
                  u"4106902");
        this->dm.reset();
    }
}

// ---------------------------------------------------------------- refusals

TYPED_TEST(DataModule, RequiredFields)
{
    // A case is a complete row (base) with a few fields overwritten (mudar), so that the post can
    // fail for one reason only. The exact message tells which check refused.
    struct Caso {
        const char* nome;
        const char* dataset;
        ValoresDaLinha base;
        ValoresDaLinha mudar;
        Ajuste ini;
        int perfil;
        const char* mensagem;   // empty: accepted
    };
    const ValoresDaLinha cli = this->clienteCompleto(), forn = this->fornecedorCompleto(), prod = this->produtoCompleto();
    // Lifts the tax number requirement. For clients the case that uses it also drops the state
    // registration; for suppliers the registration stays required.
    const Ajuste semCNPJ = [](config::AjustesInstalacao& a) { a.CNPJObrigatorio = QStringLiteral("Não"); };
    // Blank counts as missing in several forms: NULL, an empty text, a single space and a mask
    // holding only its punctuation. The exceptions are cases too: state EX needs no tax number, a
    // person (Tipo F) needs no state registration, and profile 81 needs no maker for a product.
    const std::vector<Caso> casos = {
        {"complete client", "TClientes", cli, {}, {}, 0, ""},
        {"client without name", "TClientes", cli, {{"Nome", " "}}, {}, 0, "O nome do cliente precisa ser informado."},
        {"client without tax number", "TClientes", cli, {{"CGC", QVariant()}}, {}, 0,
         "O CNPJ do cliente precisa ser informado."},
        {"tax number left as the empty mask", "TClientes", cli, {{"CGC", "  .   .   /    -  "}}, {}, 0,
         "O CNPJ do cliente precisa ser informado."},
        {"client abroad without tax number", "TClientes", cli, {{"CGC", QVariant()}, {"UF", "EX"}}, {}, 0, ""},
        {"tax number not required", "TClientes", cli, {{"CGC", QVariant()}, {"Inscricao", QVariant()}}, semCNPJ, 0, ""},
        {"company without state registration", "TClientes", cli, {{"Inscricao", QVariant()}}, {}, 0,
         "A Inscrição do cliente precisa ser informada."},
        {"person without state registration is exempt", "TClientes", cli,
         {{"Inscricao", QVariant()}, {"Tipo", "F"}, {"CGC", "123.456.789-09"}}, {}, 0, ""},
        {"client without phone", "TClientes", cli, {{"Fone", ""}}, {}, 0, "O telefone do cliente precisa ser informado."},
        {"client without address", "TClientes", cli, {{"Endereco", ""}}, {}, 0, "O endereço do cliente precisa ser informado."},
        {"client without state", "TClientes", cli, {{"UF", ""}}, {}, 0, "A UF do cliente precisa ser informada."},
        {"client without e-mail", "TClientes", cli, {{"EMail", QVariant()}}, {}, 0, "O EMail do cliente não é válido."},
        {"client e-mail without @", "TClientes", cli, {{"EMail", "alfa.exemplo"}}, {}, 0, "O EMail do cliente não é válido."},
        {"complete supplier", "TFornecedores", forn, {}, {}, 0, ""},
        {"supplier without name", "TFornecedores", forn, {{"RazaoSocial", ""}}, {}, 0,
         "A razão social do Fornecedor precisa ser informado."},
        {"supplier without tax number", "TFornecedores", forn, {{"CGC", ""}}, {}, 0, "O CNPJ do Fornecedor precisa ser informado."},
        {"supplier without tax number, not required", "TFornecedores", forn, {{"CGC", ""}}, semCNPJ, 0, ""},
        {"supplier without state registration, whatever the option", "TFornecedores", forn, {{"Inscricao", ""}},
         semCNPJ, 0, "A Inscrição do Fornecedor precisa ser informada."},
        {"supplier without phone", "TFornecedores", forn, {{"Fone", ""}}, {}, 0, "O telefone do Fornecedor precisa ser informado."},
        {"supplier without address", "TFornecedores", forn, {{"Endereco", ""}}, {}, 0, "O endereço do Fornecedor precisa ser informado."},
        {"supplier without state", "TFornecedores", forn, {{"UF", ""}}, {}, 0, "A UF do Fornecedor precisa ser informada."},
        {"complete product", "TProdutos", prod, {}, {}, 0, ""},
        {"product without maker", "TProdutos", prod, {{"Codigo", ""}}, {}, 0, "Fabricante é um campo obrigatório"},
        {"product without maker, profile 81", "TProdutos", prod, {{"Codigo", ""}}, {}, 81, ""},
        {"product without group", "TProdutos", prod, {{"Grupo", ""}}, {}, 0, "Grupo é um campo obrigatório"},
        {"product without ST", "TProdutos", prod, {{"ST", ""}}, {}, 0, "ST (situação tributária) é um campo obrigatório"},
        {"product without CF", "TProdutos", prod, {{"CF", ""}}, {}, 0, "CF (classificação fiscal) é um campo obrigatório"},
        {"product without unit", "TProdutos", prod, {{"Unidade", ""}}, {}, 0, "Unidade é um campo obrigatório"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"Cad_Clientes", "Cad_Fornecedores", "Cad_Produtos"})
            db::sql::exec(this->d, QStringLiteral("DELETE FROM ") + t);
        // The profile is set before the module is created, so that the creation step and the later
        // checks run under the same one.
        perfil::Iniciar(c.perfil);
        this->criar(c.ini);
        this->respostas.limpar();
        db::Dataset& d = this->ds(c.dataset);
        d.Insert();
        this->preencher(d, c.base);
        // The second call overwrites fields of the first; an invalid QVariant clears a field
        // instead of leaving it as it was.
        this->preencher(d, c.mudar);
        if (*c.mensagem) {
            EXPECT_FALSE(d.Post());
            EXPECT_EQ(this->respostas.ultimo(), QString::fromUtf8(c.mensagem));
            EXPECT_EQ(d.state(), db::State::Insert);   // the row stays with what was typed
            d.Cancel();
        } else {
            EXPECT_TRUE(d.Post()) << this->respostas.ultimo().toStdString();
        }
        this->dm.reset();
    }
}

TYPED_TEST(DataModule, PersonWithoutStateRegistrationIsStoredExempt)
{
    this->criar();
    db::Dataset& clientes = this->ds("TClientes");
    clientes.Insert();
    this->preencher(clientes, this->clienteCompleto());
    // The second fill turns the company into a person and clears the registration that the
    // complete client brought along.
    this->preencher(clientes, {{"Tipo", "F"}, {"Inscricao", QVariant()}});
    ASSERT_TRUE(clientes.Post());
    // The gap is filled when the row is posted, so the column holds the word ISENTO and not an
    // empty value.
    EXPECT_EQ(clientes.FieldByName("Inscricao").AsString(), u"ISENTO");
}

TYPED_TEST(DataModule, BulkEditsSkipTheClientChecksOnce)
{
    // This client has a name and little else, so an ordinary post is refused. That is what makes
    // the skipped checks visible.
    this->inserir("Cad_Clientes", {{"Cliente", "00001"}, {"CCorrente", "F"}, {"Nome", "Sem dados"}});
    this->criar();
    db::Dataset& clientes = this->ds("TClientes");
    this->dm->AlteracaoInterna = true;
    clientes.Edit();
    this->dm->AlteracaoInterna = true;   // bulk code sets it again before the post
    clientes.FieldByName("Observacoes").SetValue("curva A");
    EXPECT_TRUE(clientes.Post());
    // The post itself puts the flag back, so it covers one post and cannot silently disable the
    // checks for the user's next edit.
    EXPECT_FALSE(this->dm->AlteracaoInterna);
    EXPECT_TRUE(this->respostas.textos().isEmpty());
    clientes.Edit();
    EXPECT_FALSE(clientes.Post());
    // The same row without the flag: the name is present, so the tax number is the first thing
    // found missing.
    EXPECT_EQ(this->respostas.ultimo(), u"O CNPJ do cliente precisa ser informado.");
    clientes.Cancel();
}

TYPED_TEST(DataModule, ClientGroupWithoutDescriptionIsDroppedSilently)
{
    this->criar();
    db::Dataset& grupos = this->ds("TGruposClientes");
    grupos.Insert();
    EXPECT_FALSE(grupos.Post());
    // Unlike the refusals in RequiredFields, which keep the dataset in Insert with a message, this
    // one discards the row and goes back to Browse without telling the user.
    EXPECT_EQ(grupos.state(), db::State::Browse);
    EXPECT_EQ(this->contar("Cad_GruposClientes"), 0);
    EXPECT_TRUE(this->respostas.textos().isEmpty());
}

// ---------------------------------------------------------------- rights

TYPED_TEST(DataModule, RightIsCheckedAgainBeforeAPost)
{
    this->inserir("Cad_Clientes", {{"Cliente", "00001"}, {"CCorrente", "T"}, {"Nome", "Conta"}});
    this->criar();
    // The right is taken away when the module already exists; the checks below ask the source
    // again and see it.
    this->semDireito = {QStringLiteral("CC")};
    db::Dataset& cc = this->ds("TCCorrente");
    EXPECT_FALSE(this->dm->PodeAlterar(cc));
    EXPECT_TRUE(this->dm->PodeAlterar(this->ds("TClientes")));
    // The edit itself goes through without the right. It is the post that stops the change, so a
    // window that fails to consult PodeAlterar still cannot write.
    cc.Edit();
    cc.FieldByName("Nome").SetValue("Alterada");
    EXPECT_FALSE(cc.Post());
    EXPECT_EQ(this->respostas.ultimo(), direitos::MensagemSemPermissao);
    cc.Cancel();
    // Read by SQL, because the dataset could show the old name after the cancel even if the change
    // had been written.
    EXPECT_EQ(this->valor("SELECT Nome FROM Cad_Clientes WHERE Cliente = ?", {QStringLiteral("00001")}).toString(),
              u"Conta");
    // Special prices need both the clients' and the products' rights.
    this->semDireito = {QStringLiteral("CadProdutos")};
    // With the products' right missing and the clients' still there the answer is no: lacking one
    // of the two is enough.
    EXPECT_FALSE(this->dm->PodeAlterar(this->ds("TProdutoCliente")));
    EXPECT_EQ(this->dm->DireitosDe(this->ds("TFaturadores")), QList<Direito>{Direito::Recebimentos});
}

// A client's credit limit under profiles 6 and 9 is the administrator's,
// whoever posts it; elsewhere, and for the other fields, the clients' right.
TYPED_TEST(DataModule, UnderProfiles6And9OnlyTheAdministratorChangesACreditLimit)
{
    // The row is complete enough to pass the required-field checks, so a refused post can only
    // come from the rights.
    this->inserir("Cad_Clientes", {{"Cliente", "00001"}, {"CCorrente", "F"}, {"Nome", "ALFA"}, {"Tipo", "F"},
                                   {"CGC", "123.456.789-09"}, {"Fone", "1133334444"}, {"Endereco", "RUA UM"},
                                   {"UF", "SP"}, {"EMail", "a@b.com"}, {"Limite", 100}});
    this->criar();
    db::Dataset& clientes = this->ds("TClientes");
    const auto limite = [&] { return this->valor("SELECT Limite FROM Cad_Clientes WHERE Cliente = '00001'").toString(); };
    struct Caso {
        int perfil;
        bool administrador;
        const char* campo;
        bool grava;
    };
    // The limit is closed to others under profiles 6 and 9 and open under 0, and under 6 the name
    // can still be changed without being the administrator.
    const Caso casos[] = {
        {6, false, "Limite", false}, {9, false, "Limite", false}, {6, true, "Limite", true},
        {0, false, "Limite", true},  {6, false, "Nome", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.perfil << " " << c.administrador << " " << c.campo);
        perfil::Iniciar(c.perfil);
        // The administrator is simply a user with no denied column; for the others just that one
        // right is missing and the rest stay.
        this->semDireito = c.administrador ? QStringList{} : QStringList{QStringLiteral("Administrador")};
        this->respostas.limpar();
        const QString antes = limite();
        clientes.Edit();
        if (QLatin1String(c.campo) == u"Limite") clientes.FieldByName("Limite").SetValue(QStringLiteral("250"));
        else clientes.FieldByName("Nome").SetValue(QStringLiteral("ALFA BETA"));
        EXPECT_EQ(clientes.Post(), c.grava);
        if (!c.grava) {
            EXPECT_EQ(this->respostas.ultimo(), direitos::MensagemSemPermissao);
            EXPECT_EQ(limite(), antes);
            clientes.Cancel();
        }
        // The limit goes back to 100 by direct SQL after a successful change. Otherwise the next
        // case would write 250 over 250 and there would be no change for the rule to judge.
        if (c.grava && QLatin1String(c.campo) == u"Limite") this->exec("UPDATE Cad_Clientes SET Limite = 100");
        // Loads the restored row, since the open dataset still holds the values of the case that
        // has just run.
        clientes.Refresh();
    }
    perfil::Iniciar(0);
}

// ---------------------------------------------------------------- masks

TYPED_TEST(DataModule, TaxNumberMasksFollowThePersonType)
{
    this->inserir("Cad_Clientes", {{"Cliente", "00001"}, {"CCorrente", "F"}, {"Tipo", "F"}});
    this->inserir("Cad_Clientes", {{"Cliente", "00002"}, {"CCorrente", "F"}, {"Tipo", "X"}});
    this->inserir("Cad_Fornecedores", {{"Fornecedor", "00001"}, {"Transportador", "F"}, {"Tipo", "F"}});
    this->criar();
    db::Dataset& clientes = this->ds("TClientes");
    // The mask follows the row the dataset stands on: the first client is a person, so it already
    // shows the CPF mask without any edit.
    EXPECT_EQ(this->dm->MascaraCGCClientes, regras::MascaraCPF);
    clientes.Next();   // type "X" leaves the mask
    EXPECT_EQ(this->dm->MascaraCGCClientes, regras::MascaraCPF);
    clientes.Edit();
    // Changing the type in the edit buffer switches the mask at once, without waiting for the
    // post.
    clientes.FieldByName("Tipo").SetValue("J");
    EXPECT_EQ(this->dm->MascaraCGCClientes, regras::MascaraCNPJ);
    clientes.Cancel();
    EXPECT_EQ(this->dm->MascaraCGCFornecedores, regras::MascaraCPF);

    db::Dataset& vendedores = this->ds("TVendedores");
    // Sellers have a CPF mask constant of their own, while a company among them gets the same CNPJ
    // mask as a client.
    EXPECT_EQ(this->dm->MascaraCPFVendedores, regras::MascaraCPFVendedor);
    vendedores.Insert();
    vendedores.FieldByName("Tipo").SetValue("J");
    EXPECT_EQ(this->dm->MascaraCPFVendedores, regras::MascaraCNPJ);
    vendedores.Cancel();
    // The old module goes before the profile changes: the masks below are those a module starts
    // with when it is created under the new profile.
    this->dm.reset();

    // Profile 14 types clients' tax numbers free; profile 8 the suppliers'
    // until a supplier of a known type shows.
    perfil::Iniciar(14);
    this->criar();
    this->ds("TClientes");
    EXPECT_TRUE(this->dm->SemMascaraCNPJ);
    // The client shown is a person, yet the mask is not switched to CPF as it was under profile 0.
    EXPECT_EQ(this->dm->MascaraCGCClientes, regras::MascaraCNPJ);
    this->dm.reset();
    perfil::Iniciar(8);
    this->criar();
    EXPECT_FALSE(this->dm->SemMascaraCNPJ);
    EXPECT_TRUE(this->dm->MascaraCGCFornecedores.isEmpty());
    // Moving to the first supplier, of type F, gives the mask that was empty after creation.
    this->ds("TFornecedores").First();
    EXPECT_EQ(this->dm->MascaraCGCFornecedores, regras::MascaraCPF);
}

// ---------------------------------------------------------------- deletion checks

TYPED_TEST(DataModule, DeletionChecks)
{
    // A case pairs one register row with the rows that refer to it, the answer given to the
    // question and what has to follow: question asked or not, refusal text, and whether the row is
    // gone.
    struct Caso {
        const char* nome;
        const char* dataset;
        std::pair<QString, ValoresDaLinha> linha;                    // the register row
        std::vector<std::pair<QString, ValoresDaLinha>> uso;         // rows that use it
        ui::Botao resposta;
        bool pergunta;                                        // "Deseja excluir?" shown
        const char* mensagem;                                 // refusal; empty: none
        bool excluida;
    };
    using B = ui::Botao;
    const auto cliente = std::make_pair(QStringLiteral("Cad_Clientes"), ValoresDaLinha{{"Cliente", "00001"}, {"CCorrente", "F"}});
    const auto faturador = std::make_pair(QStringLiteral("Cad_Faturadores"), ValoresDaLinha{{"Faturador", "03"}});
    const auto produto = std::make_pair(QStringLiteral("Cad_Produtos"), ValoresDaLinha{{"Produto", "P1"}, {"Servico", "F"}});
    const auto operacao = std::make_pair(QStringLiteral("Operacoes"), ValoresDaLinha{{"Operacao", "05"}});
    // Builds the row for an account number, since the cases differ only in that number.
    const auto conta = [](const char* c) { return std::make_pair(QStringLiteral("Despesas"), ValoresDaLinha{{"Despesa", c}}); };
    const std::vector<Caso> casos = {
        {"unused client", "TClientes", cliente, {}, B::Sim, true, "", true},
        {"answer no", "TClientes", cliente, {}, B::Nao, true, "", false},
        {"client whose only title is cancelled", "TClientes", cliente,
         {{"CAReceber", {{"Cliente", "00001"}, {"Cancelado", "T"}, {"Valor", 10}}}}, B::Sim, true,
         "Não é possível excluir clientes com títulos em CAR.", false},
        {"payment method of receivable titles", "TFaturadores", faturador,
         {{"CAReceber", {{"Tipo", "03"}, {"Valor", 10}}}}, B::Sim, true,
         "Não é possível excluir Recebimento com títulos em CAR.", false},
        {"payment method of payable titles only", "TFaturadores", faturador,
         {{"CAPagar", {{"Tipo", "03"}, {"Valor", 10}}}}, B::Sim, true,
         "Não é possível excluir Recebimento com títulos em CAP.", false},
        {"unused payment method", "TFaturadores", faturador, {{"CAPagar", {{"Tipo", "04"}}}}, B::Sim, true, "", true},
        {"product whose only movement is cancelled", "TProdutos", produto,
         {{"Estoque", {{"Produto", "P1"}, {"Cancelado", "T"}, {"Quantidade", 1.0}}}}, B::Sim, true,
         "Não é possível excluir produto com movimentação.", false},
        {"product moved under another code only", "TProdutos", produto,
         {{"Estoque", {{"Produto", "P10"}, {"Quantidade", 1.0}}}}, B::Sim, true, "", true},
        {"operation used by the cash book", "TOperacoes", operacao, {{"Caixa", {{"Operacao", "05"}, {"Valor", 1}}}},
         B::Sim, true, "Impossível excluir, em uso na tabela caixa.", false},
        {"balance-sheet account, not even asked", "TDespesas", conta("2.1.1"), {}, B::Sim, false,
         "Não é possível excluir contas do balanço patrimonial", false},
        {"account below the balance sheet", "TDespesas", conta("2.1.1.05"), {}, B::Sim, true, "", true},
        {"account used by the cash book", "TDespesas", conta("3.1"), {{"Caixa", {{"Despesa", "3.1"}, {"Valor", 1}}}},
         B::Sim, true, "Impossível excluir, em uso na tabela caixa.", false},
        // A service that documents' stock rows name is kept as well: they
        // would name nothing.
        {"service used by stock: refused by its reference", "TServicos",
         {QStringLiteral("Cad_Produtos"), {{"Produto", "S1"}, {"Servico", "T"}}},
         {{"Estoque", {{"Chave1", "00009"}, {"Produto", "S1"}, {"Quantidade", 1.0}}}}, B::Sim, true,
         "Não é possível excluir o código \"S1\" do cadastro Produtos: está em uso em Movimentação de estoque, Chave1 00009.", false},
        {"supplier: confirmation only", "TFornecedores",
         {QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00001"}, {"Transportador", "F"}}}, {}, B::Nao, true, "",
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both the registers and the tables that refer to them are emptied, so a row left by one
        // case cannot block the deletion in the next. It also keeps the count at the end to the
        // single row inserted here.
        for (const char* t : {"Cad_Clientes", "Cad_Faturadores", "Cad_Produtos", "Operacoes", "Despesas", "Cad_Fornecedores",
                              "CAReceber", "CAPagar", "Estoque", "Caixa"})
            db::sql::exec(this->d, QStringLiteral("DELETE FROM ") + t);
        this->inserir(c.linha.first, c.linha.second);
        for (const auto& [tabela, v] : c.uso) this->inserir(tabela, v);
        this->criar();
        this->respostas.limpar();
        // The answer is queued before the deletion, because the question is asked from within
        // Delete().
        this->respostas.responder(c.resposta);
        db::Dataset& d = this->ds(c.dataset);
        ASSERT_FALSE(d.IsEmpty());
        // A refusal of the register's references comes as the error a
        // window shows (ui::ExecutarAcao).
        bool apagou = false;
        QStringList vistos;
        try {
            // A refusal arrives in one of two ways: as a message with a false result, or as an
            // exception. The catch adds the exception's text to the recorded messages, so one
            // comparison serves both; apagou then keeps its false.
            apagou = d.Delete();
            vistos = this->respostas.textos();
        } catch (const ErroComMensagem& e) {
            vistos = this->respostas.textos();
            vistos << e.mensagem();
        }
        EXPECT_EQ(apagou, c.excluida);
        EXPECT_EQ(d.state(), db::State::Browse);
        QStringList esperado;
        // The order matters: the question comes first and the refusal after it, because the
        // references are checked only once the user has said yes.
        if (c.pergunta) esperado << regras::MensagemExcluir;
        if (*c.mensagem) esperado << QString::fromUtf8(c.mensagem);
        EXPECT_EQ(vistos, esperado);
        // Counts in the table itself, so a dataset that merely hid the row would not pass.
        EXPECT_EQ(this->contar(c.linha.first), c.excluida ? 0 : 1);
        this->dm.reset();
    }
}

TYPED_TEST(DataModule, BalanceSheetAccountsCannotBeEdited)
{
    this->inserir("Despesas", {{"Despesa", "2.1.1"}, {"Descricao", "Fornecedores"}});
    this->inserir("Despesas", {{"Despesa", "2.1.1.05"}, {"Descricao", "Fornecedor X"}});
    // The set-up made the system's own account "AU"; the test gives it
    // its own description.
    this->exec(QStringLiteral("DELETE FROM Despesas WHERE Despesa = 'AU'"));
    this->inserir("Despesas", {{"Despesa", "AU"}, {"Descricao", "Automático"}});
    this->criar();
    db::Dataset& contas = this->ds("TDespesas");
    ASSERT_TRUE(contas.Locate("Despesa", "2.1.1"));
    // The refusal comes from Edit itself, so the dataset never leaves Browse and there is nothing
    // to cancel, unlike the refusals that wait for the post.
    contas.Edit();
    EXPECT_EQ(contas.state(), db::State::Browse);
    EXPECT_EQ(this->respostas.ultimo(), u"Não é possível alterar contas do balanço patrimonial");
    ASSERT_TRUE(contas.Locate("Despesa", "2.1.1.05"));
    contas.Edit();
    EXPECT_EQ(contas.state(), db::State::Edit);
    contas.Cancel();
    EXPECT_FALSE(contas.Locate("Despesa", "AU"));   // the reserved account is not shown
}

// ---------------------------------------------------------------- start-up

TYPED_TEST(DataModule, SoldTitlesAlreadyDueAreSettledAtStartUp)
{
    const QDate hoje = QDate::currentDate();
    struct Titulo {
        const char* doc;
        QVariant venda, vencimento;
        bool baixado;
    };
    // A title is settled only if it has a credit sale date and fell due before today. Yesterday's
    // qualifies, the one due today waits, and the one without a sale date is left alone.
    const std::vector<Titulo> titulos = {
        {"vencido", hoje.addDays(-30), hoje.addDays(-1), true},
        {"vence hoje", hoje.addDays(-30), hoje, false},
        {"sem venda", QVariant(), hoje.addDays(-1), false},
    };
    const Ajuste desligada = [](config::AjustesInstalacao& a) { a.BaixaAutomaticaTitulosVendidos = QStringLiteral("Não"); };
    // Runs the titles twice, first with the option off and then with the default settings, where
    // it is on. A null function stands for the defaults, so liga is true exactly in that second
    // pass.
    for (const Ajuste ini : {desligada, Ajuste(nullptr)}) {
        const bool liga = !ini;
        db::sql::exec(this->d, QStringLiteral("DELETE FROM CAReceber"));
        for (const Titulo& t : titulos)
            this->inserir("CAReceber", {{"Documento", t.doc}, {"Cliente", "00001"}, {"DataVendaCredito", t.venda},
                                        {"Vencimento", t.vencimento}, {"Valor", 100}});
        // The settlement is part of the creation step, so the titles have to be in the table
        // before this call.
        this->criar(ini);
        for (const Titulo& t : titulos) {
            SCOPED_TRACE(t.doc);
            const QVariant r = this->valor("SELECT Recebimento FROM CAReceber WHERE Documento = ?", {QString::fromUtf8(t.doc)});
            EXPECT_EQ(!r.isNull(), liga && t.baixado);
            if (liga && t.baixado) {
                // The receipt date written is the title's due date, not the day the program was
                // started.
                EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Date, r).toDate(), t.vencimento.toDate());
            }
        }
        this->dm.reset();
    }
}

TYPED_TEST(DataModule, BadProductDigitsStopTheCreationStep)
{
    this->criar([](config::AjustesInstalacao& a) { a.ProdutosDigito = QStringLiteral("quatro"); });
    // The message has to name the setting, so that the user knows which entry to correct; "quatro"
    // cannot be read as a number of digits.
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("ProdutosDigito")));
    EXPECT_FALSE(this->dm->QCAR.Active());          // later steps skipped
    EXPECT_TRUE(this->dm->TProdutos.Active());      // the datasets are there
}

// ---------------------------------------------------------------- lookups

TYPED_TEST(DataModule, AggregatesOfTheRowsShown)
{
    this->inserir("Cad_Clientes", {{"Cliente", "00001"}, {"CCorrente", "F"}});
    this->inserir("Cad_Clientes", {{"Cliente", "00002"}, {"CCorrente", "F"}});
    const QDate d0(2024, 3, 1);
    // One row of receivables: a null recebimento means still open, and cancelado "T" takes the
    // title out of the sums.
    struct T { const char* cli; int valor; QVariant recebimento; const char* cancelado; QDate emissao; };
    for (const T& t : std::vector<T>{{"00001", 100, QVariant(), "F", d0},
                                     {"00001", 50, QVariant(), "F", d0.addDays(5)},
                                     {"00001", 70, d0, "F", d0},
                                     {"00001", 30, QVariant(), "T", d0.addDays(9)},
                                     {"00002", 10, QVariant(), "F", d0}})
        this->inserir("CAReceber", {{"Cliente", t.cli}, {"Valor", t.valor}, {"Recebimento", t.recebimento},
                                    {"Cancelado", t.cancelado}, {"Emissao", t.emissao}});
    this->inserir("Cad_Produtos", {{"Produto", "P1"}, {"Servico", "F"}});
    this->inserir("Estoque", {{"Produto", "P1"}, {"Quantidade", 10.0}, {"Cancelado", "F"}});
    this->inserir("Estoque", {{"Produto", "P1"}, {"Quantidade", -3.0}});   // no value given: live
    this->inserir("Estoque", {{"Produto", "P1"}, {"Quantidade", -5.0}, {"Cancelado", "T"}});
    this->criar();
    db::Dataset& clientes = this->ds("TClientes");
    // 100 and 50 are open; the 70 already received and the cancelled 30 are left out, which gives
    // 150. CAR2 is the latest issue date among those same titles, so the cancelled one, four days
    // later, does not count.
    EXPECT_EQ(clientes.FieldByName("CAR").AsCurrency(), Currency::fromInt(150));
    EXPECT_EQ(clientes.FieldByName("CAR2").AsDate(), d0.addDays(5));
    // The aggregates belong to the row shown: moving to client 00002 gives its own 10.
    clientes.Next();
    EXPECT_EQ(clientes.FieldByName("CAR").AsCurrency(), Currency::fromInt(10));
    // 10 less 3 is 7. The cancelled -5 is skipped, while the row whose Cancelado was never given
    // counts like a live one.
    EXPECT_DOUBLE_EQ(this->ds("TProdutos").FieldByName("Estoque").AsFloat(), 7.0);
}

}

namespace {

TYPED_TEST(DataModule, StockOfTheProductsShownIsReadOncePerWindow)
{
    for (const char* p : {"P1", "P2", "P3"}) this->inserir("Cad_Produtos", {{"Produto", p}, {"Servico", "F"}});
    this->inserir("Estoque", {{"Produto", "P1"}, {"Quantidade", 4.0}, {"Unidade", 2.0}});
    this->inserir("Estoque", {{"Produto", "P3"}, {"Quantidade", -1.5}});
    this->inserir("Estoque", {{"Produto", "P3"}, {"Quantidade", 9.0}, {"Cancelado", "T"}});
    this->criar();
    // Walks the products from first to last and writes each as code=stock. The ds() call reopens
    // the dataset when it was closed, which the second walk relies on.
    auto estoques = [this] {
        QStringList r;
        db::Dataset& p = this->ds("TProdutos");
        for (p.First(); !p.Eof(); p.Next())
            r << p.FieldByName("Produto").AsString() + u'=' + p.FieldByName("Estoque").AsString();
        return r;
    };
    // A product without rows shows no stock.
    EXPECT_EQ(estoques(), (QStringList{"P1=4", "P2=", "P3=-1.5"}));

    // The products of the window are asked for together, and their totals
    // come from that one read.
    QList<QStringList> pedidos;
    // Replaces only the read for many products at once and records the codes each call asks for.
    // It answers 100 for all of them, a figure found nowhere in the table, so the source of a
    // total can be told from its value. The single lookup at the end still reaches the real rows
    // and finds 4.
    this->dm->QEstoque.DefinirLeituraVarias([&](const QStringList& produtos) {
        pedidos << produtos;
        QHash<QString, QVariantList> r;
        for (const QString& p : produtos) r.insert(p, {p, 100.0, 1.0});
        return r;
    });
    // Closing makes the next walk load its window of rows again; the totals of the first walk
    // would otherwise hide whether the replaced read was used.
    this->ds("TProdutos").Close();
    EXPECT_EQ(estoques(), (QStringList{"P1=100", "P2=100", "P3=100"}));
    // Three products in one request: a read per product would have recorded three lists of one
    // code each.
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0], (QStringList{"P1", "P2", "P3"}));
    // A total read for a window is handed out once: a later lookup of the
    // same product reads it afresh.
    EXPECT_DOUBLE_EQ(this->dm->QEstoque.Lookup("Produto", "P1", "Estoque").toDouble(), 4.0);
}

}
