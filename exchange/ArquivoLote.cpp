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

QString RegistroLote(const LinhaCaixa& c, int sequencia)
{
    const bool debito = c.Valor.raw() < 0;
    RegistroFixo r(100, QStringLiteral("lançamento %1 do caixa").arg(c.Chave));
    r.Fixo(1, QStringLiteral("L")).Data(2, c.Data.date(), QStringLiteral("ddMMyyyy"))
        .Texto(10, 6, debito ? c.Codigo : QString()).Texto(16, 6, debito ? QString() : c.Codigo).Brancos(22, 3)
        .Texto(25, 25, c.Historico)
        .Centavos(50, 15, c.Valor.cents() < 0 ? -c.Valor.cents() : c.Valor.cents())
        // A cost centre wider than three would push every later position.
        .Texto(65, 3, c.Grupo)
        .Texto(68, 14, debito ? c.Despesa : QString()).Texto(82, 14, debito ? QString() : c.Despesa)
        .Numero(96, 5, sequencia);
    return r.Texto();
}

QString ExportarLote(db::Database& banco, db::Database& cadastros, const ParametrosExportacao& p, const QString& lote,
                     const Destino& destino)
{
    PrepararPasta(destino.pasta);
    const QString cgc = LerEmpresa(cadastros).CGC;
    // Every row is checked before the file is begun.
    std::vector<LinhaCaixa> linhas;
    LerCaixa(banco, p.inicio, p.final, [&](const LinhaCaixa& c) {
        if (linhas.size() >= size_t(MaximoRegistrosLote))
            throw Erro(QStringLiteral("O período tem mais de %1 lançamentos, o limite do arquivo de lote.\n\n"
                                      "Exporte um período menor.")
                           .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(MaximoRegistrosLote)));
        VerificarCentavos(c, 15);
        linhas.push_back(c);
    });
    ArquivoTexto arquivo(destino, NomeArquivoLote(lote, cgc));
    arquivo.Linha(CabecalhoLote(p.inicio));
    int sequencia = 1;
    for (const LinhaCaixa& c : linhas) arquivo.Linha(RegistroLote(c, ++sequencia));
    arquivo.Concluir();
    return arquivo.Caminho();
}

}
