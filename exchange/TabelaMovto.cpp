/*
 * Turns the cash rows of a period into a dBASE table. ExportarMovto first reads and checks the
 * rows into memory, because the header written ahead of them carries their count; RegistroMovto
 * then makes one record of each, in the field order that EstruturaMovto sets. A failure in
 * reading, checking or writing leaves as an exception.
 */
#include "exchange/TabelaMovto.h"

#include "core/Rotinas.h"

#include <vector>

namespace exportacao {

const dbf::TabelaDbf& EstruturaMovto()
{
    static const dbf::TabelaDbf t({{QStringLiteral("AnoMes"), 6},
                                   {QStringLiteral("NumLote"), 3},
                                   {QStringLiteral("ContaContabil"), 10},
                                   {QStringLiteral("ValorDebito"), 14},
                                   {QStringLiteral("ValorCredito"), 14},
                                   {QStringLiteral("DiaMovto"), 2},
                                   {QStringLiteral("CodEmpresa"), 2},
                                   {QStringLiteral("CodHistorico"), 3},
                                   {QStringLiteral("Complemento"), 160}});
    return t;
}

// The nine values stand in the order of EstruturaMovto's nine fields, so a change there must be
// matched here. A flag other than "T" counts as credit.
QStringList RegistroMovto(const LinhaCaixa& c)
{
    const QDate d = c.Data.date();
    const QString centavos = ValorCentavos(14, c.Valor, PreenchimentoCentavos::PreencheZerosAbsoluto);
    const bool debito = c.Debito == u"T";
    return {QString::number(d.year()) + QString::number(d.month()),
            QStringLiteral("000"),
            c.Despesa.left(10),
            debito ? centavos : QString(),
            debito ? QString() : centavos,
            QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0')),
            QString(),
            QString(),
            c.Historico};
}

QString ExportarMovto(db::Database& banco, const ParametrosExportacao& p, const QString& alias,
                      const Destino& destino, const std::function<void(int)>& total)
{
    std::vector<LinhaCaixa> linhas;
    LerCaixa(banco, p.inicio, p.final, [&](const LinhaCaixa& c) {
        // Same width as the two value fields; an amount that does not fit throws here, while the
        // export folder is still untouched.
        VerificarCentavos(c, 14);
        linhas.push_back(c);
    });
    std::unique_ptr<ArquivoTexto> arquivo;
    // Errors of the folder, the file's creation and the header get the prefix; those of reading
    // the rows or writing the records go out as they are.
    try {
        PrepararPasta(destino.pasta);
        arquivo = std::make_unique<ArquivoTexto>(destino, alias + QStringLiteral(".DBF"));
        arquivo->Bytes(EstruturaMovto().Cabecalho(destino.hoje, quint32(linhas.size())));
    } catch (const Erro& e) {
        throw Erro(PrefixoErroMovto + e.mensagem());
    }
    if (total) total(int(linhas.size()));
    for (const LinhaCaixa& c : linhas) arquivo->Bytes(EstruturaMovto().Registro(RegistroMovto(c)));
    arquivo->Bytes(dbf::TabelaDbf::Fim);
    arquivo->Concluir();
    return arquivo->Caminho();
}

}
