#pragma once
// Pieces shared by the texts printed on pre-printed forms (bank slips and
// duplicatas): widths that never cut, blank lines and the short feed.
#include "core/ImpressaoTexto.h"
#include "core/Rotinas.h"
#include "platform/base/Currency.h"
#include "platform/format/Formato.h"
#include "platform/textprint/PortaImpressora.h"

#include <QDate>
#include <QString>

namespace formtexto {

// Padded with blanks behind up to `w`; a longer text is kept whole.
inline QString Esq(const QString& t, int w) { return CompletarEspacos(w, 0, t); }
// Blanks in front up to `w`; a longer text is kept whole.
inline QString Dir(const QString& t, int w) { return CompletarEspacos(w, 1, t); }
inline QString Brancos(int n) { return QString(n, QLatin1Char(' ')); }
// Characters a..b (1-based) of a text, as far as it goes.
inline QString Trecho(const QString& t, int a, int b) { return t.mid(a - 1, b - a + 1); }

// The workstation's currency format: "R$ 1.234,56".
inline QString Moeda(Currency v) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(v)}); }
// The short date format.
inline QString DataCurta(const QDate& d) { return formato::DataBR(d); }

inline void Brancas(ImpressaoTexto& s, int n)
{
    for (int i = 0; i < n; ++i) s.LinhaEmBranco();
}
// ESC "3" with the carriage return of a blank line (a 13/216 inch feed),
// then ESC "2" back to 1/6 inch.
inline void PassoCurto(ImpressaoTexto& s)
{
    s.PassoFino(13);
    s.Codigo(textprint::codigo::EspacamentoNormal);
}

}
