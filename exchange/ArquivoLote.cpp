/*
 * Turns the cash rows of a period into a fixed-width lot file of 100-character records.
 * ExportarLote drives it: it reads the company's tax number, has LerCaixa hand over the rows one
 * by one and collects a RegistroLote for each in memory. After the last row it opens the file,
 * writes CabecalhoLote and the records, and ends with Concluir. An Erro from one of the row checks
 * thus stops the run with no file begun.
 */
#include "exchange/ArquivoLote.h"

#include "core/RegistroFixo.h"
#include "core/Rotinas.h"

#include <QLocale>
#include <vector>

namespace exportacao {

QString NomeArquivoLote(const QString& lote, const QString& cgc)
{
    return QStringLiteral("LOTD") + SomenteNumeros(lote) + SomenteNumeros(cgc) + QStringLiteral(".txt");
}

QString CabecalhoLote(const QDate& inicio)
{
    RegistroFixo r(100, QStringLiteral("cabeçalho do lote"));
    r.Fixo(1, QStringLiteral("CM")).Data(3, inicio, QStringLiteral("ddMMyyyy")).Zeros(11, 15)
        .Texto(26, 33, QStringLiteral("Lote")).Fixo(59, QStringLiteral("L")).Brancos(60, 36)
        .Fixo(96, QStringLiteral("00001"));
    return r.Texto();
}

namespace {

// The cost centre keeps its three columns: cut, "0012" would become "001",
// another real cost centre; written whole it would push every later field.
// Trailing blanks are the field's own filling.
QString centroCusto(const LinhaCaixa& c)
{
    QString g = c.Grupo;
    while (g.endsWith(QLatin1Char(' '))) g.chop(1);
    return g;
}

void verificarCentroCusto(const LinhaCaixa& c)
{
    if (centroCusto(c).size() <= LarguraCentroCustoLote) return;
    throw Erro(QStringLiteral("O lançamento %1 do caixa, de %2, tem o centro de custo \"%3\", que não cabe nas %4 "
                              "posições do campo centro de custo (posições 65 a 67) do arquivo de lote.\n\n"
                              "Nenhum arquivo foi gravado.")
                   .arg(c.Chave)
                   .arg(c.Data.date().toString(QStringLiteral("dd/MM/yyyy")), c.Grupo)
                   .arg(LarguraCentroCustoLote));
}

}

QString RegistroLote(const LinhaCaixa& c, int sequencia)
{
    verificarCentroCusto(c);
    // The side follows the raw value, not the cents, so a negative amount whose cents come to 0 is
    // still a debit. Code and expense go to the debit columns (10 and 68) or the credit columns
    // (16 and 82), and the other pair stays blank. The amount is written without its sign.
    const bool debito = c.Valor.raw() < 0;
    RegistroFixo r(100, QStringLiteral("lançamento %1 do caixa").arg(c.Chave));
    r.Fixo(1, QStringLiteral("L")).Data(2, c.Data.date(), QStringLiteral("ddMMyyyy"))
        .Texto(10, 6, debito ? c.Codigo : QString()).Texto(16, 6, debito ? QString() : c.Codigo).Brancos(22, 3)
        .Texto(25, 25, c.Historico)
        .Centavos(50, 15, c.Valor.cents() < 0 ? -c.Valor.cents() : c.Valor.cents())
        .Texto(65, LarguraCentroCustoLote, centroCusto(c))
        .Texto(68, 14, debito ? c.Despesa : QString()).Texto(82, 14, debito ? QString() : c.Despesa)
        .Numero(96, 5, sequencia);
    return r.Texto();
}

QString ExportarLote(db::Database& banco, db::Database& cadastros, const ParametrosExportacao& p, const QString& lote,
                     const Destino& destino)
{
    PrepararPasta(destino.pasta);
    const QString cgc = LerEmpresa(cadastros).CGC;
    // Every record is built, and so checked, before the file is begun.
    std::vector<QString> registros;
    LerCaixa(banco, p.inicio, p.final, [&](const LinhaCaixa& c) {
        if (registros.size() >= size_t(MaximoRegistrosLote))
            throw Erro(QStringLiteral("O período tem mais de %1 lançamentos, o limite do arquivo de lote.\n\n"
                                      "Exporte um período menor.")
                           .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(MaximoRegistrosLote)));
        VerificarCentavos(c, 15);
        // The number is worked out before the record is stored: the first row sees size 0 and gets
        // 2, the last one allowed sees 99997 and gets 99999, the widest five-digit number.
        registros.push_back(RegistroLote(c, int(registros.size()) + 2));
    });
    ArquivoTexto arquivo(destino, NomeArquivoLote(lote, cgc));
    arquivo.Linha(CabecalhoLote(p.inicio));
    for (const QString& r : registros) arquivo.Linha(r);
    arquivo.Concluir();
    return arquivo.Caminho();
}

}
