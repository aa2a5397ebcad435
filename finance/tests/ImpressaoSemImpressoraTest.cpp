// A print meant for the default printer on a workstation that has none:
// the clerk gets the print dialog (its print-to-PDF among the printers)
// instead of an error, and can still produce the document.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UBalanco.h"
#include "platform/report/Report.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QToolButton>

namespace {

class SemImpressora : public coreteste::BancoAplicacao<bancoteste::SQLite> {
protected:
    SemImpressora()
        : coreteste::BancoAplicacao<bancoteste::SQLite>(
              {finance::DeclararTabelas, stock::DeclararTabelas, sales::DeclararTabelas, receivables::DeclararTabelas}, true)
    {
    }
    void SetUp() override
    {
        if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "esta estação tem impressora padrão";
        coreteste::BancoAplicacao<bancoteste::SQLite>::SetUp();
        inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Caixa geral"}});
        inserir(QStringLiteral("CAReceber"), {{"Valor", 1000.0}, {"Emissao", QDate(2026, 2, 1)}});
    }
    // The accounting closing computed and its "Imprimir" pressed.
    void imprimir(TFBalanco& janela)
    {
        janela.EBalanco->setText(QStringLiteral("31/03/2026"));
        janela.EAnterior->setText(QStringLiteral("28/02/2026"));
        ASSERT_TRUE(janela.CriarValores());
        ASSERT_TRUE(janela.SpeedButton12->isEnabled());
        janela.SpeedButton12->click();
    }
    RespostasRoteirizadas respostas;
};

TEST_F(SemImpressora, ThePrintDialogOffersPrintToPdf)
{
    TFBalanco janela(d);
    ASSERT_TRUE(janelateste::Abrir(janela));
    const QString pdf = pasta.filePath(QStringLiteral("fechamento.pdf"));
    respostas.responder(ui::Botao::OK, pdf);   // the dialog's print-to-PDF, to this file
    imprimir(janela);
    ASSERT_FALSE(respostas.perguntas().isEmpty());
    EXPECT_EQ(respostas.perguntas().first().tipo, ui::Pergunta::Tipo::Plataforma);
    EXPECT_EQ(respostas.perguntas().first().titulo, QStringLiteral("Imprimir"));
    for (const ui::Pergunta& p : respostas.perguntas()) EXPECT_NE(p.tipo, ui::Pergunta::Tipo::Erro) << p.texto.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << respostas.textos().join(u'|').toStdString();
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_GT(f.size(), 1000);

    // The clerk gives the dialog up: he is told, nothing is printed.
    respostas.limpar();
    respostas.responder(ui::Botao::Cancelar);
    imprimir(janela);
    EXPECT_EQ(respostas.ultimo(), report::MensagemImpressaoCancelada);
}

}
