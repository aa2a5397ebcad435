// The registers' boxes typed as a clerk types them, on both back-ends: a
// service's price takes cents and no sign ("-3" and "1,500" refused with
// one message naming the text and the box, the typing staying), and what
// is taken is what the database keeps and the grid shows; a client's name
// of 50 characters takes 50 characters of any plane.
#include "BancoCadastros.h"

#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "platform/testsupport/Janelas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Mensagens.h"
#include "registrations/Regras.h"
#include "registrations/UCadastros.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using ui::DBNavigator;

namespace {

template <class B>
class DominioCadastros : public BancoCadastrosEm<B> {
protected:
    void SetUp() override
    {
        BancoCadastrosEm<B>::SetUp();
        if (this->IsSkipped()) return;
        config::DefinirPastaTrabalho(pasta.path());
        direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
        perfil::Iniciar(0);
        this->exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CGC) VALUES ('TRANSPORTES', '11222333000181')"));
        dm = std::make_unique<TDataModule1>(this->d, this->d, bd::TipoBanco::Standard);
        DataModule1 = dm.get();
        registrations::InstalarRegras(*dm);
        dm->DataModule1Create();
        w = std::make_unique<TFCadastros>();
        w->resize(1350, 680);
        ASSERT_TRUE(janelateste::Abrir(*w));
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void TearDown() override
    {
        for (db::Dataset* ds : {static_cast<db::Dataset*>(&dm->TServicos), static_cast<db::Dataset*>(&dm->TClientes)})
            if (ds->Active() && ds->state() != db::State::Browse) ds->Cancel();
        w.reset();
        DataModule1 = nullptr;
        dm.reset();
        direitos::DefinirFonte({});
        config::DefinirPastaTrabalho({});
        BancoCadastrosEm<B>::TearDown();
    }
    // Typed over what the box shows, then Tab; the box's text after.
    QString digitar(QLineEdit* e, const QString& texto)
    {
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        janelateste::digitar(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
        return e->text();
    }

    QTemporaryDir pasta;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<TFCadastros> w;
};
TYPED_TEST_SUITE(DominioCadastros, bancoteste::Todos);

TYPED_TEST(DominioCadastros, AServicePriceTakesCentsWithoutASign)
{
    TFCadastros& w = *this->w;
    w.PageControl1->setCurrentIndex(TFCadastros::Servicos);
    w.aba(TFCadastros::Servicos).movimento->Clicar(DBNavigator::Incluir);
    ASSERT_EQ(this->dm->TServicos.state(), db::State::Insert);
    auto* codigo = w.Controle<QLineEdit>(QStringLiteral("DBEServico"));
    auto* descricao = w.Controle<QLineEdit>(QStringLiteral("DBEDescricaoServico"));
    auto* preco = w.Controle<QLineEdit>(QStringLiteral("DBEServicoPreco"));
    ASSERT_TRUE(codigo && descricao && preco);
    this->digitar(codigo, QStringLiteral("S01"));
    this->digitar(descricao, QStringLiteral("FRETE EXPRESSO"));
    for (const QString& recusado : {QStringLiteral("-3"), QStringLiteral("1,500"), QStringLiteral("922337203685478")}) {
        SCOPED_TRACE(recusado.toStdString());
        this->respostas.limpar();
        EXPECT_EQ(this->digitar(preco, recusado), recusado);
        EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("'%1' não é um valor válido para Preço.").arg(recusado)});
        EXPECT_TRUE(preco->hasFocus());
        if (recusado == u"-3") janelateste::Foto(w, QStringLiteral("22-TFCadastros-servicos-recusado"));
        QTest::keyClick(preco, Qt::Key_Escape);
    }
    // The same refusal as the clerk sees it, in the real message box.
    QStringList caixas;
    QTimer fechar;
    QObject::connect(&fechar, &QTimer::timeout, [&] {
        if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); caixa && caixa->isVisible()) {
            fechar.stop();
            caixas << caixa->text();
            janelateste::Foto(*caixa, QStringLiteral("22-TFCadastros-servicos-mensagem"));
            caixa->accept();
        }
    });
    ui::Responder* antes = ui::InstalarResponder(nullptr);
    fechar.start(50);
    EXPECT_EQ(this->digitar(preco, QStringLiteral("-3")), u"-3");
    fechar.stop();
    ui::InstalarResponder(antes);
    EXPECT_EQ(caixas, QStringList{QStringLiteral("'-3' não é um valor válido para Preço.")});
    QTest::keyClick(preco, Qt::Key_Escape);

    this->respostas.limpar();
    this->digitar(preco, QStringLiteral("1.234,50"));
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u'|').toStdString();
    w.aba(TFCadastros::Servicos).gravacao->Clicar(DBNavigator::Gravar);
    ASSERT_EQ(this->dm->TServicos.state(), db::State::Browse) << this->respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(Currency::fromDouble(this->valor(QStringLiteral("SELECT Preco_Tabela FROM Cad_Produtos WHERE Produto = 'S01'")).toDouble()),
              Currency::fromCents(123450));
    EXPECT_EQ(preco->text(), u"1234,50");
    janelateste::Foto(w, QStringLiteral("22-TFCadastros-servicos-gravado"));
}

TYPED_TEST(DominioCadastros, AClientsNameTakesItsLengthInCharactersOfAnyPlane)
{
    TFCadastros& w = *this->w;
    w.PageControl1->setCurrentIndex(TFCadastros::Clientes);
    w.aba(TFCadastros::Clientes).movimento->Clicar(DBNavigator::Incluir);
    ASSERT_EQ(this->dm->TClientes.state(), db::State::Insert);
    auto* nome = w.Controle<QLineEdit>(QStringLiteral("DBENome"));
    ASSERT_TRUE(nome);
    const int n = this->dm->TClientes.FieldByName(QStringLiteral("Nome")).Size();
    const QString g = QString::fromUtf8("\xF0\x9D\x90\x80");   // one character, two halves
    QString cheio;
    for (int i = 0; i < n; ++i) cheio += g;
    nome->setFocus(Qt::TabFocusReason);
    nome->selectAll();
    for (int i = 0; i < n + 1; ++i) janelateste::tecla(nome, 0, Qt::NoModifier, g);
    QTest::keyClick(nome, Qt::Key_Tab);
    EXPECT_EQ(nome->text(), cheio);
    EXPECT_EQ(this->dm->TClientes.FieldByName(QStringLiteral("Nome")).AsString(), cheio);
}

// A payment method whose first fee ("Ágio 01") is below zero gives a
// discount: typed as a clerk types it, it is taken and stored with its
// sign; past the range of a percentage or with a letter it is refused.
TYPED_TEST(DominioCadastros, APaymentMethodsFirstFeeTakesASignForADiscount)
{
    TFCadastros& w = *this->w;
    w.PageControl1->setCurrentIndex(TFCadastros::Faturadores);
    w.aba(TFCadastros::Faturadores).movimento->Clicar(DBNavigator::Incluir);
    ASSERT_EQ(this->dm->TFaturadores.state(), db::State::Insert);
    auto* descricao = w.Controle<QLineEdit>(QStringLiteral("DBEFaturadorDescricao"));
    auto* taxa01 = w.Controle<QLineEdit>(QStringLiteral("DBETaxa01"));
    auto* taxa02 = w.Controle<QLineEdit>(QStringLiteral("DBETaxa02"));
    ASSERT_TRUE(descricao && taxa01 && taxa02);
    this->digitar(descricao, QStringLiteral("A VISTA COM DESCONTO"));
    const struct {
        QLineEdit* caixa;
        const char* texto;
        bool aceito;
    } casos[] = {
        {taxa01, "1000", false}, {taxa01, "-1000", false}, {taxa01, "-2,5", true},
        // The fees of the later instalments are surcharges only.
        {taxa02, "-2,5", false}, {taxa02, "1,5", true},
    };
    for (const auto& c : casos) {
        const QString texto = QString::fromUtf8(c.texto);
        SCOPED_TRACE(texto.toStdString() + " " + c.caixa->objectName().toStdString());
        this->respostas.limpar();
        this->digitar(c.caixa, texto);
        if (c.aceito) {
            EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u'|').toStdString();
        } else {
            ASSERT_EQ(this->respostas.textos().size(), 1);
            EXPECT_TRUE(this->respostas.textos().front().startsWith(QStringLiteral("'%1' não é um valor válido para").arg(texto)))
                << this->respostas.textos().front().toStdString();
            QTest::keyClick(c.caixa, Qt::Key_Escape);
        }
    }
    w.aba(TFCadastros::Faturadores).gravacao->Clicar(DBNavigator::Gravar);
    ASSERT_EQ(this->dm->TFaturadores.state(), db::State::Browse) << this->respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Taxa01 FROM Cad_Faturadores WHERE Descricao = 'A VISTA COM DESCONTO'")).toDouble(), -2.5);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Taxa02 FROM Cad_Faturadores WHERE Descricao = 'A VISTA COM DESCONTO'")).toDouble(), 1.5);
    EXPECT_EQ(taxa01->text(), u"-2,5");
}

// A client's freight extras keep the cents the freight document keeps. A
// row an earlier version stored with more places opens and shows them as
// stored; the clerk corrects one and posts, the others, left untouched,
// stay as they were.
TYPED_TEST(DominioCadastros, AClientsFreightExtrasStoredWithMorePlacesAreShownAndCorrected)
{
    this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Fantasia, UF, CGC, Inscricao, Fone, Endereco, EMail, CCorrente, "
                              "SecCat, Despacho, ValorVol) VALUES ('00007', 'ANTIGA LTDA', 'ANTIGA', 'SP', '11444777000161', "
                              "'ISENTO', '1133334444', 'RUA UM, 1', 'antiga@exemplo.com.br', 'F', 1.555, 2.125, 0.555)"));
    TFCadastros& w = *this->w;
    w.PageControl1->setCurrentIndex(TFCadastros::Clientes);
    db::Dataset& clientes = this->dm->TClientes;
    clientes.Refresh();
    ASSERT_TRUE(clientes.Locate(QStringLiteral("Cliente"), QStringLiteral("00007")));
    w.PageControl2->setCurrentIndex(1);
    auto* secCat = w.Controle<QLineEdit>(QStringLiteral("DBESecCat"));
    auto* despacho = w.Controle<QLineEdit>(QStringLiteral("DBEDespacho"));
    auto* valorVol = w.Controle<QLineEdit>(QStringLiteral("DBEValorVol"));
    ASSERT_TRUE(secCat && despacho && valorVol);
    EXPECT_EQ(secCat->text(), u"1,555");
    EXPECT_EQ(despacho->text(), u"2,125");
    w.aba(TFCadastros::Clientes).movimento->Clicar(DBNavigator::Alterar);
    ASSERT_EQ(clientes.state(), db::State::Edit);
    // Tab through a box as it shows: nothing is refused, nothing written.
    this->respostas.limpar();
    despacho->setFocus(Qt::TabFocusReason);
    QTest::keyClick(despacho, Qt::Key_Tab);
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u'|').toStdString();
    // Typed again, the stored value is refused as any text its field does
    // not take, once; the field keeps what was stored, not a part of the
    // typing, and Esc shows it again.
    EXPECT_EQ(this->digitar(secCat, QStringLiteral("1,555")), u"1,555");
    EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("'1,555' não é um valor válido para Sec Cat.")});
    EXPECT_DOUBLE_EQ(clientes.FieldByName(QStringLiteral("SecCat")).AsFloat(), 1.555);
    QTest::keyClick(secCat, Qt::Key_Escape);
    EXPECT_EQ(secCat->text(), u"1,555");
    EXPECT_EQ(this->respostas.textos().size(), 1);
    this->respostas.limpar();
    this->digitar(secCat, QStringLiteral("1,56"));
    this->digitar(valorVol, QStringLiteral("0,55"));
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u'|').toStdString();
    w.aba(TFCadastros::Clientes).gravacao->Clicar(DBNavigator::Gravar);
    ASSERT_EQ(clientes.state(), db::State::Browse) << this->respostas.textos().join(u'|').toStdString();
    janelateste::Foto(w, QStringLiteral("22-TFCadastros-clientes-valores-acessorios"));
    const auto lido = [this](const char* c) {
        return this->valor(QStringLiteral("SELECT %1 FROM Cad_Clientes WHERE Cliente = '00007'").arg(QString::fromLatin1(c))).toDouble();
    };
    EXPECT_DOUBLE_EQ(lido("SecCat"), 1.56);
    EXPECT_DOUBLE_EQ(lido("ValorVol"), 0.55);
    EXPECT_DOUBLE_EQ(lido("Despacho"), 2.125);
}

}
