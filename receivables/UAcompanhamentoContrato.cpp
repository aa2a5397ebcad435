/*
 * Fills in the rules (table, object names and the add, mark and deletion actions) that make the
 * shared notes window serve a contract title.
 */
#include "receivables/UAcompanhamentoContrato.h"

#include "receivables/OperacoesContratos.h"

namespace {

receivables::RegrasNotasTitulo regrasNotasContrato()
{
    receivables::RegrasNotasTitulo r;
    r.tabela = QStringLiteral("AcompanhamentoContrato");
    r.nomeGrade = QStringLiteral("DBGAcompanhamento");
    r.nomeFechar = QStringLiteral("Fechra1");
    r.adicionar = [](db::Database& b, qint64 c, const QString& h, const QString& resp, const QDateTime& m) {
        return receivables::AdicionarAcompanhamentoContrato(b, c, h, resp, m);
    };
    r.marcar = receivables::MarcarAcompanhamentoContrato;
    // The flag is checked on deletion here; `aoFechar`, which the collection notes use, is left
    // unset.
    r.aoExcluir = receivables::ConferirAcompanhamentoContrato;
    return r;
}

}

TFAcompanhamentoContrato::TFAcompanhamentoContrato(db::Database& banco, qint64 chave2, QWidget* parent)
    : receivables::JanelaNotasTitulo(banco, chave2, regrasNotasContrato(), parent)
{
    setObjectName(QStringLiteral("FAcompanhamentoContrato"));
}
