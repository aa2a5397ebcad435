// The bordereau of receivable titles as printed: the chosen account and
// operation, numbered lines with the days to the due date, and the exact
// total of the values printed.
#include "finance/URel_CARTitulosEmAberto.h"

#include "platform/format/Formato.h"

#include <gtest/gtest.h>

TEST(BorderoCAR, LinesAreNumberedWithDaysToTheDueDateAndTheTotal)
{
    report::DadosEmpresa empresa;
    empresa.RazaoSocial = QStringLiteral("TRANSPORTES ANDORINHA LTDA");
    // addRow fills these columns by position, so each row below must give its six values in this
    // same order.
    report::MemoryDataSource linhas({QStringLiteral("Vencimento"), QStringLiteral("Emissao"), QStringLiteral("Documento"),
                                     QStringLiteral("NomeCliente"), QStringLiteral("CGC"), QStringLiteral("Valor")});
    // A fixed day keeps the counts stable whenever the test runs: 10 June lies 5 days before it
    // and prints as -5, 25 June lies 10 days after and prints as 10.
    const QDate hoje(2026, 6, 15);
    // Raw values count ten-thousandths: 1000001 is 100.0001 and prints as 100,00, while 12345004
    // below is 1234.5004 and prints as 1.234,50.
    linhas.addRow({QDate(2026, 6, 10), QDate(2026, 5, 1), QStringLiteral("NF10"), QStringLiteral("ALFA LTDA"),
                   QStringLiteral("11.111.111/0001-11"), QVariant::fromValue(Currency::fromRaw(1000001))});
    linhas.addRow({QDate(2026, 6, 25), QDate(2026, 5, 2), QStringLiteral("NF11"), QStringLiteral("BETA SA"),
                   QStringLiteral("22.222.222/0001-22"), QVariant::fromValue(Currency::fromRaw(12345004))});
    TFRel_CARTitulosEmAberto r(empresa, linhas, QStringLiteral("RECEITA DE FRETES"), QStringLiteral("BANCO DO NORTE"), hoje);
    EXPECT_EQ(r.title, u"CAR - Borderô");
    const QString texto = r.textLines().join(u'\n');
    for (const char* t : {"CAR - Borderô", "Plano de contas:", "RECEITA DE FRETES", "Operação financeira:", "BANCO DO NORTE"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(texto.contains(u"1;10/06/2026;01/05/2026;NF10;ALFA LTDA;11.111.111/0001-11;-5;100,00")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u"2;25/06/2026;02/05/2026;NF11;BETA SA;22.222.222/0001-22;10;1.234,50")) << texto.toStdString();
    // 100.0001 + 1234.5004 = 1334.5005: the total rounds the exact sum.
    EXPECT_TRUE(texto.contains(u"Valor Total:;1.334,50")) << texto.toStdString();
    // The page is saved as a picture just when the variable names a folder; unset or empty, the
    // test writes nothing, and no assertion depends on the picture.
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        r.renderPage(0, 72).save(QString::fromLocal8Bit(pasta) + QStringLiteral("/46-Bordero.png"));
}
