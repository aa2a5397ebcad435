#pragma once
// One stored freight document with everything a fiscal writer reads of it
// (the CT-e XML, the DACTE, the paper layouts, the correction letter, the
// key display), read by its key with bound values, so the writers run
// without the freight document window and tests call them directly.
//
// The values carry the names the freight document window shows them under:
// `vendas` holds every column of `Vendas` plus the register values of its
// parties, vehicles, driver and seller (`NomeRemetente`, `CGCCosignatario`,
// `Estado`, `PlacaCavaloCadastro`, `NomeVendedor2`, the collection city's
// `CidadeColeta` and `UFColeta` ...), the fiscal
// operation's `CFOP2` and `Natureza`, and the calculated `TotalFrete`,
// `AdValoremValor`, `Base` and `ICMSValor`.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace fiscal {

// A row by column name. Asking for a name the row does not have is a
// programming error (std::logic_error), never an empty value.
class Registro {
public:
    void Definir(const QString& nome, const QVariant& valor) { m_valores.insert(nome, valor); }
    bool Tem(const QString& nome) const { return m_valores.contains(nome); }
    QVariant Valor(const QString& nome) const;
    QString Texto(const QString& nome) const;      // null as empty; an amount as "0.00"
    Currency Moeda(const QString& nome) const;
    double Real(const QString& nome) const;
    QDate Data(const QString& nome) const;
    // The same columns, each with the same text (Texto).
    bool operator==(const Registro& outro) const;

private:
    QHash<QString, QVariant> m_valores;
};

struct DocumentoFiscal {
    Registro vendas;
    std::optional<Registro> estoque;   // the first "Saída2" stock row
    QList<Registro> nfe;               // carried NF-e rows, in their order
    Registro cfop;                     // the fiscal operation (empty values when none)
    Registro empresa;                  // the company row
    std::optional<Registro> icmsFim;   // the ICMS register's row of the recipient's state

    bool operator==(const DocumentoFiscal&) const = default;
};

// The rows of a declared table that a fixed condition ("Chave = ?") selects,
// every declared column read (money as Currency); `ordem` is a fixed ORDER BY.
QList<Registro> LerLinhasFiscais(db::Database& banco, const QString& tabela, const QString& condicao,
                                 const QVariantList& valores, const QString& ordem);

// Throws db::Error on a database failure and ErroFiscal when the document
// or the company row does not exist.
DocumentoFiscal LerDocumentoFiscal(db::Database& banco, const QString& chave);

}
