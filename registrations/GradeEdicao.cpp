/*
 * Shows a dataset as an editable grid with a navigator beside it. The model keeps a copy of the
 * rows and reloads it whenever the dataset notifies its listener; the row in edit or insert is
 * read from the dataset's buffer instead of the copy. A cell change in the view moves the dataset
 * through irPara, and typed text reaches the buffer through setData. The navigator acts on the
 * dataset first, then reloads the model and puts the grid's cell back on the dataset's row.
 * Dataset, model and grid are held by reference, so they must outlive whatever points to them.
 */
#include "registrations/GradeEdicao.h"

#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>

namespace registrations {

ModeloEdicao::ModeloEdicao(db::Dataset& ds, QList<ColunaEdicao> colunas, bool editaSozinho, QObject* pai)
    : QAbstractTableModel(pai), m_ds(ds), m_colunas(std::move(colunas)), m_editaSozinho(editaSozinho)
{
    // The listener captures this model, so the destructor must remove it; otherwise the next
    // dataset change would call into a destroyed object.
    m_ouvinte = m_ds.AddListener([this] { recarregar(); });
    recarregar();
}

ModeloEdicao::~ModeloEdicao() { m_ds.RemoveListener(m_ouvinte); }

void ModeloEdicao::recarregar()
{
    std::vector<db::Row> linhas;
    if (m_ds.Active()) {
        for (;;) {
            // Reads pages of 500, each continuing after the last row held; a page shorter than 500
            // ends the loop. With 1200 rows the pages are 500, 500 and 200; with exactly 500 a
            // second, empty page ends it.
            std::vector<db::Row> mais = m_ds.FetchRows(linhas.empty() ? nullptr : &linhas.back(), 500);
            const bool fim = mais.size() < 500;
            for (db::Row& r : mais) linhas.push_back(std::move(r));
            if (fim) break;
        }
    }
    // A row being inserted is not among the fetched ones, so it counts as one more line at the
    // end. When it is posted the total stays the same, which leads to the branch below instead of
    // a reset.
    const int contagem = int(linhas.size()) + (m_ds.state() == db::State::Insert ? 1 : 0);
    if (contagem == m_contagem) {
        // Same rows count (an edit or an insert posted): the view keeps its cell.
        m_linhas = std::move(linhas);
        if (contagem > 0) emit dataChanged(index(0, 0), index(contagem - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    m_linhas = std::move(linhas);
    m_contagem = contagem;
    endResetModel();
}

int ModeloEdicao::rowCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : m_contagem;
}

int ModeloEdicao::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : int(m_colunas.size()); }

int ModeloEdicao::coluna(const QString& campo) const
{
    for (int c = 0; c < m_colunas.size(); ++c)
        if (m_colunas[c].campo.compare(campo, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

int ModeloEdicao::linhaAtual() const
{
    // The inserted row has no held copy to compare with; its index is the one just past the held
    // rows.
    if (m_ds.state() == db::State::Insert) return int(m_linhas.size());
    const db::Row* atual = m_ds.CurrentRow();
    if (!atual) return -1;
    for (size_t i = 0; i < m_linhas.size(); ++i)
        if (m_ds.SameRow(m_linhas[i], *atual)) return int(i);
    return -1;
}

bool ModeloEdicao::linhaEditada(int linha) const
{
    return (m_ds.state() == db::State::Insert || m_ds.state() == db::State::Edit) && linha == linhaAtual();
}

void ModeloEdicao::irPara(int linha)
{
    // The inserted line is refused too, because its index equals the number of held rows and there
    // is no stored row to go to.
    if (linha < 0 || linha >= int(m_linhas.size()) || linha == linhaAtual()) return;
    if (m_ds.state() == db::State::Edit || m_ds.state() == db::State::Insert) {
        // A refused Post keeps the dataset on the row being edited, so what was typed is not lost
        // by the move.
        if (!m_ds.Post()) return;
    }
    if (linha < int(m_linhas.size())) m_ds.GotoRow(m_linhas[size_t(linha)]);
}

QVariant ModeloEdicao::data(const QModelIndex& i, int papel) const
{
    if (!i.isValid() || i.column() >= m_colunas.size()) return {};
    db::Field& f = m_ds.FieldByName(m_colunas[i.column()].campo);
    const bool numero = f.DataType() == db::FieldType::Integer || f.DataType() == db::FieldType::Float
        || f.DataType() == db::FieldType::Money;
    if (papel == Qt::TextAlignmentRole) return int((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (papel != Qt::DisplayRole && papel != Qt::EditRole) return {};
    QVariant v;
    // Only the edited row reads the live field; the others come from the held copy, so painting
    // them never moves the dataset.
    if (linhaEditada(i.row())) v = f.Value();
    else if (i.row() < int(m_linhas.size())) v = m_linhas[size_t(i.row())].v.value(f.Index());
    if (!v.isValid() || v.isNull()) return QString();
    if (f.DataType() == db::FieldType::Float) return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'g', 12);
    if (f.DataType() == db::FieldType::Money) return Currency::fromRaw(v.toLongLong()).toPlainString(2).replace(u'.', u',');
    return v.toString();
}

QVariant ModeloEdicao::headerData(int secao, Qt::Orientation o, int papel) const
{
    if (papel != Qt::DisplayRole || o != Qt::Horizontal || secao < 0 || secao >= m_colunas.size()) return {};
    return m_colunas[secao].titulo;
}

Qt::ItemFlags ModeloEdicao::flags(const QModelIndex& i) const
{
    if (!i.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    db::Field& campo = m_ds.FieldByName(m_colunas[i.column()].campo);
    // Outside an edit, cells open for typing only with m_editaSozinho and the dataset in Browse;
    // while one row is being edited the other rows stay closed.
    if (!campo.ReadOnly && (linhaEditada(i.row()) || (m_editaSozinho && m_ds.state() == db::State::Browse)))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ModeloEdicao::setData(const QModelIndex& i, const QVariant& valor, int papel)
{
    if (!i.isValid() || papel != Qt::EditRole || !(flags(i) & Qt::ItemIsEditable)) return false;
    try {
        // flags has let this row through only in Browse, so irPara has no pending edit to post
        // here. Edit must follow the move, or the wrong row would enter edit.
        if (!linhaEditada(i.row())) {
            irPara(i.row());
            m_ds.Edit();
        }
        const QString nome = m_colunas[i.column()].campo;
        db::Field& f = m_ds.FieldByName(nome);
        QString texto = valor.toString();
        // The hook runs before the empty test and the conversions, so a text it reduces to blanks
        // clears the field.
        if (AoDigitar) texto = AoDigitar(nome, texto);
        if (texto.trimmed().isEmpty()) {
            f.Clear();
        } else if (f.DataType() == db::FieldType::Float) {
            bool ok = false;
            // The Brazilian form is tried first, so 1,5 gives 1.5; the plain conversion then gets
            // a chance with what that one refuses.
            double d = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto.trimmed(), &ok);
            if (!ok) d = texto.trimmed().toDouble(&ok);
            if (!ok) {
                ui::ShowMessage(QStringLiteral("'%1' não é um número válido.").arg(texto));
                return false;
            }
            f.SetAsFloat(d);
        } else if (f.DataType() == db::FieldType::Integer) {
            bool ok = false;
            const qlonglong n = texto.trimmed().toLongLong(&ok);
            if (!ok) {
                ui::ShowMessage(QStringLiteral("'%1' não é um número inteiro válido.").arg(texto));
                return false;
            }
            f.SetAsInteger(n);
        } else {
            f.SetAsString(texto);
        }
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
        return false;
    }
    emit dataChanged(index(i.row(), 0), index(i.row(), columnCount() - 1));
    return true;
}

// ---- GradeEdicao

GradeEdicao::GradeEdicao(ModeloEdicao& modelo, QWidget* pai) : QTableView(pai), m_modelo(modelo)
{
    setModel(&modelo);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < modelo.colunas().size(); ++c) setColumnWidth(c, modelo.colunas()[c].largura);
}

void GradeEdicao::Enter()
{
    const QModelIndex i = currentIndex();
    // A negative UltimaEnter means the last column shown. Enter on a column beyond the limit does
    // nothing, and at the limit it needs FimDaLinha to be set.
    const int ultima = UltimaEnter >= 0 ? UltimaEnter : m_modelo.columnCount() - 1;
    if (!i.isValid()) {
        if (m_modelo.rowCount() > 0) setCurrentIndex(m_modelo.index(0, 0));
        return;
    }
    if (i.column() < ultima) {
        setCurrentIndex(m_modelo.index(i.row(), i.column() + 1));
    } else if (i.column() == ultima && FimDaLinha) {
        FimDaLinha();
    }
}

void GradeEdicao::ConfirmarEdicao()
{
    if (state() != QAbstractItemView::EditingState) return;
    // The focus may be on a widget nested in the editor, so the loop climbs to the direct child of
    // the viewport, which is the widget commitData expects.
    QWidget* editor = QApplication::focusWidget();
    while (editor && editor->parentWidget() != viewport()) editor = editor->parentWidget();
    if (!editor) return;
    commitData(editor);
    // NoHint closes the editor without moving the cell; Enter decides the next one.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GradeEdicao::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // The typed text is committed before the move, so FimDaLinha already finds it in the
        // buffer.
        ConfirmarEdicao();
        Enter();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void GradeEdicao::currentChanged(const QModelIndex& atual, const QModelIndex& anterior)
{
    // On a refusal the dataset is not moved, and the way back is queued because changing the cell
    // inside this notification would nest one move in another. m_voltando keeps AntesDeSair from
    // being asked again on the return.
    if (!m_voltando && AntesDeSair && anterior.isValid() && atual != anterior && !AntesDeSair(anterior, atual)) {
        // Back to the cell left, once the view has finished moving.
        QTimer::singleShot(0, this, [this, anterior] {
            m_voltando = true;
            setCurrentIndex(m_modelo.index(anterior.row(), anterior.column()));
            m_voltando = false;
        });
    } else if (atual.isValid() && anterior.isValid() && atual.row() != anterior.row()) {
        m_modelo.irPara(atual.row());
    } else if (atual.isValid() && !anterior.isValid()) {
        m_modelo.irPara(atual.row());
    }
    QTableView::currentChanged(atual, anterior);
}

}

#include <QHBoxLayout>
#include <QToolButton>

namespace registrations {

Navegador::Navegador(db::Dataset& ds, GradeEdicao& grade, const QList<AcaoNavegador>& acoes, QWidget* pai)
    : QWidget(pai), m_ds(ds), m_grade(grade)
{
    // Indexed by the numeric value of AcaoNavegador, so the entries must keep the order of that
    // enum.
    static const struct { const char* nome; const char* texto; const char* dica; } kBotoes[] = {
        {"Primeiro", "|<", "Primeiro"}, {"Anterior", "<", "Anterior"}, {"Proximo", ">", "Próximo"},
        {"Ultimo", ">|", "Último"}, {"Incluir", "+", "Incluir"}, {"Excluir", "-", "Excluir"},
        {"Editar", "^", "Editar"}, {"Gravar", "✓", "Gravar"}, {"Cancelar", "✗", "Cancelar"},
    };
    setObjectName(QStringLiteral("DBNavigator1"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (AcaoNavegador a : acoes) {
        const auto& b = kBotoes[int(a)];
        auto* t = new QToolButton(this);
        t->setObjectName(QLatin1String(b.nome));
        t->setText(QString::fromUtf8(b.texto));
        t->setToolTip(QString::fromUtf8(b.dica));
        t->setFixedSize(26, 24);
        // Without focus of its own, a button leaves the keyboard focus where it was when clicked.
        t->setFocusPolicy(Qt::NoFocus);
        connect(t, &QToolButton::clicked, this, [this, a] { Executar(a); });
        l->addWidget(t);
    }
    l->addStretch();
}

void Navegador::Executar(AcaoNavegador a)
{
    ModeloEdicao& m = m_grade.modelo();
    // Taken before the action runs: the moves and Incluir post a pending edit first and give up
    // when Post refuses it.
    const bool editando = m_ds.state() == db::State::Edit || m_ds.state() == db::State::Insert;
    try {
        switch (a) {
        case AcaoNavegador::Primeiro: if (editando && !m_ds.Post()) return; m_ds.First(); break;
        case AcaoNavegador::Anterior: if (editando && !m_ds.Post()) return; m_ds.Prior(); break;
        case AcaoNavegador::Proximo: if (editando && !m_ds.Post()) return; m_ds.Next(); break;
        case AcaoNavegador::Ultimo: if (editando && !m_ds.Post()) return; m_ds.Last(); break;
        case AcaoNavegador::Incluir:
            if (editando && !m_ds.Post()) return;
            m_ds.Insert();
            m.recarregar();
            break;
        case AcaoNavegador::Excluir: if (!m_ds.IsEmpty()) m_ds.Delete(); break;
        case AcaoNavegador::Editar: if (!editando && !m_ds.IsEmpty()) m_ds.Edit(); break;
        case AcaoNavegador::Gravar: if (editando) m_ds.Post(); break;
        case AcaoNavegador::Cancelar:
            if (editando) m_ds.Cancel();
            m.recarregar();
            break;
        }
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
    }
    // Also reached after a database error, so the grid shows whatever state the dataset was left
    // in.
    m.recarregar();
    const int linha = m.linhaAtual();
    if (linha >= 0) {
        const int coluna = m_grade.currentIndex().isValid() ? m_grade.currentIndex().column() : 0;
        m_grade.setCurrentIndex(m.index(linha, a == AcaoNavegador::Incluir ? 0 : coluna));
    }
    // The state is checked again because Insert may have failed; the callback runs only with a new
    // row really open.
    if (a == AcaoNavegador::Incluir && m_ds.state() == db::State::Insert) {
        if (AposIncluir) AposIncluir();
        else m_grade.setFocus();
    }
}

}
