#pragma once
// A title, its client and the company row as the text forms and layouts of
// the tests print them: long names, accents and amounts that overflow
// their columns.
#include "bankcollection/TituloCobranca.h"
#include "core/ImpressaoTexto.h"
#include "platform/testsupport/DadosTeste.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace fixturacobranca {

inline TituloReceber TituloPadrao()
{
    TituloReceber t;
    t.Chave = QStringLiteral("000123");
    t.Chave2 = 7;
    t.Documento = QStringLiteral("101");
    t.DocVenda = QStringLiteral("5001");
    t.Emissao = QDate(2024, 3, 5);
    t.Vencimento = QDate(2024, 4, 15);
    t.Valor = Currency::fromInt(1000);
    t.Valor2 = Currency::fromInt(1000);
    t.VlOriginal = Currency::fromInt(950);
    t.Cliente = QStringLiteral("00042");
    t.Nome = QStringLiteral("José Açúcar Comércio de Alimentos e Transportes Ltda");
    t.Pessoa = QStringLiteral("J");
    t.CGC = QStringLiteral("12.345.678/0001-90");
    t.Inscricao = QStringLiteral("123.456.789.110");
    t.Fone = QStringLiteral("(12) 3456-7890");
    t.Endereco = QStringLiteral("Avenida Governador Magalhães Pinto, 1500 - Bloco C");
    t.Bairro = QStringLiteral("Jardim São Conrado");
    t.Cidade = QStringLiteral("São José dos Campos");
    t.UF = QStringLiteral("SP");
    t.CEP = QStringLiteral("12245-000");
    return t;
}

// The same title as the duplicatas print it: an amount whose words run
// past 100 characters and that is wider than several columns.
inline TituloReceber TituloDuplicata()
{
    TituloReceber t = TituloPadrao();
    t.Documento = QStringLiteral("4711-01");
    t.Valor = Currency::fromCents(123456789);
    t.VlOriginal = Currency::fromCents(120000000);
    return t;
}

inline EmpresaCobranca Empresa()
{
    EmpresaCobranca e;
    e.RazaoSocial = QStringLiteral("Transportadora Exemplo Ltda");
    e.CGC = QStringLiteral("98.765.432/0001-10");
    e.Inscricao = QStringLiteral("987.654.321.000");
    e.Endereco = QStringLiteral("Rua das Acácias, 45");
    e.Bairro = QStringLiteral("Centro");
    e.Cidade = QStringLiteral("Campinas");
    e.UF = QStringLiteral("SP");
    e.CEP = QStringLiteral("13010-000");
    e.Fone = QStringLiteral("(19) 3232-0000");
    e.Fax = QStringLiteral("(19) 3232-0001");
    e.Email = QStringLiteral("cobranca@exemplo.com.br");
    e.MensDuplicata1 = QStringLiteral("Não receber após o vencimento");
    e.MensDuplicata2 = QStringLiteral("Protestar após 5 dias");
    e.MensDuplicata3 = QStringLiteral("Cobrança simples");
    return e;
}

// The text of a PDF file, runs of blanks made one.
inline QString TextoPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// What a text form sends to the slip printer (a file here).
inline QByteArray Impresso(const std::function<void(ImpressaoTexto&)>& forma)
{
    QTemporaryDir dir;
    const QString porta = dir.filePath(QStringLiteral("boleto.prn"));
    EXPECT_TRUE(ImprimirTextoWindows1252(porta, nullptr, forma));
    QFile f(porta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline QByteArray Esperado(const char* nome)
{
    return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/texto/") + QString::fromLatin1(nome));
}

// The first differing line, readable, for a failure message.
inline std::string Diferenca(const QByteArray& obtido, const QByteArray& esperado)
{
    const QList<QByteArray> a = obtido.split('\n'), b = esperado.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = i < a.size() ? a[i] : QByteArray("<fim>");
        const QByteArray y = i < b.size() ? b[i] : QByteArray("<fim>");
        if (x != y)
            return "linha " + std::to_string(i + 1) + "\n obtido:   [" + x.toPercentEncoding(" ,.:/-;$()%").toStdString() +
                   "]\n esperado: [" + y.toPercentEncoding(" ,.:/-;$()%").toStdString() + "]";
    }
    return {};
}

// The file number two consecutive runs wrote in their headers: of the
// fields where the first records of the two files differ (each widened to
// the zeros in front of it), the one that went up by exactly one, else the
// last one. Empty when the headers are equal. A header that also carries
// the time of the run differs there too.
inline std::pair<QByteArray, QByteArray> NumerosDoArquivo(const QByteArray& primeiro, const QByteArray& segundo)
{
    const QByteArray a = primeiro.left(primeiro.indexOf('\n')), b = segundo.left(segundo.indexOf('\n'));
    if (a.size() != b.size()) return {};
    std::pair<QByteArray, QByteArray> r;
    for (qsizetype i = 0; i < a.size();) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        qsizetype ini = i, fim = i;
        while (fim < a.size() && a[fim] != b[fim]) ++fim;
        i = fim;
        while (ini > 0 && a[ini - 1] == '0' && b[ini - 1] == '0') --ini;
        r = {a.mid(ini, fim - ini), b.mid(ini, fim - ini)};
        bool ok1 = false, ok2 = false;
        if (r.second.toLongLong(&ok2) == r.first.toLongLong(&ok1) + 1 && ok1 && ok2) return r;
    }
    return r;
}

}
