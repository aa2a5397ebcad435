#pragma once
// Date-times of the fiscal documents and of the library's answers:
// "yyyy-MM-ddThh:mm:ss" followed by the UTC offset ("-03:00", never "Z"),
// the offset being the machine's at that moment, so the authority reads the
// same instant the workstation's clock shows.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// `offsetSegundos`: seconds ahead of UTC (São Paulo -10800 gives "-03:00").
QString DataHoraFiscal(const QDate& data, const QTime& hora, int offsetSegundos);
// The moment's own date, time and offset.
QString DataHoraFiscal(const QDateTime& momento);

