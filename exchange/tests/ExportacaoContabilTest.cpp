// The accounting export's frame, the amount rule and the two "ExpCont"
// layouts, on SQLite and Firebird.
#include "exchange/tests/BancoExportacao.h"

#include "core/Configuracao.h"
#include "exchange/ExportacaoContabil.h"
#include "platform/base/Cp1252.h"
#include "platform/testsupport/DadosTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exportacao;

namespace {

// Fields of one line of quoted comma-separated fields ("" inside is a quote).
QStringList camposAspas(const QString& linha)
{
    QStringList campos;
    qsizetype i = 0;
    while (i < linha.size()) {
        // A malformed line returns a one-item list with a marker instead of the fields, so the
        // comparison in the test fails and prints what was wrong.
        if (linha[i] != u'"') return {QStringLiteral("<sem aspas>")};
        QString campo;
        for (++i; i < linha.size(); ++i) {
            if (linha[i] == u'"') {
                // Two quotes in a row stand for one: the first is added, the second skipped here,
                // and the loop moves past it. A lone quote ends the field, so "a ""b""" yields a
                // "b".
                if (i + 1 < linha.size() && linha[i + 1] == u'"') {
                    campo += u'"';
                    ++i;
                } else {
                    break;
                }
            } else {
                campo += linha[i];
            }
        }
        campos << campo;
        ++i;   // closing quote
        if (i < linha.size()) {
            // After a closing quote only a comma or the end of the line is accepted, so stray text
            // between fields is reported and not silently dropped.
            if (linha[i] != u',') return {QStringLiteral("<separador>")};
            ++i;
        }
    }
    return campos;
}

QList<QStringList> lerLinhas(const QByteArray& bytes)
{
    QList<QStringList> linhas;
    QString texto = cp1252::decode(bytes);
    // Every line, the last included, must end in CR LF; an export without rows has no bytes at all
    // and passes too.
    EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\n")) || texto.isEmpty());
    // Splitting leaves an empty piece after the final CR LF, which SkipEmptyParts removes;
    // otherwise the line counts in the tests would be one too high.
    for (const QString& l : texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) linhas << camposAspas(l);
    return linhas;
}

}

TEST(ValorContabil, ArredondaCentavosAntesDeSepararEMantemOSinal)
{
    struct Caso { const char* valor; char separador; const char* esperado; };
    // The halves go to the even cent: 12.995 becomes 13.00 and 12.985 becomes 12.98. 12.999 must
    // carry into the whole part, which fails if units and cents are separated before rounding.
    // -0.004 rounds to zero and loses its sign.
    const Caso casos[] = {
        {"1234.5", '.', "1234.50"}, {"0.07", '.', "0.07"},     {"10.05", ',', "10,05"},
        {"-10.05", ',', "-10,05"},  {"12.999", '.', "13.00"},  {"12.995", '.', "13.00"},
        {"12.985", '.', "12.98"},   {"0", ',', "0,00"},        {"99999999.99", '.', "99999999.99"},
        {"-0.50", '.', "-0.50"},    {"-0.004", '.', "0.00"},   {"1000000", ',', "1000000,00"},
    };
    // Currency::parse is given a decimal comma, hence the replacement of the point in each
    // literal; the separator under test affects the output only.
    for (const Caso& c : casos)
        EXPECT_EQ(ValorContabil(*Currency::parse(QString::fromLatin1(c.valor).replace(u'.', u',')), QLatin1Char(c.separador)),
                  QString::fromLatin1(c.esperado))
            << c.valor;
}

TEST(ValorContabil, ContaESinalDasDuasLinhas)
{
    LinhaCaixa c;
    // The time of day must not show: both layouts write 05/06/2023.
    c.Data = QDateTime(QDate(2023, 6, 5), QTime(8, 0));
    c.Codigo = QStringLiteral("411");
    struct Caso { const char* valor; QStringList movimento; QStringList variante; };
    // The sign decides the account's column and is then dropped from the amount. In the movement a
    // negative amount puts the code in the second field and others in the third; in the variant a
    // negative one uses the fourth and others the third. Zero goes with the positives. The
    // movement writes a decimal comma, the variant a point.
    const Caso casos[] = {
        {"-10,05", {"", "411", "", "05/06/2023", "10,05", "", "", ""}, {"S", "05/06/2023", "", "411", "10.05", "", ""}},
        {"10,05", {"", "", "411", "05/06/2023", "10,05", "", "", ""}, {"S", "05/06/2023", "411", "", "10.05", "", ""}},
        {"0", {"", "", "411", "05/06/2023", "0,00", "", "", ""}, {"S", "05/06/2023", "411", "", "0.00", "", ""}},
    };
    for (const Caso& k : casos) {
        c.Valor = *Currency::parse(QString::fromLatin1(k.valor));
        EXPECT_EQ(camposAspas(LinhaMovimento(c)), k.movimento) << k.valor;
        EXPECT_EQ(camposAspas(LinhaVariante64(c, QStringLiteral("S"))), k.variante) << k.valor;
    }
}

TEST(CampoAspas, DobraAspasEMantemVirgulas)
{
    EXPECT_EQ(CampoAspas(QStringLiteral("a \"b\", c")), QStringLiteral("\"a \"\"b\"\", c\""));
    // An empty field still gets its pair of quotes, so the number of fields in a line stays
    // constant.
    EXPECT_EQ(LinhaAspas({QString(), QStringLiteral("x")}), QStringLiteral("\"\",\"x\""));
}

TEST(EscolherLeiaute, OrdemDasChavesDePerfil)
{
    struct Caso { QList<int> marcadas; Leiaute leiaute; };
    // The pairs fix the precedence: 74 wins over 84, 84 over 6, 6 over 67, and 67 over 64; 9 also
    // wins over 64. Numbers without a layout of their own, such as 12 and 85, fall back to the
    // movement. A new layout needs pairs here that settle its place in this order.
    const Caso casos[] = {
        {{}, Leiaute::Movimento},
        {{64}, Leiaute::Variante64},
        {{74}, Leiaute::Diario},
        {{78}, Leiaute::Diario},
        {{84}, Leiaute::PagasRecebe},
        {{74, 84}, Leiaute::Diario},
        {{6}, Leiaute::TabelaDBase},
        {{9, 64}, Leiaute::TabelaDBase},
        {{84, 6}, Leiaute::PagasRecebe},
        {{67}, Leiaute::Lote},
        {{67, 64}, Leiaute::Lote},
        {{6, 67}, Leiaute::TabelaDBase},
        {{12, 85}, Leiaute::Movimento},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EscolherLeiaute([&](int n) { return c.marcadas.contains(n); }), c.leiaute) << c.marcadas.size();
}

TEST(PastaExportacao, ChaveDoIniOuPastaDeTrabalho)
{
    QTemporaryDir trabalho;
    ASSERT_TRUE(trabalho.isValid());
    // The working folder outlives this test, so the previous value is kept and put back further
    // down.
    const QString anterior = config::PastaTrabalho();
    config::DefinirPastaTrabalho(trabalho.path());
    EXPECT_EQ(PastaExportacao(), QDir(trabalho.path()).absolutePath());
    config::InstalacaoTemporaria ajustes;
    // A relative path with a backslash: it has to be resolved against the working folder and come
    // back with forward slashes on any platform. The change takes effect with Aplicar.
    ajustes->PastaExportacao = QStringLiteral("contabil\\saida");
    ajustes.Aplicar();
    EXPECT_EQ(PastaExportacao(), QDir(trabalho.path()).filePath(QStringLiteral("contabil/saida")));
    const QString outra = trabalho.filePath(QStringLiteral("outra"));
    ajustes->PastaExportacao = outra;
    ajustes.Aplicar();
    // An absolute path is returned as it is, not joined to the working folder.
    EXPECT_EQ(PastaExportacao(), outra);
    // Restored before the ASSERT below, which would leave the function at once if it failed.
    config::DefinirPastaTrabalho(anterior);

    // A missing folder is created; one under a file cannot be, and says so.
    EXPECT_NO_THROW(PrepararPasta(outra));
    EXPECT_TRUE(QDir(outra).exists());
    // Preparing the folder must leave nothing in it, not even a trial file.
    EXPECT_TRUE(QDir(outra).entryList(QDir::Files).isEmpty());
    QFile arquivo(trabalho.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    // Caught by hand and not with EXPECT_THROW, because the text matters: it must name the export
    // folder and the setting that changes it.
    try {
        PrepararPasta(trabalho.filePath(QStringLiteral("arquivo/sub")));
        ADD_FAILURE() << "a pasta sob um arquivo foi aceita";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("pasta de exportação"))) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("PastaExportacao")));
    }
}

template <class B>
class ExportacaoMovimento : public ExportacaoEmPasta<B> {
protected:
    QString exportar(bool variante64, const Destino& d)
    {
        // The parameter d hides the inherited database of the same name, which is therefore
        // reached as this->d.
        return ExportarMovimento(this->d, this->d, this->junho, variante64, d);
    }
};
// Each test below runs once for every database type in the list, against the same reference files.
TYPED_TEST_SUITE(ExportacaoMovimento, bancoteste::Todos);

TYPED_TEST(ExportacaoMovimento, ArquivosIguaisAosLeiautesCampoACampo)
{
    this->fixturaJunho();
    const QString caminho = this->exportar(false, this->destino());
    EXPECT_EQ(QFileInfo(caminho).fileName(), QStringLiteral("ExpCont03072023.txt"));
    const QByteArray movimento = LerArquivoExportado(caminho);
    // The byte comparison covers encoding, quoting and line ends in one go; the field checks after
    // it show which column is wrong when it fails.
    EXPECT_EQ(movimento, dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/ExpCont-movimento.txt")));
    const QList<QStringList> linhas = lerLinhas(movimento);
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0], (QStringList{"", "", "411", "05/06/2023", "150,00", "Fretes recebidos", "Frete CT-e 123", "123"}));
    EXPECT_EQ(linhas[1][1], QStringLiteral("3101"));
    EXPECT_EQ(linhas[1][5], QStringLiteral("Manutenção de veículos"));
    EXPECT_EQ(linhas[1][6], QStringLiteral("Troca de óleo \"rápida\", filtro"));
    // CP1252 has no arrow, so one "?" takes its place and the rest of the text is kept.
    EXPECT_EQ(linhas[2][6], QStringLiteral("Ajuste ? zero"));
    EXPECT_EQ(linhas[3][3], QStringLiteral("30/06/2023"));   // the last day whole, time of day included

    // The variant replaces the file of the same name.
    EXPECT_EQ(this->exportar(true, this->destino()), caminho);
    const QByteArray variante = LerArquivoExportado(caminho);
    EXPECT_EQ(variante, dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/ExpCont-variante64.txt")));
    const QList<QStringList> l64 = lerLinhas(variante);
    ASSERT_EQ(l64.size(), 4);
    // The variant opens with the company's Sigla and carries the history but not the account's
    // description; -89.90 puts the code in the fourth field and is written without its sign.
    EXPECT_EQ(l64[1], (QStringList{"PRAD", "06/06/2023", "", "3101", "89.90", "", "Troca de óleo \"rápida\", filtro"}));
    // A single entry proves both that the first file was replaced and that no temporary file
    // stayed behind.
    EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList{QStringLiteral("ExpCont03072023.txt")});

    // Another day writes a file beside it.
    Destino amanha = this->destino();
    // Only the day of the export changes, not the period, and that is enough for a new file name.
    amanha.hoje = QDate(2023, 7, 4);
    this->exportar(false, amanha);
    EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files).size(), 2);
}

TYPED_TEST(ExportacaoMovimento, PeriodoVazioGravaArquivoVazio)
{
    this->fixturaJunho();
    // The period runs backwards, from 20 to 1 June, so no date can satisfy both limits although
    // the database holds rows of that month.
    const QString caminho = ExportarMovimento(this->d, this->d, {QDate(2023, 6, 20), QDate(2023, 6, 1)}, false,
                                              this->destino());
    // Needed beside the next check, because LerArquivoExportado returns empty bytes for a missing
    // file as well.
    EXPECT_TRUE(QFileInfo::exists(caminho));
    EXPECT_TRUE(LerArquivoExportado(caminho).isEmpty());
}

TYPED_TEST(ExportacaoMovimento, FalhaNoMeioMantemOArquivoAnterior)
{
    this->fixturaJunho();
    Destino d = this->destino();
    const QString caminho = QDir(d.pasta).filePath(QStringLiteral("ExpCont03072023.txt"));
    {
        // The inner block closes the file before the export runs, so the old content is on disk by
        // then.
        QFile antigo(caminho);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("anterior\r\n");
    }
    int escritas = 0;
    // This function takes the place of the normal write. The first two calls do write to the
    // QSaveFile and the third reports failure, so the export breaks off with part of its data
    // already written.
    d.gravar = [&escritas](QSaveFile& f, const QByteArray& b) {
        if (++escritas == 3) return false;
        return f.write(b) == b.size();
    };
    try {
        this->exportar(false, d);
        ADD_FAILURE() << "a falha de gravação não foi informada";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("ExpCont03072023.txt"))) << e.mensagem().toStdString();
    }
    // The count stops at three: nothing more is written after the first failure.
    EXPECT_EQ(escritas, 3);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so without a
    // commit the old bytes remain. The folder listing then shows that the temporary file is gone
    // too.
    EXPECT_EQ(LerArquivoExportado(caminho), QByteArray("anterior\r\n"));
    EXPECT_EQ(QDir(d.pasta).entryList(QDir::Files), QStringList{QStringLiteral("ExpCont03072023.txt")});
}

TYPED_TEST(ExportacaoMovimento, PastaQueNaoAceitaArquivosNaoLeNada)
{
    this->fixturaJunho();
    // A regular file takes the place of the parent folder, so the path below it cannot be created
    // on any system, whatever the user's rights.
    QFile arquivo(this->saida.filePath(QStringLiteral("bloqueio")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    Destino d = this->destino();
    d.pasta = this->saida.filePath(QStringLiteral("bloqueio/contabil"));
    // The database is closed: a read would fail with another message.
    db::sql::dropCache(this->d.connectionName());
    // The cached statements are dropped first, since they belong to the connection being closed.
    this->d.close();
    EXPECT_THROW(this->exportar(false, d), Erro);
    EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList{QStringLiteral("bloqueio")});
}
