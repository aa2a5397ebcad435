// The domain of a declared number column held on every statement that
// writes it: one check of a value against a column (ConferirValorDaColuna)
// and, for each statement text, which of its values goes into which column
// (read once, kept per thread).
#include "platform/base/Currency.h"
#include "platform/db/EscritaDeOutraVersao.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"

#include <QHash>
#include <QLocale>
#include <QVector>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace db {

namespace {

using formato::Cabimento;

// A number as a statement binds it.
struct NumeroLigado {
    enum class Tipo { Nenhum, Inteiro, Real, Dinheiro } tipo = Tipo::Nenhum;
    qint64 inteiro = 0;   // Inteiro; Dinheiro: ten-thousandths
    double real = 0;
};

NumeroLigado numeroLigado(const QVariant& v)
{
    NumeroLigado r;
    if (sql::storesNull(v)) return r;
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        r.tipo = NumeroLigado::Tipo::Dinheiro;
        r.inteiro = v.value<Currency>().raw();
        return r;
    }
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        r.tipo = NumeroLigado::Tipo::Inteiro;
        r.inteiro = v.toLongLong();
        return r;
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u <= qulonglong(std::numeric_limits<qint64>::max())) {
            r.tipo = NumeroLigado::Tipo::Inteiro;
            r.inteiro = qint64(u);
        } else {
            r.tipo = NumeroLigado::Tipo::Real;
            r.real = double(u);
        }
        return r;
    }
    case QMetaType::Double: case QMetaType::Float:
        r.tipo = NumeroLigado::Tipo::Real;
        r.real = v.toDouble();
        return r;
    case QMetaType::QString: case QMetaType::QByteArray: {
        // The text of a number, as the database reads it (a point before
        // the places); anything else is not judged here.
        const QString t = v.toString().trimmed();
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok) {
            r.tipo = NumeroLigado::Tipo::Inteiro;
            r.inteiro = n;
            return r;
        }
        const double d = QLocale::c().toDouble(t, &ok);
        if (ok) {
            r.tipo = NumeroLigado::Tipo::Real;
            r.real = d;
        }
        return r;
    }
    default: return r;
    }
}

[[noreturn]] void recusar(Cabimento c, const QString& valor, const QString& coluna) { throw ForaDoDominio(c, valor, coluna); }

// The value's text is written only for a refusal: most values fit, and a
// statement of many values on a hot path (a bank return, a posting) pays
// no formatting for them.
template <class Texto>
void conferirCabimento(Cabimento c, const Texto& valor, const QString& coluna)
{
    if (c != Cabimento::Cabe) recusar(c, valor(), coluna);
}

QString textoDoDinheiro(qint64 raw) { return formato::TextoDoNumero(Exact(Currency::fromRaw(raw)), 2); }

void conferirDinheiro(const NumeroLigado& n, const formato::CampoNumero& d, const QString& coluna, const QVariant& v)
{
    switch (n.tipo) {
    case NumeroLigado::Tipo::Nenhum: return;
    case NumeroLigado::Tipo::Dinheiro:
        return conferirCabimento(formato::CabeNoCampo(Currency::fromRaw(n.inteiro), d),
                                 [&] { return textoDoDinheiro(n.inteiro); }, coluna);
    case NumeroLigado::Tipo::Inteiro: {
        // Whole units.
        if (n.inteiro >= formato::LimiteDinheiro / Currency::Scale || n.inteiro <= -formato::LimiteDinheiro / Currency::Scale)
            recusar(Cabimento::Limite, formato::TextoDoNumero(Exact(n.inteiro), 2), coluna);
        const qint64 raw = n.inteiro * Currency::Scale;
        return conferirCabimento(formato::CabeNoCampo(Currency::fromRaw(raw), d), [&] { return textoDoDinheiro(raw); }, coluna);
    }
    case NumeroLigado::Tipo::Real: {
        if (!std::isfinite(n.real)) recusar(Cabimento::Limite, v.toString(), coluna);
        // Nearly every amount: whole ten-thousandths but for binary noise.
        const double escalado = n.real * Currency::Scale;
        if (std::fabs(escalado) < 9e14) {
            const double inteiro = std::nearbyint(escalado);
            if (std::fabs(escalado - inteiro) < 1e-6) {
                const qint64 raw = qint64(inteiro);
                return conferirCabimento(formato::CabeNoCampo(Currency::fromRaw(raw), d),
                                         [&] { return textoDoDinheiro(raw); }, coluna);
            }
        }
        // More places than an amount keeps, or near the range: the decimal
        // of fifteen digits the real stands for.
        const Exact e = formato::DecimalDoReal(n.real);
        return conferirCabimento(formato::CabeNoCampo(e, d), [&] { return formato::TextoDoNumero(e, 2); }, coluna);
    }
    }
}

void conferirReal(const NumeroLigado& n, const formato::CampoNumero& d, const QString& coluna, const QVariant& v)
{
    switch (n.tipo) {
    case NumeroLigado::Tipo::Nenhum: return;
    case NumeroLigado::Tipo::Dinheiro: {
        const Exact e(Currency::fromRaw(n.inteiro));
        return conferirCabimento(formato::CabeNoCampo(e, d), [&] { return formato::TextoDoNumero(e); }, coluna);
    }
    case NumeroLigado::Tipo::Inteiro:
        return conferirCabimento(formato::CabeNoCampo(Exact(n.inteiro), d),
                                 [&] { return formato::TextoDoNumero(Exact(n.inteiro)); }, coluna);
    case NumeroLigado::Tipo::Real: {
        const Cabimento c = formato::CabeNoCampo(n.real, d);
        if (c == Cabimento::Cabe) return;
        recusar(c, std::isfinite(n.real) ? formato::TextoDoNumero(formato::DecimalDoReal(n.real)) : v.toString(), coluna);
    }
    }
}

void conferirInteiro(qint64 n, const formato::CampoNumero& d, const QString& coluna)
{
    // A whole number of its column's range, signed as the column takes it.
    if (d.inteiros < 0 && n <= formato::LimiteInteiro && n >= (d.comSinal ? -formato::LimiteInteiro - 1 : 0)) return;
    conferirCabimento(formato::CabeNoCampo(Exact(n), d), [&] { return formato::TextoDoNumero(Exact(n)); }, coluna);
}

void conferirInteiro(const NumeroLigado& n, const formato::CampoNumero& d, const QString& coluna, const QVariant& v)
{
    switch (n.tipo) {
    case NumeroLigado::Tipo::Nenhum: return;
    case NumeroLigado::Tipo::Inteiro: return conferirInteiro(n.inteiro, d, coluna);
    case NumeroLigado::Tipo::Dinheiro:
        if (n.inteiro % Currency::Scale != 0) recusar(Cabimento::Casas, formato::TextoDoNumero(Exact(Currency::fromRaw(n.inteiro))), coluna);
        return conferirInteiro(n.inteiro / Currency::Scale, d, coluna);
    case NumeroLigado::Tipo::Real:
        if (!std::isfinite(n.real)) recusar(Cabimento::Limite, v.toString(), coluna);
        // A whole number given a fraction is refused, not rounded to one.
        if (n.real != std::trunc(n.real)) recusar(Cabimento::Casas, formato::TextoDoNumero(formato::DecimalDoReal(n.real)), coluna);
        if (std::fabs(n.real) >= 9e18) recusar(Cabimento::Limite, formato::TextoDoNumero(formato::DecimalDoReal(n.real)), coluna);
        return conferirInteiro(qint64(n.real), d, coluna);
    }
}

// What a statement value is judged by: its column's type, domain and name.
struct ColunaConferida {
    FieldType tipo = FieldType::Text;
    formato::CampoNumero dominio;
    QString nome;
};

// A statement's value is held to its column's sign and range, and to the
// places the column stores: an amount its four, a whole number none. The
// places a real or an amount is shown and typed with are the boxes' (a
// figure the program works out is stored unrounded where its rule says so).
formato::CampoNumero dominioDaInstrucao(const ColumnDef& c)
{
    formato::CampoNumero d = c.numero;
    if (c.type == FieldType::Money) d.casas = 4;
    else if (c.type == FieldType::Float) d.casas = -1;
    return d;
}

thread_local int t_outraVersao = 0;

bool colunaDeNumero(const ColumnDef& c)
{
    return !c.autoIncrement && (c.type == FieldType::Money || c.type == FieldType::Float || c.type == FieldType::Integer);
}

void conferirValor(const ColunaConferida& c, const QVariant& v)
{
    const NumeroLigado n = numeroLigado(v);
    switch (c.tipo) {
    case FieldType::Money: return conferirDinheiro(n, c.dominio, c.nome, v);
    case FieldType::Float: return conferirReal(n, c.dominio, c.nome, v);
    case FieldType::Integer: return conferirInteiro(n, c.dominio, c.nome, v);
    default: return;
    }
}

// ---- the statement's shape

struct Simbolo {
    enum class Tipo { Nome, Numero, Texto, Marca, Abre, Fecha, Virgula, Igual, Ponto, Sinal, Outro } tipo;
    QStringView texto;
    int marca = -1;   // Marca: its position among the statement's values
    int par = -1;     // Abre and Fecha: the position of the other one
};
using Simbolos = QVector<Simbolo>;

Simbolos lerSimbolos(const QString& s)
{
    Simbolos r;
    const qsizetype n = s.size();
    const QChar* p = s.constData();
    int marcas = 0;
    QVector<int> abertos;
    auto por = [&](Simbolo::Tipo t, qsizetype de, qsizetype ate) { r.append({t, QStringView(p + de, ate - de)}); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = p[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && p[i + 1] == u'-') {
            while (i < n && p[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && p[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(p[i] == u'*' && p[i + 1] == u'/')) ++i;
            i += 2;
        } else if (c == u'\'') {
            const qsizetype de = i++;
            while (i < n) {
                if (p[i] == u'\'') {
                    if (i + 1 < n && p[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            por(Simbolo::Tipo::Texto, de, std::min(i, n));
        } else if (c == u'"') {
            const qsizetype de = ++i;
            while (i < n && p[i] != u'"') ++i;
            por(Simbolo::Tipo::Nome, de, i);
            ++i;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype de = i;
            while (i < n && (p[i].isLetterOrNumber() || p[i] == u'_' || p[i] == u'$')) ++i;
            por(Simbolo::Tipo::Nome, de, i);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && p[i + 1].isDigit())) {
            const qsizetype de = i;
            while (i < n && (p[i].isDigit() || p[i] == u'.')) ++i;
            if (i < n && (p[i] == u'e' || p[i] == u'E')) {
                ++i;
                if (i < n && (p[i] == u'+' || p[i] == u'-')) ++i;
                while (i < n && p[i].isDigit()) ++i;
            }
            por(Simbolo::Tipo::Numero, de, i);
        } else {
            Simbolo::Tipo t = Simbolo::Tipo::Outro;
            switch (c.unicode()) {
            case u'?': t = Simbolo::Tipo::Marca; break;
            case u'(': t = Simbolo::Tipo::Abre; break;
            case u')': t = Simbolo::Tipo::Fecha; break;
            case u',': t = Simbolo::Tipo::Virgula; break;
            case u'=': t = Simbolo::Tipo::Igual; break;
            case u'.': t = Simbolo::Tipo::Ponto; break;
            case u'+': case u'-': t = Simbolo::Tipo::Sinal; break;
            default: break;
            }
            por(t, i, i + 1);
            Simbolo& novo = r.last();
            if (t == Simbolo::Tipo::Marca) novo.marca = marcas++;
            if (t == Simbolo::Tipo::Abre) abertos.append(int(r.size() - 1));
            if (t == Simbolo::Tipo::Fecha && !abertos.isEmpty()) {
                const int a = abertos.takeLast();
                r[a].par = int(r.size() - 1);
                novo.par = a;
            }
            ++i;
        }
    }
    return r;
}

bool palavra(const Simbolos& s, int i, const char* p)
{
    return i >= 0 && i < s.size() && s[i].tipo == Simbolo::Tipo::Nome && s[i].texto.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
}

// What a statement's values are judged by, once per text.
struct Plano {
    QVector<std::pair<int, ColunaConferida>> valores;   // value position, its column
    std::shared_ptr<ForaDoDominio> recusa;               // a number of the text outside its column
};

// A number written in the text: judged when the text is read.
void conferirNumeroDoTexto(const Simbolos& s, int de, int ate, const ColunaConferida& c, Plano& plano)
{
    QString t;
    for (int i = de; i < ate; ++i) t += s[i].texto;
    const bool inteiro = !t.contains(u'.') && !t.contains(u'e', Qt::CaseInsensitive);
    bool ok = false;
    const QVariant v = inteiro ? QVariant(t.toLongLong(&ok)) : QVariant(QLocale::c().toDouble(t, &ok));
    if (!ok || plano.recusa) return;
    try {
        conferirValor(c, v);
    } catch (const ForaDoDominio& e) {
        plano.recusa = std::make_shared<ForaDoDominio>(e);
    }
}

// The values of the expression s[de, ate) that become the column's value.
void valoresDaExpressao(const Simbolos& s, int de, int ate, const ColunaConferida& c, Plano& plano)
{
    while (ate - de >= 2 && s[de].tipo == Simbolo::Tipo::Abre && s[de].par == ate - 1) {
        ++de;
        --ate;
    }
    if (ate - de == 1 && s[de].tipo == Simbolo::Tipo::Marca) {
        plano.valores.append({s[de].marca, c});
        return;
    }
    if ((ate - de == 1 && s[de].tipo == Simbolo::Tipo::Numero)
        || (ate - de == 2 && s[de].tipo == Simbolo::Tipo::Sinal && s[de + 1].tipo == Simbolo::Tipo::Numero))
        return conferirNumeroDoTexto(s, de, ate, c, plano);
    // CAST(x AS type): x.
    if (palavra(s, de, "CAST") && de + 1 < ate && s[de + 1].tipo == Simbolo::Tipo::Abre && s[de + 1].par == ate - 1) {
        for (int i = de + 2; i < ate - 1; ++i) {
            if (s[i].tipo == Simbolo::Tipo::Abre) i = s[i].par;
            else if (palavra(s, i, "AS")) return valoresDaExpressao(s, de + 2, i, c, plano);
        }
        return;
    }
    // CASE ... THEN x ... ELSE y END: each x and y.
    if (palavra(s, de, "CASE") && palavra(s, ate - 1, "END")) {
        int ramo = -1, casos = 0;
        for (int i = de + 1; i < ate; ++i) {
            if (s[i].tipo == Simbolo::Tipo::Abre && s[i].par > i) {
                i = s[i].par;
                continue;
            }
            if (palavra(s, i, "CASE")) {
                ++casos;
                continue;
            }
            const bool fim = palavra(s, i, "END");
            if (fim && casos > 0) {
                --casos;
                continue;
            }
            if (casos > 0) continue;
            if (fim || palavra(s, i, "WHEN") || palavra(s, i, "ELSE")) {
                if (ramo >= 0) valoresDaExpressao(s, ramo, i, c, plano);
                ramo = palavra(s, i, "ELSE") ? i + 1 : -1;
            } else if (palavra(s, i, "THEN")) {
                ramo = i + 1;
            }
        }
    }
}

// The column named at s[i] (a name, or table.name): its position after.
int nomeDaColuna(const Simbolos& s, int i, QStringView& nome)
{
    if (i >= s.size() || s[i].tipo != Simbolo::Tipo::Nome) return -1;
    nome = s[i].texto;
    while (i + 2 < s.size() && s[i + 1].tipo == Simbolo::Tipo::Ponto && s[i + 2].tipo == Simbolo::Tipo::Nome) {
        i += 2;
        nome = s[i].texto;
    }
    return i + 1;
}

std::optional<ColunaConferida> colunaConferida(const TableDef* t, QStringView nome)
{
    const ColumnDef* c = t ? t->column(nome.toString()) : nullptr;
    if (!c || !colunaDeNumero(*c)) return std::nullopt;
    return ColunaConferida{c->type, dominioDaInstrucao(*c), c->name};
}

Plano planoDeInsercao(const Simbolos& s, int i)
{
    Plano plano;
    QStringView tabela;
    i = nomeDaColuna(s, i, tabela);
    if (i < 0 || i >= s.size() || s[i].tipo != Simbolo::Tipo::Abre || s[i].par < 0) return plano;
    const TableDef* t = Schema::find(tabela.toString());
    if (!t) return plano;
    QVector<std::optional<ColunaConferida>> colunas;
    for (int k = i + 1; k < s[i].par;) {
        QStringView nome;
        const int depois = nomeDaColuna(s, k, nome);
        if (depois < 0) return plano;
        colunas.append(colunaConferida(t, nome));
        k = depois;
        if (k < s[i].par && s[k].tipo == Simbolo::Tipo::Virgula) ++k;
    }
    i = s[i].par + 1;
    if (!palavra(s, i, "VALUES")) return plano;   // INSERT ... SELECT: the database's values
    ++i;
    while (i < s.size() && s[i].tipo == Simbolo::Tipo::Abre && s[i].par > i) {
        const int fecha = s[i].par;
        int coluna = 0, de = i + 1;
        for (int k = i + 1; k <= fecha; ++k) {
            if (k < fecha && s[k].tipo == Simbolo::Tipo::Abre && s[k].par > k) {
                k = s[k].par;
                continue;
            }
            if (k == fecha || s[k].tipo == Simbolo::Tipo::Virgula) {
                if (coluna < colunas.size() && colunas[coluna]) valoresDaExpressao(s, de, k, *colunas[coluna], plano);
                ++coluna;
                de = k + 1;
            }
        }
        i = fecha + 1;
        if (i < s.size() && s[i].tipo == Simbolo::Tipo::Virgula) ++i;
        else break;
    }
    return plano;
}

Plano planoDeAtualizacao(const Simbolos& s, int i)
{
    Plano plano;
    QStringView tabela;
    i = nomeDaColuna(s, i, tabela);
    if (i < 0) return plano;
    if (i < s.size() && s[i].tipo == Simbolo::Tipo::Nome && !palavra(s, i, "SET")) ++i;   // an alias
    if (!palavra(s, i, "SET")) return plano;
    const TableDef* t = Schema::find(tabela.toString());
    if (!t) return plano;
    ++i;
    while (i < s.size()) {
        QStringView nome;
        const int igual = nomeDaColuna(s, i, nome);
        if (igual < 0 || igual >= s.size() || s[igual].tipo != Simbolo::Tipo::Igual) return plano;
        int k = igual + 1;
        while (k < s.size() && s[k].tipo != Simbolo::Tipo::Virgula && !palavra(s, k, "WHERE") && !palavra(s, k, "RETURNING")
               && !palavra(s, k, "FROM")) {
            if (s[k].tipo == Simbolo::Tipo::Abre && s[k].par > k) k = s[k].par;
            ++k;
        }
        if (const auto c = colunaConferida(t, nome)) valoresDaExpressao(s, igual + 1, k, *c, plano);
        if (k >= s.size() || s[k].tipo != Simbolo::Tipo::Virgula) break;
        i = k + 1;
    }
    return plano;
}

Plano lerPlano(const QString& texto)
{
    const Simbolos s = lerSimbolos(texto);
    if (palavra(s, 0, "INSERT")) {
        int i = 1;
        if (palavra(s, i, "OR")) i += 2;
        return palavra(s, i, "INTO") ? planoDeInsercao(s, i + 1) : Plano{};
    }
    if (palavra(s, 0, "REPLACE") && palavra(s, 1, "INTO")) return planoDeInsercao(s, 2);
    if (palavra(s, 0, "UPDATE")) {
        if (palavra(s, 1, "OR") && palavra(s, 2, "INSERT") && palavra(s, 3, "INTO")) return planoDeInsercao(s, 4);
        return planoDeAtualizacao(s, 1);
    }
    return {};
}

// Whether the text begins with a word that writes: the others (reads, most
// statements) go by without a look-up.
bool pareceEscrita(const QString& texto)
{
    qsizetype i = 0;
    while (i < texto.size() && texto[i].isSpace()) ++i;
    const QStringView resto = QStringView(texto).mid(i);
    for (const char* p : {"INSERT", "UPDATE", "REPLACE"})
        if (resto.startsWith(QLatin1String(p), Qt::CaseInsensitive)) return true;
    return false;
}

struct Planos {
    quint64 versao = 0;
    QHash<QString, std::shared_ptr<const Plano>> porTexto;
};

}

// Held to the places the column stores (an amount four, a whole number
// none), not to those its boxes show: dominioDaInstrucao.
void ConferirValorDaColuna(const ColumnDef& c, const QVariant& valor)
{
    if (!colunaDeNumero(c)) return;
    conferirValor(ColunaConferida{c.type, dominioDaInstrucao(c), c.name}, valor);
}

void ConferirValorDaColuna(const QString& tabela, const QString& coluna, const QVariant& valor)
{
    const TableDef* t = Schema::find(tabela);
    const ColumnDef* c = t ? t->column(coluna) : nullptr;
    if (!c) throw Error(QStringLiteral("Campo \"%1.%2\" não declarado.").arg(tabela, coluna));
    ConferirValorDaColuna(*c, valor);
}

namespace sql {

EscritaDeOutraVersao::EscritaDeOutraVersao() { ++t_outraVersao; }
EscritaDeOutraVersao::~EscritaDeOutraVersao() { --t_outraVersao; }

void conferirEscrita(const QString& text, const QVariantList& values)
{
    if (t_outraVersao > 0 || !pareceEscrita(text)) return;
    thread_local Planos planos;
    const quint64 versao = Schema::versao();
    if (planos.versao != versao) {
        planos.porTexto.clear();
        planos.versao = versao;
    }
    auto it = planos.porTexto.constFind(text);
    if (it == planos.porTexto.constEnd()) {
        // Texts built with lists of values are many: the list starts over
        // rather than grow without end.
        if (planos.porTexto.size() >= 4096) planos.porTexto.clear();
        it = planos.porTexto.insert(text, std::make_shared<const Plano>(lerPlano(text)));
    }
    const Plano& p = **it;
    if (p.recusa) throw *p.recusa;
    for (const auto& [posicao, coluna] : p.valores)
        if (posicao < values.size()) conferirValor(coluna, values[posicao]);
}

}
}
