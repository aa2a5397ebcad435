/*
 * Registers the layouts of Cad_ICMS and Cad_IcmsSubst with db::Schema and fills Cad_ICMS with zero
 * rates when it is empty. CriarLinhasICMS runs the declaration itself before it touches the table,
 * so its caller need not do so first. The list returned by UFs() feeds both the inserted rows and
 * the check in UFValida, so a code added there passes the check but gets a row only in a table
 * that is still empty.
 */
#include "registrations/TabelasICMS.h"

#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

namespace registrations {

void DeclararTabelasICMS()
{
    // The initializer of a function-local static runs once, so later calls add no second
    // definition to the schema.
    static const bool feito = [] {
        // One row per state; the window edits only the rows that exist.
        db::TableDef icms(QStringLiteral("Cad_ICMS"));
        icms.text(QStringLiteral("UF"), 2);
        // Rates in percent, without sign: a document's rate (two places, as
        // the CT-e writes it) and the reductions and advances as typed.
        for (int i = 1; i <= 5; ++i) {
            icms.real(QStringLiteral("Aliquota%1").arg(i)).percentage(2);
            icms.real(QStringLiteral("Reducao%1").arg(i)).percentage();
            icms.real(QStringLiteral("AliquotaInterna%1").arg(i)).percentage(2);
        }
        icms.real(QStringLiteral("Antecipacao")).percentage().real(QStringLiteral("Antecipacao2")).percentage()
            .real(QStringLiteral("Antecipacao3")).percentage().real(QStringLiteral("Antecipacao4")).percentage();
        icms.primaryKey({QStringLiteral("UF")});
        db::Schema::add(icms);

        // Several rows (one per state) share a table key `Chave`; rows are
        // told apart by `Registro`, which the database numbers.
        db::Schema::add(db::TableDef(QStringLiteral("Cad_IcmsSubst"))
                            .autoIncrement(QStringLiteral("Registro"))
                            .integer(QStringLiteral("Chave")).text(QStringLiteral("UF"), 2)
                            .real(QStringLiteral("Agregacao")).percentage().real(QStringLiteral("Reducao")).percentage()
                            .real(QStringLiteral("ICMS")).percentage(2).real(QStringLiteral("ICMSSimples")).percentage(2)
                            .index({QStringLiteral("Chave")}).index({QStringLiteral("UF")}));
        return true;
    }();
    (void)feito;
}

const QStringList& UFs()
{
    static const QStringList l = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "EX", "GO",
                                  "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR", "RJ",
                                  "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    return l;
}

bool UFValida(const QString& uf)
{
    // The comparison is case-sensitive and trims nothing: "SP" passes, "sp" and "SP " do not.
    return UFs().contains(uf);
}

void CriarLinhasICMS(db::Database& banco)
{
    DeclararTabelasICMS();
    db::inTransaction(banco, [&] {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT COUNT(*) FROM Cad_ICMS"));
        // True only when a row was fetched and its count is 0, so a failed fetch cannot lead to
        // the inserts.
        const bool vazia = q->next() && q->value(0).toLongLong() == 0;
        db::sql::checkFetch(*q);
        q->finish();
        if (!vazia) return;
        QStringList colunas{QStringLiteral("UF")};
        for (int i = 1; i <= 5; ++i)
            colunas << QStringLiteral("Aliquota%1").arg(i) << QStringLiteral("Reducao%1").arg(i)
                    << QStringLiteral("AliquotaInterna%1").arg(i);
        colunas << QStringLiteral("Antecipacao") << QStringLiteral("Antecipacao2") << QStringLiteral("Antecipacao3")
                << QStringLiteral("Antecipacao4");
        // UF, five groups of three and four advances make 20 columns, so one "?" is followed by 19
        // times ", ?".
        const QString sql = QStringLiteral("INSERT INTO Cad_ICMS (%1) VALUES (?%2)")
                                .arg(colunas.join(u", "), QStringLiteral(", ?").repeated(int(colunas.size()) - 1));
        for (const QString& uf : UFs()) {
            QVariantList v{uf};
            // Starts at 1 because the code already fills the first place; the zeros must match the
            // remaining 19 columns.
            for (qsizetype i = 1; i < colunas.size(); ++i) v << 0.0;
            db::sql::exec(banco, sql, v);
        }
    });
}

}
