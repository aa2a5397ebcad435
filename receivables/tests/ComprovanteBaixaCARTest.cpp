// The settlement voucher as printed: read back from its PDF.
#include "receivables/URel_ComprovanteBaixaCAR.h"

#include "platform/report/tests/Apoio.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exports the report to a PDF in a temporary folder and returns the text extracted from it. A
// failed export comes back as text starting with "ERRO: ", so the callers' content checks fail and
// print the reason along with it.
QString textoPdfComprovante(report::Report& r)
{
    // The folder and the PDF go away with this object at the end of the function, so the text has
    // to be extracted before returning, not by the caller.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("comprovante.pdf"));
    QString erro;
    if (!r.exportPdf(arquivo, &erro)) return QStringLiteral("ERRO: ") + erro;
    return apoio::textoDoPdf(arquivo);
}

report::DadosEmpresa empresaComprovante()
{
    report::DadosEmpresa e;
    e.RazaoSocial = QStringLiteral("TRANSPORTES ANDORINHA LTDA");
    e.Endereco = QStringLiteral("RUA DAS FLORES, 10");
    e.Bairro = QStringLiteral("CENTRO");
    e.Cidade = QStringLiteral("CUIABÁ");
    e.UF = QStringLiteral("MT");
    e.CGC = QStringLiteral("12.345.678/0001-90");
    e.Email = QStringLiteral("financeiro@andorinha.com.br");
    return e;
}

}

TEST(ComprovanteBaixaCAR, PdfShowsNumberDateObservationsLinesAndTotal)
{
    TFRel_ComprovanteBaixaCAR r(QStringLiteral("00042"), empresaComprovante());
    r.DefinirData(QDate(2026, 6, 15));
    r.DefinirObservacoes(QStringLiteral("Recebido em cheque do Banco do Brasil"));
    r.AdicionarLinha(QDate(2026, 6, 2), QStringLiteral("NF1001/1"), QStringLiteral("ALFA COMÉRCIO DE ALIMENTOS LTDA"),
                     Currency::fromCents(123456));
    r.AdicionarLinha(QDate(2026, 6, 9), QStringLiteral("NF1002/1"), QStringLiteral("BETA SA"), Currency::fromCents(5000));
    // The total is handed in apart from the lines; here it matches them: 123456 + 5000 = 128456
    // cents, expected on paper as 1.284,56.
    r.DefinirTotal(Currency::fromCents(128456));
    const QString t = textoPdfComprovante(r);
    // The literals are UTF-8, hence fromUtf8 for the accented client name. Dates are expected as
    // day/month/year and amounts with a point for thousands and a comma for cents.
    for (const char* esperado : {"TRANSPORTES ANDORINHA LTDA", "Comprovante de baixa", "00042", "15/06/2026",
                                 "Obs:", "Recebido em cheque do Banco do Brasil", "Vencimento", "Documento", "Cliente",
                                 "Valor", "02/06/2026", "NF1001/1", "ALFA COMÉRCIO DE ALIMENTOS LTDA", "1.234,56",
                                 "NF1002/1", "BETA SA", "50,00", "1.284,56"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    EXPECT_EQ(r.pageCount(), 1);
}

TEST(ComprovanteBaixaCAR, WithoutObservationsTheLabelStaysAndNoLineStillPrints)
{
    TFRel_ComprovanteBaixaCAR r(QStringLiteral("100000"), empresaComprovante());
    r.DefinirData(QDate(2026, 6, 15));
    // A default Currency is zero and must still be printed, as 0,00.
    r.DefinirTotal(Currency());
    const QString t = textoPdfComprovante(r);
    EXPECT_TRUE(t.contains(u"Obs:")) << t.toStdString();
    EXPECT_TRUE(t.contains(u"100000")) << t.toStdString();
    EXPECT_TRUE(t.contains(u"0,00")) << t.toStdString();
}
