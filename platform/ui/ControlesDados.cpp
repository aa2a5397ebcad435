/*
 * Ties widgets to the fields of a dataset's current row. A change in the dataset reaches
 * FonteDados, which makes the registered controls read their fields again through Ler; a change by
 * the clerk goes the other way, through iniciarEdicao and gravar into the field. Boxes with
 * unfinished typing mark it in m_digitando until TomarDigitacao or DesfazerDigitacao settles it,
 * and Ler leaves such text alone while the edit lasts. The navigator settles typing before it
 * moves or posts the row; the grid writes a cell as an edit and post of its row.
 */
#include "platform/ui/ControlesDados.h"

#include "platform/base/Caracteres.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Sql.h"
#include "platform/ui/CaixaNumero.h"
#include "platform/ui/Mensagens.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QSignalBlocker>
#include <QTimer>

namespace ui {

// ---- FonteDados

FonteDados::FonteDados(db::Dataset* ds, bool autoEdit, QObject* parent)
    : QObject(parent), AutoEdit(autoEdit)
{
    // The callback captures this, so its handle is kept as a member and goes with the source.
    // Without a dataset there is nothing to listen to.
    if (ds) m_ouvinte = db::Listening(*ds, [this] { Atualizar(); });
}

FonteDados::~FonteDados() = default;

// The list holds plain pointers and owns nothing: a control enters it in its constructor and
// leaves it in its destructor.
void FonteDados::Registrar(ControleDados* c) { m_controles.push_back(c); }

void FonteDados::Remover(ControleDados* c) { std::erase(m_controles, c); }

// A labelled box wins over a grid: its label is returned at once, while the first grid title found
// is only kept as a fallback. A field shown under the column "Desc." and in a box labelled
// "Desconto $:" is thus called "Desconto $". Grids are asked by field name, so they count only
// when the field belongs to this source's dataset.
QString FonteDados::RotuloNaTela(const db::Field& f) const
{
    QString daGrade;
    for (ControleDados* c : m_controles) {
        if (auto* g = dynamic_cast<DBGrid*>(c)) {
            if (daGrade.isEmpty() && &f.DataSet() == DataSet()) daGrade = g->TituloDoCampo(f.FieldName());
            continue;
        }
        if (c->Campo() != &f) continue;
        const QString rotulo = RotuloDaCaixa(dynamic_cast<const QWidget*>(c));
        if (!rotulo.isEmpty()) return rotulo;
    }
    return daGrade;
}

// Renames the field in a refusal to what the window calls it. The error comes back unchanged when
// there is no source, the field cannot be found or the window shows no name for it.
db::ForaDoDominio NaTela(const FonteDados* fonte, const db::ForaDoDominio& e)
{
    if (!fonte) return e;
    // A statement's refusal names its column: the source's field of that name.
    const db::Field* campo = e.campo();
    if (!campo && fonte->DataSet()) campo = fonte->DataSet()->FindField(e.rotulo());
    if (!campo) return e;
    const QString rotulo = fonte->RotuloNaTela(*campo);
    return rotulo.isEmpty() ? e : e.comRotulo(rotulo);
}

bool FonteDados::Editando() const
{
    const db::Dataset* ds = DataSet();
    return ds && (ds->state() == db::State::Insert || ds->state() == db::State::Edit);
}

void FonteDados::Atualizar(ControleDados* exceto)
{
    // A Ler that changes the dataset or asks for a refresh would come back here; the nested call
    // is dropped, not queued.
    if (m_atualizando) return;
    m_atualizando = true;
    // The loop runs over a copy, since a control created during a Ler registers itself and would
    // invalidate an iteration over m_controles. `exceto` is the control the clerk is working in,
    // whose content must not be replaced.
    auto controles = m_controles;
    for (ControleDados* c : controles)
        if (c != exceto) c->Ler();
    m_atualizando = false;
    emit atualizado();
}

// ---- ControleDados

ControleDados::ControleDados(FonteDados* fonte, QString campo) : m_fonte(fonte), m_campo(std::move(campo))
{
    if (m_fonte) m_fonte->Registrar(this);
}

ControleDados::~ControleDados()
{
    if (m_fonte) m_fonte->Remover(this);
}

// Null covers a missing source, a closed dataset and an empty field name, which is what the
// navigator and the grid pass. Callers must test it each time, as the dataset may close between
// two calls.
db::Field* ControleDados::Campo() const
{
    if (!m_fonte || !m_fonte->DataSet() || !m_fonte->DataSet()->Active() || m_campo.isEmpty()) return nullptr;
    return m_fonte->DataSet()->FindField(m_campo);
}

// With AutoEdit off, a field accepts input only once the dataset is already in insert or edit. An
// empty dataset has no row on which an edit could start by itself.
bool ControleDados::podeEditar() const
{
    db::Field* f = Campo();
    if (!f || SomenteLeitura || f->ReadOnly || f->FieldKind() == db::Field::Kind::Calculated) return false;
    return m_fonte->Editando() || (m_fonte->AutoEdit && !m_fonte->DataSet()->IsEmpty());
}

bool ControleDados::iniciarEdicao()
{
    if (lendo() || !podeEditar()) return false;
    if (m_fonte->Editando()) return true;
    // Edit() may return without the dataset having entered the edit state, so the state is asked
    // again afterwards and not inferred from the lack of an error.
    const bool aberta = ui::ExecutarAcao([&] {
        m_fonte->DataSet()->Edit();
        return true;
    }, false);
    if (!aberta || !m_fonte->Editando()) return false;   // a rule of the dataset refused
    // The navigator's post and cancel, and the other boxes, follow the edit
    // the clerk started here.
    m_fonte->Atualizar(this);
    return true;
}

// Without `recusa` a refusal is thrown on to ExecutarAcao; with it, the text goes to the caller
// and the exception ends here. A false with `recusa` still empty means something else stopped the
// write, such as an edit that could not start, and DBEdit::TomarDigitacao relies on that
// difference.
bool ControleDados::gravar(const QVariant& v, QString* recusa)
{
    if (!iniciarEdicao()) return false;
    return ui::ExecutarAcao([&] {
        try {
            Campo()->SetValue(v);
        } catch (const db::ForaDoDominio& e) {
            // This field's or another's (set from it) refusal, named as the
            // window shows that field.
            if (!recusa) throw NaTela(Fonte(), e);
            *recusa = NaTela(Fonte(), e).mensagem();
            return false;
        } catch (const ValorForaDoLimite& e) {
            if (!recusa) throw;
            *recusa = e.mensagem();
            return false;
        }
        return true;
    }, false);
}

// Three answers: nullopt for text that is no value of this field, a null QVariant for a field to
// be emptied, otherwise the value. Blanks alone empty a number or a date, but stay as typed in a
// text or memo field, where only a text of length zero gives null.
std::optional<QVariant> ValorDigitado(const db::Field& f, const QString& s)
{
    if (s.trimmed().isEmpty() && f.DataType() != db::FieldType::Text && f.DataType() != db::FieldType::Memo)
        return QVariant();
    if (s.isEmpty()) return QVariant();
    switch (f.DataType()) {
    case db::FieldType::Money:
    case db::FieldType::Float:
    case db::FieldType::Integer: {
        // The field's own domain: what is read fits it, so none of these
        // conversions can fail.
        const formato::NumeroDigitado n = formato::LerNumeroDigitado(s, f.Dominio());
        if (n.recusado()) return std::nullopt;
        // Money is handed to the field as the raw integer of a Currency, not as a decimal number.
        if (f.DataType() == db::FieldType::Money) return QVariant(qlonglong(n.valor.toCurrency(4, Rounding::HalfEven).raw()));
        if (f.DataType() == db::FieldType::Integer) return QVariant(qlonglong(n.valor.scaled(0, Rounding::HalfEven)));
        return QVariant(n.valor.toDouble());
    }
    case db::FieldType::Date:
    case db::FieldType::DateTime: {
        const std::optional<QDate> d = DataDigitada(s);
        if (!d) return std::nullopt;
        // A day typed for a date-time field becomes the start of that day. Callers that must keep
        // the stored time compare the day first and skip the write when it is the same.
        return f.DataType() == db::FieldType::Date ? QVariant(*d) : QVariant(d->startOfDay());
    }
    default:
        return QVariant(s);
    }
}

// Shows an amount without hiding decimals the field really stores. With two places, 1.5000 equals
// its rounding and takes the normal format, while 1.2350 rounds to 1.24, differs, and is shown as
// "1,235". Only decimal zeros can be cut below, because a value that gets there has a nonzero
// decimal beyond its places.
QString TextoDaCaixa(const db::Field& f, Currency valor)
{
    // A calculated or looked-up amount is only shown: as its places round it.
    const int casas = f.Dominio().casas < 0 ? 2 : std::min(f.Dominio().casas, 4);
    if (f.FieldKind() != db::Field::Kind::Data || valor.rounded(casas, Rounding::HalfEven) == valor)
        return db::TextoDoValor(f, valor);
    QString t = valor.toPlainString(4);
    while (t.endsWith(u'0')) t.chop(1);
    return t.replace(u'.', u',');
}

// The name used in refusals: the label on the window first, then the field's display label, then
// its plain name.
QString NomeDoCampo(const QWidget* caixa, const db::Field& f)
{
    const QString rotulo = RotuloDaCaixa(caixa);
    if (!rotulo.isEmpty()) return rotulo;
    return f.DisplayLabel.isEmpty() ? f.FieldName() : f.DisplayLabel;
}

// Text that is no value of the field gives false without any message; callers answer by calling
// Ler, which brings the stored value back.
bool ControleDados::gravarTexto(const QString& s)
{
    db::Field* f = Campo();
    if (!f) return false;
    const std::optional<QVariant> v = ValorDigitado(*f, s);
    return v ? gravar(*v) : false;
}

namespace {

QString textoCampo(db::Field* f)
{
    if (!f || f->IsNull()) return {};
    switch (f->DataType()) {
    case db::FieldType::Money: return TextoDaCaixa(*f, f->AsCurrency());
    // Fifteen significant digits hide the binary tail of a double: 0.1 is shown as "0,1".
    case db::FieldType::Float: return QString::number(f->AsFloat(), 'g', 15).replace(u'.', u',');
    case db::FieldType::Date:
    case db::FieldType::DateTime: return f->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    default: return f->AsString();
    }
}

}

// ---- DBEdit

ValidadorCaracteres::State ValidadorCaracteres::validate(QString& texto, int&) const
{
    // Invalid makes the box reject the key or paste outright. A maximum of zero means no limit.
    return maximo > 0 && Caracteres(texto) > maximo ? Invalid : Acceptable;
}


DBEdit::DBEdit(FonteDados* fonte, const QString& campo, QWidget* parent)
    : QLineEdit(parent), ControleDados(fonte, campo)
{
    // textEdited comes from the clerk's editing and not from setText, so neither the upper-case
    // rewrite below nor Ler sets this handler off again.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        QString s = t;
        if (Maiusculas && s != s.toUpper()) {
            // setText moves the cursor to the end; without putting it back, a letter typed in the
            // middle of a word would throw the clerk to its end.
            const int pos = cursorPosition();
            s = s.toUpper();
            setText(s);
            setCursorPosition(pos);
        }
        // A masked edit with nothing typed holds only its literals ("..-"):
        // the field is empty then.
        const bool vazio = std::none_of(s.cbegin(), s.cend(), [](QChar c) { return c.isLetterOrNumber(); })
            && (!inputMask().isEmpty() || s.trimmed().isEmpty());
        if (campoDeValor()) {
            // The typing stays in the box until the clerk is done with it;
            // the edit starts at the first key, as on any other box.
            if (!iniciarEdicao()) {
                m_digitando = false;
                Ler();
                return;
            }
            // Taken at the first key only, after the edit has started and before anything is
            // written. Later keys must not replace it, since by then the field may hold a partly
            // typed value; it is what an unreadable text and DesfazerDigitacao go back to.
            if (!m_digitando) m_antes = Campo()->Value();
            m_digitando = true;
            // What the field holds meanwhile: the value typed once the text
            // is one, else what it held before the typing; never a part of
            // a text that is then refused ("10" of "10.50").
            // A value the row refuses (a total it makes past its field) is
            // told when the clerk leaves the box, not at each key.
            const auto seguir = [this](const QVariant& v) {
                // An unchanged value is not written again, so a key that makes no difference sets
                // off no rules of the dataset. Null and filled are told apart before the values
                // are compared.
                const QVariant atual = Campo()->Value();
                if ((atual.isNull() && v.isNull()) || (!atual.isNull() && !v.isNull() && atual == v)) return;
                QString calada;
                gravar(v, &calada);
            };
            // A date box without a mask takes neither branch below: its text waits untouched for
            // TomarDigitacao.
            const QString formato = formatoData();
            if (!formato.isEmpty()) {
                // A masked date is written as soon as it is whole and valid
                // (or emptied).
                const std::optional<QDate> d = dataDaMascara(s, formato.endsWith(QStringLiteral("yyyy")));
                if (vazio) seguir(QVariant());
                else if (!d) seguir(m_antes);
                else if (Campo()->IsNull() || Campo()->AsDate() != *d)
                    seguir(Campo()->DataType() == db::FieldType::Date ? QVariant(*d) : QVariant(d->startOfDay()));
            } else if (Campo()->DataType() != db::FieldType::Date && Campo()->DataType() != db::FieldType::DateTime) {
                // A number is written while typed, once the text is one.
                const std::optional<QVariant> v = ValorDigitado(*Campo(), vazio ? QString() : s);
                seguir(v ? *v : m_antes);
            }
            return;
        }
        if (!m_mascaraSemLiterais.isEmpty() && !vazio) s = semLiterais();
        // Text fields are written at each key, with no pending state. When the write is refused,
        // Ler puts the stored text back in the box.
        if (!gravarTexto(vazio ? QString() : s)) Ler();
    });
    Ler();
}

bool DBEdit::campoDeValor() const
{
    db::Field* f = Campo();
    if (!f) return false;
    switch (f->DataType()) {
    case db::FieldType::Date:
    case db::FieldType::DateTime:
    case db::FieldType::Money:
    case db::FieldType::Float:
    case db::FieldType::Integer: return true;
    default: return false;
    }
}

// Ends the pending typing by writing it to the field. True means there was nothing left to settle
// or it has been settled; false leaves the text in the box with the reason in `recusa`, so the
// caller must not go on to post or leave the row.
bool DBEdit::TomarDigitacao(QString& recusa)
{
    if (!m_digitando) return true;
    db::Field* f = Campo();
    if (!f || isReadOnly()) {
        // With no field or a read-only box there is nowhere to write, so the typing is dropped and
        // the caller is not held back.
        DesfazerDigitacao();
        return true;
    }
    const QString t = text();
    const bool vazio = std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    QVariant valor;
    const bool data = f->DataType() == db::FieldType::Date || f->DataType() == db::FieldType::DateTime;
    if (!vazio && data) {
        const QString formato = formatoData();
        const std::optional<QDate> d =
            formato.isEmpty() ? DataDigitada(t) : dataDaMascara(t, formato.endsWith(QStringLiteral("yyyy")));
        if (!d) {
            recusa = MensagemDataInvalida(displayText());
            return false;
        }
        // The same day keeps the time a date-time field may hold.
        if (f->IsNull() || f->AsDate() != *d)
            valor = f->DataType() == db::FieldType::Date ? QVariant(*d) : QVariant(d->startOfDay());
        else
            valor = f->Value();
    } else if (!vazio) {
        // When the mask does not store its literals, they and the unfilled blanks are removed
        // before the text is read.
        const std::optional<QVariant> v = ValorDigitado(*f, !m_mascaraSemLiterais.isEmpty() ? semLiterais() : t);
        if (!v) {
            recusa = formato::MensagemValorInvalido(t, NomeDoCampo(this, *f));
            return false;
        }
        valor = *v;
    }
    // A value equal to the stored one is not written. If gravar fails without giving a reason, the
    // typing is given up and Ler below shows what the field holds.
    const QVariant atual = f->Value();
    const bool igual = (atual.isNull() && valor.isNull()) || (!atual.isNull() && valor.isValid() && atual == valor);
    // Refused by the row (the value, or what it makes of another field):
    // the typing stays in the box to be corrected.
    if (!igual && !gravar(valor, &recusa) && !recusa.isEmpty()) return false;
    // Cleared before Ler, which would otherwise take the text for typing in progress and not
    // replace it with the stored value as the box shows it.
    m_digitando = false;
    Ler();
    return true;
}

void DBEdit::focusInEvent(QFocusEvent* e)
{
    // The base class handles its own selection and cursor first, so selecting afterwards is what
    // lasts. A mouse click is left out because it places the cursor where the clerk wants it.
    QLineEdit::focusInEvent(e);
    if (dataSemMascara() && !m_digitando && e->reason() != Qt::MouseFocusReason && e->reason() != Qt::PopupFocusReason)
        selectAll();
}

void DBEdit::focusOutEvent(QFocusEvent* e)
{
    if (!m_digitando) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    // QLineEdit emits editingFinished when it loses the focus. While typing is still pending the
    // signal is held back, so nothing acts on a text that TomarDigitacao has not accepted yet.
    const QSignalBlocker semFim(this);
    QLineEdit::focusOutEvent(e);
}

bool DBEdit::dataSemMascara() const
{
    const db::Field* f = Campo();
    return f && (f->DataType() == db::FieldType::Date || f->DataType() == db::FieldType::DateTime) && inputMask().isEmpty();
}

void DBEdit::DesfazerDigitacao()
{
    // What was written while typing (a number) goes back too.
    if (m_digitando && Campo() && Campo()->Value() != m_antes) {
        // The flag goes down before the write, so that a Ler set off by it refreshes this box
        // instead of protecting the typing being undone.
        m_digitando = false;
        gravar(m_antes);
    }
    m_digitando = false;
    Ler();
}

namespace {

// A fixed character in the box's notation: its own codes are escaped.
QString literalMascara(QChar c)
{
    // These characters have a meaning in Qt's input masks. A fixed "N" must become "\N", or it
    // would turn into a place for a letter or digit; "/" needs no escape.
    static const QString especiais = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\");
    return especiais.contains(c) ? QStringLiteral("\\") + c : QString(c);
}

// One character of the registers' mask notation in the box's notation;
// `literal` tells a fixed character.
QString caractereMascara(QChar c, bool& literal)
{
    literal = false;
    // The two notations use 0 and 9 the other way round: Qt's "9" demands a digit and "0" merely
    // permits one. Copying them unchanged would swap required and optional positions. The letter
    // codes follow the same pattern, upper case for required and lower case for optional.
    switch (c.unicode()) {
    case u'0': return QStringLiteral("9");
    case u'9': return QStringLiteral("0");
    case u'#': return QStringLiteral("#");
    case u'L': return QStringLiteral("A");
    case u'l': return QStringLiteral("a");
    case u'A': return QStringLiteral("N");
    case u'a': return QStringLiteral("n");
    case u'C': return QStringLiteral("X");
    case u'c': return QStringLiteral("x");
    default: break;
    }
    literal = true;
    if (c == u'_') return QStringLiteral(" ");
    return literalMascara(c);
}

// What one pass over a mask yields. `literais` has one entry per visible position, so its indexes
// match the displayed text and not `caixa`, where escapes and case codes take up characters
// without being positions.
struct MascaraConvertida {
    QString caixa;            // the box's mask, without its blank
    QChar branco = u'_';
    bool guardaLiterais = true;
    QList<bool> literais;     // per position of the box
    QList<int> grupos;        // lengths of the runs of digit positions
    QList<QChar> separadores; // the literal after each run
};

// The mask has up to three parts split by ";": the pattern, whether literals are stored, and the
// blank character. "00/00/0000;1;_" gives the box mask "99/99/9999", digit runs of 2, 2 and 4, "/"
// as both separators, and literals at positions 2 and 5.
MascaraConvertida converterMascara(const QString& mascara)
{
    MascaraConvertida r;
    const QStringList partes = mascara.split(u';');
    const QString m = partes.value(0);
    // A missing second part keeps the literals; only "0" turns them off.
    if (partes.size() > 1) r.guardaLiterais = partes[1].trimmed() != u"0";
    if (partes.size() > 2 && !partes[2].isEmpty()) r.branco = partes[2].at(0);
    int grupo = 0;
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        // "!" is dropped because in Qt's notation it switches case conversion off, which the
        // registers write as "<>". That pair has to be tested before a single "<", or it would be
        // read as two separate case codes.
        if (c == u'!') continue;
        if (c == u'<' && i + 1 < m.size() && m[i + 1] == u'>') {
            r.caixa += u'!';
            ++i;
            continue;
        }
        if (c == u'>' || c == u'<') {
            r.caixa += c;
            continue;
        }
        bool literal = false;
        QString convertido;
        if (c == u'\\' && i + 1 < m.size()) {
            // The escaped character is consumed here, so a digit code after a backslash counts as
            // a fixed character and not as a digit position.
            convertido = literalMascara(m[++i]);
            literal = true;
        } else {
            convertido = caractereMascara(c, literal);
        }
        r.caixa += convertido;
        r.literais << literal;
        const bool digito = !literal && (c == u'0' || c == u'9' || c == u'#');
        if (digito) {
            ++grupo;
        } else if (grupo > 0) {
            r.grupos << grupo;
            // back() takes the character itself, as an escaped literal has a backslash in front. A
            // run ended by an input position stores a null character, which keeps the separators
            // in step with the runs.
            r.separadores << (literal ? convertido.back() : QChar());
            grupo = 0;
        }
    }
    // A mask that ends in digits has no character to close its last run, so the year of a date
    // would be lost without this line.
    if (grupo > 0) r.grupos << grupo;
    return r;
}

}

QString DBEdit::MascaraDaCaixa(const QString& mascara)
{
    const MascaraConvertida m = converterMascara(mascara);
    return m.caixa.isEmpty() ? QString() : m.caixa + u';' + m.branco;
}

// A two-digit year is taken as the latest one not after the current year. In 2025, 25 gives 2025,
// while 26 gives 2026, which lies ahead and becomes 1926.
int DBEdit::AnoDeDoisDigitos(int aa, const QDate& hoje)
{
    const int ano = hoje.year() / 100 * 100 + aa;
    return ano > hoje.year() ? ano - 100 : ano;
}

void DBEdit::DefinirMascara(const QString& mascara)
{
    const MascaraConvertida m = converterMascara(mascara);
    // Both are cleared first, so a box given a new mask keeps nothing of the old one.
    m_formatoData.clear();
    m_mascaraSemLiterais.clear();
    // Read as a date when the field is one (the dataset may open later).
    if (m.grupos.size() == 3 && m.grupos[0] <= 2 && m.grupos[1] <= 2 && (m.grupos[2] == 2 || m.grupos[2] == 4)) {
        // "00/00/00" has runs of 2, 2 and 2 and gives dd/MM/yy. A mask such as "000.000.000-00"
        // has four runs and gets no date format.
        const QChar s1 = m.separadores.value(0, u'/'), s2 = m.separadores.value(1, u'/');
        m_formatoData = QStringLiteral("dd") + s1 + QStringLiteral("MM") + s2 +
                        (m.grupos[2] == 4 ? QStringLiteral("yyyy") : QStringLiteral("yy"));
    }
    // Left empty when the literals are stored, which is how the other methods know that nothing
    // has to be removed.
    if (!m.guardaLiterais) m_mascaraSemLiterais = m.literais;
    setInputMask(m.caixa.isEmpty() ? QString() : m.caixa + u';' + m.branco);
    Ler();
}

QString DBEdit::semLiterais() const
{
    // displayText keeps the blanks of unfilled positions, so each index still matches its entry in
    // the literals list. With the mask "00.000-000;0;_", a box showing "12.345-6__" gives
    // "123456".
    const QString mostrado = displayText();
    const QString branco = inputMask().section(u';', 1);
    QString r;
    for (int i = 0; i < mostrado.size(); ++i) {
        if (m_mascaraSemLiterais.value(i, false)) continue;
        if (!branco.isEmpty() && mostrado[i] == branco[0]) continue;
        r += mostrado[i];
    }
    return r.trimmed();
}

// Empty unless the field is a date at this moment: the mask alone does not decide, since other
// fields may have three digit groups too.
QString DBEdit::formatoData() const
{
    db::Field* f = Campo();
    const bool data = f && (f->DataType() == db::FieldType::Date || f->DataType() == db::FieldType::DateTime);
    return data ? m_formatoData : QString();
}

// Collects the digit groups as day, month and year; spaces are skipped, so "5 /3 /2024" is the
// fifth of March. The year must have exactly the digits the format shows, which keeps a half-typed
// one from passing, and a day that does not exist, such as 31/02, gives nullopt.
std::optional<QDate> DBEdit::dataDaMascara(const QString& texto, bool anoInteiro)
{
    QStringList grupos;
    QString atual;
    for (QChar c : texto) {
        if (c.isDigit()) {
            atual += c;
        } else if (!atual.isEmpty() && c != u' ') {
            grupos << atual;
            atual.clear();
        }
    }
    if (!atual.isEmpty()) grupos << atual;
    if (grupos.size() != 3 || grupos[2].size() != (anoInteiro ? 4 : 2)) return std::nullopt;
    const int ano = anoInteiro ? grupos[2].toInt() : AnoDeDoisDigitos(grupos[2].toInt(), QDate::currentDate());
    const QDate d(ano, grupos[1].toInt(), grupos[0].toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

void DBEdit::Ler()
{
    db::Field* f = Campo();
    // What the clerk is typing stays while the edit lasts (a rule of the
    // window refreshing the boxes meanwhile does not take it away).
    if (m_digitando && f && Fonte()->Editando()) {
        setReadOnly(!podeEditar());
        return;
    }
    // Reached when nothing is pending or the edit has ended by a post, a cancel or a closed
    // dataset: leftover typing no longer belongs to the row and gives way to the field.
    m_digitando = false;
    QString t = textoCampo(f);
    if (const QString formato = formatoData(); !formato.isEmpty()) t = f->IsNull() ? QString() : f->AsDate().toString(formato);
    // A masked box builds a new string at every text(): iterate one copy.
    const QString atual = text();
    // An empty masked box still returns its literals, so its text differs from "" at each refresh.
    // This test spares the box a pointless rewrite that would disturb the cursor.
    const bool soLiterais = !inputMask().isEmpty()
        && std::none_of(atual.cbegin(), atual.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    if (atual != t && !(t.isEmpty() && soLiterais)) {
        const int pos = cursorPosition();
        setText(t);
        // A date shown in the box the clerk is in is typed over whole.
        if (hasFocus() && dataSemMascara()) selectAll();
        else setCursorPosition(std::min<int>(pos, int(t.size())));
    }
    setReadOnly(!podeEditar());
    if (f && f->Size() > 0 && f->DataType() == db::FieldType::Text && inputMask().isEmpty()) {
        // The box counts halves of characters: a column of n characters
        // takes n of any plane, what the validator counts.
        setMaxLength(2 * f->Size());
        // A validator of another kind is left in place. The box's own is created once and its
        // maximum renewed at each read, as the field's size is known only while the dataset is
        // open; validator() returns a const pointer, hence the cast.
        auto* v = qobject_cast<const ValidadorCaracteres*>(validator());
        if (!validator() || v) {
            if (!v) setValidator(new ValidadorCaracteres(this));
            static_cast<ValidadorCaracteres*>(const_cast<QValidator*>(validator()))->maximo = f->Size();
        }
    }
}

// ---- DBCheckBox

DBCheckBox::DBCheckBox(FonteDados* fonte, const QString& campo, const QString& legenda, QWidget* parent)
    : QCheckBox(legenda, parent), ControleDados(fonte, campo)
{
    // clicked comes from the clerk and not from setChecked, so Ler can update the mark without
    // writing to the field.
    connect(this, &QCheckBox::clicked, this, [this](bool marcado) {
        if (!gravar(QString(marcado ? "T" : "F"))) Ler();
    });
    // A new row starts with "F", so a box the clerk does not touch stores "F" and not null.
    valorInicial(QStringLiteral("F"));
    Ler();
}

// The window may close after its data module is gone.
DBCheckBox::~DBCheckBox()
{
    // The default was left in the dataset and would outlast the box, so it is withdrawn here. The
    // pointer is also expired when no default was ever set, and then there is nothing to undo.
    if (!m_vidaDados.expired()) valorInicial(QVariant());
}

// For fields that must tell "not answered" from "no": a new row starts with null, though the box
// looks unmarked in both cases.
void DBCheckBox::VazioNaInclusao() { valorInicial(QVariant()); }

void DBCheckBox::valorInicial(const QVariant& v)
{
    if (!Fonte() || !Fonte()->DataSet() || NomeCampo().isEmpty()) return;
    Fonte()->DataSet()->SetNewRowDefault(NomeCampo(), v);
    m_vidaDados = Fonte()->DataSet()->Lifetime();
}

void DBCheckBox::Ler()
{
    db::Field* f = Campo();
    // Whatever is not "T", null included, shows as unmarked.
    setChecked(f && f->AsString() == u"T");
    setEnabled(f != nullptr);
}

// ---- DBComboBox

DBComboBox::DBComboBox(FonteDados* fonte, const QString& campo, const QStringList& itens, Entrada entrada,
                       QWidget* parent)
    : QComboBox(parent), ControleDados(fonte, campo), m_entrada(entrada)
{
    // lineEdit() exists only in an editable combo, so this comes before the connections below. A
    // list-only combo writes through activated alone, free text is written at each key, and the
    // completing kind waits for TomarDigitacao.
    setEditable(entrada != Entrada::SoLista);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(itens);
    if (entrada == Entrada::TextoLivre)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { if (!gravarTexto(t)) Ler(); });
    if (entrada == Entrada::CompletaNaLista) {
        // Taken when the clerk is done: no suggestion is written over it
        // meanwhile.
        setCompleter(nullptr);
        setProperty(kSemSugestoes, true);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            // The first key opens the edit of the row but writes nothing. If the edit is refused,
            // Ler puts the stored text back.
            m_digitando = iniciarEdicao();
            if (!m_digitando) Ler();
        });
    }
    connect(this, &QComboBox::activated, this, [this](int i) {
        // An item picked from the list replaces what was being typed; with the flag still on, a
        // following Ler would leave the box alone.
        m_digitando = false;
        if (!gravarTexto(itemText(i))) Ler();
    });
    Ler();
}

// Unlike DBEdit, this returns true even when it fills `recusa`: the field has been emptied and the
// clerk is told, but not held in the box.
bool DBComboBox::TomarDigitacao(QString& recusa)
{
    if (!m_digitando) return true;
    if (!Campo()) {
        DesfazerDigitacao();
        return true;
    }
    const QString t = currentText().trimmed();
    QString valor;
    if (!t.isEmpty()) {
        const int i = ItemDigitado(*model(), modelColumn(), t);
        // No item: the field is left empty, never with another item, and
        // the clerk is told.
        if (i < 0) recusa = MensagemForaDaLista(t);
        else valor = itemText(i);
    }
    m_digitando = false;
    // The field is written only if the result differs from its present text, so passing through
    // the box without a change does not touch the row.
    if (textoCampo(Campo()) != valor) gravarTexto(valor);
    Ler();
    return true;
}

void DBComboBox::DesfazerDigitacao()
{
    m_digitando = false;
    Ler();
}

void DBComboBox::Ler()
{
    db::Field* f = Campo();
    if (m_digitando && f && Fonte()->Editando()) return;
    m_digitando = false;
    const QString t = textoCampo(f);
    if (isEditable()) {
        if (currentText() != t) setEditText(t);
        // Typing goes in only where it can be stored.
        lineEdit()->setReadOnly(!podeEditar());
    } else {
        // A stored value that is not in the list gives index -1 and shows as blank; the field
        // itself is not changed.
        setCurrentIndex(findText(t));
    }
    setEnabled(f != nullptr);
}

// ---- DBLookupComboBox

DBLookupComboBox::DBLookupComboBox(FonteDados* fonte, const QString& campoChave, db::Dataset* lista,
                                   const QString& chaveLista, const QString& exibir, QWidget* parent)
    : QComboBox(parent), ControleDados(fonte, campoChave), m_lista(lista), m_chaveLista(chaveLista), m_exibir(exibir)
{
    connect(this, &QComboBox::activated, this, [this](int i) { if (!gravar(itemData(i))) Ler(); });
    Ler();
}

// Fills the list from the lookup dataset: the text to show is the item's text and the key its
// data, which is what a choice writes to the field. With the dataset closed or either field
// missing, the list stays empty.
void DBLookupComboBox::Recarregar()
{
    clear();
    if (!m_lista || !m_lista->Active()) return;
    // Lists of the registers are small (groups, sellers, accounts); the
    // municipalities follow the state of the row.
    std::vector<db::Row> linhas = m_lista->FetchRows(nullptr, 5000);
    db::Field* chave = m_lista->FindField(m_chaveLista);
    db::Field* exibir = m_lista->FindField(m_exibir);
    if (!chave || !exibir) return;
    for (const db::Row& r : linhas)
        addItem(r.v.value(exibir->Index()).toString(), r.v.value(chave->Index()));
}

// The selection is found again by key, since rows may have moved or changed since the last
// reading; a key that is gone leaves nothing selected. Signals are blocked because clearing and
// refilling would report index changes the clerk did not make.
void DBLookupComboBox::recarregarMantendo()
{
    const QVariant atual = currentData();
    const bool b = blockSignals(true);
    Recarregar();
    setCurrentIndex(findData(atual));
    blockSignals(b);
}

void DBLookupComboBox::showPopup()
{
    recarregarMantendo();
    QComboBox::showPopup();
}

void DBLookupComboBox::focusInEvent(QFocusEvent* e)
{
    // Coming back from the open list or from another window is not a fresh entry into the box, so
    // the list is not read again then.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) recarregarMantendo();
    QComboBox::focusInEvent(e);
}

void DBLookupComboBox::Ler()
{
    db::Field* f = Campo();
    const QVariant chave = f ? f->Value() : QVariant();
    int i = chave.isValid() ? findData(chave) : -1;
    // For a key not among the loaded items, just its own text is looked up and becomes the single
    // item. Moving through rows thus does not read the whole list; that waits until the box gets
    // the focus or is opened.
    if (i < 0 && chave.isValid() && m_lista && m_lista->Active()) {
        const QVariant texto = m_lista->Lookup(m_chaveLista, chave, m_exibir);
        clear();
        addItem(texto.toString(), chave);
        i = 0;
    }
    setCurrentIndex(i);
    setEnabled(f != nullptr);
}

// ---- DBMemo

DBMemo::DBMemo(FonteDados* fonte, const QString& campo, int maximo, QWidget* parent)
    : QPlainTextEdit(parent), ControleDados(fonte, campo), m_maximo(maximo)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for changes made by the program, so a refresh in progress must
        // not be written back as if typed.
        if (lendo()) return;
        if (!gravarTexto(toPlainText().left(m_maximo))) Ler();
    });
    Ler();
}

void DBMemo::keyPressEvent(QKeyEvent* e)
{
    if (Maiusculas && !e->text().isEmpty() && e->text() != e->text().toUpper()) {
        // The key event is passed on as a copy with its text in upper case, so the editor inserts
        // it at the cursor in the usual way.
        QKeyEvent maiuscula(e->type(), e->key(), e->modifiers(), e->text().toUpper());
        QPlainTextEdit::keyPressEvent(&maiuscula);
        return;
    }
    // At the limit only printable keys are stopped, so Backspace, Delete and the cursor keys still
    // work. Pasted text does not pass here and is cut when it is written to the field.
    if (!e->text().isEmpty() && e->text().at(0).isPrint() && toPlainText().size() >= m_maximo) return;
    QPlainTextEdit::keyPressEvent(e);
}

void DBMemo::Ler()
{
    const QString t = textoCampo(Campo());
    if (toPlainText() != t) {
        // setPlainText would emit textChanged, which writes to the field and could start an edit
        // by merely showing a row.
        const bool b = blockSignals(true);
        setPlainText(t);
        blockSignals(b);
    }
    setReadOnly(!podeEditar());
}

// ---- DBNavigator

namespace {

struct InfoBotao {
    const char* nome;
    QStyle::StandardPixmap icone;
    const char* dica;
};
// Indexed directly by the Botao value, so the entries must stay in the order of that enum; a
// button added in the middle of one needs its place in the other.
const InfoBotao kBotoes[] = {
    {"Primeiro", QStyle::SP_MediaSkipBackward, "Primeiro"},
    {"Anterior", QStyle::SP_MediaSeekBackward, "Anterior"},
    {"Proximo", QStyle::SP_MediaSeekForward, "Próximo"},
    {"Ultimo", QStyle::SP_MediaSkipForward, "Último"},
    {"Incluir", QStyle::SP_FileDialogNewFolder, "Incluir"},
    {"Excluir", QStyle::SP_TrashIcon, "Excluir"},
    {"Alterar", QStyle::SP_FileDialogDetailedView, "Alterar"},
    {"Gravar", QStyle::SP_DialogApplyButton, "Gravar"},
    {"Cancelar", QStyle::SP_DialogCancelButton, "Cancelar"},
};

}

DBNavigator::DBNavigator(FonteDados* fonte, const QList<Botao>& botoes, QWidget* parent)
    : QWidget(parent), ControleDados(fonte, {})
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    for (Botao b : botoes) {
        auto* t = new QToolButton(this);
        const InfoBotao& info = kBotoes[b];
        t->setObjectName(QString::fromLatin1(info.nome));
        t->setIcon(style()->standardIcon(info.icone));
        t->setToolTip(QString::fromUtf8(info.dica));
        t->setAutoRaise(false);
        t->setFixedSize(24, 22);
        // Without a focus policy a click does not take the focus from the box being typed in;
        // Clicar settles that typing itself. The property below marks the cancel button as one
        // that abandons typing.
        t->setFocusPolicy(Qt::NoFocus);
        t->setProperty(kAbandonaDigitacao, b == Cancelar);
        l->addWidget(t);
        connect(t, &QToolButton::clicked, this, [this, b] { Clicar(b); });
        m_botoes.append({b, t});
    }
    // Its buttons keep their size: a crowded row never pushes one out.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(l->minimumSize());
    Ler();
}

QToolButton* DBNavigator::BotaoDe(Botao b) const
{
    for (const auto& p : m_botoes)
        if (p.first == b) return p.second;
    return nullptr;
}

// Runs one button from start to end: settle the typing, ask BeforeAction, act, refresh the
// controls, tell AfterAction. The order matters, as typing taken after a post would miss the row
// and AfterAction expects controls that already show the result.
void DBNavigator::Clicar(Botao b)
{
    if (!isEnabled()) return;
    QToolButton* t = BotaoDe(b);
    if (!t || !t->isEnabled()) return;
    // What is being typed in the window belongs to the row: taken before
    // the row is posted or left, dropped with a cancel.
    if (b == Cancelar) {
        DescartarDigitacao(this);
    } else if (!ConcluirDigitacao(this)) {
        return;
    }
    // Asked a second time because settling the typing can change the dataset's state, and with it
    // which buttons apply.
    if (!t->isEnabled()) return;
    if (BeforeAction && !BeforeAction(b)) return;
    ui::ExecutarAcao([&] {
        // A handler set by the window replaces the default action entirely; it does not run in
        // addition to it.
        if (Acao)
            Acao(b);
        else
            executar(b);
    });
    if (Fonte()) Fonte()->Atualizar();
    if (AfterAction) AfterAction(b);
}

void DBNavigator::executar(Botao b)
{
    db::Dataset* ds = Fonte() ? Fonte()->DataSet() : nullptr;
    if (!ds || !ds->Active()) return;
    switch (b) {
    case Primeiro: ds->First(); break;
    case Anterior: ds->Prior(); break;
    case Proximo: ds->Next(); break;
    case Ultimo: ds->Last(); break;
    case Incluir: ds->Insert(); break;
    case Excluir: ds->Delete(); break;
    case Alterar: ds->Edit(); break;
    case Gravar: ds->Post(); break;
    case Cancelar: ds->Cancel(); break;
    }
}

// Moving, inserting, deleting and editing are closed while a row is being edited, and Gravar and
// Cancelar are open only then. An open dataset without rows leaves just Incluir enabled.
void DBNavigator::Ler()
{
    db::Dataset* ds = Fonte() ? Fonte()->DataSet() : nullptr;
    const bool ativo = ds && ds->Active();
    const bool editando = Fonte() && Fonte()->Editando();
    // A closed or missing dataset counts as empty, so Bof, Eof and IsEmpty are not asked of it.
    const bool vazio = !ativo || ds->IsEmpty();
    for (const auto& [b, t] : m_botoes) {
        bool hab = ativo;
        switch (b) {
        case Primeiro:
        case Anterior: hab = ativo && !editando && !vazio && !ds->Bof(); break;
        case Proximo:
        case Ultimo: hab = ativo && !editando && !vazio && !ds->Eof(); break;
        case Incluir: hab = ativo && !editando; break;
        case Excluir:
        case Alterar: hab = ativo && !editando && !vazio; break;
        case Gravar:
        case Cancelar: hab = editando; break;
        }
        t->setEnabled(hab);
    }
}

// ---- DBGrid

namespace {

// The chosen fields of a dataset model, in the order and with the titles
// the grid asks for.
class ModeloColunas : public QAbstractTableModel {
public:
    // Rows pass through one to one, so the source's row numbers are forwarded unchanged; only
    // columns are mapped. After a reset the map is built again before endResetModel, as the
    // dataset may have come back with other fields and the view asks for data right after.
    ModeloColunas(db::DatasetModel* fonte, DBGrid* grade) : QAbstractTableModel(grade), m_fonte(fonte), m_grade(grade)
    {
        connect(fonte, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(fonte, &QAbstractItemModel::modelReset, this, [this] { mapear(); endResetModel(); });
        connect(fonte, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex&, int a, int b) { beginInsertRows({}, a, b); });
        connect(fonte, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    }
    void definir(const QList<DBGrid::Coluna>& c)
    {
        beginResetModel();
        m_colunas = c;
        mapear();
        endResetModel();
    }
    int rowCount(const QModelIndex& p = {}) const override
    {
        // An editable grid shows one row more than the dataset, the blank one for a new record.
        // Its index equals the source's row count, which is how data() leaves it empty and
        // GravarCelula knows to insert.
        return m_fonte->rowCount(p) + (!p.isValid() && m_grade->Editavel() ? 1 : 0);
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        const int c = m_mapa.value(i.column(), -1);
        // A cell can be edited only when its column is mapped to a stored field that is not
        // read-only; calculated and looked-up columns stay display only.
        if (m_grade->Editavel() && c >= 0 && m_fonte->fieldAt(c).FieldKind() == db::Field::Kind::Data
            && !m_fonte->fieldAt(c).ReadOnly)
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        if (role != Qt::EditRole) return false;
        // The grid does the writing, since it has the source, the titles for messages and the
        // state that keeps a refused editor open.
        return m_grade->GravarCelula(i.row(), i.column(), v.toString());
    }
    int colunaFonte(int coluna) const { return m_mapa.value(coluna, -1); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_colunas.size()); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        const int c = m_mapa.value(i.column(), -1);
        if (c < 0 || i.row() >= m_fonte->rowCount()) return {};
        const QVariant v = m_fonte->data(m_fonte->index(i.row(), c), role);
        // A number is edited as the text a box shows, so the cell's editor
        // is a plain box read as every box is, not a spin box of its own.
        if (role == Qt::EditRole && v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15).replace(u'.', u',');
        if (role == Qt::EditRole && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int))
            return v.toString();
        return v;
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s < m_colunas.size())
            return m_colunas[s].titulo.isEmpty() ? m_colunas[s].campo : m_colunas[s].titulo;
        return QAbstractTableModel::headerData(s, o, role);
    }
    bool canFetchMore(const QModelIndex& p) const override { return m_fonte->canFetchMore(p); }
    void fetchMore(const QModelIndex& p) override { m_fonte->fetchMore(p); }

private:
    void mapear()
    {
        // One entry per grid column; a name the dataset does not have gets -1, and that column is
        // shown blank instead of failing.
        m_mapa.clear();
        for (const auto& col : m_colunas) {
            int achada = -1;
            for (int c = 0; c < m_fonte->columnCount(); ++c)
                if (m_fonte->fieldAt(c).FieldName().compare(col.campo, Qt::CaseInsensitive) == 0) achada = c;
            m_mapa << achada;
        }
    }
    db::DatasetModel* m_fonte;
    DBGrid* m_grade;
    QList<DBGrid::Coluna> m_colunas;
    QList<int> m_mapa;
};

}

// ---- GradeDigitavel

bool GradeDigitavel::edit(const QModelIndex& indice, EditTrigger gatilho, QEvent* evento)
{
    if (!QTableView::edit(indice, gatilho, evento)) return false;
    m_foraDaJanela = false;
    // Watched before the delegate sees its focus events (the filter
    // installed last runs first).
    if (QWidget* editor = indexWidget(indice)) editor->installEventFilter(this);
    return true;
}

bool GradeDigitavel::eventFilter(QObject* o, QEvent* e)
{
    // The view and its viewport are left to the base class; whatever else arrives here is a cell
    // editor watched since edit().
    if (o != this && o != viewport()) {
        if (e->type() == QEvent::FocusOut) {
            const Qt::FocusReason razao = static_cast<QFocusEvent*>(e)->reason();
            if (razao == Qt::ActiveWindowFocusReason || razao == Qt::PopupFocusReason) m_foraDaJanela = true;
        } else if (e->type() == QEvent::FocusIn || e->type() == QEvent::KeyPress) {
            // Back in the editor, or the clerk typing into it.
            m_foraDaJanela = false;
        }
    }
    return QTableView::eventFilter(o, e);
}

// True when no editor is open or the cell was accepted. False means the value was refused and the
// focus is back in the editor, so the caller must stop what it was about to do.
bool GradeDigitavel::ConfirmarEdicao()
{
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) return true;
    // Writing the cell can delete the editor, so it is watched through a QPointer and tested
    // before each later use.
    const QPointer<QWidget> aberto(editor);
    // Asked by the window itself (Enter, its buttons, its closing): written
    // whatever window has the focus now.
    m_foraDaJanela = false;
    commitData(editor);
    if (m_manterEditor) {
        m_manterEditor = false;
        if (aberto) aberto->setFocus();
        return false;
    }
    // The commit may have taken the editor's row away (a refused insert).
    if (aberto && indexWidget(currentIndex()) == editor) closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GradeDigitavel::commitData(QWidget* editor)
{
    // A message box shown while the cell is written takes the focus from
    // the editor, which would write it again; so does any other window
    // taking the focus while the clerk is typing.
    if (m_confirmando || m_foraDaJanela) return;
    // While this is on, a second commitData or a closeEditor caused by a message box returns at
    // once. The write goes through the model to GravarCelula, and valorRecusado() tells afterwards
    // whether the editor has to stay.
    m_confirmando = true;
    m_recusado = false;
    QTableView::commitData(editor);
    m_confirmando = false;
    m_manterEditor = valorRecusado();
}

void GradeDigitavel::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_confirmando) return;
    if (m_manterEditor) {
        // Refused: the typing stays for the clerk to correct.
        m_manterEditor = false;
        if (editor) editor->setFocus();
        return;
    }
    if (m_foraDaJanela) return;
    QTableView::closeEditor(editor, hint);
}

// ---- DBGrid

DBGrid::DBGrid(FonteDados* fonte, const QList<Coluna>& colunas, QWidget* parent)
    : GradeDigitavel(parent), ControleDados(fonte, {}), m_colunas(colunas)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    // Without a dataset no model is created and m_modelo stays null, which is why methods such as
    // Ler test it.
    if (fonte && fonte->DataSet()) {
        m_modelo = new db::DatasetModel(*fonte->DataSet(), this);
        auto* mc = new ModeloColunas(m_modelo, this);
        mc->definir(colunas);
        setModel(mc);
        for (int i = 0; i < colunas.size(); ++i)
            if (colunas[i].largura > 0) setColumnWidth(i, colunas[i].largura);
        // Connected after setModel, because that call creates the selection model.
        connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
            // m_movendo marks moves the grid makes itself to follow the dataset; answering them
            // would send the dataset back to the row it just came from. During an edit the
            // dataset's row stays where it is, whatever cell is selected.
            if (m_movendo || !atual.isValid() || !Fonte() || Fonte()->Editando()) return;
            m_modelo->setCurrentRow(atual.row());
            Fonte()->Atualizar();
        });
    }
}

DBGrid::~DBGrid() = default;

void DBGrid::DefinirColunas(const QList<Coluna>& colunas)
{
    m_colunas = colunas;
    if (auto* mc = dynamic_cast<ModeloColunas*>(model())) mc->definir(colunas);
}

void DBGrid::OcultarColuna(int i, bool ocultar) { setColumnHidden(i, ocultar); }

void DBGrid::DefinirEditavel(bool editavel)
{
    m_editavel = editavel;
    setEditTriggers(editavel ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(editavel ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // The reload makes the views count rows again, so the blank row for new records appears or
    // goes away.
    if (m_modelo) m_modelo->reload();
}

// Writes one cell as a complete change of its row: insert or edit, set the value, post. False
// means nothing was posted; when the value itself was at fault, recusar() is called as well, and
// that is what keeps the editor open with its text.
bool DBGrid::GravarCelula(int linha, int coluna, const QString& texto)
{
    auto* mc = dynamic_cast<ModeloColunas*>(model());
    db::Dataset* ds = Fonte() ? Fonte()->DataSet() : nullptr;
    if (!mc || !ds || !ds->Active() || !Fonte()->AutoEdit) return false;
    const int c = mc->colunaFonte(coluna);
    if (c < 0) return false;
    db::Field& f = m_modelo->fieldAt(c);
    try {
        if (!Fonte()->Editando()) {
            // A row number past the dataset's rows is the blank one at the end and starts a new
            // record; for any other, the dataset goes to that row before its edit begins.
            if (linha >= m_modelo->rowCount()) {
                ds->Insert();
            } else {
                m_modelo->setCurrentRow(linha);
                ds->Edit();
            }
            if (!Fonte()->Editando()) return false;   // a rule of the dataset refused
        }
        const std::optional<QVariant> v = ValorDigitado(f, texto);
        if (!v) {
            // The edit is given up before the message is shown, so the row does not stay open
            // while the box waits for the clerk. The typed text is still in the cell editor.
            ds->Cancel();
            Fonte()->Atualizar();
            recusar();
            const bool data = f.DataType() == db::FieldType::Date || f.DataType() == db::FieldType::DateTime;
            const QString titulo = model()->headerData(coluna, Qt::Horizontal).toString();
            ui::MessageDlg(data ? MensagemDataInvalida(texto) : formato::MensagemValorInvalido(texto, titulo.isEmpty() ? f.FieldName() : titulo),
                           TipoMensagem::Aviso, {Botao::OK});
            return false;
        }
        f.SetValue(*v);
        if (!ds->Post()) return false;
    } catch (const ErroComMensagem& e) {
        // Besides the message: the row's edit given up, so nothing of it is
        // written; a value refused (a field's domain, an amount past the
        // range of what the row works out from it) keeps the typing in the
        // cell for the clerk to correct, named as this grid shows it.
        const auto* fora = dynamic_cast<const db::ForaDoDominio*>(&e);
        const bool doValor = fora || dynamic_cast<const ValorForaDoLimite*>(&e);
        QString mensagem = e.mensagem();
        if (fora) {
            // The column's title names the field only when the refusal is about this very cell;
            // for another field, one worked out from it for instance, NaTela finds the name the
            // window uses.
            const QString titulo = model()->headerData(coluna, Qt::Horizontal).toString();
            mensagem = fora->campo() == &f && !titulo.isEmpty() ? fora->comRotulo(titulo).mensagem()
                                                                : NaTela(Fonte(), *fora).mensagem();
        }
        if (Fonte()->Editando()) ds->Cancel();
        Fonte()->Atualizar();
        if (doValor) {
            recusar();
            ui::MessageDlg(mensagem, TipoMensagem::Aviso, {Botao::OK});
        } else {
            // An error that is not about the value, such as a rule refusing the row, does not call
            // recusar(), so the cell editor is free to close.
            ui::ErroPadrao(mensagem);
        }
        return false;
    }
    Fonte()->Atualizar();
    return true;
}

// Empty when the grid has no such column, which lets RotuloNaTela go on to the next grid.
QString DBGrid::TituloDoCampo(const QString& campo) const
{
    for (const Coluna& c : m_colunas)
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0) return c.titulo.isEmpty() ? c.campo : c.titulo;
    return {};
}

void DBGrid::IrPara(int linha, int coluna)
{
    const QModelIndex i = model()->index(linha, coluna);
    if (!i.isValid()) return;
    // Keeps the selection handler from moving the dataset too; the move is made once, below. The
    // blank row at the end can be selected but has no dataset row to go to.
    m_movendo = true;
    setCurrentIndex(i);
    m_movendo = false;
    if (linha < m_modelo->rowCount() && Fonte() && !Fonte()->Editando()) m_modelo->setCurrentRow(linha);
}

void DBGrid::Ler()
{
    if (!m_modelo) return;
    int linha = m_modelo->currentRow();
    if (linha < 0 && Fonte() && Fonte()->DataSet() && Fonte()->DataSet()->Active()
        && !Fonte()->DataSet()->IsEmpty() && !Fonte()->Editando()) {
        // The dataset went to a row the grid has not read yet (a search):
        // the grid starts again from it.
        m_modelo->reload();
        linha = m_modelo->currentRow();
    }
    m_movendo = true;
    if (linha >= 0) {
        // The column the clerk was in is kept as the row changes; with no current cell its index
        // is -1, so the first column is used.
        const QModelIndex i = model()->index(linha, std::max(0, currentIndex().column()));
        setCurrentIndex(i);
        scrollTo(i);
    }
    m_movendo = false;
}

}
