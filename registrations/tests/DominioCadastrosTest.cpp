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

}
