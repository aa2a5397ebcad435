// What the lookups and registers ask of the database, on SQLite and on
// Firebird: bound LIKE patterns with their escape, the client filter and
// orders, the synthetic forecasts written back, the bank operation columns.
#include "BancoCadastros.h"
#include "registrations/Localizar.h"
#include "registrations/PrevisaoSinteticas.h"
#include "registrations/UClientes.h"
#include "platform/db/Query.h"
#include "platform/testsupport/Janelas.h"

#include <QLineEdit>
#include <QTest>
#include <string>
#include <utility>

namespace {

template <class B>
class NosBancosConsultas : public BancoCadastrosEm<B> {
protected:
    // Collects one field from all rows in the order of the dataset, so a comparison checks order
    // as well as content. The cursor is left at the end.
    QStringList linhas(db::Dataset& q, const char* campo)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) r << q.FieldByName(QLatin1String(campo)).AsString();
        return r;
    }
};

TYPED_TEST_SUITE(NosBancosConsultas, bancoteste::Todos);

// Three clients must never turn up: the reserved code 0000, the blocked 0004 and the internal
// account 0005. The last two have the phone "1234", so the phone search would show them if the
// filter were lost.
TYPED_TEST(NosBancosConsultas, ClientLookupSearchesWithBoundPatterns)
{
    const struct { const char* cod; const char* nome; const char* fone; const char* cc; const char* bloq; } clientes[] = {
        {"0000", "Reservado", "", "F", "F"},           {"0001", "Zeta 50% Ltda", "(11) 5555-1234", "F", "F"},
        {"0002", "Alfa D'Ávila", "(21) 1234-0000", "F", "F"}, {"0003", "Zeta 500 Ltda", "(31) 8888-9999", "F", "F"},
        {"0004", "Bloqueado", "1234", "F", "T"},       {"0005", "Conta interna", "1234", "T", "F"},
    };
    for (const auto& c : clientes)
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", c.cod}, {"Nome", QString::fromUtf8(c.nome)}, {"Fone", c.fone},
                                                       {"CCorrente", c.cc}, {"Bloqueio", c.bloq}});
    this->modulo();
    TFClientes dlg(&this->d);
    dlg.FormShow();
    // Before a search the list is in name order: Alfa, "Zeta 50% Ltda", "Zeta 500 Ltda", since "%"
    // sorts before "0".
    EXPECT_EQ(this->linhas(dlg.QClientes, "Cliente"), QStringList({"0002", "0001", "0003"}));
    // Choice 0 searches the name, 1 the code and 3 the phone. "50%" must find 0001 alone: as a
    // wildcard, the "%" would let "Zeta 500" in as well. The apostrophe in "D'Á" would end a
    // quoted literal if the text were not bound. An empty code finds nothing.
    const struct { int radio; const char* texto; QStringList esperados; } buscas[] = {
        {0, "50%", {"0001"}}, {0, "D'Á", {"0002"}}, {3, "1234", {"0001", "0002"}}, {1, "0003", {"0003"}}, {1, "", {}},
        // The name without regard to case, alike on every back-end.
        {0, "zeta", {"0001", "0003"}}, {0, "ZETA 500", {"0003"}}, {0, "d'á", {"0002"}}, {0, "alfa D'ÁVILA", {"0002"}},
    };
    for (const auto& b : buscas) {
        dlg.RadioGroup1Click(b.radio);
        dlg.ELocalizar->setText(QString::fromUtf8(b.texto));
        dlg.ELocalizarEnter();
        EXPECT_EQ(this->linhas(dlg.QClientes, "Cliente"), b.esperados) << b.texto;
    }
    // None of the searches may raise a dialog, not even the one without text; the last dialog's
    // text is printed if one did.
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.ultimo().toStdString();
}

// A blank in the search stands for whatever lies between the words, but their order counts: "Troca
// oleo_" finds S01 and not S02, "Oleo Troca". S03 would match if "_" were a wildcard, and P01 has
// the same text as S01 without being a service.
TYPED_TEST(NosBancosConsultas, ServiceSearchBlanksAndGroup)
{
    this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0001"}, {"Descricao", "Mecânica"}});
    const struct { const char* cod; const char* desc; const char* grupo; const char* servico; } servicos[] = {
        {"S01", "Troca de oleo_A", "0001", "T"}, {"S02", "Oleo Troca", "0001", "T"},
        {"S03", "Troca de oleoXA", "0002", "T"}, {"P01", "Troca de oleo_A", "0001", "F"}};
    for (const auto& s : servicos)
        this->inserir(QStringLiteral("Cad_Produtos"),
                      {{"Produto", s.cod}, {"Descricao", s.desc}, {"Grupo", s.grupo}, {"Servico", s.servico}, {"Preco_Tabela", 10.0}});
    localizar::BuscaServicos b;
    b.descricao = QStringLiteral("Troca oleo_");
    localizar::Consulta c = localizar::ConsultaServicos(b);
    db::Query q(this->d, c.sql);
    // The parameters come with the SQL text, so the loop binds just those that this search uses.
    for (auto i = c.parametros.cbegin(); i != c.parametros.cend(); ++i) q.ParamByName(i.key(), i.value());
    q.Open();
    EXPECT_EQ(this->linhas(q, "Produto"), QStringList({"S01"}));   // "_" is no wildcard; the product is no service
    q.Close();
    b.descricao.clear();
    b.grupo = QStringLiteral("0001");
    c = localizar::ConsultaServicos(b);
    q.SetSQL(c.sql);
    // The new text has its own parameters, so they are bound again after SetSQL.
    for (auto i = c.parametros.cbegin(); i != c.parametros.cend(); ++i) q.ParamByName(i.key(), i.value());
    q.Open();
    // S02 comes first because the result follows the description: "Oleo" before "Troca". S03
    // belongs to group 0002.
    EXPECT_EQ(this->linhas(q, "Produto"), QStringList({"S02", "S01"}));
}

TYPED_TEST(NosBancosConsultas, SyntheticForecastsAreWrittenBack)
{
    this->inserir(QStringLiteral("Despesas"), {{"Despesa", "1.1"}, {"Movimento", "F"}, {"Limite", 1.0}});
    this->inserir(QStringLiteral("Despesas"), {{"Despesa", "1.1.01"}, {"Movimento", "T"}, {"Limite", 100.0}});
    this->inserir(QStringLiteral("Despesas"), {{"Despesa", "1.1.02"}, {"Movimento", "T"}, {"Limite", 50.5}});
    this->inserir(QStringLiteral("Despesas"), {{"Despesa", "1.10"}, {"Movimento", "F"}, {"Limite", 3.0}});
    registrations::AtualizarPrevisaoSinteticas(this->d);
    const Currency l11 = Currency::fromRaw(
        db::sql::fromDb(this->d.backend(), db::FieldType::Money,
                        this->valor(QStringLiteral("SELECT Limite FROM Despesas WHERE Despesa = '1.1'"))).toLongLong());
    EXPECT_EQ(l11, Currency::fromCents(15050));
    // Account 1.10 has nothing below it, so its old 3.0 becomes NULL and not zero. Its code begins
    // with "1.1" too, yet it is no child of 1.1.
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Limite FROM Despesas WHERE Despesa = '1.10'")).isNull());
}

TYPED_TEST(NosBancosConsultas, BankOperationCollectionColumns)
{
    TDataModule1& m = this->modulo();
    m.TOperacoes.Open();
    m.TOperacoes.Insert();
    m.TOperacoes.FieldByName(QStringLiteral("Descricao")).SetAsString(QStringLiteral("Banco do Brasil"));
    // Twenty digits, more than a signed 64-bit integer holds, so the column has to keep them as
    // text and whole.
    m.TOperacoes.FieldByName(QStringLiteral("Convenio")).SetAsString(QStringLiteral("12345678901234567890"));
    ASSERT_TRUE(m.TOperacoes.Post());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Convenio FROM Operacoes")).toString(), QStringLiteral("12345678901234567890"));
    // The test never sets Posto; the value is filled in by the data module between Insert and
    // Post.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Posto FROM Operacoes")).toString(), QStringLiteral("07"));
}

}

namespace {

// "Localizar cliente" typed as a clerk types it: the name in small letters,
// Enter; then another in capitals. The same clients on every back-end.
TYPED_TEST(NosBancosConsultas, ClientNameTypedInAnyCaseFindsTheClient)
{
    for (auto [cod, nome] : {std::pair{"0001", "Transportes Comercial Ltda"}, std::pair{"0002", "COMERCIAL SUL"},
                             std::pair{"0003", "Mercado Central"}})
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", cod}, {"Nome", nome}, {"CCorrente", "F"}, {"Bloqueio", "F"}});
    this->modulo();
    TFClientes dlg(&this->d);
    ASSERT_TRUE(janelateste::Abrir(dlg));
    // Keys are sent only once the window is active, so that the focus set below takes effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    const struct { const char* digitado; QStringList esperados; } buscas[] = {
        {"comercial", {"0002", "0001"}}, {"Comercial", {"0002", "0001"}}, {"CENTRAL", {"0003"}}, {"transportes c", {"0001"}},
    };
    for (const auto& b : buscas) {
        SCOPED_TRACE(b.digitado);
        dlg.ELocalizar->setFocus(Qt::MouseFocusReason);
        // Selecting the old text makes the typing replace it; otherwise the second search would
        // run on "comercialComercial".
        dlg.ELocalizar->selectAll();
        QTest::keyClicks(dlg.ELocalizar, QString::fromUtf8(b.digitado));
        // The std::string makes this compare the text; two const char* would compare addresses.
        if (b.digitado == std::string("comercial")) janelateste::Foto(dlg, QStringLiteral("localizar-cliente-minusculas"));
        QTest::keyClick(dlg.ELocalizar, Qt::Key_Return);
        // Name order puts "COMERCIAL SUL" (0002) before "Transportes Comercial Ltda" (0001),
        // whichever case was typed.
        EXPECT_EQ(this->linhas(dlg.QClientes, "Cliente"), b.esperados);
    }
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.ultimo().toStdString();
}

}
