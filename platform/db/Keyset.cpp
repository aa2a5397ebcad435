/*
 * Builds the WHERE and ORDER BY text for reading rows in windows, along with the values for its
 * placeholders. condition() turns one filter into SQL, after() turns an anchor row into a test for
 * the rows on one side of it, and orderBy() gives the matching sort. The first two append to the
 * caller's vals in the order their ? marks appear, so the pieces must be joined into the statement
 * in the order they were called. after() and orderBy() need the same column list, or the window
 * will not line up with the sort.
 */
#include "platform/db/Keyset.h"

namespace db::keyset {

namespace {
QString upperIf(bool ci, const QString& col) { return ci ? QStringLiteral("UPPER(%1)").arg(col) : col; }
}

QString condition(Backend b, const Condition& c, FieldType t, QVariantList& vals)
{
    const bool text = t == FieldType::Text || t == FieldType::Memo || t == FieldType::Boolean;
    // Case folding is limited to the text types: the column is wrapped in UPPER and the value
    // upper-cased to match, while a date or number goes through sql::toDb instead.
    const bool ci = c.caseInsensitive && text;
    // Adds the value and returns its mark in one step, which keeps marks and values paired; call
    // it once for each ? written.
    auto bound = [&](const QVariant& v) {
        vals << (ci ? QVariant(v.toString().toUpper()) : sql::toDb(b, t, v));
        return QStringLiteral("?");
    };
    const QString col = upperIf(ci, c.column);
    switch (c.op) {
    case Op::Eq: return col + QStringLiteral(" = ") + bound(c.value);
    case Op::Ne: return col + QStringLiteral(" <> ") + bound(c.value);
    case Op::Lt: return col + QStringLiteral(" < ") + bound(c.value);
    case Op::Le: return col + QStringLiteral(" <= ") + bound(c.value);
    case Op::Gt: return col + QStringLiteral(" > ") + bound(c.value);
    case Op::Ge: return col + QStringLiteral(" >= ") + bound(c.value);
    case Op::IsNull: return c.column + QStringLiteral(" IS NULL");
    case Op::NotNull: return c.column + QStringLiteral(" IS NOT NULL");
    case Op::In: {
        const QVariantList lista = c.value.toList();
        // An empty list would give IN (), which is not valid SQL, so it becomes a condition no row
        // meets.
        if (lista.isEmpty()) return QStringLiteral("1 = 0");
        QStringList marcas;
        for (const QVariant& v : lista) marcas << bound(v);
        return col + QStringLiteral(" IN (") + marcas.join(QStringLiteral(", ")) + u')';
    }
    case Op::StartsWith:
        if (t == FieldType::Date) {
            // The date's text "dd/MM/yyyy" begins with the typed one.
            QString texto;
            // SQLite slices the column's text: 2024-03-15 is rebuilt as 15/03/2024, so a typed
            // 15/0 finds it through the pattern 15/0%.
            if (b == Backend::SQLite)
                texto = QStringLiteral("(substr(%1, 9, 2) || '/' || substr(%1, 6, 2) || '/' || substr(%1, 1, 4))").arg(c.column);
            else
                texto = QStringLiteral("(LPAD(CAST(EXTRACT(DAY FROM %1) AS VARCHAR(2)), 2, '0') || '/' || "
                                       "LPAD(CAST(EXTRACT(MONTH FROM %1) AS VARCHAR(2)), 2, '0') || '/' || "
                                       "CAST(EXTRACT(YEAR FROM %1) AS VARCHAR(4)))").arg(c.column);
            vals << sql::escapeLike(c.value.toString()) + u'%';
            return texto + QStringLiteral(" LIKE ? ESCAPE '\\'");
        }
        if (b == Backend::Firebird) {
            // Firebird gives a LIKE parameter the column's length, so a
            // pattern as long as the column fails; STARTING WITH takes the
            // text as it is (no wildcards) and is served by the index.
            vals << (ci ? c.value.toString().toUpper() : c.value.toString());
            return col + QStringLiteral(" STARTING WITH ?");
        }
        [[fallthrough]];
    case Op::Contains: case Op::EndsWith: {
        QString p = sql::escapeLike(ci ? c.value.toString().toUpper() : c.value.toString());
        // For the text ab, StartsWith gives ab%, EndsWith %ab and Contains %ab%.
        if (c.op != Op::StartsWith) p.prepend('%');
        if (c.op != Op::EndsWith) p.append('%');
        vals << p;
        return col + QStringLiteral(" LIKE ? ESCAPE '\\'");
    }
    }
    return {};
}

QString after(Backend b, const QList<Column>& order, const QVariantList& anchor, bool after, bool orEqual,
              QVariantList& vals)
{
    // Rows after (or before) the anchor: for each column k, the earlier
    // columns equal and column k past the anchor's value. Nulls sort first
    // on every back-end we use (made explicit on Firebird).
    QStringList terms;
    // The equalities on the columns already passed, reused as the prefix of each later term. For
    // order A, B and anchor (5, x), going after, the terms are (A > ?) and (A = ? AND B > ?), with
    // values 5, 5, x.
    QStringList eqs;
    QVariantList eqVals, termVals;
    for (int k = 0; k < order.size(); ++k) {
        const QString& c = order[k].name;
        const QVariant a = anchor.value(k);
        const bool null = !a.isValid() || a.isNull();
        QString step;
        QVariantList stepVals;
        // After a null come the non-null values. Before a null comes nothing, so that column adds
        // no term; before a value come the smaller ones and the nulls, which a plain < would miss.
        if (after) {
            if (null) step = c + QStringLiteral(" IS NOT NULL");
            else { step = c + QStringLiteral(" > ?"); stepVals << sql::toDb(b, order[k].type, a); }
        } else if (!null) {
            step = QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(c);
            stepVals << sql::toDb(b, order[k].type, a);
        }
        if (!step.isEmpty()) {
            QStringList t = eqs;
            t << step;
            terms << '(' + t.join(QStringLiteral(" AND ")) + ')';
            termVals << eqVals << stepVals;
        }
        if (null) eqs << c + QStringLiteral(" IS NULL");
        else { eqs << c + QStringLiteral(" = ?"); eqVals << sql::toDb(b, order[k].type, a); }
    }
    if (orEqual) {
        terms << '(' + eqs.join(QStringLiteral(" AND ")) + ')';
        termVals << eqVals;
    }
    QString ks = terms.isEmpty() ? QStringLiteral("1 = 0") : '(' + terms.join(QStringLiteral(" OR ")) + ')';
    // A plain range on the first column lets the index start at the anchor.
    const QVariant a0 = anchor.value(0);
    // Going before the anchor gets no such range, since rows with a null first column belong to
    // the result and a comparison would drop them. The new mark stands first in the text, so its
    // value is prepended: the example above binds 5, 5, 5, x.
    if (after && !order.isEmpty() && a0.isValid() && !a0.isNull()) {
        ks = order[0].name + QStringLiteral(" >= ? AND ") + ks;
        termVals.prepend(sql::toDb(b, order[0].type, a0));
    }
    vals << termVals;
    return ks;
}

QString orderBy(Backend b, const QList<Column>& order, bool desc)
{
    QStringList ob;
    for (const Column& c : order) {
        QString s = c.name;
        if (desc) s += QStringLiteral(" DESC");
        // Descending has to be the exact reverse of ascending, nulls included, so that reading
        // backwards meets the same rows.
        if (b == Backend::Firebird) s += desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        ob << s;
    }
    return ob.join(QStringLiteral(", "));
}

}
