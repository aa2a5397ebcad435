/*
 * Builds a statement by appending the switched-on conditions, then the grouping and the order, to
 * a fixed text. Code first declares conditions and orders; `usar` then marks a condition active
 * and stores its values, and `montar` and `valores` walk the same list in the same order, so the
 * nth marker meets the nth value. That holds only while the fixed text has no "?" of its own.
 * `aplicarEm` hands the result to a query dataset with the markers renamed. Wrong names and value
 * counts throw db::Error when a condition or order is chosen, before any SQL runs.
 */
#include "core/ComandoSQL.h"

#include "platform/db/Sql.h"

#include <QRegularExpression>

namespace core {

namespace {
bool palavra(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Decides whether the first condition is joined with AND or opens the WHERE. A WHERE inside a
// subquery does not count: "SELECT (SELECT 1 FROM A WHERE B = 1) FROM C" gives false.
bool temWhere(const QString& texto)
{
    // The fixed text is code, never typed: a WHERE outside parentheses and
    // quotes is its own condition list.
    int nivel = 0;
    bool aspas = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // A doubled quote inside a literal flips the flag twice, so the scan is still inside the
        // literal after it.
        if (c == u'\'') aspas = !aspas;
        if (aspas) continue;
        if (c == u'(') ++nivel;
        else if (c == u')') --nivel;
        else if (nivel == 0 && texto.mid(i, 5).compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0
                 && (i == 0 || !palavra(texto[i - 1])) && (i + 5 >= texto.size() || !palavra(texto[i + 5])))
            return true;
    }
    return false;
}

// Counts the "?" outside quotes, which is the number of values `usar` demands. `aplicarEm` numbers
// its parameters by the same quote rule; the two must change together.
int marcadores(const QString& texto)
{
    int n = 0;
    bool aspas = false;
    for (QChar c : texto) {
        if (c == u'\'') aspas = !aspas;
        else if (c == u'?' && !aspas) ++n;
    }
    return n;
}
}

ComandoSQL::ComandoSQL(QString texto, QString total) : m_texto(std::move(texto)), m_total(std::move(total)) {}

// The pointer leads into `m_condicoes` and may dangle once another condition is appended, so use
// it at once and do not keep it.
ComandoSQL::Parte* ComandoSQL::parte(const QString& nome)
{
    for (Parte& p : m_condicoes)
        if (p.nome == nome) return &p;
    return nullptr;
}

ComandoSQL& ComandoSQL::condicao(const QString& nome, const QString& texto)
{
    if (parte(nome)) throw db::Error(QStringLiteral("Condição \"%1\" declarada duas vezes.").arg(nome));
    // Starts switched off. Its place in the list fixes where its text and its values go, whatever
    // the order of the later `usar` calls.
    m_condicoes.append({nome, texto, marcadores(texto), false, {}});
    return *this;
}

ComandoSQL& ComandoSQL::ordem(const QString& nome, const QString& texto)
{
    m_ordens.append({nome, texto});
    return *this;
}

ComandoSQL& ComandoSQL::agrupar(const QString& texto)
{
    m_grupo = texto;
    return *this;
}

void ComandoSQL::usar(const QString& nome, const QVariantList& valores)
{
    Parte* p = parte(nome);
    if (!p) throw db::Error(QStringLiteral("Condição \"%1\" não declarada.").arg(nome));
    // Checked before anything is changed, so a refused call leaves the condition as it was. A
    // second accepted call replaces the earlier values.
    if (valores.size() != p->marcadores)
        throw db::Error(QStringLiteral("A condição \"%1\" pede %2 valor(es), recebeu %3.")
                            .arg(nome)
                            .arg(p->marcadores)
                            .arg(valores.size()));
    p->ativa = true;
    p->valores = valores;
}

void ComandoSQL::usar(const Condicao& c)
{
    // The column name is joined into the SQL text and cannot be bound, hence the check: a letter
    // or underscore first, and at most one dot between table and column.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (!identificador.match(c.coluna).hasMatch())
        throw db::Error(QStringLiteral("\"%1\" não é o nome de uma coluna.").arg(c.coluna));
    QString texto;
    QVariantList valores{c.valor};
    switch (c.operador) {
    case Operador::Igual: texto = c.coluna + QStringLiteral(" = ?"); break;
    case Operador::Diferente: texto = c.coluna + QStringLiteral(" <> ?"); break;
    case Operador::Menor: texto = c.coluna + QStringLiteral(" < ?"); break;
    case Operador::MenorOuIgual: texto = c.coluna + QStringLiteral(" <= ?"); break;
    case Operador::Maior: texto = c.coluna + QStringLiteral(" > ?"); break;
    case Operador::MaiorOuIgual: texto = c.coluna + QStringLiteral(" >= ?"); break;
    case Operador::Contem:
        texto = db::sql::likeNoCase(c.coluna);
        // The typed text is escaped before the outer "%" are added; the other way round, the
        // wildcards themselves would be escaped and match literally.
        valores = {db::sql::likePatternNoCase(u'%' + db::sql::escapeLike(c.valor.toString()) + u'%')};
        break;
    case Operador::ComecaCom:
        texto = db::sql::likeNoCase(c.coluna);
        valores = {db::sql::likePatternNoCase(db::sql::escapeLike(c.valor.toString()) + u'%')};
        break;
    // This text has no marker, so the value must go or `usar` would refuse the count.
    case Operador::Nulo: texto = c.coluna + QStringLiteral(" IS NULL"); valores.clear(); break;
    case Operador::NaoNulo: texto = c.coluna + QStringLiteral(" IS NOT NULL"); valores.clear(); break;
    }
    // Each comparison is a condition of its own, in the order it was added.
    const QString nome = QStringLiteral("#%1").arg(m_condicoes.size());
    // The list never shrinks, not even in `limpar`, so its size gives a new number each time:
    // after two declared conditions the first comparison is "#2".
    condicao(nome, texto);
    usar(nome, valores);
}

// An unknown name is ignored here, while `usar` throws for it. The declaration stays, so the
// condition can be switched on again.
void ComandoSQL::remover(const QString& nome)
{
    if (Parte* p = parte(nome)) {
        p->ativa = false;
        p->valores.clear();
    }
}

bool ComandoSQL::usando(const QString& nome) const
{
    for (const Parte& p : m_condicoes)
        if (p.nome == nome) return p.ativa;
    return false;
}

// Switches off the conditions only; the chosen order and the grouping stay.
void ComandoSQL::limpar()
{
    for (Parte& p : m_condicoes) {
        p.ativa = false;
        p.valores.clear();
    }
}

void ComandoSQL::ordenar(const QString& nome)
{
    if (nome.isEmpty()) {
        m_ordem.clear();
        return;
    }
    for (const auto& o : m_ordens)
        if (o.first == nome) {
            m_ordem = o.second;
            return;
        }
    // Reached with the previous order still in force, since `m_ordem` changes only on a match.
    throw db::Error(QStringLiteral("Ordem \"%1\" não declarada.").arg(nome));
}

// Conditions go at the very end of `base`, so `base` must not carry its own GROUP BY or ORDER BY.
// Two active conditions on a text without WHERE give " WHERE (A = ?) AND (B = ?)".
QString ComandoSQL::montar(const QString& base, bool comOrdem) const
{
    QString s = base;
    bool where = temWhere(base);
    for (const Parte& p : m_condicoes) {
        if (!p.ativa) continue;
        s += where ? QStringLiteral(" AND (") : QStringLiteral(" WHERE (");
        // The parentheses keep an OR inside one condition from taking in its neighbours, as AND
        // binds tighter.
        s += p.texto + u')';
        where = true;
    }
    if (comOrdem && !m_grupo.isEmpty()) s += QStringLiteral(" GROUP BY ") + m_grupo;
    if (comOrdem && !m_ordem.isEmpty()) s += QStringLiteral(" ORDER BY ") + m_ordem;
    return s;
}

QString ComandoSQL::texto() const { return montar(m_texto, true); }
// Without a total text the result stays empty; `montar` would otherwise return a bare WHERE
// clause.
QString ComandoSQL::textoTotal() const { return m_total.isEmpty() ? QString() : montar(m_total, false); }

QVariantList ComandoSQL::valores() const
{
    QVariantList r;
    for (const Parte& p : m_condicoes)
        if (p.ativa) r += p.valores;
    return r;
}

void ComandoSQL::aplicarEm(db::Query& q, const QString& texto) const
{
    // The markers of the conditions become named parameters, in order.
    QString comNomes;
    int n = 0;
    bool aspas = false;
    for (QChar c : texto) {
        if (c == u'\'') aspas = !aspas;
        // "A = ? AND B = ?" becomes "A = :P1 AND B = :P2"; a quoted "?" is copied as it is.
        if (c == u'?' && !aspas) comNomes += QStringLiteral(":P%1").arg(++n);
        else comNomes += c;
    }
    q.SetSQL(comNomes);
    const QVariantList v = valores();
    // Bounded by `n` too, so an empty total text binds nothing even with conditions active.
    for (int i = 0; i < v.size() && i < n; ++i) q.ParamByName(QStringLiteral("P%1").arg(i + 1), v[i]);
}

void ComandoSQL::aplicar(db::Query& q) const { aplicarEm(q, texto()); }
void ComandoSQL::aplicarTotal(db::Query& q) const { aplicarEm(q, textoTotal()); }

QString ComandoSQL::TextoValor(db::Backend b, const QString& coluna)
{
    switch (b) {
    // 1234.505 becomes 12345050, plus 50 and divided by 100 in whole numbers 123451, then
    // "1234.51". For -0.105, -1050 - 50 = -1100 gives "-0.11".
    case db::Backend::SQLite:
        // Amounts are REAL here: take the exact ten-thousandths first, then
        // round halves away from zero to cents in whole numbers, as the
        // servers' decimal cast does.
        return QStringLiteral("printf('%.2f', (CAST(ROUND(%1 * 10000) AS INTEGER) + (CASE WHEN %1 < 0 THEN -50 ELSE 50 END)) / 100 / 100.0)")
            .arg(coluna);
    case db::Backend::Firebird: return QStringLiteral("CAST(CAST(%1 AS NUMERIC(18,2)) AS VARCHAR(24))").arg(coluna);
    case db::Backend::ODBC: return QStringLiteral("CONVERT(VARCHAR(24), CAST(%1 AS DECIMAL(18,2)))").arg(coluna);
    }
    return {};
}

ComandoSQL& ComandoSQL::condicaoValor(const QString& nome, db::Backend b, const QString& coluna)
{
    // Leaves one marker, to be filled through `usar` with the result of `PadraoValor`. The ESCAPE
    // character must be the one `escapeLike` writes.
    return condicao(nome, TextoValor(b, coluna) + QStringLiteral(" LIKE ? ESCAPE '\\'"));
}

QString ComandoSQL::PadraoValor(const QString& digitado)
{
    QString t = digitado.trimmed();
    // Thousands dots go first: "1.234,5" becomes "1234,5", then "1234.5". In the reverse order the
    // decimal point would be removed as well.
    t.remove(u'.');
    t.replace(u',', u'.');
    return u'%' + db::sql::escapeLike(t) + u'%';
}

}
