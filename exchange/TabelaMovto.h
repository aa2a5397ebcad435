#pragma once
// The dBASE table "MOVTO.DBF": one record per cash row of the period, the
// amount in cents in the debit or credit field by the row's debit flag.
#include "exchange/ExportacaoContabil.h"
#include "platform/dbf/TabelaDbf.h"

namespace exportacao {

// The table's fields, with the names the accounting program reads.
const dbf::TabelaDbf& EstruturaMovto();
QStringList RegistroMovto(const LinhaCaixa& c);

inline const QString PrefixoErroMovto =
    QStringLiteral("Ocorreu um erro nesta operação, informe-o à Brivanta Sistemas: ");

// Writes `alias` + ".DBF" into the export folder. `total` hears the number
// of rows before the records are written. An amount wider than 14 digits of
// cents stops the run before the file is begun; a table that cannot be
// created gives Erro with the message above in front.
QString ExportarMovto(db::Database& banco, const ParametrosExportacao& p, const QString& alias,
                      const Destino& destino, const std::function<void(int)>& total);

}
