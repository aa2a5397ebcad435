/*
 * Turns a date, a time and a UTC offset into fiscal text; the QDateTime overload only unpacks its
 * moment for the other one.
 */
#include "platform/fiscal/DataHoraFiscal.h"

#include <cstdlib>

QString DataHoraFiscal(const QDate& data, const QTime& hora, int offsetSegundos)
{
    // The sign is written apart from the amount, so -10800 becomes 180 minutes and then "-03:00".
    const int minutos = std::abs(offsetSegundos) / 60;
    return data.toString(QStringLiteral("yyyy-MM-dd")) + u'T' + hora.toString(QStringLiteral("HH:mm:ss")) +
           (offsetSegundos < 0 ? u'-' : u'+') + QStringLiteral("%1:%2")
                                                      .arg(minutos / 60, 2, 10, QLatin1Char('0'))
                                                      .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QString DataHoraFiscal(const QDateTime& momento)
{
    return DataHoraFiscal(momento.date(), momento.time(), momento.offsetFromUtc());
}
