// The text duplicatas, byte for byte against files written from each
// form's line list: names wider than their columns are printed whole,
// the amount in words loses what passes its lines, accents go only where
// the form removes them.
#include "core/AjustesInstalacao.h"
#include "bankcollection/DuplicatasTexto.h"
#include "FixturaCobranca.h"
#include "platform/ini/IniFile.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <gtest/gtest.h>

using namespace fixturacobranca;

// Each form sits behind a lambda because their signatures differ: NF01 also takes a date, NF02 an
// amount and a name. Impresso prints the form to a temporary file and returns its bytes, Esperado
// reads the stored file of the same name, and Diferenca names the first line that differs.
TEST(DuplicatasTexto, CadaFormularioLinhaALinha)
{
    const TituloReceber t = TituloDuplicata();
    // NF02's amount is twice the título's own: 2 x 1.234.567,89 = 2.469.135,78. A form that
    // printed the wrong one of the two would show it.
    const struct { const char* arquivo; std::function<void(ImpressaoTexto&)> forma; } casos[] = {
        {"dup_nf01.prn", [&](ImpressaoTexto& s) { DuplicataNF01(s, t, QDate(2024, 3, 10)); }},
        {"dup_nf07.prn", [&](ImpressaoTexto& s) { DuplicataNF07(s, t); }},
        {"dup_nf02.prn",
         [&](ImpressaoTexto& s) { DuplicataNF02(s, t, Currency::fromCents(246913578), QStringLiteral("Antônio Fagundes")); }},
        {"dup_nf23.prn", [&](ImpressaoTexto& s) { DuplicataNF23(s, t); }},
        {"dup_nf04.prn", [&](ImpressaoTexto& s) { DuplicataNF04(s, t); }},
        {"dup_nf64.prn", [&](ImpressaoTexto& s) { DuplicataNF64(s, t); }},
        {"dup_nf67.prn", [&](ImpressaoTexto& s) { DuplicataNF67(s, t); }},
        {"dup_nf78.prn", [&](ImpressaoTexto& s) { DuplicataNF78(s, t); }},
    };
    for (const auto& c : casos) {
        // The trace puts the file name into a failure; as the check is an EXPECT, the remaining
        // forms still run.
        SCOPED_TRACE(c.arquivo);
        const QByteArray obtido = Impresso(c.forma);
        const QByteArray esperado = Esperado(c.arquivo);
        EXPECT_EQ(obtido, esperado) << Diferenca(obtido, esperado);
    }
}

TEST(DuplicatasTexto, NF11ImprimeDoCursorAteOUltimoTitulo)
{
    QList<TituloReceber> lista;
    // The five differ only in document (4711-01 to 4711-05) and issue date (5 to 9 March 2024), so
    // the document number tells them apart in the output.
    for (int i = 0; i < 5; ++i) {
        TituloReceber t = TituloDuplicata();
        t.Documento = QStringLiteral("4711-0%1").arg(i + 1);
        t.Emissao = QDate(2024, 3, 5 + i);
        lista << t;
    }
    const QString local = QStringLiteral("São José dos Campos - SP");
    const auto nf11 = [&](qsizetype cursor) {
        return Impresso([&](ImpressaoTexto& s) { DuplicataNF11(s, lista, cursor, local); });
    };

    // The first two of the list, against the form's line list.
    const QByteArray dois = Impresso([&](ImpressaoTexto& s) { DuplicataNF11(s, lista.mid(0, 2), 0, local); });
    const QByteArray esperado = Esperado("dup_nf11_dois.prn");
    EXPECT_EQ(dois, esperado) << Diferenca(dois, esperado);

    // From the first of five: five duplicatas, in list order, each with the
    // same place of issue; from the last: exactly one.
    const QByteArray cinco = nf11(0);
    // This byte pair serves as the mark of one duplicata, so its count is the number of forms
    // printed.
    EXPECT_EQ(cinco.count("\x1b\x0f"), 5);
    // The place is compared in Windows-1252, where ã is the byte E3 and é is E9.
    EXPECT_EQ(cinco.count("S\xe3o Jos\xe9 dos Campos - SP"), 5);
    qsizetype pos = 0;
    for (int i = 1; i <= 5; ++i) {
        const qsizetype achado = cinco.indexOf(QByteArray("     4711-0") + QByteArray::number(i), pos);
        // A missing number gives -1 and one out of order is not found after the previous hit; both
        // stop the loop before pos is used again.
        ASSERT_GT(achado, pos) << i;
        pos = achado;
    }
    // Printing two títulos gives exactly the start of printing five, so a duplicata's bytes must
    // not depend on how many follow it.
    EXPECT_TRUE(cinco.startsWith(dois));
    const QByteArray ultimo = nf11(4);
    EXPECT_EQ(ultimo.count("\x1b\x0f"), 1);
    EXPECT_TRUE(cinco.endsWith(ultimo));
    EXPECT_TRUE(ultimo.contains("4711-05"));
}

TEST(DuplicatasTexto, ImpressoraQueFalhaMostraOErroEGuardaOQueSaiu)
{
    // On Linux this device opens normally and fails each write as a full disk would, which gives a
    // printer error without a printer.
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "/dev/full não existe";
    RespostasRoteirizadas respostas;
    textprint::MapaPortas portas;
    portas.Definir(QStringLiteral("Lpt1"), QStringLiteral("/dev/full"));
    const TituloReceber t = TituloDuplicata();
    EXPECT_FALSE(ImprimirTextoWindows1252(QStringLiteral("Lpt1"), &portas, [&](ImpressaoTexto& s) { DuplicataNF04(s, t); }));
    // Exactly one message is expected, and it must name the real device behind Lpt1.
    ASSERT_EQ(respostas.textos().size(), 1);
    EXPECT_TRUE(respostas.ultimo().contains(QStringLiteral("/dev/full"))) << respostas.ultimo().toStdString();
}

TEST(DuplicatasTexto, TextosDaInstalacaoVemDoIni)
{
    config::InstalacaoTemporaria ajustes;
    ajustes.Aplicar();
    TextosCobranca padrao = LerTextosCobranca();
    EXPECT_EQ(padrao.AceiteFatura, AceiteFaturaPadrao());
    EXPECT_TRUE(padrao.AceiteFatura362.isEmpty());
    EXPECT_TRUE(padrao.LocalEmissao.isEmpty());
    EXPECT_TRUE(padrao.PastaLogosBancos.isEmpty());
    EXPECT_EQ(padrao.LogoComprovante, QStringLiteral("Vazio"));
    // Changed settings are read only after the second Aplicar. The text for 362 is set alone, so
    // the last check shows that the general acceptance text keeps its default.
    ajustes->LocalEmissaoDuplicata = QStringLiteral("Jacareí");
    ajustes->AceiteDuplicataFatura362 = QStringLiteral("Recebemos ... à Segunda Transportadora ...");
    ajustes.Aplicar();
    const TextosCobranca lidos = LerTextosCobranca();
    EXPECT_EQ(lidos.LocalEmissao, QStringLiteral("Jacareí"));
    EXPECT_EQ(lidos.AceiteFatura362, QStringLiteral("Recebemos ... à Segunda Transportadora ..."));
    EXPECT_EQ(lidos.AceiteFatura, AceiteFaturaPadrao());
}
