/*
 * Fills in the rules (table, object names and the add, mark and closing actions) that make the
 * shared notes window serve a `CAReceber` title.
 */
#include "receivables/UAcompanhamentoCobranca.h"

#include "receivables/AcompanhamentoCobranca.h"

namespace {

receivables::RegrasNotasTitulo regrasNotasCobranca()
{
    receivables::RegrasNotasTitulo r;
    r.tabela = QStringLiteral("AcompanhamentoCobranca");
    r.nomeGrade = QStringLiteral("DBGrid1");
    r.nomeFechar = QStringLiteral("Fechar1");
    r.adicionar = [](db::Database& b, qint64 c, const QString& h, const QString& resp, const QDateTime& m) {
        return receivables::AdicionarAcompanhamentoCobranca(b, c, h, resp, m);
    };
    r.marcar = receivables::MarcarAcompanhamentoCobranca;
    r.aoFechar = receivables::ConferirAcompanhamentoCobranca;
    return r;
}

}

// The rules are passed in the initializer because the base constructor takes them, before this
// body runs.
TFAcompanhamentoCobranca::TFAcompanhamentoCobranca(db::Database& banco, qint64 chave2, QWidget* parent)
    : receivables::JanelaNotasTitulo(banco, chave2, regrasNotasCobranca(), parent)
{
    setObjectName(QStringLiteral("FAcompanhamentoCobranca"));
}
