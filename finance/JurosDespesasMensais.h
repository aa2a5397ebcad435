#pragma once
// Two small financial reports: the interest titles still open ("Juros
// pendentes") and the twelve-month expense table of the chart of accounts
// ("Despesas mensais", printed as "DRE mensais").
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <optional>

namespace finance::juros {

// The code of the first client (in code order) whose name is exactly
// `nome`; empty when none.
QString PrimeiroClienteDoNome(db::Database& banco, const QString& nome);

// The open interest titles (origin "JU", not received, not cancelled) by
// due date, of `cliente` or of every client without one. Fields:
// Vencimento, Emissao, Documento, Nome, Valor (Currency). Throws db::Error.
report::MemoryDataSource Ler(db::Database& banco, const std::optional<QString>& cliente = std::nullopt);

}

namespace finance::despesasmensais {

// "Janeiro" ... "Dezembro".
QString NomeMes(int mes);

struct Mes {
    QDate inicio, fim;   // the first and the last day of the month
    QString nome;
};
// The twelve months ending with the month before `hoje`'s.
std::array<Mes, 12> Meses(const QDate& hoje);

// The monthly average "Média": the twelve sums over 12, rounded once to
// cents, halves to even (a month without postings counts as zero).
Currency MediaMensal(Currency soma);

struct Linha {
    QString despesa, descricao;
    bool sintetica = false;   // `Movimento` "F": printed in blue
    QVariant limite;          // Currency, or null
    std::array<std::optional<Currency>, 12> meses;   // none: no posting that month
    Currency media;           // MediaMensal of the twelve sums
};

struct Tabela {
    std::array<Mes, 12> meses;
    QList<Linha> linhas;
    std::array<Currency, 12> totais;   // "Despesas": the posting accounts only
};

// An account's month takes the postings of its own code and of the codes
// below it (see registrations::ContaAbaixo): "1.1" takes "1.1.1", never
// "1.10". One grouped statement per month reads the sums per posted code.
// Throws db::Error.
Tabela Ler(db::Database& banco, const QDate& hoje);

}
