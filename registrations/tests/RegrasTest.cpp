// Rules of products, groups, prices, the company CNPJ and the clients'
// tax numbers, blocking and receivable figures.
#include "BancoCadastros.h"

#include "core/DigitosCPFCNPJ.h"
#include "core/Direitos.h"
#include "platform/db/Table.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "registrations/RegrasClientes.h"
#include "registrations/RegrasProdutos.h"

using namespace registrations;

namespace {

// Amounts are written with a decimal comma. The parsed result is used without a check, so the text
// must be a valid amount.
Currency C(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// A number is judged by its digits alone: points, strokes and spaces are dropped first, then no
// digits or only zeros count as empty, and a length other than 11 or 14 is wrong before the check
// digits are looked at.
TEST(DigitosCPFCNPJ, CasosDeCPFECNPJ)
{
    // Worked for 123456789: the weights 10 down to 2 give 210, which leaves 1 over 11 and so the
    // digit 0; the weights 11 down to 2, with that 0 included, give 255, which leaves 2 and so 11
    // - 2 = 9. The valid ending is 09, and the cases 00, 19 and 08 each spoil one of the two
    // digits.
    struct Caso {
        const char* texto;
        SituacaoCPFCNPJ esperado;
    } casos[] = {
        {"12345678909", SituacaoCPFCNPJ::Valido},
        {"123.456.789-09", SituacaoCPFCNPJ::Valido},
        {"12345678900", SituacaoCPFCNPJ::DigitosErrados},
        {"12345678919", SituacaoCPFCNPJ::DigitosErrados},
        {"12345678908", SituacaoCPFCNPJ::DigitosErrados},
        {"11.222.333/0001-81", SituacaoCPFCNPJ::Valido},
        {"11222333000181", SituacaoCPFCNPJ::Valido},
        {"11222333000182", SituacaoCPFCNPJ::DigitosErrados},   // second digit wrong
        {"11222333000191", SituacaoCPFCNPJ::DigitosErrados},   // first digit wrong
        {"123456789012", SituacaoCPFCNPJ::TamanhoErrado},
        {"1234567890", SituacaoCPFCNPJ::TamanhoErrado},
        {"", SituacaoCPFCNPJ::Vazio},
        {"00.000.000/0000-00", SituacaoCPFCNPJ::Vazio},
        {"000.000.000-00", SituacaoCPFCNPJ::Vazio},
        {"  .   .   /    -  ", SituacaoCPFCNPJ::Vazio},
        {" 123.456.789-09 ", SituacaoCPFCNPJ::Valido},
        {"123.456.789-0", SituacaoCPFCNPJ::TamanhoErrado},
        {"11.222.333/0001-819", SituacaoCPFCNPJ::TamanhoErrado},   // one digit past the longest
        {"112223330001811122233300018", SituacaoCPFCNPJ::TamanhoErrado},
    };
    for (const Caso& c : casos) EXPECT_EQ(VerificarCPFCNPJ(QString::fromLatin1(c.texto)), c.esperado) << c.texto;
    // The last two digits passed in are ignored and replaced by the right ones, so a number ending
    // in 00 comes back complete.
    EXPECT_EQ(DigitosCPFCNPJ(QStringLiteral("12345678900")), QStringLiteral("12345678909"));
    EXPECT_EQ(DigitosCPFCNPJ(QStringLiteral("11222333000100")), QStringLiteral("11222333000181"));
    // Twelve digits fit neither kind of number, so there is nothing to complete.
    EXPECT_FALSE(DigitosCPFCNPJ(QStringLiteral("123456789012")).has_value());
}

TEST(Precos, IdealETabelas)
{
    // The rate is added on top of the cost: 10 + 10 × 25 / 100 = 12.50.
    EXPECT_EQ(PrecoIdeal(C("10"), 25), C("12,50"));
    EXPECT_EQ(PrecoIdeal(C("10"), 0), C("10"));
    // A negative percentage is a discount, worked by the same formula.
    EXPECT_EQ(PrecoComPercentual(C("100"), -10), C("90"));
    EXPECT_EQ(PrecoComPercentual(C("100"), 0), C("100"));
    EXPECT_EQ(PrecoComPercentual(C("33,33"), 10), C("36,66"));   // 36,663 to the cent
    EXPECT_EQ(PrecoComPercentual(C("33,35"), 10), C("36,68"));   // 36,685: a half cent to the even cent
    EXPECT_EQ(PrecoComPercentual(C("33,45"), 10), C("36,80"));   // 36,795 -> 36,80
    // A null source is accepted and yields percentages of zero, which leave a price unchanged.
    const auto zeros = PercentuaisTabelas(nullptr);
    for (const Exact& p : zeros) EXPECT_TRUE(p.isZero());
}

// The digits are counted, not the characters: "12.345678/000190" has 16 characters but 14 digits
// and is rewritten with full punctuation. A text that already has its 18 characters is left alone,
// which keeps the rewrite from happening twice.
TEST(CGCEmpresa, SoComQuatorzeDigitos)
{
    struct Caso {
        const char* cgc;
        const char* esperado;   // nullptr: left alone
    } casos[] = {
        {"12345678000190", "12.345.678/0001-90"},
        {"12.345678/000190", "12.345.678/0001-90"},
        {"12.345.678/0001-90", nullptr},   // 18 characters
        {"1234567800019", nullptr},        // 13 digits
        {"123456780001901", nullptr},      // 15 digits
        {"", nullptr},
        {"123.456.789-09", nullptr},       // a CPF
    };
    for (const Caso& c : casos) {
        // The result is an optional: empty means there is nothing to rewrite. Comparing an empty
        // optional with a text is simply unequal, so a missing result fails the check without
        // being dereferenced.
        const auto r = CGCEmpresaPontuado(QString::fromLatin1(c.cgc));
        if (c.esperado)
            EXPECT_EQ(r, QString::fromLatin1(c.esperado)) << c.cgc;
        else
            EXPECT_FALSE(r.has_value()) << c.cgc;
    }
}

// The base depends on the template parameter, so its members are reached through this->; a bare
// exec or valor would not be looked up there.
template <class B>
class RegrasBanco : public BancoCadastrosEm<B> {
protected:
    // The flags are fixed: not a service, in the price table and not on promotion. The group test
    // below relies on this "T" and "F" as its starting state.
    void produto(const QString& codigo, const QString& referencia, const QString& grupo = QStringLiteral("0001"))
    {
        this->exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Referencia, Grupo, Servico, Tabela, Promocao) "
                            "VALUES (?, ?, ?, ?, 'F', 'T', 'F')"),
             {codigo, QStringLiteral("Produto ") + codigo, referencia, grupo});
    }
};

// Each test of this suite is run once for every back-end type in the list, on a database of its
// own.
TYPED_TEST_SUITE(RegrasBanco, bancoteste::Todos);

// A product's reference field holds a list parted by " / ", and a match must be a whole entry of
// it. The product being edited is left out of the search, so keeping its own reference is no
// clash, while "XY" still clashes for "0001" because "0002" has it too.
TYPED_TEST(RegrasBanco, ReferenciaDeOutroProduto)
{
    this->produto(QStringLiteral("0001"), QStringLiteral("XY / AB / CD"));
    this->produto(QStringLiteral("0002"), QStringLiteral("ABC / XY"));
    this->produto(QStringLiteral("0003"), QStringLiteral("EF"));
    // Stored wildcards matter as much as typed ones: if this field served as a LIKE pattern, "G_"
    // would match the "GX" asked for below.
    this->produto(QStringLiteral("0004"), QStringLiteral("G_ / H%"));
    struct Caso {
        const char* referencia;
        const char* produto;
        bool usada;
    } casos[] = {
        {"AB", "0009", true},    // middle of another product's list
        {"XY", "0009", true},    // first of a list
        {"CD", "0009", true},    // last of a list
        {"EF", "0009", true},    // the whole field
        {"A", "0009", false},    // a part of a reference is not the reference
        {"AB", "0001", false},   // a product keeps its own references
        {"EF", "0003", false},
        {"XY", "0001", true},    // ... but not another product's
        {"GX", "0009", false},   // "_" and "%" typed are plain characters
        {"H%", "0009", true},
        {"", "0009", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ReferenciaUtilizada(this->d, QString::fromLatin1(c.referencia), QString::fromLatin1(c.produto)), c.usada)
            << c.referencia << " " << c.produto;
}

TYPED_TEST(RegrasBanco, MudancaDeCodigoLevaOEstoque)
{
    this->produto(QStringLiteral("0001"), {});
    this->produto(QStringLiteral("0002"), {});
    // Many rows of one product, against a single row of another, show that the rename reaches all
    // the stock of the old code and nothing else.
    for (int i = 0; i < 120; ++i)
        this->exec(QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Cancelado) VALUES ('0001', 1, 'F')"));
    this->exec(QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Cancelado) VALUES ('0002', 1, 'F')"));

    db::Table t(this->d, QStringLiteral("Cad_Produtos"));
    t.Open();
    ASSERT_TRUE(t.Locate(QStringLiteral("Produto"), QStringLiteral("0001")));
    t.Edit();
    t.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("0100"));
    // The field already holds the new code here, so the old one has to be passed in: it is what
    // the stock rows are still found by.
    ASSERT_TRUE(GravarProduto(t, QStringLiteral("0001")));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Produto = '0100'")).toInt(), 120);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Produto = '0001'")).toInt(), 0);

    // A new code that another product holds: the row is refused by the
    // key and the stock stays where it was.
    ASSERT_TRUE(t.Locate(QStringLiteral("Produto"), QStringLiteral("0100")));
    t.Edit();
    t.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("0002"));
    EXPECT_THROW(GravarProduto(t, QStringLiteral("0100")), db::Error);
    // The counts must be exactly those from before: 120 and 1. Had the stock been moved and kept,
    // "0002" would show 121 rows and the two products could no longer be told apart.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Produto = '0100'")).toInt(), 120);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Produto = '0002'")).toInt(), 1);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE Produto = '0100'")).toInt(), 1);
    // Drops the refused code from the edit, so that the next attempt starts from the stored row
    // "0100".
    t.Cancel();

    // A failing stock rename undoes the row as well.
    if (this->d.backend() == db::Backend::SQLite)
        this->exec(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON Estoque BEGIN SELECT RAISE(ABORT, 'travado'); END"));
    else
        this->exec(QStringLiteral("CREATE EXCEPTION travado 'travado'")),
            this->exec(QStringLiteral("CREATE TRIGGER falha FOR Estoque BEFORE UPDATE AS BEGIN EXCEPTION travado; END"));
    ASSERT_TRUE(t.Locate(QStringLiteral("Produto"), QStringLiteral("0100")));
    t.Edit();
    t.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("0200"));
    // Here the product row itself is acceptable and the trigger stops the stock update, so the
    // error comes from the other half of the save.
    EXPECT_THROW(GravarProduto(t, QStringLiteral("0100")), db::Error);
    // Neither code may be left halfway: the product and its stock are written as one unit, and a
    // failure in either restores both.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE Produto = '0200'")).toInt(), 0);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE Produto = '0100'")).toInt(), 1);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Produto = '0100'")).toInt(), 120);
    // The failed save also has to bring the table out of editing and back to the stored code; this
    // time the test does not cancel anything itself.
    EXPECT_EQ(t.state(), db::State::Browse);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Produto")).AsString(), QStringLiteral("0100"));
}

TYPED_TEST(RegrasBanco, GrupoLevaSeusFlagsAoGravar)
{
    this->exec(QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, Tabela, Promocao) VALUES ('0001', 'Peças', 'Sim', 'Não')"));
    this->exec(QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, Tabela, Promocao) VALUES ('0002', 'Outros', 'Sim', 'Não')"));
    // Two products in the edited group and one in another: the third must keep "TF" through all
    // the cases.
    this->produto(QStringLiteral("0001"), {}, QStringLiteral("0001"));
    this->produto(QStringLiteral("0002"), {}, QStringLiteral("0001"));
    this->produto(QStringLiteral("0003"), {}, QStringLiteral("0002"));
    // Gives one pair of letters per product in code order, the table flag and then the promotion
    // flag, such as "TF,TF,TF". The values are trimmed because a fixed-width column may return
    // them padded.
    auto tabelas = [&] {
        QStringList l;
        auto q = db::sql::exec(this->d, QStringLiteral("SELECT Tabela, Promocao FROM Cad_Produtos ORDER BY Produto"));
        while (q->next()) l << q->value(0).toString().trimmed() + q->value(1).toString().trimmed();
        return l.join(u',');
    };
    db::Table g(this->d, QStringLiteral("Cad_Grupos"));
    g.Open();
    ASSERT_TRUE(g.Locate(QStringLiteral("Grupo"), QStringLiteral("0001")));

    // The cases run in order on the same rows, each starting from what the one before left. In the
    // fourth the group's promotion turns to "Não" but the products keep "T". The fifth saves those
    // same values again, now with promotions allowed through, and the products still keep "T"
    // because the group has no change to pass on.
    struct Caso {
        const char* tabela;
        const char* promocao;
        bool gravar;
        bool semPromocao;
        const char* produtos;
    } casos[] = {
        {"Não", "Não", false, false, "TF,TF,TF"},   // cancelled edit: nothing reaches the products
        {"Não", "Não", true, false, "FF,FF,TF"},
        {"Sim", "Sim", true, false, "TT,TT,TF"},
        {"Sim", "Não", true, true, "TT,TT,TF"},     // profile 64: promotion flags stay
        {"Sim", "Não", true, false, "TT,TT,TF"},    // unchanged flags are not pushed again
    };
    for (const Caso& c : casos) {
        g.Edit();
        g.FieldByName(QStringLiteral("Tabela")).SetAsString(QString::fromUtf8(c.tabela));
        g.FieldByName(QStringLiteral("Promocao")).SetAsString(QString::fromUtf8(c.promocao));
        // The group holds "Sim" and "Não" while the products hold "T" and "F", so the save
        // translates the flags as it passes them on.
        if (c.gravar)
            EXPECT_TRUE(GravarGrupo(g, c.semPromocao).gravado);
        else
            g.Cancel();
        EXPECT_EQ(tabelas(), QString::fromLatin1(c.produtos)) << c.tabela << c.promocao << c.gravar;
    }
}

TYPED_TEST(RegrasBanco, CGCDaEmpresaReescritoUmaVez)
{
    this->exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CGC) VALUES ('Transportes', '12345678000190')"));
    db::Table e(this->d, QStringLiteral("Cad_Empresa"));
    e.Open();
    AjustarCGCEmpresa(e);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT CGC FROM Cad_Empresa")).toString(), QStringLiteral("12.345.678/0001-90"));
    // The second call meets the punctuated text and must leave the row alone; the Browse state
    // shows that no edit was left open.
    AjustarCGCEmpresa(e);
    EXPECT_EQ(e.state(), db::State::Browse);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT CGC FROM Cad_Empresa")).toString(), QStringLiteral("12.345.678/0001-90"));
}

// Adds to the registrations' database a rights source the test can steer and short ways to enter
// clients and receivable titles.
template <class B>
class Clientes : public BancoCadastrosEm<B> {
protected:
    void SetUp() override
    {
        BancoCadastrosEm<B>::SetUp();
        // The base may have skipped or failed, and its return does not end this method by itself.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // The list is consulted at each question, not copied, so a test can withdraw a right
        // halfway through.
        direitos::DefinirFonte([this](const QString& coluna) { return this->direitosNegados.contains(coluna) ? "F" : "T"; });
    }
    void TearDown() override
    {
        // The source captured this fixture, so it must be removed before the fixture goes away.
        direitos::DefinirFonte({});
        BancoCadastrosEm<B>::TearDown();
    }
    void cliente(const QString& codigo, const QString& cgc, const QString& limite = QStringLiteral("0"),
                 const QString& nome = {})
    {
        this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, CGC, CCorrente, Limite, Bloqueio) "
                            "VALUES (?, ?, ?, 'F', ?, 'F')"),
             {codigo, nome.isEmpty() ? QStringLiteral("Cliente ") + codigo : nome, cgc, limite.toDouble()});
    }
    // A received title takes its issue date as the receipt date; for an open one the receipt date
    // is null, which is what marks it as still owed.
    void titulo(const QString& cliente, double valor, const QString& emissao, bool recebido, bool cancelado)
    {
        this->exec(QStringLiteral("INSERT INTO CAReceber (Cliente, Valor, Emissao, Recebimento, Cancelado) VALUES (?, ?, ?, ?, ?)"),
             {cliente, valor, emissao, recebido ? QVariant(emissao) : QVariant(), cancelado ? "T" : "F"});
    }
    // Columns whose right is answered with "F"; empty at the start of each test, so everything is
    // allowed.
    QStringList direitosNegados;
};

TYPED_TEST_SUITE(Clientes, bancoteste::Todos);

// One client is stored with bare digits and the other with punctuation, and each is looked up in
// the opposite form, so neither the stored nor the typed format may decide the match. The client
// code passed in is excluded, which lets a client keep its own number.
TYPED_TEST(Clientes, MesmoCPFCNPJPelosDigitos)
{
    this->cliente(QStringLiteral("00001"), QStringLiteral("11222333000181"));
    this->cliente(QStringLiteral("00002"), QStringLiteral("123.456.789-09"));
    struct Caso {
        const char* cgc;
        const char* cliente;
        const char* achado;
    } casos[] = {
        {"11.222.333/0001-81", "00009", "00001"},
        {"11222333000181", "00009", "00001"},
        {"12345678909", "00009", "00002"},
        {"11222333000181", "00001", nullptr},   // itself
        {"11222333000182", "00009", nullptr},
    };
    for (const Caso& c : casos) {
        const auto r = ClienteComMesmoCPFCNPJ(this->d, QString::fromLatin1(c.cgc), QString::fromLatin1(c.cliente));
        if (c.achado)
            EXPECT_EQ(r, QString::fromLatin1(c.achado)) << c.cgc;
        else
            EXPECT_FALSE(r.has_value()) << c.cgc;
    }
}

// A duplicate found while a new client is being entered throws the new entry away and moves the
// table to the client who already has the number.
TYPED_TEST(Clientes, CGCDuplicadoNaInclusaoDescartaONovo)
{
    this->cliente(QStringLiteral("00001"), QStringLiteral("11222333000181"));
    db::Table t(this->d, QStringLiteral("Cad_Clientes"));
    t.Open();
    t.Insert();
    t.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("00002"));
    t.FieldByName(QStringLiteral("CGC")).SetAsString(QStringLiteral("11.222.333/0001-81"));
    RespostasRoteirizadas r;
    // The last argument is the number the client had before; a new one has none.
    EXPECT_EQ(ConferirCGCCliente(t, this->d, true, {}), SaidaCGC::Duplicado);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Cliente já cadastrado")});
    EXPECT_EQ(t.state(), db::State::Browse);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Cliente")).AsString(), QStringLiteral("00001"));
    // Still one row: the unfinished "00002" was never posted.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Cad_Clientes")).toInt(), 1);
}

// When an existing client is changed, a duplicate must cost neither record: the number returns to
// the old one, the other changes are saved, and the cursor goes to the client who holds the
// number.
TYPED_TEST(Clientes, CGCDuplicadoNaAlteracaoNuncaExcluiOExistente)
{
    this->cliente(QStringLiteral("00001"), QStringLiteral("11222333000181"));
    this->cliente(QStringLiteral("00002"), QStringLiteral("123.456.789-09"));
    db::Table t(this->d, QStringLiteral("Cad_Clientes"));
    t.Open();
    ASSERT_TRUE(t.Locate(QStringLiteral("Cliente"), QStringLiteral("00002")));
    t.Edit();
    t.FieldByName(QStringLiteral("Fone")).SetAsString(QStringLiteral("3333-4444"));
    t.FieldByName(QStringLiteral("CGC")).SetAsString(QStringLiteral("11222333000181"));
    RespostasRoteirizadas r;
    r.padrao(ui::Botao::Sim);   // a deletion question, were one asked, would be answered yes
    // The old number is handed over because the field already contains the duplicate one.
    EXPECT_EQ(ConferirCGCCliente(t, this->d, true, QStringLiteral("123.456.789-09")), SaidaCGC::Duplicado);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Cliente já cadastrado")});
    EXPECT_EQ(this->valor(QStringLiteral("SELECT CGC FROM Cad_Clientes WHERE Cliente = '00002'")).toString(),
              QStringLiteral("123.456.789-09"));
    // The phone typed in the same edit is kept, so only the number was taken back and the edit was
    // posted, not cancelled.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Fone FROM Cad_Clientes WHERE Cliente = '00002'")).toString(),
              QStringLiteral("3333-4444"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Cliente")).AsString(), QStringLiteral("00001"));
}

// An empty or all-zero number is accepted, since a client need not have one. A wrong check digit
// and a wrong length get the same message.
TYPED_TEST(Clientes, ConferenciaDoCGC)
{
    this->cliente(QStringLiteral("00001"), QStringLiteral("11222333000181"));
    db::Table t(this->d, QStringLiteral("Cad_Clientes"));
    t.Open();
    struct Caso {
        const char* cgc;
        bool buscar;
        SaidaCGC saida;
        const char* mensagem;
    } casos[] = {
        {"", true, SaidaCGC::Aceito, nullptr},
        {"00.000.000/0000-00", true, SaidaCGC::Aceito, nullptr},
        {"123.456.789-09", true, SaidaCGC::Aceito, nullptr},
        {"123.456.789-00", true, SaidaCGC::Invalido, "CPF/CNPJ inválido"},
        {"123456789012", true, SaidaCGC::Invalido, "CPF/CNPJ inválido"},
        {"11222333000181", false, SaidaCGC::Aceito, nullptr},   // profile 82: no duplicate search
    };
    // Each case opens its own insert and cancels it, so no row is stored and the cases do not
    // affect one another.
    for (const Caso& c : casos) {
        t.Insert();
        t.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("00002"));
        t.FieldByName(QStringLiteral("CGC")).SetAsString(QString::fromLatin1(c.cgc));
        RespostasRoteirizadas r;
        EXPECT_EQ(ConferirCGCCliente(t, this->d, c.buscar, {}), c.saida) << c.cgc;
        // With no message expected the last text must be empty, so an accepted number has to pass
        // silently.
        EXPECT_EQ(r.ultimo(), c.mensagem ? QString::fromUtf8(c.mensagem) : QString()) << c.cgc;
        // The insert stays open even after a refusal, so what was typed is not lost and the number
        // can be corrected.
        EXPECT_EQ(t.state(), db::State::Insert) << c.cgc;
        t.Cancel();
    }
}

TYPED_TEST(Clientes, BloqueioAlternaEPedeDireito)
{
    this->cliente(QStringLiteral("00001"), {});
    db::Table t(this->d, QStringLiteral("Cad_Clientes"));
    t.Open();
    RespostasRoteirizadas r;
    // The second argument picks what is switched: false the client's own block, true that of the
    // current account. Each call reverses the present state, posts it and reports the new one.
    EXPECT_TRUE(AlternarBloqueio(t, false));
    EXPECT_EQ(r.ultimo(), QStringLiteral("Cliente inativado com sucesso"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Bloqueio FROM Cad_Clientes")).toString(), QStringLiteral("T"));
    EXPECT_TRUE(AlternarBloqueio(t, false));
    EXPECT_EQ(r.ultimo(), QStringLiteral("Cliente ativado com sucesso"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Bloqueio FROM Cad_Clientes")).toString(), QStringLiteral("F"));
    EXPECT_TRUE(AlternarBloqueio(t, true));
    EXPECT_EQ(r.ultimo(), QStringLiteral("Conta corrente bloqueada com sucesso"));
    EXPECT_TRUE(AlternarBloqueio(t, true));
    EXPECT_EQ(r.ultimo(), QStringLiteral("Conta corrente desbloqueada com sucesso"));

    // Denied only now, after the same calls have succeeded, so the refusal can come from nothing
    // but the missing right.
    this->direitosNegados << direitos::Coluna(Direito::LiberarBloqueio);
    EXPECT_FALSE(AlternarBloqueio(t, false));
    EXPECT_EQ(r.ultimo(), direitos::MensagemSemPermissao);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Bloqueio FROM Cad_Clientes")).toString(), QStringLiteral("F"));
    // A refused call may not leave the row in editing.
    EXPECT_EQ(t.state(), db::State::Browse);
}

// The balance is the credit limit less the open titles, and the date is that of the newest title.
// Received titles count for the date but not for the debt; cancelled ones count for neither.
TYPED_TEST(Clientes, SaldoEUltimoTitulo)
{
    this->cliente(QStringLiteral("00001"), {}, QStringLiteral("1000"));
    this->cliente(QStringLiteral("00002"), {}, QStringLiteral("500"));
    this->cliente(QStringLiteral("00003"), {}, QStringLiteral("0"));
    this->titulo(QStringLiteral("00001"), 100, QStringLiteral("2024-03-01"), false, false);
    this->titulo(QStringLiteral("00001"), 50.25, QStringLiteral("2024-05-10"), false, false);
    this->titulo(QStringLiteral("00001"), 70, QStringLiteral("2024-06-01"), true, false);    // received: newest title, no debt
    this->titulo(QStringLiteral("00001"), 999, QStringLiteral("2024-07-01"), false, true);   // cancelled: ignored
    this->titulo(QStringLiteral("00003"), 30, QStringLiteral("2023-01-02"), false, true);

    // Declared before the table, whose handler refers to it, so it is still alive when the table
    // is destroyed.
    CalculoClientes calculo(this->d);
    db::Table t(this->d, QStringLiteral("Cad_Clientes"));
    // The calculated fields and their handler must be in place before Open, because the values are
    // worked out as the rows are read.
    t.AddCalculatedField(QStringLiteral("SaldoCAR"), db::FieldType::Money);
    t.AddCalculatedField(QStringLiteral("CAR3"), db::FieldType::DateTime);
    t.OnCalcFields = [&](db::Dataset& ds) { calculo.Calcular(ds); };
    t.Open();
    EXPECT_EQ(calculo.Consultas(), 1);   // the rows read together share one statement
    // For "00001", 1000 - 100 - 50.25 = 849.75, and the received title of June gives the date, not
    // the cancelled one of July. A client with no title that counts gets the fixed date 2009-08-01
    // in place of an empty one.
    struct Caso {
        const char* cliente;
        const char* saldo;
        QDate ultima;
    } casos[] = {
        {"00001", "849,75", QDate(2024, 6, 1)},
        {"00002", "500", QDate(2009, 8, 1)},
        {"00003", "0", QDate(2009, 8, 1)},   // only a cancelled title
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(t.Locate(QStringLiteral("Cliente"), QString::fromLatin1(c.cliente)));
        EXPECT_EQ(t.FieldByName(QStringLiteral("SaldoCAR")).AsCurrency(), C(c.saldo)) << c.cliente;
        EXPECT_EQ(t.FieldByName(QStringLiteral("CAR3")).AsDate(), c.ultima) << c.cliente;
    }
}

}
