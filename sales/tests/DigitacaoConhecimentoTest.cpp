// The freight document typed as a clerk types it, on every back-end: the
// issue date as digits, "Tipo de frete" completed from its first letters
// (the sender then pays), the carried NF-e's date typed in its grid cell, and
// what is no date refused with the typing kept.
#include "BancoVendas.h"

#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/UVendas2.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace {

template <class B>
class DigitacaoConhecimento : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        if (this->IsSkipped()) return;
        this->exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, Mensagem) VALUES ('Transportes', 'Frete pago')"));
        this->exec(QStringLiteral("INSERT INTO Cad_ICMS (UF, Aliquota1) VALUES ('MG', 7)"));
        this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Fantasia, UF, Prazo) VALUES "
                                  "('00001', 'Remetente SA', 'REM', 'MG', '01')"));
        this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Fantasia, UF, Prazo) VALUES "
                                  "('00002', 'Destino Ltda', 'DEST', 'MG', '01')"));
        this->exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01) VALUES ('01', 'A PRAZO', 30)"));
        this->exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('S1', 'Frete', 'T')"));
        w = std::make_unique<TFVendas2>(this->d);
        w->resize(1013, 700);
        ASSERT_TRUE(janelateste::Abrir(*w));
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void TearDown() override
    {
        if (w && w->TVendas.Active() && w->TVendas.state() != db::State::Browse) w->BBCancelarClick();
        w.reset();
        NosBancos<B>::TearDown();
    }
    template <class T = QWidget>
    T* controle(const char* nome)
    {
        auto* c = qobject_cast<T*>(w->Controle(QString::fromLatin1(nome)));
        EXPECT_TRUE(c) << nome;
        return c;
    }
    // A click on a control of the window, through the window as the mouse
    // gives it.
    void clicar(QWidget* c) { QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, c->mapTo(w.get(), c->rect().center())); }
    // Typed into a box entered with Tab, over what it showed, then Tab.
    void digitar(QWidget* campo, const QString& texto, Qt::Key fim = Qt::Key_Tab)
    {
        campo->setFocus(Qt::TabFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
        if (auto* c = qobject_cast<QComboBox*>(campo); c && c->lineEdit()) c->lineEdit()->selectAll();
        janelateste::digitar(campo, texto);
        janelateste::tecla(campo, fim);
    }
    db::Field& campo(const char* n) { return w->TVendas.FieldByName(QString::fromLatin1(n)); }
    // A key pressed on the grid's open cell editor (or the grid).
    void naGrade(ui::GradeEdicao* g, int key, const QString& texto = {})
    {
        QWidget* alvo = g->indexWidget(g->currentIndex());
        janelateste::tecla(alvo ? alvo : g, key, Qt::NoModifier, texto);
    }

    std::unique_ptr<TFVendas2> w;
    RespostasRoteirizadas respostas;
};

TYPED_TEST_SUITE(DigitacaoConhecimento, Bancos);

TYPED_TEST(DigitacaoConhecimento, YesterdaysDocumentIsTypedAndRemBillsTheSender)
{
    auto& t = *this;
    const QDate ontem = QDate::currentDate().addDays(-1);
    t.clicar(t.controle("DBNMovVendas"));
    ASSERT_EQ(t.w->TVendas.state(), db::State::Insert);
    QWidget* emissao = t.controle("DBEEmissao");
    ASSERT_EQ(QApplication::focusWidget(), emissao);
    t.digitar(emissao, ontem.toString(QStringLiteral("ddMMyyyy")));
    EXPECT_EQ(t.campo("Emissao").AsDate(), ontem);
    EXPECT_EQ(qobject_cast<QLineEdit*>(emissao)->text(), ontem.toString(QStringLiteral("dd/MM/yyyy")));
    t.digitar(t.controle("DBCBFretePorConta"), QStringLiteral("Rem"));
    EXPECT_EQ(t.campo("FretePorConta").AsString(), QStringLiteral("Remetente"));
    EXPECT_EQ(t.template controle<QComboBox>("DBCBFretePorConta")->currentText(), QStringLiteral("Remetente"));
    t.digitar(t.controle("DBECodRemetente"), QStringLiteral("00001"));
    t.digitar(t.controle("DBECodCliente"), QStringLiteral("00002"));
    t.digitar(t.controle("DBETpRecebimento"), QStringLiteral("01"));
    t.digitar(t.controle("DBEOutros"), QStringLiteral("100"));
    t.w->TEstoque.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("S1"));
    t.clicar(t.controle("DBNavigator3Post"));
    ASSERT_EQ(t.w->TVendas.state(), db::State::Browse) << t.respostas.textos().join(u'|').toStdString();
    EXPECT_TRUE(t.respostas.textos().isEmpty()) << t.respostas.textos().join(u'|').toStdString();

    const QString chave = t.campo("Chave").AsString();
    EXPECT_EQ(t.valor(QStringLiteral("SELECT Emissao FROM Vendas WHERE Chave = ?"), {chave}).toDate(), ontem);
    EXPECT_EQ(t.valor(QStringLiteral("SELECT FretePorConta FROM Vendas WHERE Chave = ?"), {chave}).toString(),
              QStringLiteral("Remetente"));
    // The sender pays every instalment.
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND Cliente = '00001'"), {chave}), 1);
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND Cliente <> '00001'"), {chave}), 0);

    // The instalment's due date typed as digits in its cell; a day that
    // does not exist is refused and stays in the cell.
    ui::DBGrid* car = t.w->DBGCAR();
    car->setFocus();
    car->setCurrentIndex(car->model()->index(0, 3));
    const auto digitarCelula = [car](const QString& texto) {
        for (QChar c : texto) {
            QWidget* alvo = car->indexWidget(car->currentIndex());
            janelateste::tecla(alvo ? alvo : car, 0, Qt::NoModifier, QString(c));
        }
        janelateste::tecla(car->indexWidget(car->currentIndex()), Qt::Key_Return);
        QTest::qWait(20);   // the cell is written once the key has been handled
    };
    digitarCelula(QStringLiteral("14012027"));
    EXPECT_EQ(t.valor(QStringLiteral("SELECT Vencimento FROM CAReceber WHERE Chave = ?"), {chave}).toDate(), QDate(2027, 1, 14));
    car->setCurrentIndex(car->model()->index(0, 3));
    digitarCelula(QStringLiteral("31022027"));
    EXPECT_EQ(t.respostas.textos(), QStringList{QStringLiteral("\"31022027\" não é uma data válida.")});
    auto* editor = qobject_cast<QLineEdit*>(car->indexWidget(car->currentIndex()));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("31022027"));
    EXPECT_EQ(t.valor(QStringLiteral("SELECT Vencimento FROM CAReceber WHERE Chave = ?"), {chave}).toDate(), QDate(2027, 1, 14));
    janelateste::tecla(editor, Qt::Key_Escape);
}

TYPED_TEST(DigitacaoConhecimento, WhatIsNoDateOrNoListValueIsRefusedAndTheClerkStays)
{
    auto& t = *this;
    t.clicar(t.controle("DBNMovVendas"));
    ASSERT_EQ(t.w->TVendas.state(), db::State::Insert);
    auto* emissao = t.template controle<QLineEdit>("DBEEmissao");
    t.digitar(emissao, QStringLiteral("31022026"));
    EXPECT_EQ(t.respostas.textos(), QStringList{QStringLiteral("\"31022026\" não é uma data válida.")});
    EXPECT_EQ(emissao->text(), QStringLiteral("31022026"));
    EXPECT_TRUE(emissao->hasFocus());
    EXPECT_TRUE(t.campo("Emissao").IsNull());
    // Corrected, it is taken.
    t.digitar(emissao, QStringLiteral("28022026"), Qt::Key_Return);
    EXPECT_EQ(t.campo("Emissao").AsDate(), QDate(2026, 2, 28));

    t.respostas.limpar();
    auto* tipo = t.template controle<QComboBox>("DBCBFretePorConta");
    t.digitar(tipo, QStringLiteral("Xpto"));
    // A list is left empty, never with another of its items, and the clerk
    // stays in it: Tab does not go on.
    EXPECT_EQ(t.respostas.textos(), QStringList{QStringLiteral("\"Xpto\" não é um valor da lista.")});
    EXPECT_EQ(tipo->currentText(), QString());
    EXPECT_TRUE(tipo->hasFocus());
    EXPECT_TRUE(t.campo("FretePorConta").AsString().isEmpty());
    // The name typed again is the list's; then Tab goes on.
    t.respostas.limpar();
    janelateste::digitar(tipo, QStringLiteral("dest"));
    janelateste::tecla(tipo, Qt::Key_Tab);
    EXPECT_TRUE(t.respostas.textos().isEmpty()) << t.respostas.ultimo().toStdString();
    EXPECT_EQ(t.campo("FretePorConta").AsString(), QStringLiteral("Destinatário"));
    EXPECT_FALSE(tipo->hasFocus());
}

TYPED_TEST(DigitacaoConhecimento, TheNFeDateIsTypedAsDigitsInItsCell)
{
    auto& t = *this;
    t.clicar(t.controle("DBNMovVendas"));
    t.w->TEstoque.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("S1"));
    t.digitar(t.controle("DBECodCliente"), QStringLiteral("00002"));
    ui::GradeEdicao* g = t.w->DBGNotas();
    g->setFocus();
    ASSERT_EQ(t.w->TVendas.state(), db::State::Browse) << t.respostas.textos().join(u'|').toStdString();
    const QString chaveNFe = QStringLiteral("35230112345678000199550010000012341000012345");
    g->setCurrentIndex(g->model()->index(0, 0));
    for (QChar c : chaveNFe) t.naGrade(g, 0, QString(c));
    t.naGrade(g, Qt::Key_Return);
    const int colEmissao = g->Modelo()->coluna(QStringLiteral("Emissao"));
    g->setCurrentIndex(g->model()->index(0, colEmissao));
    // A day that does not exist: the message, and the cell keeps the typing.
    for (QChar c : QStringLiteral("31022026")) t.naGrade(g, 0, QString(c));
    t.naGrade(g, Qt::Key_Return);
    EXPECT_EQ(t.respostas.textos(), QStringList{QStringLiteral("\"31022026\" não é uma data válida.")});
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("31022026"));
    editor->selectAll();
    for (QChar c : QStringLiteral("14122026")) t.naGrade(g, 0, QString(c));
    t.naGrade(g, Qt::Key_Return);
    // The row is stored as the clerk leaves the grid.
    t.controle("DBEObservacoes")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(t.valor(QStringLiteral("SELECT Emissao FROM NFVenda WHERE NF = ?"), {chaveNFe}).toDate(), QDate(2026, 12, 14));
}

}

namespace {

// A new document whose date box holds a day that does not exist is given up
// with one click on ✖: the typing goes with the document, nothing is stored,
// and the next document starts clean.
TYPED_TEST(DigitacaoConhecimento, ImpossibleDateIsAbandonedWithCancel)
{
    auto& t = *this;
    const int antes = int(t.contar(QStringLiteral("SELECT COUNT(*) FROM Vendas")));
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        t.respostas.limpar();
        t.clicar(t.controle("DBNMovVendas"));
        ASSERT_EQ(t.w->TVendas.state(), db::State::Insert);
        auto* emissao = t.template controle<QLineEdit>("DBEEmissao");
        emissao->setFocus(Qt::TabFocusReason);
        emissao->selectAll();
        janelateste::digitar(emissao, QStringLiteral("31022026"));
        if (vez == 0) janelateste::Foto(*t.w, QStringLiteral("conhecimento-data-impossivel"));
        t.clicar(t.controle("DBNavigator3Cancel"));
        QTest::qWait(20);
        EXPECT_EQ(t.w->TVendas.state(), db::State::Browse) << t.respostas.textos().join(u'|').toStdString();
        EXPECT_TRUE(t.respostas.textos().isEmpty()) << t.respostas.textos().join(u'|').toStdString();
        auto* pendente = dynamic_cast<ui::DigitacaoPendente*>(emissao);
        ASSERT_TRUE(pendente);
        EXPECT_FALSE(pendente->DigitacaoEmCurso());
        EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Vendas")), antes);
    }
    janelateste::Foto(*t.w, QStringLiteral("conhecimento-abandonado"));
    // Once abandoned the window closes as any other time.
    EXPECT_TRUE(t.w->close());
}

}
