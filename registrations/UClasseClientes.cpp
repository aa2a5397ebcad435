/*
 * Works in two passes inside one transaction: the receivable titles are first added up in memory
 * per client, then the clients are read and each total is turned into a letter. Letters that
 * differ from the stored ones are collected and written at the end, so a second run over unchanged
 * data on the same day updates nothing. The menu handler runs this on the main database with
 * today's date.
 */
#include "registrations/UClasseClientes.h"

#include "registrations/URelatoriosEtiquetas.h"
#include "core/BancoDados.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Mensagens.h"

#include <QHash>
#include <vector>

namespace classe {

// With 3 titles and 12 days, m = 12 / 3 + 1 = 5 gives "A"; with 13 days m is about 5.33 and gives
// "B". The test on `titulos` avoids a division by zero.
QChar ClasseCliente(double dias, int titulos)
{
    const double m = titulos > 0 ? dias / titulos + 1 : 0;
    if (m == 0) return u'N';
    if (m <= 5) return u'A';
    if (m <= 15) return u'B';
    if (m <= 35) return u'C';
    return u'D';
}

// Whole days come from the dates and the rest from the clock times, which may be negative: from
// the 1st at 18:00 to the 3rd at 06:00 is 2 - 0.5 = 1.5 days. 86400000 is the milliseconds in a
// day.
double Dias(const QDateTime& de, const QDateTime& ate)
{
    return double(de.date().daysTo(ate.date())) + double(de.time().msecsTo(ate.time())) / 86400000.0;
}

int CriarClasseClientes(db::Database& banco, const QDate& hoje)
{
    const QDateTime agora(hoje, QTime(0, 0));
    const auto data = [&banco](const QVariant& v) {
        return db::sql::fromDb(banco.backend(), db::FieldType::DateTime, v).toDateTime();
    };
    struct Atraso {
        double dias = 0;
        int titulos = 0;
    };
    int clientes = 0;
    db::inTransaction(banco, [&] {
        // Every title counts once; one without a due date adds no days.
        QHash<QString, Atraso> atrasos;
        {
            db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Cliente, Vencimento, Recebimento FROM CAReceber\n"
                                                                        "WHERE Cliente IS NOT NULL\n"
                                                                        "  AND (Cancelado IS NULL OR Cancelado <> 'T')"));
            while (st->next()) {
                Atraso& a = atrasos[st->value(0).toString()];
                ++a.titulos;
                const QDateTime vencimento = data(st->value(1));
                const QDateTime recebimento = data(st->value(2));
                if (vencimento.isValid()) a.dias += Dias(vencimento, recebimento.isValid() ? recebimento : agora);
            }
            // next() also returns false when a fetch fails, so a broken read must be caught here
            // before its partial totals are used.
            db::sql::checkFetch(*st);
        }

        std::vector<std::pair<QString, QString>> mudar;
        clientes = 0;
        {
            db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Cliente, Banco1 FROM Cad_Clientes"));
            while (st->next()) {
                ++clientes;
                const QString cliente = st->value(0).toString();
                // A client without titles is not in the hash and gets a zeroed entry, hence "N".
                const Atraso a = atrasos.value(cliente);
                const QString letra(ClasseCliente(a.dias, a.titulos));
                if (st->value(1).toString() != letra) mudar.emplace_back(cliente, letra);
            }
            db::sql::checkFetch(*st);
        }
        for (const auto& [cliente, letra] : mudar)
            db::sql::exec(banco, QStringLiteral("UPDATE Cad_Clientes SET Banco1 = ? WHERE Cliente = ?"), {letra, cliente});
    });
    return clientes;
}

}

void TMIClasseClick()
{
    // The wait cursor lives inside the lambda, so it is gone before the message appears; a failed
    // run returns without the message.
    if (!ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        classe::CriarClasseClientes(bd::Bancos().Database1, QDate::currentDate());
    })) return;
    ui::ShowMessage(QStringLiteral("Processo realizado com sucesso."));
}
