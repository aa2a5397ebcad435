// The company window: the counter carried over from older rows, the row kept
// or dropped on closing, the city list of the state, the profile captions.
#include "core/testsupport/BancoAplicacao.h"

#include "core/Perfil.h"
#include "core/UEmpresa.h"
#include "finance/TabelasFinanceiro.h"
#include "receivables/TabelasReceber.h"
#include "stock/TabelasEstoque.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QScreen>
#include <QTest>
#include <tuple>

using namespace bancoteste;
using namespace coreteste;

namespace {

class Empresa : public NosBancos<SQLite> {
protected:
    void SetUp() override
    {
        NosBancos<SQLite>::SetUp();
        db::sql::exec(d, QStringLiteral("INSERT INTO MunicipiosIBGE (Cidade, IBGECidade, UF, CodUF) VALUES "
                                        "('São Paulo', '3550308', 'SP', '35'), ('Campinas', '3509502', 'SP', '35'), "
                                        "('Curitiba', '4106902', 'PR', '41')"));
    }
    void linha(const QVariant& cte, int nf, const QString& razao = QStringLiteral("Transportes Boa Viagem Ltda"))
    {
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CTE, NF, UF, IBGECidade) VALUES (?, ?, ?, 'SP', '3509502')"),
                      {razao, cte, nf});
    }
    QVariant ler(const QString& campo)
    {
        db::sql::Statement qSt = db::sql::exec(d, QStringLiteral("SELECT %1 FROM Cad_Empresa").arg(campo));
        QSqlQuery& q = *qSt;
        const QVariant v = q.next() ? q.value(0) : QVariant();
        q.finish();
        return v;
    }
    int linhas()
    {
        db::sql::Statement qSt = db::sql::exec(d, QStringLiteral("SELECT COUNT(*) FROM Cad_Empresa"));
        QSqlQuery& q = *qSt;
        q.next();
        const int n = q.value(0).toInt();
        q.finish();
        return n;
    }
    // Typing in an edit, as the user does.
    static void digitar(QWidget* w, const QString& texto)
    {
        auto* e = qobject_cast<QLineEdit*>(w);
        ASSERT_TRUE(e);
        e->selectAll();
        if (texto.isEmpty()) e->del();
        else e->insert(texto);
    }
    db::Table tabela{d, QStringLiteral("Cad_Empresa")};
};

TEST_F(Empresa, OlderRowTakesTheFreightCounterFromTheInvoiceCounter)
{
    linha(QVariant(), 1234);
    {
        TFEmpresa w(tabela);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Cadastro da empresa usuária"));
        EXPECT_EQ(w.size(), QSize(744, 442));
        EXPECT_EQ(qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("CTE")))->text(), u"1234");
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(ler(QStringLiteral("CTE")).toInt(), 1234);
    EXPECT_EQ(tabela.state(), db::State::Browse);
}

TEST_F(Empresa, NothingCopiedWithoutAnInvoiceNumberOrWithAFreightNumber)
{
    struct Caso { QVariant cte; int nf; QVariant esperado; } casos[] = {
        {QVariant(), 0, QVariant()},
        {77, 1234, 77},
    };
    for (const Caso& c : casos) {
        db::sql::exec(d, QStringLiteral("DELETE FROM Cad_Empresa"));
        linha(c.cte, c.nf);
        TFEmpresa w(tabela);
        EXPECT_EQ(tabela.state(), db::State::Browse);
        EXPECT_EQ(w.close(), true);
        const QVariant cte = ler(QStringLiteral("CTE"));
        EXPECT_EQ(cte.isNull(), c.esperado.isNull());
        EXPECT_EQ(cte.toInt(), c.esperado.toInt());
    }
}

TEST_F(Empresa, EditsArePostedOnCloseOnlyWithTheCompanyName)
{
    linha(10, 10);
    {
        TFEmpresa w(tabela);
        digitar(w.Controle(QStringLiteral("Fantasia")), QStringLiteral("Boa Viagem"));
        digitar(w.Controle(QStringLiteral("IRPJ")), QStringLiteral("4,8"));
        digitar(w.Controle(QStringLiteral("NFScan")), QStringLiteral("900"));
        qobject_cast<QCheckBox*>(w.Controle(QStringLiteral("Simples")))->click();
        EXPECT_EQ(tabela.state(), db::State::Edit);
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(ler(QStringLiteral("Fantasia")).toString(), u"Boa Viagem");
    EXPECT_DOUBLE_EQ(ler(QStringLiteral("IRPJ")).toDouble(), 4.8);
    EXPECT_EQ(ler(QStringLiteral("NFScan")).toInt(), 900);
    EXPECT_EQ(ler(QStringLiteral("Simples")).toString(), u"T");

    {
        // Without the name the edit is dropped, not left for a later post.
        TFEmpresa w(tabela);
        digitar(w.Controle(QStringLiteral("Fantasia")), QStringLiteral("Outra"));
        digitar(w.Controle(QStringLiteral("RazaoSocial")), QString());
        EXPECT_TRUE(w.close());
        EXPECT_EQ(tabela.state(), db::State::Browse);
    }
    EXPECT_EQ(ler(QStringLiteral("RazaoSocial")).toString(), u"Transportes Boa Viagem Ltda");
    EXPECT_EQ(ler(QStringLiteral("Fantasia")).toString(), u"Boa Viagem");
}

TEST_F(Empresa, EmptyTableGetsItsRowWhenTheNameIsTyped)
{
    {
        TFEmpresa w(tabela);
        digitar(w.Controle(QStringLiteral("Sigla")), QStringLiteral("TBV"));
        EXPECT_TRUE(w.close());   // no name: nothing written
    }
    EXPECT_EQ(linhas(), 0);
    {
        TFEmpresa w(tabela);
        digitar(w.Controle(QStringLiteral("RazaoSocial")), QStringLiteral("Transportes D'Ávila"));
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(linhas(), 1);
    EXPECT_EQ(ler(QStringLiteral("RazaoSocial")).toString(), QStringLiteral("Transportes D'Ávila"));
}

TEST_F(Empresa, CityListFollowsTheState)
{
    linha(1, 1);
    TFEmpresa w(tabela);
    auto* uf = qobject_cast<QComboBox*>(w.Controle(QStringLiteral("UF")));
    auto* cidade = qobject_cast<QComboBox*>(w.Controle(QStringLiteral("IBGECidade")));
    EXPECT_EQ(uf->currentText(), u"SP");
    ASSERT_EQ(cidade->count(), 2);
    EXPECT_EQ(cidade->itemText(0), u"Campinas");   // sorted by name
    EXPECT_EQ(cidade->currentText(), u"Campinas");

    uf->setCurrentText(QStringLiteral("PR"));
    emit uf->activated(uf->currentIndex());
    EXPECT_EQ(cidade->count(), 1);
    EXPECT_EQ(cidade->currentIndex(), -1);   // the stored code is of another state
    cidade->setCurrentIndex(0);
    emit cidade->activated(0);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ler(QStringLiteral("UF")).toString(), u"PR");
    EXPECT_EQ(ler(QStringLiteral("IBGECidade")).toString(), u"4106902");
    EXPECT_EQ(ler(QStringLiteral("Cidade")).toString(), u"Curitiba");   // the name with its code
}

TEST_F(Empresa, ProfileCaptionsAndContextMenu)
{
    linha(1, 1);
    perfil::Iniciar(50);
    {
        TFEmpresa w(tabela);
        EXPECT_EQ(w.Rotulo(QStringLiteral("INSS"))->text(), u"NF Serviço");
        EXPECT_TRUE(w.actions().isEmpty());
    }
    perfil::Iniciar(427);
    {
        TFEmpresa w(tabela);
        EXPECT_EQ(w.Rotulo(QStringLiteral("INSS"))->text(), u"INSS");
        ASSERT_EQ(w.actions().size(), 1);
        EXPECT_EQ(w.actions()[0]->text(), u"Orvalis Taxas");
        RespostasRoteirizadas respostas;
        w.actions()[0]->trigger();   // the rates dialog is not built yet: says so
        EXPECT_TRUE(respostas.contem(QStringLiteral("ainda não está disponível")));
    }
    perfil::Iniciar(0);
}

TEST_F(Empresa, Screenshot)
{
    linha(QVariant(), 1234);
    db::sql::exec(d, QStringLiteral("UPDATE Cad_Empresa SET Fantasia = 'Boa Viagem', Sigla = 'TBV', "
                                    "Endereco = 'Rua das Acácias, 100', Bairro = 'Centro', CEP = '13010-000', "
                                    "CGC = '11.222.333/0001-81', Fone = '(19)3232-0000', Simples = 'T', IRPJ = 4.8, "
                                    "Mensagem = 'Obrigado pela preferência'"));
    // As the menu opens it: an MDI child at 4,4 with 744 x 442 pixels, all of
    // the form visible.
    QMdiArea area;
    area.resize(1000, 700);
    auto* w = new TFEmpresa(tabela);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area.addSubWindow(w);
    area.show();
    sub->show();
    EXPECT_EQ(sub->geometry(), QRect(4, 4, 744, 442));
    EXPECT_LE(w->minimumSizeHint().height(), w->height());
    const QString arquivo = qEnvironmentVariable("PRADOMERIS_CAPTURA_EMPRESA");
    if (!arquivo.isEmpty()) { EXPECT_TRUE(area.grab(QRect(0, 0, 760, 460)).save(arquivo)); }
    EXPECT_TRUE(sub->close());
}

TEST_F(Empresa, EnterMovesToTheNextControl)
{
    linha(1, 1);
    TFEmpresa w(tabela);
    w.show();
    QApplication::setActiveWindow(&w);
    QWidget* razao = w.Controle(QStringLiteral("RazaoSocial"));
    razao->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), razao);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(razao, &enter);
    EXPECT_EQ(QApplication::focusWidget(), w.Controle(QStringLiteral("Fantasia")));
    EXPECT_TRUE(w.close());
}

// The row kept and dropped on closing, on every back-end.
template <class B>
class EmpresaNosBancos : public NosBancos<B> {};
TYPED_TEST_SUITE(EmpresaNosBancos, Todos);

TYPED_TEST(EmpresaNosBancos, RowKeptOnClose)
{
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, NF) VALUES ('Transportes', 1234)"));
    db::Table tabela(this->d, QStringLiteral("Cad_Empresa"));
    {
        TFEmpresa w(tabela);
        auto* fantasia = qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("Fantasia")));
        fantasia->selectAll();
        fantasia->insert(QStringLiteral("Boa Viagem"));
        EXPECT_TRUE(w.close());
    }
    {
        TFEmpresa w(tabela);
        EXPECT_EQ(qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("Fantasia")))->text(), u"Boa Viagem");
        EXPECT_EQ(qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("CTE")))->text(), u"1234");
        auto* razao = qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("RazaoSocial")));
        razao->selectAll();
        razao->del();
        EXPECT_TRUE(w.close());
    }
    db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT RazaoSocial, Fantasia, CTE FROM Cad_Empresa"));
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->value(0).toString(), u"Transportes");
    EXPECT_EQ(st->value(1).toString(), u"Boa Viagem");
    EXPECT_EQ(st->value(2).toInt(), 1234);
}

// A name of as many characters as its column keeps, outside the basic
// plane: typed key by key, the box takes them all and no more, and the
// database keeps and gives them back whole.
TYPED_TEST(EmpresaNosBancos, ATextTakesItsColumnsLengthInCharactersOfAnyPlane)
{
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, NF) VALUES ('Transportes', 1234)"));
    const int n = db::Schema::find(QStringLiteral("Cad_Empresa"))->column(QStringLiteral("Fantasia"))->size;
    const QString g = QString::fromUtf8("\xF0\x9D\x90\x80");   // one character in two halves
    QString cheio;
    for (int i = 0; i < n; ++i) cheio += g;
    db::Table tabela(this->d, QStringLiteral("Cad_Empresa"));
    {
        TFEmpresa w(tabela);
        ASSERT_TRUE(janelateste::Abrir(w));
        auto* fantasia = qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("Fantasia")));
        fantasia->setFocus();
        fantasia->selectAll();
        for (int i = 0; i < n + 1; ++i) janelateste::tecla(fantasia, 0, Qt::NoModifier, g);
        EXPECT_EQ(fantasia->text(), cheio);
        EXPECT_TRUE(w.close());
    }
    db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Fantasia FROM Cad_Empresa"));
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->value(0).toString(), cheio);
}

// The company window as the menu opens it, on the data module's company
// dataset: a new state takes the old city away and its list holds the new
// state's cities; a stored city of another state is refused with a message
// and the window stays open with the edit; before a state is chosen there is
// no city list to type into.
template <class B>
class EmpresaNoModulo : public BancoAplicacao<B> {
protected:
    // The module opens the registers' datasets, stock sums among them.
    EmpresaNoModulo()
        : BancoAplicacao<B>({receivables::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas})
    {
    }
};
TYPED_TEST_SUITE(EmpresaNoModulo, Todos);

TYPED_TEST(EmpresaNoModulo, AStateChangeTakesTheCityAwayAndACityOfAnotherStateIsRefused)
{
    for (auto [cidade, codigo, uf] : {std::tuple{"Campinas", "3509502", "SP"}, std::tuple{"Curitiba", "4106902", "PR"},
                                      std::tuple{"Londrina", "4113700", "PR"}})
        db::sql::exec(this->d, QStringLiteral("INSERT INTO MunicipiosIBGE (Cidade, IBGECidade, UF) VALUES (?, ?, ?)"),
                      {QString::fromUtf8(cidade), QString::fromLatin1(codigo), QString::fromLatin1(uf)});
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, UF, IBGECidade, Cidade) "
                                          "VALUES ('Transportes Boa Viagem', 'SP', '3509502', 'Campinas')"));
    RespostasRoteirizadas respostas;
    db::Table& empresa = this->modulo().TEmpresa;
    auto ler = [this](const char* campo) {
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT %1 FROM Cad_Empresa").arg(QLatin1String(campo)));
        return st->next() ? st->value(0) : QVariant();
    };
    {
        TFEmpresa w(empresa);
        auto* uf = qobject_cast<QComboBox*>(w.Controle(QStringLiteral("UF")));
        auto* cidade = qobject_cast<QComboBox*>(w.Controle(QStringLiteral("IBGECidade")));
        EXPECT_EQ(cidade->currentText(), u"Campinas");
        uf->setCurrentText(QStringLiteral("PR"));
        emit uf->activated(uf->currentIndex());
        EXPECT_EQ(cidade->count(), 2);
        EXPECT_EQ(cidade->currentIndex(), -1);
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(ler("UF").toString(), u"PR");
    EXPECT_TRUE(ler("IBGECidade").isNull());
    EXPECT_TRUE(ler("Cidade").isNull());

    // An older row: the state says PR, the city is Campinas (SP).
    db::sql::exec(this->d, QStringLiteral("UPDATE Cad_Empresa SET IBGECidade = '3509502', Cidade = 'Campinas'"));
    {
        TFEmpresa w(empresa);
        auto* fantasia = qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("Fantasia")));
        fantasia->selectAll();
        fantasia->insert(QStringLiteral("Boa Viagem"));
        respostas.limpar();
        EXPECT_FALSE(w.close());
        EXPECT_EQ(respostas.ultimo(), u"A cidade escolhida é de SP, não da UF PR: escolha a cidade de novo.");
        EXPECT_EQ(empresa.state(), db::State::Edit);
        // The clerk picks the state's city: now it is saved.
        auto* cidade = qobject_cast<QComboBox*>(w.Controle(QStringLiteral("IBGECidade")));
        cidade->setCurrentIndex(cidade->findText(QStringLiteral("Londrina")));
        emit cidade->activated(cidade->currentIndex());
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(ler("IBGECidade").toString().trimmed(), u"4113700");
    EXPECT_EQ(ler("Cidade").toString(), u"Londrina");
    EXPECT_EQ(ler("Fantasia").toString(), u"Boa Viagem");

    // No state: there is no city to choose, and nothing typed there is lost;
    // the state chosen opens its cities.
    db::sql::exec(this->d, QStringLiteral("UPDATE Cad_Empresa SET UF = NULL, IBGECidade = NULL, Cidade = NULL"));
    {
        TFEmpresa w(empresa);
        auto* uf = qobject_cast<QComboBox*>(w.Controle(QStringLiteral("UF")));
        auto* cidade = qobject_cast<QComboBox*>(w.Controle(QStringLiteral("IBGECidade")));
        EXPECT_EQ(cidade->count(), 0);
        EXPECT_FALSE(cidade->isEnabled());
        uf->setCurrentText(QStringLiteral("PR"));
        emit uf->activated(uf->currentIndex());
        EXPECT_TRUE(cidade->isEnabled());
        EXPECT_EQ(cidade->count(), 2);
        EXPECT_TRUE(w.close());
    }
}

// The city typed as a clerk types it, with the state SP: a city of another
// state ("Curitiba": "Cu" is Cubatão) leaves the box empty with the message,
// never with Cubatão, whether the clerk leaves by Tab, Enter or a click, and
// keeps the clerk in it: the city typed again is the box's, never the next
// field's. The start of a name takes its city with the code. Once the box is
// left, what is typed next goes to the field the focus went to.
TYPED_TEST(EmpresaNoModulo, ACityTypedIsTheStatesCityOrNoneWithTheMessage)
{
    for (auto [cidade, codigo, uf] : {std::tuple{"Campinas", "3509502", "SP"}, std::tuple{"Cubatão", "3513504", "SP"},
                                      std::tuple{"Santos", "3548500", "SP"}, std::tuple{"Curitiba", "4106902", "PR"}})
        db::sql::exec(this->d, QStringLiteral("INSERT INTO MunicipiosIBGE (Cidade, IBGECidade, UF) VALUES (?, ?, ?)"),
                      {QString::fromUtf8(cidade), QString::fromLatin1(codigo), QString::fromLatin1(uf)});
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, UF, IBGECidade, Cidade) "
                                          "VALUES ('Transportes Boa Viagem', 'SP', '3548500', 'Santos')"));
    RespostasRoteirizadas respostas;
    db::Table& empresa = this->modulo().TEmpresa;
    auto ler = [this](const char* campo) {
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT %1 FROM Cad_Empresa").arg(QLatin1String(campo)));
        return st->next() ? st->value(0) : QVariant();
    };
    const struct {
        const char* digitado;
        const char* saida;
        const char* cidade;   // empty: none, with the message
        const char* codigo;
    } casos[] = {
        {"Curitiba", "Tab", "", nullptr},        {"Curitiba", "Enter", "", nullptr},
        {"Curitiba", "clique", "", nullptr},     {"cub", "Tab", "Cubatão", "3513504"},
        {"cub", "Enter", "Cubatão", "3513504"},  {"Campinas", "clique", "Campinas", "3509502"},
    };
    // What the clerk types after a refusal, in the box kept: Campinas.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + " " + c.saida);
        db::sql::exec(this->d, QStringLiteral("UPDATE Cad_Empresa SET IBGECidade = '3548500', Cidade = 'Santos', Bairro = NULL"));
        respostas.limpar();
        {
            TFEmpresa w(empresa);
            w.resize(744, 442);
            ASSERT_TRUE(janelateste::Abrir(w));
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            auto* cidade = qobject_cast<QComboBox*>(w.Controle(QStringLiteral("IBGECidade")));
            auto* bairro = qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("Bairro")));
            ASSERT_EQ(cidade->currentText(), u"Santos");
            cidade->setFocus(Qt::TabFocusReason);
            const QString saida = QString::fromLatin1(c.saida);
            const auto sair = [&] {
                if (saida == u"Tab") QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
                else if (saida == u"Enter") QTest::keyClick(w.windowHandle(), Qt::Key_Return);
                else QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, bairro->mapTo(&w, bairro->rect().center()));
            };
            for (QChar ch : QString::fromLatin1(c.digitado)) QTest::keyClick(w.windowHandle(), ch.toLatin1());
            sair();
            QString esperada = QString::fromUtf8(c.cidade);
            EXPECT_EQ(cidade->currentText(), esperada);
            EXPECT_EQ(respostas.textos(), esperada.isEmpty() ? QStringList{QStringLiteral("\"Curitiba\" não é um valor da lista.")}
                                                             : QStringList{});
            if (esperada.isEmpty()) {
                // Refused: the clerk is still in the city, never in the next field.
                EXPECT_EQ(QApplication::focusWidget(), cidade);
                const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA");
                if (!pasta.isEmpty() && saida == u"clique") {
                    QTest::qWait(300);
                    (QGuiApplication::platformName() == u"xcb" ? w.screen()->grabWindow(0) : w.grab())
                        .save(pasta + QStringLiteral("/empresa-cidade-fora-da-lista.png"));
                }
                respostas.limpar();
                for (QChar ch : QStringLiteral("camp")) QTest::keyClick(w.windowHandle(), ch.toLatin1());
                sair();
                esperada = QStringLiteral("Campinas");
                EXPECT_EQ(cidade->currentText(), esperada);
                EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
            }
            QWidget* foco = QApplication::focusWidget();
            EXPECT_NE(foco, cidade);
            if (saida == u"clique") {
                EXPECT_EQ(foco, bairro);
                QTest::keyClicks(foco, QStringLiteral("Centro"));
                EXPECT_EQ(bairro->text(), u"Centro");
            }
            EXPECT_EQ(cidade->currentText(), esperada);
            EXPECT_TRUE(w.close());
        }
        if (c.codigo) {
            EXPECT_EQ(ler("IBGECidade").toString().trimmed(), QString::fromLatin1(c.codigo));
            EXPECT_EQ(ler("Cidade").toString(), QString::fromUtf8(c.cidade));
        } else {
            EXPECT_EQ(ler("IBGECidade").toString().trimmed(), u"3509502");
            EXPECT_EQ(ler("Cidade").toString(), u"Campinas");
        }
        if (QString::fromLatin1(c.saida) == u"clique") {
            EXPECT_EQ(ler("Bairro").toString(), u"Centro");
        }
    }
}

}  // namespace
