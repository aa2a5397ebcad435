#pragma once
// The lot file "LOTD" + lot + tax number + ".txt": a header record and one
// 100-character record per cash row of the period, the account in the debit
// or credit positions by the sign of the amount.
#include "exchange/ExportacaoContabil.h"

namespace exportacao {

// Sequence numbers have five digits and the header takes 00001.
inline constexpr int MaximoRegistrosLote = 99998;
// The cost centre's columns (65 to 67); a longer code is refused, never cut.
inline constexpr int LarguraCentroCustoLote = 3;

QString NomeArquivoLote(const QString& lote, const QString& cgc);
QString CabecalhoLote(const QDate& inicio);
// `sequencia`: 2 for the first movement record. Refuses (Erro) a cost centre
// wider than its field, naming the cash row and the code.
QString RegistroLote(const LinhaCaixa& c, int sequencia);

// Writes the lot file of the period; the lot is typed by the user, the tax
// number read from the company. Refuses (Erro, nothing written) a period of
// more records than the sequence holds, or an amount or a cost centre wider
// than its field.
QString ExportarLote(db::Database& banco, db::Database& cadastros, const ParametrosExportacao& p, const QString& lote,
                     const Destino& destino);

}
