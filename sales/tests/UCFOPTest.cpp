// The CFOP register: keys, the dialog's grid and search, and the dialog
// opened without the freight document window.
#include "BancoVendas.h"

#include "platform/db/Referencias.h"
#include "platform/db/Table.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/UCFOP.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <string>

class CFOP : public BancoVendas {};

TEST_F(CFOP, KeysAreTheNextTwoDigitNumber)
{
    EXPECT_EQ(sales::ProximaChaveCFOP(d), QStringLiteral("01"));
    exec(QStringLiteral("INSERT INTO CFOP (Chave, Natureza) VALUES ('09', 'A')"));
    EXPECT_EQ(sales::ProximaChaveCFOP(d), QStringLiteral("10"));
    exec(QStringLiteral("INSERT INTO CFOP (Chave, Natureza) VALUES ('99', 'B')"));
    // 100 does not fit the two-character key: refused, nothing written.
    EXPECT_THROW(sales::ProximaChaveCFOP(d), db::Error);
}

TEST_F(CFOP, DialogOnItsOwnDatasetInsertsAndSearchesExactly)
{
    RespostasRoteirizadas respostas;
    TFCFOP dialogo(d);   // no freight document window: a dataset of its own
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("CFOP"));
    auto* grade = dialogo.DBGGrupos();
    ASSERT_EQ(grade->Modelo()->rowCount(), 1);   // the blank line only
    // Typing on the blank line writes a new row with the next key.
    EXPECT_TRUE(grade->Digitar(0, 2, QStringLiteral("Prestação de serviço de transporte")));
    EXPECT_TRUE(grade->Digitar(0, 1, QStringLiteral("5.353")));
    EXPECT_TRUE(grade->Digitar(1, 2, QStringLiteral("Anulação")));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CFOP")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT CFOP FROM CFOP WHERE Chave = '01'")).toString(), QStringLiteral("5.353"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Natureza FROM CFOP WHERE Chave = '02'")).toString(), QStringLiteral("Anulação"));
    // The key column is not typed into.
    EXPECT_FALSE(grade->Digitar(0, 0, QStringLiteral("77")));
    // The search finds the exact description only.
    dialogo.ELocalizar()->setText(QStringLiteral("Prestação de serviço de transporte"));
    EXPECT_EQ(dialogo.TCFOP().FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("01"));
    dialogo.ELocalizar()->setText(QStringLiteral("anulação"));
    EXPECT_EQ(dialogo.TCFOP().FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("01"));
    dialogo.ELocalizar()->setText(QStringLiteral("Anulação"));
    EXPECT_EQ(dialogo.TCFOP().FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("02"));
    EXPECT_TRUE(respostas.textos().isEmpty());
}

// "+" as the clerk uses it: clicked, then the code typed at once, Enter, the
// description; twice in a row. Nothing typed is lost on the button.
TEST_F(CFOP, PlusPutsTheFocusOnTheNewRowsCode)
{
    RespostasRoteirizadas respostas;
    TFCFOP dialogo(d);
    dialogo.resize(760, 420);
    ASSERT_TRUE(janelateste::Abrir(dialogo));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    auto* grade = dialogo.DBGGrupos();
    auto* mais = dialogo.findChild<QToolButton*>(QStringLiteral("Incluir"));
    ASSERT_TRUE(mais);
    const struct {
        const char* cfop;
        const char* natureza;
        const char* chave;
    } casos[] = {{"5353", "Prestação de serviço", "01"}, {"6353", "Fora do estado", "02"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        QTest::mouseClick(mais, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), grade);
        ASSERT_EQ(grade->currentIndex().column(), 1);
        janelateste::digitarNoFoco(QString::fromUtf8(c.cfop));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(grade->currentIndex().column(), 2);
        janelateste::digitarNoFoco(QString::fromUtf8(c.natureza));
        if (c.chave == std::string("02")) janelateste::Foto(dialogo, QStringLiteral("cfop-mais-digitado"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(valor(QStringLiteral("SELECT CFOP FROM CFOP WHERE Chave = ?"), {QString::fromLatin1(c.chave)}).toString(),
                  QString::fromUtf8(c.cfop));
        EXPECT_EQ(valor(QStringLiteral("SELECT Natureza FROM CFOP WHERE Chave = ?"), {QString::fromLatin1(c.chave)}).toString(),
                  QString::fromUtf8(c.natureza));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CFOP")).toInt(), 2);
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
}

// "Excluir" on an operation a document uses: refused naming the document,
// the operation stays and the register of exits keeps the document; an
// operation nobody uses goes. Typed in the grid, the document's operation
// must be one of the register.
TEST_F(CFOP, ExcluirRefusesAnOperationADocumentUses)
{
    exec(QStringLiteral("INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES ('01', '5.353', 'Prestação de serviço')"));
    exec(QStringLiteral("INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES ('02', '6.353', 'Fora do estado')"));
    exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, CFOP) VALUES ('000007', '000123', '01')"));
    RespostasRoteirizadas respostas;
    TFCFOP dialogo(d);
    dialogo.resize(760, 420);
    ASSERT_TRUE(janelateste::Abrir(dialogo));
    auto* menos = dialogo.findChild<QToolButton*>(QStringLiteral("Excluir"));
    ASSERT_TRUE(menos);
    ASSERT_TRUE(dialogo.TCFOP().Locate(QStringLiteral("Chave"), QStringLiteral("01")));
    QTest::mouseClick(menos, Qt::LeftButton);
    EXPECT_EQ(respostas.textos(),
              QStringList{QStringLiteral("Não é possível excluir o código \"01\" do cadastro CFOP: está em uso em Conhecimento, documento 000123.")});
    janelateste::Foto(dialogo, QStringLiteral("cfop-excluir-em-uso"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CFOP")).toInt(), 2);
    EXPECT_EQ(dialogo.TCFOP().FieldByName(QStringLiteral("Chave")).AsString(), QStringLiteral("01"));
    respostas.limpar();
    ASSERT_TRUE(dialogo.TCFOP().Locate(QStringLiteral("Chave"), QStringLiteral("02")));
    QTest::mouseClick(menos, Qt::LeftButton);
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CFOP")).toInt(), 1);

    // A document's operation that names no row of the register is not stored.
    db::Table vendas(d, QStringLiteral("Vendas"));
    vendas.Open();
    ASSERT_TRUE(vendas.Locate(QStringLiteral("Chave"), QStringLiteral("000007")));
    vendas.Edit();
    vendas.FieldByName(QStringLiteral("CFOP")).SetAsString(QStringLiteral("02"));
    EXPECT_THROW(vendas.Post(), db::CodigoInexistente);
    vendas.Cancel();
    EXPECT_EQ(valor(QStringLiteral("SELECT CFOP FROM Vendas WHERE Chave = '000007'")).toString(), QStringLiteral("01"));
}
