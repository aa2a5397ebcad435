/*
 * Fills the MunicipiosIBGE table from a semicolon-separated text file built into the program as a
 * Qt resource. The text is parsed on first use into a list that both public functions share and
 * that stays in memory for the rest of the run. PreencherMunicipios leaves a table that already
 * has a row untouched; otherwise it inserts the list in blocks inside one transaction, taking the
 * state abbreviation from the first two digits of each code.
 */
#include "core/Municipios.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <algorithm>

namespace core {

namespace {

struct Municipio {
    QString codigo;
    QString nome;
};

// State abbreviation of each IBGE state code (the first two digits of a
// municipality's code).
const QHash<QString, QString>& siglas()
{
    static const QHash<QString, QString> s = {
        {"11", "RO"}, {"12", "AC"}, {"13", "AM"}, {"14", "RR"}, {"15", "PA"}, {"16", "AP"}, {"17", "TO"},
        {"21", "MA"}, {"22", "PI"}, {"23", "CE"}, {"24", "RN"}, {"25", "PB"}, {"26", "PE"}, {"27", "AL"},
        {"28", "SE"}, {"29", "BA"}, {"31", "MG"}, {"32", "ES"}, {"33", "RJ"}, {"35", "SP"}, {"41", "PR"},
        {"42", "SC"}, {"43", "RS"}, {"50", "MS"}, {"51", "MT"}, {"52", "GO"}, {"53", "DF"},
    };
    return s;
}

const QList<Municipio>& lista()
{
    // The initializer runs once. If the resource cannot be opened, the empty list stays cached and
    // PreencherMunicipios turns it into an error.
    static const QList<Municipio> l = [] {
        QList<Municipio> r;
        QFile f(QStringLiteral(":/core/dados/MunicipiosIBGE.txt"));
        if (!f.open(QIODevice::ReadOnly)) return r;
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        r.reserve(linhas.size());
        for (const QString& linha : linhas) {
            const int sep = linha.indexOf(u';');
            // Keeps only lines whose code part has seven characters: "3550308;São Paulo" gives
            // code and name, while a line without a separator (-1) is skipped. The trim also drops
            // a carriage return left by the split.
            if (sep != 7) continue;
            r.append({linha.left(7), linha.mid(sep + 1).trimmed()});
        }
        return r;
    }();
    return l;
}

}

int TotalMunicipios() { return int(lista().size()); }

int PreencherMunicipios(db::Database& banco)
{
    const db::Backend b = banco.backend();
    {
        db::sql::Statement q = db::sql::exec(
            banco, db::sql::limitHead(b, 1) + QStringLiteral("IBGECidade FROM MunicipiosIBGE") + db::sql::limitTail(b, 1));
        if (q->next()) return 0;
        // next() is false for a failed read as well as for an empty table, so the fetch is checked
        // before the table counts as empty.
        db::sql::checkFetch(*q);
    }
    if (lista().isEmpty()) throw db::Error(QStringLiteral("A lista de municípios do IBGE não foi encontrada no programa."));
    // Rows go in blocks of one statement each: on a server every statement
    // is a round trip. The text is the same for every full block.
    constexpr int kBloco = 100;
    const auto texto = [b](int linhas) {
        QString t = QStringLiteral("INSERT INTO MunicipiosIBGE (IBGECidade, Cidade, UF, CodUF) ");
        if (b == db::Backend::Firebird) {
            // Firebird has no VALUES list of several rows: one SELECT per row,
            // typed by casts since a bare parameter has no type there.
            QStringList selects;
            for (int i = 0; i < linhas; ++i)
                selects << QStringLiteral("SELECT CAST(? AS VARCHAR(7)), CAST(? AS VARCHAR(50)), CAST(? AS VARCHAR(2)), "
                                          "CAST(? AS VARCHAR(2)) FROM RDB$DATABASE");
            return t + selects.join(QStringLiteral(" UNION ALL "));
        }
        QStringList linhasValores;
        for (int i = 0; i < linhas; ++i) linhasValores << QStringLiteral("(?, ?, ?, ?)");
        return t + QStringLiteral("VALUES ") + linhasValores.join(QStringLiteral(", "));
    };
    const QList<Municipio>& todos = lista();
    db::inTransaction(banco, [&] {
        for (qsizetype i = 0; i < todos.size(); i += kBloco) {
            // The last block may be shorter: 250 entries go as 100, 100 and 50.
            const qsizetype n = std::min<qsizetype>(kBloco, todos.size() - i);
            QVariantList valores;
            for (qsizetype k = i; k < i + n; ++k) {
                const QString codUF = todos[k].codigo.left(2);
                // Four values per row, in the column order of the INSERT; a prefix absent from
                // siglas() gives an empty UF.
                valores << todos[k].codigo << todos[k].nome << siglas().value(codUF) << codUF;
            }
            db::sql::exec(banco, texto(int(n)), valores);
        }
    });
    return int(todos.size());
}

}
