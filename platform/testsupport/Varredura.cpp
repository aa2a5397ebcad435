/*
 * Sweeps a live window for layout and language problems and returns them as a list of findings.
 * Verificar drives it: the window's size and place are checked first, then each usable tab page is
 * brought forward and the checks run on what is visible there, with repeats dropped by their text.
 * The cut-text, geometry and English checks share visiveis, which leaves out the inner parts of
 * compound widgets; Nome words a widget for the report. The window is not just read: pages are
 * turned and empty masked fields are clicked and typed into, then put back.
 */
#include "platform/testsupport/Varredura.h"

#include "platform/ui/JanelaMDI.h"
#include "platform/ui/OrdemTab.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <functional>

namespace varredura {

// Also the key by which Verificar drops repeats: two findings that differ in a single pixel count
// both stay.
QString Achado::texto() const { return janela + QStringLiteral(" / ") + controle + QStringLiteral(": ") + problema; }

namespace {

// A doubled ampersand is a literal one, so it is parked as \x01 while the single ones, which mark
// shortcuts, are removed: "&Salvar && Sair" becomes "Salvar & Sair".
QString semMnemonico(QString t)
{
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(u'&');
    t.replace(u'\x01', u'&');
    return t;
}

// The text a widget shows by itself, empty for kinds not listed here; Nome then falls back on the
// label whose buddy the widget is. A label's ampersands are kept as they stand.
QString textoDe(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return semMnemonico(b->text());
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return semMnemonico(g->title());
    // What the box displays, mask blanks and password dots included, rather than the stored text.
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->displayText();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    return {};
}

// Widgets that belong to another one's own make (the line edit of a date
// field, the buttons of a tab bar, the viewport of a grid): checked as
// part of their owner.
bool interno(const QWidget* w, const QWidget* janela)
{
    // The walk starts at the parent and stops before `janela`, so a window that is itself one of
    // these kinds does not make its whole content internal.
    for (const QWidget* p = w->parentWidget(); p && p != janela; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)
            || qobject_cast<const QTabBar*>(p) || qobject_cast<const QCalendarWidget*>(p)
            || qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QScrollBar*>(p)
            || qobject_cast<const QMdiArea*>(p))
            return true;
    // Scroll bars and headers are left out wherever they sit; column titles are checked through
    // the view that owns the header.
    return qobject_cast<const QScrollBar*>(w) || qobject_cast<const QHeaderView*>(w);
}

// The scroll area whose viewport holds `w` (its contents may lie outside).
bool rolavel(const QWidget* w)
{
    // Holds for the widget placed directly in the viewport, and for direct children of the scroll
    // area itself. A field deeper inside the scrolled contents gives false and is still measured
    // against its own parent.
    const QWidget* p = w->parentWidget();
    if (!p) return false;
    if (auto* a = qobject_cast<const QAbstractScrollArea*>(p->parentWidget())) return a->viewport() == p;
    return qobject_cast<const QAbstractScrollArea*>(p) != nullptr;
}

// Visibility is taken relative to `janela`, so the widgets of a tab page that is not current are
// missing; cadaPagina brings the pages forward one by one for that reason. Child windows such as
// dialogs are left out too.
QList<QWidget*> visiveis(QWidget* janela)
{
    QList<QWidget*> r;
    for (QWidget* w : janela->findChildren<QWidget*>())
        if (!w->isWindow() && w->isVisibleTo(janela) && !interno(w, janela)) r << w;
    return r;
}

// Width of the widest line, since a caption may hold line breaks; 0 for an empty text.
int largura(const QFontMetrics& fm, const QString& texto)
{
    int m = 0;
    for (const QString& linha : texto.split(u'\n')) m = std::max(m, fm.horizontalAdvance(linha));
    return m;
}

// ---- cut texts

void textosCortados(QWidget* janela, const QString& nome, QList<Achado>& r)
{
    // Covers findings about the widget as a whole; tabs and columns append their own so that the
    // report names the part.
    const auto achar = [&](QWidget* w, const QString& problema) { r.append({nome, Nome(w), problema}); };
    for (QWidget* w : visiveis(janela)) {
        const QFontMetrics fm = w->fontMetrics();
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // A wrapping label reflows to the width it gets, so its one-line size hint says
            // nothing about a cut; a picture has no text to cut.
            if (l->text().isEmpty() || !l->pixmap().isNull() || l->wordWrap()) continue;
            const QSize s = l->sizeHint();
            // One pixel of tolerance in width and two in height: with 100 px available, a need of
            // 101 passes and 102 is reported. A label short both ways is reported for its width
            // alone.
            if (s.width() > l->width() + 1) achar(w, QStringLiteral("texto cortado (precisa de %1 px, tem %2)").arg(s.width()).arg(l->width()));
            else if (s.height() > l->height() + 2) achar(w, QStringLiteral("texto cortado na altura (precisa de %1 px, tem %2)").arg(s.height()).arg(l->height()));
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            const QString t = semMnemonico(b->text());
            if (t.isEmpty()) continue;
            const int icone = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            const int quadro = 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
            // Counts text, icon with a 4 px gap, both frame sides and 2 px to spare. A 60 px text
            // with a 16 px icon and a 2 px frame needs 60 + 20 + 4 + 2 = 86 px.
            const int precisa = largura(fm, t) + icone + quadro + 2;
            if (precisa > b->width()) achar(w, QStringLiteral("texto cortado (precisa de %1 px, tem %2)").arg(precisa).arg(b->width()));
        } else if (auto* b = qobject_cast<QToolButton*>(w)) {
            const QString t = semMnemonico(b->text());
            // A button set to show just its icon has no visible caption to cut, but without an
            // icon its text is still measured.
            if (t.isEmpty() || (b->toolButtonStyle() == Qt::ToolButtonIconOnly && !b->icon().isNull())) continue;
            // The icon adds to the width only when it stands beside the text; above the text it
            // takes no width from it.
            const int precisa = largura(fm, t) + 4 + (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? b->iconSize().width() + 4 : 0);
            if (precisa > b->width()) achar(w, QStringLiteral("texto cortado (precisa de %1 px, tem %2)").arg(precisa).arg(b->width()));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            if (semMnemonico(static_cast<QAbstractButton*>(w)->text()).isEmpty()) continue;
            // The size hint already includes the box or circle and its gap, so nothing is added by
            // hand.
            const QSize s = w->sizeHint();
            if (s.width() > w->width() + 1) achar(w, QStringLiteral("texto cortado (precisa de %1 px, tem %2)").arg(s.width()).arg(w->width()));
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            const QString t = semMnemonico(g->title());
            if (t.isEmpty()) continue;
            // A checkable group draws its check box in the title row, hence the extra 20 px: an 80
            // px title needs 96 px, or 116 px when checkable.
            const int precisa = largura(fm, t) + 16 + (g->isCheckable() ? 20 : 0);
            if (precisa > g->width()) achar(w, QStringLiteral("título cortado (precisa de %1 px, tem %2)").arg(precisa).arg(g->width()));
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            // The style's horizontal tab padding, added to each caption below because tabRect
            // includes it.
            const int folga = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
            for (int i = 0; i < t->count(); ++i) {
                if (!t->isTabVisible(i)) continue;
                const QRect rt = t->tabRect(i);
                const int precisa = largura(fm, semMnemonico(t->tabText(i))) + folga;
                // A tab reaching beyond the bar, as when there are more tabs than fit, is reported
                // for that alone; its caption is measured only when the whole tab lies inside.
                if (!t->rect().contains(rt))
                    r.append({nome, Nome(w) + QStringLiteral(" aba \"%1\"").arg(t->tabText(i)), QStringLiteral("aba fora da barra")});
                else if (precisa > rt.width() + 1)
                    r.append({nome, Nome(w) + QStringLiteral(" aba \"%1\"").arg(t->tabText(i)),
                              QStringLiteral("texto cortado (precisa de %1 px, tem %2)").arg(precisa).arg(rt.width())});
            }
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            // Stays null for views that are neither table nor tree, such as a plain list, and
            // these are skipped.
            QHeaderView* h = nullptr;
            if (auto* t = qobject_cast<QTableView*>(v)) h = t->horizontalHeader();
            else if (auto* t = qobject_cast<QTreeView*>(v)) h = t->header();
            if (!h || !h->isVisibleTo(janela) || !v->model()) continue;
            for (int i = 0; i < h->count(); ++i) {
                // `i` is a logical index for the model and the header alike, so titles and widths
                // still match after columns are moved.
                const QString titulo = v->model()->headerData(i, Qt::Horizontal).toString().trimmed();
                if (h->isSectionHidden(i) || titulo.isEmpty()) continue;
                // The header's own hint counts the style's margins around the title, which a bare
                // text width would miss.
                const int precisa = h->sectionSizeHint(i);
                if (h->sectionSize(i) < precisa - 1)
                    r.append({nome, Nome(w) + QStringLiteral(" coluna \"%1\"").arg(titulo),
                              QStringLiteral("título cortado (precisa de %1 px, tem %2)").arg(precisa).arg(h->sectionSize(i))});
            }
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Height is tested first, and a box too low is not measured for width as well, so one
            // box gives one finding.
            if (const int h = e->minimumSizeHint().height(); e->height() < h - 1) {
                achar(w, QStringLiteral("caixa baixa demais para o texto (precisa de %1 px, tem %2)").arg(h).arg(e->height()));
                continue;
            }
            QString t = e->displayText();
            if (!e->inputMask().isEmpty()) {
                // A masked box must show its whole mask filled.
                const QString m = e->inputMask();
                // QLineEdit::inputMask() returns the mask followed by ';' and the blank character,
                // so the last character is the blank. An empty date shown as "__/__/____" is then
                // measured as "00/00/0000", the room it needs once filled.
                const QChar branco = m.at(m.size() - 1);
                t.replace(branco, u'0');
            }
            // With another echo mode the stored text is hidden or replaced by dots, so its width
            // does not matter.
            if (t.isEmpty() || e->echoMode() != QLineEdit::Normal) continue;
            const int quadro = e->hasFrame() ? 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
            const QMargins m = e->textMargins();
            // Room left for text once frame, margins and 4 px of inner padding are taken: a 100 px
            // box with a 1 px frame and no margins has 100 - 2 - 4 = 94 px.
            const int tem = e->width() - quadro - m.left() - m.right() - 4;
            const int precisa = fm.horizontalAdvance(t);
            if (precisa > tem) achar(w, QStringLiteral("texto \"%1\" cortado (precisa de %2 px, tem %3)").arg(t).arg(precisa).arg(tem));
        } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            if (const int h = s->minimumSizeHint().height(); s->height() < h - 1) {
                achar(w, QStringLiteral("caixa baixa demais para o texto (precisa de %1 px, tem %2)").arg(h).arg(s->height()));
                continue;
            }
            // The hint is worked out from the range's end values, not just the current one, so a
            // box too narrow for a value not yet shown is found too.
            const int precisa = s->minimumSizeHint().width();
            if (precisa > s->width() + 1) achar(w, QStringLiteral("texto cortado (precisa de %1 px, tem %2)").arg(precisa).arg(s->width()));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (const int h = c->minimumSizeHint().height(); c->height() < h - 1) {
                achar(w, QStringLiteral("lista baixa demais para o texto (precisa de %1 px, tem %2)").arg(h).arg(c->height()));
                continue;
            }
            const QString t = c->currentText();
            if (t.isEmpty()) continue;
            // The scroll bar's thickness stands for the drop-down arrow's width. A 100 px text
            // with a 16 px arrow needs 100 + 16 + 8 = 124 px. Only the current item is measured.
            const int seta = c->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c);
            const int precisa = fm.horizontalAdvance(t) + seta + 8;
            if (precisa > c->width()) achar(w, QStringLiteral("texto \"%1\" cortado (precisa de %2 px, tem %3)").arg(t).arg(precisa).arg(c->width()));
        }
    }
}

// ---- widgets outside

void foraDaJanela(QWidget* janela, const QString& nome, const QSize& area, QList<Achado>& r)
{
    // In an MDI area the frame belongs to the QMdiSubWindow around the window, so size and
    // position are taken from that wrapper.
    QWidget* quadro = janela;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(janela->parentWidget())) quadro = sub;
    // A window's frame counts, but for a maximized one (its frame lies on the
    // screen's edges).
    const QSize tamanho = quadro == janela && janela->isWindow() && !janela->isMaximized() ? janela->frameGeometry().size()
                                                                                           : quadro->size();
    // `area` is the room the window may take: the screen's for a top-level window, the MDI area's
    // for a child window.
    if (tamanho.width() > area.width() || tamanho.height() > area.height())
        r.append({nome, QStringLiteral("janela"),
                  QStringLiteral("maior que a tela (%1x%2 em %3x%4)").arg(tamanho.width()).arg(tamanho.height()).arg(area.width()).arg(area.height())});
    // The title bar is as wide as the outer frame, so the title is compared with the frame's
    // width, not the contents'.
    if (ui::LarguraDoTitulo(janela) > (janela->isWindow() ? janela->frameGeometry().width() : quadro->width()))
        r.append({nome, QStringLiteral("janela"),
                  QStringLiteral("título \"%1\" cortado (precisa de %2 px, tem %3)")
                      .arg(ui::TituloNaBarra(janela))
                      .arg(ui::LarguraDoTitulo(janela))
                      .arg(janela->isWindow() ? janela->frameGeometry().width() : quadro->width())});
    if (quadro != janela) {
        const QRect g = quadro->geometry();
        // QRect::right() is left + width - 1, so in an 800 px area the last column is 799. One
        // pixel beyond, 800, is tolerated; 801 is reported.
        if (g.left() < 0 || g.top() < 0 || g.right() >= area.width() + 1 || g.bottom() >= area.height() + 1)
            r.append({nome, QStringLiteral("janela"), QStringLiteral("fora da área da janela principal")});
    }
    for (QWidget* w : visiveis(janela)) {
        QWidget* p = w->parentWidget();
        // Scrolled contents may rightly be larger than their viewport or shifted out of it, so
        // their position proves nothing.
        if (!p || rolavel(w) || w->isWindow()) continue;
        // Each widget is compared with its direct parent, in the parent's coordinates. A group
        // that sticks out of the window is reported once, for itself, and not again for each field
        // inside it.
        const QRect dentro(QPoint(0, 0), p->size());
        const QRect g = w->geometry();
        // A widget with no area draws nothing, wherever it lies.
        if (g.width() <= 0 || g.height() <= 0) continue;
        if (!dentro.adjusted(-1, -1, 1, 1).contains(g))
            r.append({nome, Nome(w),
                      QStringLiteral("fora de %1 (%2,%3 %4x%5 em %6x%7)")
                          .arg(p == janela ? QStringLiteral("janela") : Nome(p))
                          .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(p->width()).arg(p->height())});
    }
}

// ---- Tab order

void ordemTab(QWidget* janela, const QString& nome, QList<Achado>& r)
{
    // A tab bar is the way between pages, not a field: it is no stop of its
    // own. A window that lists its fields in an order of its own is held to
    // that.
    QList<QWidget*> ordem = ui::OrdemTabDefinida(janela);
    // With no declared order, Tab is expected to follow the reading order.
    if (ordem.isEmpty()) ordem = ui::OrdemDeLeitura(janela);
    // Leaves just the stops Tab can reach now. A hidden or disabled field kept in the list would
    // make the correct jump over it look like a wrong turn.
    ordem.removeIf([janela](QWidget* w) {
        return qobject_cast<QTabBar*>(w) != nullptr || !w->isVisibleTo(janela) || !w->isEnabled()
            || !(w->focusPolicy() & Qt::TabFocus);
    });
    // A tab bar met between two fields is a finding: what the clerk types
    // after Tab or Enter would be lost on it.
    const auto proximoCampo = [&](QWidget* campo) { return ui::ProximoNoTab(campo, janela); };
    // Compares neighbouring pairs, so the last field is not checked: where Tab goes after it is
    // left open. Fewer than two fields give no finding.
    for (int i = 0; i + 1 < ordem.size(); ++i) {
        QWidget* campo = ordem[i];
        // A field that keeps the Tab key for itself does not pass the focus on, so there is no
        // next field to compare.
        if (ui::ConsomeTab(campo)) continue;
        QWidget* proximo = proximoCampo(campo);
        // With A, B, C expected and Tab leading from A to C, the report says Tab goes to C while
        // the next field is B. A null result is worded as leaving the window.
        if (proximo != ordem[i + 1])
            r.append({nome, Nome(campo),
                      QStringLiteral("Tab vai para %1; o próximo campo é %2")
                          .arg(proximo ? Nome(proximo) : QStringLiteral("fora da janela"), Nome(ordem[i + 1]))});
    }
}

// ---- masked fields

// Characters that fill each position of a mask that takes one, in order.
QString preenchimento(const QString& mascara)
{
    // Cuts the ';' and blank character off the end, so that a blank is not taken for a position to
    // fill.
    const int sep = mascara.lastIndexOf(u';');
    const QString m = sep >= 0 ? mascara.left(sep) : mascara;
    QString r;
    bool escape = false;
    int n = 0;
    for (QChar c : m) {
        // The character after a backslash is a literal of the mask and takes no typing, even when
        // it is spelt like a mask code.
        if (escape) {
            escape = false;
            continue;
        }
        if (c == u'\\') {
            escape = true;
            continue;
        }
        // Neighbouring positions get different characters, so a lost or shifted one shows. One
        // counter serves digits and letters: "00/00/0000" gives "12345678" and "AA00" gives
        // "AB34". Digits run from 1 to 9 because some codes refuse 0, and binary positions get 1.
        if (QStringLiteral("90#DdHhBb").contains(c)) r += QChar(u'1' + (n++ % (c == u'B' || c == u'b' ? 1 : 9)));
        else if (QStringLiteral("AaNnXx").contains(c)) r += QChar(u'A' + (n++ % 26));
    }
    return r;
}

// What was typed, read back from the display: separators such as '/' and unfilled blanks drop out,
// which makes the result comparable with preenchimento's.
QString digitadoNa(const QLineEdit* e)
{
    const QString m = e->inputMask();
    const QChar branco = m.at(m.size() - 1);
    QString r;
    for (QChar c : e->displayText())
        if (c.isLetterOrNumber() && c != branco) r += c;
    return r;
}

void mascaras(QWidget* janela, const QString& nome, QList<Achado>& r)
{
    // Tries what a clerk does: click in the middle of an empty masked field and type it full. If
    // the cursor stays where the click fell, the first digits land mid-mask and the last ones find
    // no room.
    for (QLineEdit* e : janela->findChildren<QLineEdit*>()) {
        if (e->inputMask().isEmpty() || e->isReadOnly() || !e->isEnabled() || !e->isVisibleTo(janela)
            || e->echoMode() != QLineEdit::Normal || interno(e, janela))
            continue;
        const QString texto = e->text();
        // A field that already holds data is left alone, since typing would run into its contents;
        // only empty ones are tried.
        if (std::any_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isLetterOrNumber(); })) continue;
        const QString digitar = preenchimento(e->inputMask());
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() / 2, e->height() / 2));
        // Real key events, so the window's own handlers and slots run as for a user. toLatin1()
        // loses nothing, as the filler is plain ASCII.
        for (QChar c : digitar) QTest::keyClick(e, c.toLatin1());
        const QString ficou = digitadoNa(e);
        if (ficou != digitar)
            r.append({nome, Nome(e), QStringLiteral("clicado no meio, \"%1\" digitado ficou \"%2\"").arg(digitar, ficou)});
        // Empties the field again before the next check or page. This restores the field itself,
        // not anything the window's slots did in answer to the typing.
        e->setText(texto);
    }
}

// ---- English

void ingles(QWidget* janela, const QString& nome, QList<Achado>& r)
{
    // Reports the whole text together with the word that gave it away; an empty text has no words
    // and passes.
    const auto ver = [&](const QString& controle, const QString& texto) {
        QString palavra;
        if (TextoEmIngles(texto, &palavra))
            r.append({nome, controle, QStringLiteral("texto em inglês \"%1\" (%2)").arg(texto, palavra)});
    };
    ver(QStringLiteral("título"), janela->windowTitle());
    for (QWidget* w : visiveis(janela)) {
        ver(Nome(w), textoDe(w));
        ver(Nome(w) + QStringLiteral(" dica"), w->toolTip());
        if (auto* e = qobject_cast<QLineEdit*>(w)) ver(Nome(w), e->placeholderText());
        // Goes through the closed list's items too, as the user sees them on opening it.
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) ver(Nome(w) + QStringLiteral(" item"), c->itemText(i));
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) ver(Nome(w) + QStringLiteral(" aba"), t->tabText(i));
        // Titles come from the model, so hidden columns are covered as well, unlike in the
        // cut-title check.
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model())
            for (int i = 0; i < v->model()->columnCount(); ++i)
                ver(Nome(w) + QStringLiteral(" coluna"), v->model()->headerData(i, Qt::Horizontal).toString());
        // calendarWidget() gives null unless the popup is enabled, so that is tested first. Month
        // and day names follow the calendar's locale, so checking the language covers them without
        // reading the drawn text.
        if (auto* d = qobject_cast<QDateTimeEdit*>(w); d && d->calendarPopup()) {
            const QLocale l = d->calendarWidget()->locale();
            if (l.language() != QLocale::Portuguese)
                r.append({nome, Nome(w), QStringLiteral("calendário em %1").arg(QLocale::languageToString(l.language()))});
        }
    }
}

// Runs `verificar` for each combination of usable pages. Each call takes the first tab widget not
// yet in `feitos`, turns its pages and recurses for the rest; when none is left, the window is
// checked. Two side-by-side tab widgets of 2 and 3 pages give 6 runs. `feitos` is passed by value,
// so a widget done under one page is walked again under the next.
void cadaPagina(QWidget* janela, QList<QTabWidget*> feitos, const std::function<void()>& verificar)
{
    for (QTabWidget* t : janela->findChildren<QTabWidget*>()) {
        // A single page is already in front and needs no turning.
        if (feitos.contains(t) || !t->isVisibleTo(janela) || t->count() < 2) continue;
        const int atual = t->currentIndex();
        feitos << t;
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabEnabled(i) || !t->isTabVisible(i)) continue;
            t->setCurrentIndex(i);
            // Lets the layout of the new page settle before anything is measured. The recursive
            // call searches the window afresh, so tab widgets on this page are found now that they
            // are visible.
            QApplication::processEvents();
            cadaPagina(janela, feitos, verificar);
        }
        // Back to the page found at the start, so the caller's window and the outer loops see it
        // unchanged.
        t->setCurrentIndex(atual);
        QApplication::processEvents();
        // The remaining tab widgets were handled inside the recursion; going on would walk them a
        // second time and check once more.
        return;
    }
    verificar();
}

}

// Class name, object name and a quoted text of up to 40 characters, as in: QPushButton btSalvar
// "Salvar". Names that begin with qt_ are Qt's internal ones and are left out.
QString Nome(const QWidget* w)
{
    if (!w) return QStringLiteral("(nenhum)");
    QString r = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_")) r += u' ' + w->objectName();
    QString t = textoDe(w).simplified();
    if (t.isEmpty()) {
        // A field is named by the label that points to it.
        for (const QLabel* rotulo : w->window()->findChildren<QLabel*>())
            if (rotulo->buddy() == w) {
                // The first label found is enough; its text is marked as a label's so that it is
                // not read as the field's contents.
                t = QStringLiteral("rótulo ") + rotulo->text().simplified();
                break;
            }
    }
    if (!t.isEmpty()) r += QStringLiteral(" \"") + t.left(40) + u'"';
    return r;
}

bool TextoEmIngles(const QString& texto, QString* palavra)
{
    // Words of the platform's own English texts that no Portuguese text
    // uses (Portuguese words spelt alike, as "total", "no" or "item", are
    // left out).
    static const QSet<QString> palavras = {
        QStringLiteral("cancel"),   QStringLiteral("close"),     QStringLiteral("save"),      QStringLiteral("open"),
        QStringLiteral("yes"),      QStringLiteral("apply"),     QStringLiteral("help"),      QStringLiteral("print"),
        QStringLiteral("file"),     QStringLiteral("files"),     QStringLiteral("search"),    QStringLiteral("find"),
        QStringLiteral("next"),     QStringLiteral("previous"),  QStringLiteral("back"),      QStringLiteral("delete"),
        QStringLiteral("insert"),   QStringLiteral("add"),       QStringLiteral("remove"),    QStringLiteral("name"),
        QStringLiteral("value"),    QStringLiteral("new"),       QStringLiteral("reset"),     QStringLiteral("browse"),
        QStringLiteral("look"),     QStringLiteral("page"),      QStringLiteral("first"),     QStringLiteral("last"),
        QStringLiteral("preview"),  QStringLiteral("export"),    QStringLiteral("error"),     QStringLiteral("warning"),
        QStringLiteral("select"),   QStringLiteral("none"),      QStringLiteral("refresh"),   QStringLiteral("update"),
        QStringLiteral("settings"), QStringLiteral("exit"),      QStringLiteral("quit"),      QStringLiteral("load"),
        QStringLiteral("filter"),   QStringLiteral("clear"),     QStringLiteral("done"),      QStringLiteral("finish"),
        QStringLiteral("today"),    QStringLiteral("month"),     QStringLiteral("year"),      QStringLiteral("week"),
        QStringLiteral("monday"),   QStringLiteral("tuesday"),   QStringLiteral("wednesday"), QStringLiteral("thursday"),
        QStringLiteral("friday"),   QStringLiteral("saturday"),  QStringLiteral("sunday"),    QStringLiteral("january"),
        QStringLiteral("february"), QStringLiteral("march"),     QStringLiteral("april"),     QStringLiteral("may"),
        QStringLiteral("june"),     QStringLiteral("july"),      QStringLiteral("august"),    QStringLiteral("september"),
        QStringLiteral("october"),  QStringLiteral("november"),  QStringLiteral("december"),  QStringLiteral("the"),
        QStringLiteral("of"),       QStringLiteral("and"),       QStringLiteral("to"),        QStringLiteral("from"),
        QStringLiteral("with"),     QStringLiteral("directory"), QStringLiteral("folder"),    QStringLiteral("type"),
        QStringLiteral("size"),     QStringLiteral("modified"),  QStringLiteral("copies"),    QStringLiteral("printer"),
        QStringLiteral("properties"), QStringLiteral("options"), QStringLiteral("landscape"), QStringLiteral("portrait"),
        QStringLiteral("undo"),     QStringLiteral("redo"),      QStringLiteral("cut"),       QStringLiteral("copy"),
        QStringLiteral("paste"),    QStringLiteral("details"),   QStringLiteral("list"),      QStringLiteral("date"),
        QStringLiteral("view"),     QStringLiteral("show"),      QStringLiteral("hide"),      QStringLiteral("all"),
        QStringLiteral("color"),    QStringLiteral("width"),     QStringLiteral("height"),    QStringLiteral("left"),
        QStringLiteral("right"),    QStringLiteral("top"),       QStringLiteral("bottom"),    QStringLiteral("computer"),
        QStringLiteral("recent"),   QStringLiteral("places"),    QStringLiteral("back"),      QStringLiteral("forward"),
        QStringLiteral("parent"),   QStringLiteral("create"),    QStringLiteral("rename"),    QStringLiteral("range"),
        QStringLiteral("pages"),    QStringLiteral("current"),   QStringLiteral("selection"), QStringLiteral("collate"),
        QStringLiteral("reverse"),  QStringLiteral("duplex"),    QStringLiteral("paper"),     QStringLiteral("source"),
        QStringLiteral("location"), QStringLiteral("output"),    QStringLiteral("settings"),  QStringLiteral("setup"),
        QStringLiteral("customize"), QStringLiteral("unknown"),  QStringLiteral("drive"),     QStringLiteral("symlink"),
    };
    // Splits at anything that is not a letter, accented letters counting as letters: "Abrir
    // file_name..." gives "Abrir", "file" and "name".
    static const QRegularExpression separa(QStringLiteral("[^\\p{L}]+"));
    for (const QString& p : semMnemonico(texto).split(separa, Qt::SkipEmptyParts)) {
        // Codes in capitals ("TO", "CIF") are no words of a language.
        if (p == p.toUpper()) continue;
        if (palavras.contains(p.toLower())) {
            if (palavra) *palavra = p;
            return true;
        }
    }
    return false;
}

// Like the other single checks below, looks at the window as it stands, with the tab pages now in
// front; Verificar is the one that turns pages.
QList<Achado> TextosCortados(QWidget* janela, const QString& nome)
{
    QList<Achado> r;
    textosCortados(janela, nome, r);
    return r;
}

QList<Achado> ForaDaJanela(QWidget* janela, const QSize& area, const QString& nome)
{
    QList<Achado> r;
    foraDaJanela(janela, nome, area, r);
    return r;
}

QList<Achado> OrdemTab(QWidget* janela, const QString& nome)
{
    QList<Achado> r;
    ordemTab(janela, nome, r);
    return r;
}

// Types into the window, so expect its change handlers to run.
QList<Achado> MascarasPerdemDigitos(QWidget* janela, const QString& nome)
{
    QList<Achado> r;
    mascaras(janela, nome, r);
    return r;
}

QList<Achado> TextosEmIngles(QWidget* janela, const QString& nome)
{
    QList<Achado> r;
    ingles(janela, nome, r);
    return r;
}

// One finding per line, ready for a failure message; an empty string when there are none.
QString Listar(const QList<Achado>& achados)
{
    QStringList l;
    for (const Achado& a : achados) l << a.texto();
    return l.join(u'\n');
}

QList<Achado> Verificar(QWidget* janela, const QString& nome, const QSize& area)
{
    QList<Achado> r;
    // Texts already reported. A title too wide for a window with three pages is found in the first
    // pass and on each page, four times in all, and kept once.
    QSet<QString> vistos;
    const auto juntar = [&](const QList<Achado>& novos) {
        for (const Achado& a : novos)
            if (!vistos.contains(a.texto())) {
                vistos.insert(a.texto());
                r << a;
            }
    };
    {
        // Done before any page is turned and before Qt's dialogs are set apart, so these too are
        // held to `area`.
        QList<Achado> a;
        foraDaJanela(janela, nome, area, a);
        juntar(a);
    }
    // Qt's own dialogs (files, printing) are laid out by Qt: what is asked of
    // them is Portuguese.
    const bool doQt = QString::fromLatin1(janela->metaObject()->className()).startsWith(u'Q');
    // Decided by the meta-object's class name: a window needs a Q_OBJECT class of its own, not
    // beginning with Q, to get the full sweep. A class without the macro reports its base's name,
    // such as QDialog.
    if (doQt) {
        QList<Achado> a;
        ingles(janela, nome, a);
        juntar(a);
        return r;
    }
    // Starts with no tab widget marked as done. Findings of each run pass through juntar, so what
    // is common to several pages appears once.
    cadaPagina(janela, {}, [&] {
        QList<Achado> a;
        textosCortados(janela, nome, a);
        foraDaJanela(janela, nome, area, a);
        ordemTab(janela, nome, a);
        // Clicks and types, moving the focus, so it comes after sizes and Tab order have been
        // taken on this page.
        mascaras(janela, nome, a);
        ingles(janela, nome, a);
        juntar(a);
    });
    return r;
}

}
