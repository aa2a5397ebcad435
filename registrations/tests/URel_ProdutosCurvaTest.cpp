/*
 * Checks a report that lists products by group and curve letter, and the small dialog that asks
 * for the letter. The report tests fill groups and products on each back-end, print through linhas
 * and compare the text lines below the column header, one test also reading the exported PDF. The
 * dialog tests need no database: they drive the combo box and buttons and read the optional
 * result, which stays empty unless OK was pressed.
 */
#include "URelatoriosEtiquetasTeste.h"

#include "registrations/UConfCurva.h"
#include "registrations/URel_ProdutosCurva.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

namespace {


// Typed fixture, run once per back-end in etiquetas_teste::Bancos, with the same small catalogue
// inserted for each test.
template <class B>
class ProdutosCurva : public etiquetas_teste::NosBancos<B> {
protected:
    void SetUp() override
    {
        etiquetas_teste::NosBancos<B>::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone. Without this
        // check the inserts would go on against a database that may not be ready.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        grupo("0001", "Ferragens");
        grupo("0002", "Tintas");
        grupo("0003", "Sem curva");
        produto("F-01", "Parafuso sextavado", "0001", "A", "Fixação de chapas");
        produto("F-02", "Porca borboleta", "0001", "B", "Montagem");
        // The empty application must still print its field, giving "F-03;Arruela lisa;;B".
        produto("F-03", "Arruela lisa", "0001", "B", "");
        produto("T-01", "Tinta acrílica", "0002", "A", "Paredes");
        produto("T-02", "Verniz marítimo", "0002", "C", "Madeira");
        // This product has no letter and is alone in its group, so neither it nor "Sem curva" may
        // appear in a list.
        produto("S-01", "Lixa d'água", "0003", "", "Acabamento");
    }
    void grupo(const char* g, const char* descricao)
    {
        etiquetas_teste::Inserir(this->d, "Cad_Grupos", {{"Grupo", g}, {"Descricao", descricao}});
    }
    void produto(const char* p, const char* descricao, const char* g, const char* curva, const char* aplicacao)
    {
        etiquetas_teste::Inserir(this->d, "Cad_Produtos", {{"Produto", p}, {"Descricao", QString::fromUtf8(descricao)}, {"Grupo", g},
                                                 {"Curva", curva}, {"Aplicacao", QString::fromUtf8(aplicacao)}});
    }
    // The report's lines (one per printed band) and its PDF text.
    QStringList linhas(const QString& curva, OrdemProdutosCurva ordem = OrdemProdutosCurva::Produto, QString* pdf = nullptr)
    {
        TFRel_ProdutosCurva r(this->d, etiquetas_teste::Empresa(), curva, ordem);
        r.Abrir();
        r.prepare();
        if (pdf) {
            const QString arquivo = this->pasta.filePath(QStringLiteral("curva.pdf"));
            EXPECT_TRUE(r.exportPdf(arquivo));
            *pdf = etiquetas_teste::TextoDoPdf(arquivo);
        }
        QStringList l = r.textLines();
        // Cuts away everything up to and including the column header. If the header is missing,
        // indexOf gives -1 and the whole text is returned, which makes the comparisons fail.
        return l.mid(l.indexOf(QStringLiteral("Referência;Descrição do produto;Aplicação;Curva")) + 1);
    }
};
TYPED_TEST_SUITE(ProdutosCurva, etiquetas_teste::Bancos);


TYPED_TEST(ProdutosCurva, UmaLetraSoGruposEProdutosDela)
{
    QString pdf;
    EXPECT_EQ(this->linhas(QStringLiteral("B"), OrdemProdutosCurva::Produto, &pdf),
              (QStringList{"Grupo:;Ferragens", "F-02;Porca borboleta;Montagem;B", "F-03;Arruela lisa;;B"}));
    for (const char* t : {"Transportes Andorinha Ltda", "Produtos por curva", "Referência", "Descrição do produto",
                          "Aplicação", "Curva", "Grupo:", "Ferragens", "Porca borboleta", "Montagem"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(t))) << t << "\n" << pdf.toStdString();
    // Tintas has no product with letter B, so its group heading must be absent too.
    EXPECT_FALSE(pdf.contains(QStringLiteral("Tintas")));
    EXPECT_FALSE(pdf.contains(QStringLiteral("Parafuso")));
}

TYPED_TEST(ProdutosCurva, TodasCadaProdutoUmaVez)
{
    // A group is printed once per letter its products carry, each time with
    // the products of that letter; products without a letter are not listed.
    EXPECT_EQ(this->linhas(QStringLiteral("Todas")),
              (QStringList{"Grupo:;Ferragens", "F-01;Parafuso sextavado;Fixação de chapas;A",
                           "Grupo:;Ferragens", "F-02;Porca borboleta;Montagem;B", "F-03;Arruela lisa;;B",
                           "Grupo:;Tintas", "T-01;Tinta acrílica;Paredes;A",
                           "Grupo:;Tintas", "T-02;Verniz marítimo;Madeira;C"}));
}

TYPED_TEST(ProdutosCurva, OrdemDoCadastro)
{
    EXPECT_EQ(this->linhas(QStringLiteral("B"), OrdemDoIndice(QStringLiteral("Descricao"))),
              (QStringList{"Grupo:;Ferragens", "F-03;Arruela lisa;;B", "F-02;Porca borboleta;Montagem;B"}));
    // Only names of the fixed list choose an order.
    EXPECT_EQ(OrdemDoIndice(QStringLiteral("descricao")), OrdemProdutosCurva::Descricao);
    EXPECT_EQ(OrdemDoIndice(QStringLiteral("Produto")), OrdemProdutosCurva::Produto);
    // Text that is not a known name falls back to ordering by product; since the result is an enum
    // value, the text itself goes no further.
    EXPECT_EQ(OrdemDoIndice(QStringLiteral("Descricao; DROP TABLE Cad_Produtos")), OrdemProdutosCurva::Produto);
}

TYPED_TEST(ProdutosCurva, LetraForaDaListaEhTodas)
{
    // The letter is treated the same way: an unknown one prints the full list.
    EXPECT_EQ(this->linhas(QStringLiteral("X' OR '1' = '1")), this->linhas(QStringLiteral("Todas")));
}

TEST(ConfCurva, EnterPassaAoProximoEClicaOBotao)
{
    TFConfCurva d;
    d.show();
    // focusWidget() reports a widget of the active window, so the dialog must be active before
    // focus can be checked.
    QApplication::setActiveWindow(&d);
    d.CBCurva->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), d.CBCurva);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return on the combo box moves the focus to OK; the second one, sent to the button, clicks
    // it.
    QApplication::sendEvent(d.CBCurva, &enter);
    EXPECT_EQ(QApplication::focusWidget(), d.BOK);
    QApplication::sendEvent(d.BOK, &enter);
    EXPECT_EQ(d.Resultado(), QStringLiteral("Todas"));
}

TEST(ConfCurva, OkGuardaALetraCancelarNao)
{
    {
        TFConfCurva d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Parâmetros"));
        QStringList itens;
        for (int i = 0; i < d.CBCurva->count(); ++i) itens << d.CBCurva->itemText(i);
        EXPECT_EQ(itens, (QStringList{"A", "B", "C", "Todas"}));
        EXPECT_EQ(d.CBCurva->currentText(), QStringLiteral("Todas"));
        d.CBCurva->setCurrentText(QStringLiteral("B"));
        // B was chosen, but cancelling must leave the result without a value.
        d.BCancelar->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(d.Resultado().has_value());
    }
    {
        TFConfCurva d;
        d.CBCurva->setCurrentText(QStringLiteral("C"));
        d.BOK->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.Resultado(), QStringLiteral("C"));
    }
}

}  // namespace
