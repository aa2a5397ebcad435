#include "platform/ui/GradeEdicao.h"

#include "platform/base/Caracteres.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

namespace ui {

namespace {
constexpr int Janela = 500;   // rows read at a time

// A cell's text: as shown, or (`paraDigitar`) as its editor opens with it.
QString exibir(const db::Field& f, const QVariant& v, int decimais, bool comHora, bool paraDigitar)
{
    if (!v.isValid() || v.isNull()) return {};
    if (comHora && f.DataType() == db::FieldType::DateTime) return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    switch (f.DataType()) {
    case db::FieldType::Money:
        // Shown as every window shows money ("1.500,00"); typed over as the
        // bare digits with the comma, what the field holds.
        if (paraDigitar) return TextoDaCaixa(f, Currency::fromRaw(v.toLongLong()));
        return db::TextoDoValor(f, Currency::fromRaw(v.toLongLong()), true);
    case db::FieldType::Date:
    case db::FieldType::DateTime: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case db::FieldType::Float:
        // Fixed places rounded as every shown number is, a half to the even digit.
        if (decimais >= 0)
            return formato::FormatFloat(decimais == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimais, u'0'),
                                        v.toDouble());
        return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'g', 12);
    default: return v.toString();
    }
}

// Text typed in a cell -> the field's value; false with a message for bad input.
bool converter(const db::Field& f, const QString& texto, const QString& titulo, QVariant& saida, bool comHora = false)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        saida = QVariant();
        return true;
    }
    if (comHora && f.DataType() == db::FieldType::DateTime && t.contains(u' ')) {
        // The time may follow the date: "dd/MM/yyyy hh:mm".
        const std::optional<QDate> d = DataDigitada(t.section(u' ', 0, 0));
        const QTime h = QTime::fromString(t.section(u' ', 1).trimmed(), QStringLiteral("H:mm"));
        if (!d) {
            ui::ShowMessage(MensagemDataInvalida(t.section(u' ', 0, 0)));
            return false;
        }
        if (!h.isValid()) {
            ui::ShowMessage(QStringLiteral("'%1' não é um valor válido para %2.").arg(texto, titulo));
            return false;
        }
        saida = QDateTime(*d, h);
        return true;
    }
    switch (f.DataType()) {
    case db::FieldType::Float:
    case db::FieldType::Integer:
    case db::FieldType::Money: {
        const std::optional<QVariant> v = ValorDigitado(f, t);
        if (v) {
            saida = *v;
            return true;
        }
        ui::ShowMessage(formato::MensagemValorInvalido(texto, titulo));
        return false;
    }
    case db::FieldType::Date:
    case db::FieldType::DateTime: {
        const std::optional<QDate> d = DataDigitada(t);
        if (!d) {
            ui::ShowMessage(MensagemDataInvalida(t));
            return false;
        }
        saida = f.DataType() == db::FieldType::Date ? QVariant(*d) : QVariant(QDateTime(*d, QTime(0, 0)));
        return true;
    }
    default:
        saida = f.Size() > 0 ? PrimeirosCaracteres(t, f.Size()) : t;
        return true;
    }
}
}

ModeloEdicao::ModeloEdicao(db::Dataset& ds, QList<ColunaEdicao> colunas, bool editaSozinho, QObject* pai)
    : ModeloEdicao(ds, std::move(colunas), ComportamentoEdicao{false, false, editaSozinho, -1}, pai)
{
}

ModeloEdicao::ModeloEdicao(db::Dataset& ds, QList<ColunaEdicao> colunas, ComportamentoEdicao comportamento,
                           QObject* pai)
    : QAbstractTableModel(pai), m_ds(ds), m_colunas(std::move(colunas)), m_comportamento(comportamento),
      m_ouvinte(ds, [this] { recarregar(); })
{
    recarregar();
}

ModeloEdicao::~ModeloEdicao() = default;

void ModeloEdicao::recarregar()
{
    std::vector<db::Row> linhas;
    if (m_ds.Active()) {
        for (;;) {
            std::vector<db::Row> mais = m_ds.FetchRows(linhas.empty() ? nullptr : &linhas.back(), Janela);
            const bool fim = mais.size() < size_t(Janela);
            for (db::Row& r : mais) linhas.push_back(std::move(r));
            if (fim) break;
        }
    }
    // Rows after the stored ones: the row being inserted, and the blank line
    // (posting cell by cell the new row takes the blank line's place).
    int extra = 0;
    if (m_ds.Active()) {
        const bool inserindo = m_ds.state() == db::State::Insert;
        extra = m_comportamento.gravaPorCelula ? (inserindo || m_comportamento.linhaEmBranco ? 1 : 0)
                                               : (inserindo ? 1 : 0) + (m_comportamento.linhaEmBranco ? 1 : 0);
    }
    const int antes = m_contagem;
    const int agora = m_ds.Active() ? int(linhas.size()) + extra : 0;
    // A grid with a blank line keeps its cell as rows come and go, so the
    // clerk goes on typing where he was; so does any grid when only the line
    // being inserted was given up, the rows read as they were (it goes from
    // the end, and a click on another line that dropped it still lands there).
    const bool soALinhaNova = antes == int(m_linhas.size()) + 1 && agora == antes - 1 && linhas.size() == m_linhas.size();
    if (agora != antes && !m_comportamento.gravaPorCelula && !m_comportamento.linhaEmBranco && !soALinhaNova) {
        beginResetModel();
        m_linhas = std::move(linhas);
        m_contagem = agora;
        endResetModel();
        return;
    }
    // Posting cell by cell, rows added or taken count at the end, so the
    // view keeps its cell and the editor it has open (a reset would close it
    // under the user's typing).
    if (agora > antes) {
        beginInsertRows({}, antes, agora - 1);
        m_linhas = std::move(linhas);
        m_contagem = agora;
        endInsertRows();
    } else if (agora < antes) {
        beginRemoveRows({}, agora, antes - 1);
        m_linhas = std::move(linhas);
        m_contagem = agora;
        endRemoveRows();
    } else {
        // Same rows count (an edit or an insert posted): the view keeps its cell.
        m_linhas = std::move(linhas);
    }
    if (agora > 0) emit dataChanged(index(0, 0), index(agora - 1, columnCount() - 1));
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
    if (m_ds.state() == db::State::Insert) return int(m_linhas.size());
    const db::Row* atual = m_ds.CurrentRow();
    if (!atual) return -1;
    for (size_t i = 0; i < m_linhas.size(); ++i)
        if (m_ds.SameRow(m_linhas[i], *atual)) return int(i);
    return -1;
}

bool ModeloEdicao::editando() const { return m_ds.state() == db::State::Insert || m_ds.state() == db::State::Edit; }

bool ModeloEdicao::linhaEditada(int linha) const { return editando() && linha == linhaAtual(); }

bool ModeloEdicao::colunaDigitavel(int coluna) const
{
    if (coluna < 0 || coluna >= m_colunas.size() || m_colunas[coluna].somenteLeitura) return false;
    const db::Field* f = m_ds.FindField(m_colunas[coluna].campo);
    return f && !f->ReadOnly && f->FieldKind() == db::Field::Kind::Data;
}

bool ModeloEdicao::iniciarLinha()
{
    if (!m_ds.Active() || editando() || (PodeEditar && !PodeEditar())) return false;
    if (!ExecutarAcao([&] { m_ds.Insert(); })) return false;
    recarregar();
    return m_ds.state() == db::State::Insert;
}

int ModeloEdicao::linhaEmBranco() const
{
    if (!m_comportamento.linhaEmBranco || !m_ds.Active()) return -1;
    return m_contagem - 1;
}

bool ModeloEdicao::deixarLinha()
{
    if (m_ds.state() != db::State::Edit && m_ds.state() != db::State::Insert) return true;
    // A line added and never typed into, or typed into and emptied again,
    // is no line: dropped, not stored blank (it would stay in the document
    // and print on its papers).
    if (m_ds.state() == db::State::Insert && !m_ds.Modified()) {
        m_ds.Cancel();
        recarregar();
        return true;
    }
    return m_ds.Post();
}

bool ModeloEdicao::irPara(int linha)
{
    const bool inserindo = m_ds.state() == db::State::Insert;
    if (inserindo && linha == int(m_linhas.size())) return true;   // the row being inserted
    if (!m_comportamento.gravaPorCelula && linha >= 0 && linha == linhaEmBranco()) {
        // Onto the blank line: the row left is posted; there is no row to stand on.
        deixarLinha();
        return false;
    }
    if (linha < 0 || linha >= int(m_linhas.size())) return false;
    if (linha == linhaAtual()) return true;
    const db::Row alvo = m_linhas[size_t(linha)];   // the rows may be read again by the post
    if (!deixarLinha()) return false;
    m_ds.GotoRow(alvo);
    return true;
}

QVariant ModeloEdicao::data(const QModelIndex& i, int papel) const
{
    if (!i.isValid() || i.column() >= m_colunas.size()) return {};
    db::Field* f = m_ds.FindField(m_colunas[i.column()].campo);
    if (!f) return {};
    const bool numero = f->DataType() == db::FieldType::Integer || f->DataType() == db::FieldType::Float
        || f->DataType() == db::FieldType::Money;
    if (papel == Qt::TextAlignmentRole) return int((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (papel != Qt::DisplayRole && papel != Qt::EditRole) return {};
    QVariant v;
    if (linhaEditada(i.row())) v = f->Value();
    else if (i.row() < int(m_linhas.size())) v = m_linhas[size_t(i.row())].v.value(f->Index());
    return exibir(*f, v, m_comportamento.decimais, m_colunas[i.column()].comHora, papel == Qt::EditRole);
}

QVariant ModeloEdicao::headerData(int secao, Qt::Orientation o, int papel) const
{
    if (papel != Qt::DisplayRole || o != Qt::Horizontal || secao < 0 || secao >= m_colunas.size()) return {};
    return m_colunas[secao].titulo.isEmpty() ? m_colunas[secao].campo : m_colunas[secao].titulo;
}

Qt::ItemFlags ModeloEdicao::flags(const QModelIndex& i) const
{
    if (!i.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ColunaEdicao& c = m_colunas[i.column()];
    db::Field* campo = m_ds.FindField(c.campo);
    if (c.somenteLeitura || !campo || campo->ReadOnly || campo->FieldKind() != db::Field::Kind::Data) return f;
    if (m_comportamento.gravaPorCelula
        || linhaEditada(i.row())
        || (m_comportamento.editaSozinho && m_ds.state() == db::State::Browse))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ModeloEdicao::setData(const QModelIndex& i, const QVariant& valor, int papel)
{
    m_recusou = false;
    if (!i.isValid() || papel != Qt::EditRole || !(flags(i) & Qt::ItemIsEditable)) return false;
    if (PodeEditar && !PodeEditar()) return false;
    // A cell opened and left as it opened (nothing typed) writes nothing: a
    // number shown in fewer places than it holds, or an amount holding more
    // places than its field now keeps, would otherwise be written rounded
    // or refused though the clerk changed nothing.
    if (i.row() != linhaEmBranco() && i.row() < rowCount() && valor.toString() == data(i, Qt::EditRole).toString())
        return true;
    const QString nome = m_colunas[i.column()].campo;
    db::Field& f = m_ds.FieldByName(nome);
    QString texto = valor.toString();
    if (AoDigitar) texto = AoDigitar(nome, texto);
    QVariant v;
    if (!converter(f, texto, headerData(i.column(), Qt::Horizontal).toString(), v, m_colunas[i.column()].comHora)) {
        m_recusou = true;
        return false;
    }
    try {
        if (m_comportamento.gravaPorCelula) {
            const bool nova = i.row() >= int(m_linhas.size());
            if (nova && !v.isValid()) return false;   // nothing typed on the blank line
            if (nova) {
                m_ds.Insert();
            } else {
                irPara(i.row());
                m_ds.Edit();
            }
            f.SetValue(v);
            if (!m_ds.Post()) {
                m_ds.Cancel();
                return false;
            }
            return true;   // the post's notice read the rows again
        }
        if (!linhaEditada(i.row())) {
            if (i.row() == linhaEmBranco()) {
                // Typed on the blank line: a new row, after the one left is posted.
                if (!deixarLinha()) return false;
                m_ds.Insert();
                recarregar();
            } else {
                irPara(i.row());
                m_ds.Edit();
            }
        }
        f.SetValue(v);
    } catch (const ErroComMensagem& e) {
        // A row posted by its cell is given up, so the grid shows it as stored.
        if (m_comportamento.gravaPorCelula && m_ds.state() != db::State::Browse) m_ds.Cancel();
        // A value refused (a field's domain, an amount past the range of
        // what the row works out from it): the typing stays in the cell to
        // be corrected, and a field this grid shows is named by its title.
        const auto* fora = dynamic_cast<const db::ForaDoDominio*>(&e);
        if (fora || dynamic_cast<const ValorForaDoLimite*>(&e)) m_recusou = true;
        QString mensagem = e.mensagem();
        // A statement's refusal (the row posted by its cell) names its column.
        const db::Field* campo = !fora ? nullptr : fora->campo() ? fora->campo() : m_ds.FindField(fora->rotulo());
        if (campo && &campo->DataSet() == &m_ds) {
            const int coluna = this->coluna(campo->FieldName());
            const QString titulo = coluna >= 0 ? headerData(coluna, Qt::Horizontal).toString() : QString();
            if (!titulo.isEmpty()) mensagem = fora->comRotulo(titulo).mensagem();
        }
        ui::ErroPadrao(mensagem);
        return false;
    }
    emit dataChanged(index(i.row(), 0), index(i.row(), columnCount() - 1));
    return true;
}

// ---- DelegadoEdicao

bool DelegadoEdicao::eventFilter(QObject* editor, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) return false;   // on to the grid
    }
    return QStyledItemDelegate::eventFilter(editor, e);
}

// ---- GradeEdicao

GradeEdicao::GradeEdicao(ModeloEdicao& modelo, QWidget* pai) : GradeDigitavel(pai), m_modelo(&modelo)
{
    montar();
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

GradeEdicao::GradeEdicao(db::Dataset& ds, const QList<ColunaEdicao>& colunas, QWidget* pai)
    : GradeDigitavel(pai), m_modelo(new ModeloEdicao(ds, colunas, ComportamentoEdicao{true, true, false, 2}, this))
{
    montar();
    verticalHeader()->hide();
    setAlternatingRowColors(true);
}

void GradeEdicao::montar()
{
    // Leaving the grid is the focus going to another control of the window,
    // not to one of its own cell editors nor to a box opened over it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* de, QWidget* para) {
        if (!de || !para || !(de == this || isAncestorOf(de))) return;
        if (para == this || isAncestorOf(para) || para->window() != window()) return;
        emit saiu();
    });
    setModel(m_modelo);
    setItemDelegate(new DelegadoEdicao(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->setDefaultSectionSize(20);
    for (int c = 0; c < m_modelo->colunas().size(); ++c)
        if (m_modelo->colunas()[c].largura > 0) setColumnWidth(c, m_modelo->colunas()[c].largura);
}

bool GradeEdicao::Digitar(int linha, int coluna, const QString& texto)
{
    return m_modelo->setData(m_modelo->index(linha, coluna), texto, Qt::EditRole);
}

void GradeEdicao::Enter()
{
    const QModelIndex i = currentIndex();
    const int ultima = UltimaEnter >= 0 ? UltimaEnter : m_modelo->columnCount() - 1;
    if (!i.isValid()) {
        if (m_modelo->rowCount() > 0) setCurrentIndex(m_modelo->index(0, 0));
        return;
    }
    if (i.column() < ultima) {
        int proxima = i.column() + 1;
        if (EnterPulaLeitura)
            while (proxima < ultima && !m_modelo->colunaDigitavel(proxima)) ++proxima;
        setCurrentIndex(m_modelo->index(i.row(), proxima));
    } else if (i.column() == ultima && (!FimDaLinha || FimDaLinha(i.row()))) {
        const int proxima = std::min(i.row() + 1, m_modelo->rowCount() - 1);
        setCurrentIndex(m_modelo->index(proxima, 0));
    }
}

void GradeEdicao::DescartarEdicao()
{
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) return;
    m_manterEditor = false;
    QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool GradeEdicao::teclaDeTexto(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

void GradeEdicao::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (ConfirmarEdicao()) Enter();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && state() != QAbstractItemView::EditingState
        && m_modelo->dataset().state() == db::State::Insert) {
        // Esc on a new line (its cell's own Esc came first) gives the line
        // up: nothing of it is stored.
        const int coluna = std::max(0, currentIndex().column());
        ExecutarAcao([&] { m_modelo->dataset().Cancel(); });
        m_modelo->recarregar();
        const int linha = m_modelo->linhaAtual() >= 0 ? m_modelo->linhaAtual() : m_modelo->rowCount() - 1;
        if (linha >= 0) setCurrentIndex(m_modelo->index(linha, coluna));
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier && m_modelo->comportamento().linhaEmBranco) {
        // Insert: a new row, on the blank line, in its first column that takes typing.
        if (ConfirmarEdicao() && m_modelo->rowCount() > 0) {
            int coluna = 0;
            while (coluna + 1 < m_modelo->columnCount() && !m_modelo->colunaDigitavel(coluna)) ++coluna;
            setCurrentIndex(m_modelo->index(m_modelo->rowCount() - 1, coluna));
        }
        e->accept();
        return;
    }
    if (state() != QAbstractItemView::EditingState && teclaDeTexto(e)) {
        if (const QModelIndex atual = currentIndex(); atual.isValid() && !m_modelo->colunaDigitavel(atual.column())) {
            // Typed on a column shown only: the key goes to the next column
            // of the row that takes it.
            int coluna = atual.column() + 1;
            while (coluna < m_modelo->columnCount() && !m_modelo->colunaDigitavel(coluna)) ++coluna;
            if (coluna < m_modelo->columnCount()) setCurrentIndex(m_modelo->index(atual.row(), coluna));
        }
        const QModelIndex i = currentIndex();
        if (m_modelo->rowCount() == 0 && m_modelo->comportamento().editaSozinho) {
            // Typed into a grid with no row: the key starts one, in the
            // first column that takes typing.
            if (m_modelo->iniciarLinha()) {
                int coluna = 0;
                while (coluna < m_modelo->columnCount() && !m_modelo->colunaDigitavel(coluna)) ++coluna;
                setCurrentIndex(m_modelo->index(0, coluna));
            }
        } else if (i.isValid() && IniciarEdicao && !m_modelo->editando() && i.row() < m_modelo->linhasGravadas()
                   && !(m_modelo->flags(i) & Qt::ItemIsEditable) && m_modelo->colunaDigitavel(i.column())) {
            // Typed into a saved row: its edit starts, as with the edit button.
            if (IniciarEdicao(i.row())) setCurrentIndex(m_modelo->index(i.row(), i.column()));
        }
    }
    QTableView::keyPressEvent(e);
}

void GradeEdicao::focusInEvent(QFocusEvent* e)
{
    // Entered with no cell chosen (the rows were just read again): the row
    // being inserted or edited, never the first row, which would leave the
    // new row and post it before anything was typed.
    if (!currentIndex().isValid() && m_modelo->editando() && m_modelo->linhaAtual() >= 0) {
        int coluna = 0;
        while (coluna + 1 < m_modelo->columnCount() && !m_modelo->colunaDigitavel(coluna)) ++coluna;
        setCurrentIndex(m_modelo->index(m_modelo->linhaAtual(), coluna));
    }
    QTableView::focusInEvent(e);
}

void GradeEdicao::currentChanged(const QModelIndex& atual, const QModelIndex& anterior)
{
    if (!m_voltando && AntesDeSair && anterior.isValid() && atual != anterior && !AntesDeSair(anterior, atual)) {
        // Back to the cell left, once the view has finished moving.
        QTimer::singleShot(0, this, [this, anterior] {
            m_voltando = true;
            setCurrentIndex(m_modelo->index(anterior.row(), anterior.column()));
            m_voltando = false;
        });
    } else if (atual.isValid() && (!anterior.isValid() || atual.row() != anterior.row())) {
        m_modelo->irPara(atual.row());
    }
    QTableView::currentChanged(atual, anterior);
}

}

#include <QHBoxLayout>
#include <QToolButton>

namespace ui {

Navegador::Navegador(db::Dataset& ds, GradeEdicao& grade, const QList<AcaoNavegador>& acoes, QWidget* pai)
    : QWidget(pai), m_ds(ds), m_grade(grade)
{
    static const struct { const char* nome; const char* texto; const char* dica; } kBotoes[] = {
        {"Primeiro", "|<", "Primeiro"}, {"Anterior", "<", "Anterior"}, {"Proximo", ">", "Próximo"},
        {"Ultimo", ">|", "Último"}, {"Incluir", "+", "Incluir"}, {"Excluir", "-", "Excluir"},
        {"Editar", "^", "Editar"}, {"Gravar", "✓", "Gravar"}, {"Cancelar", "✗", "Cancelar"},
    };
    setObjectName(QStringLiteral("DBNavigator1"));
    if (acoes.contains(AcaoNavegador::Editar) && !m_grade.IniciarEdicao)
        m_grade.IniciarEdicao = [this](int linha) {
            if (!m_grade.Modelo()->irPara(linha)) return false;
            Executar(AcaoNavegador::Editar);
            return m_ds.state() == db::State::Edit;
        };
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
        t->setFocusPolicy(Qt::NoFocus);
        t->setProperty(kAbandonaDigitacao, a == AcaoNavegador::Cancelar);
        connect(t, &QToolButton::clicked, this, [this, a] { Executar(a); });
        l->addWidget(t);
    }
    l->addStretch();
}

void Navegador::Executar(AcaoNavegador a)
{
    // The cell (or box) being typed belongs to the row: written before the
    // row is posted or left, dropped with a cancel.
    if (a == AcaoNavegador::Cancelar) {
        m_grade.DescartarEdicao();
        DescartarDigitacao(this);
    } else if (!ConcluirDigitacao(this) || !m_grade.ConfirmarEdicao()) {
        return;
    }
    ModeloEdicao& m = *m_grade.Modelo();
    const bool editando = m_ds.state() == db::State::Edit || m_ds.state() == db::State::Insert;
    const auto gravar = [this] {
        // A row added and never typed into (or typed into and emptied
        // again) is no row: it is dropped, not stored empty.
        if (m_ds.state() == db::State::Insert && !m_ds.Modified()) {
            m_ds.Cancel();
            return true;
        }
        return AoGravar ? AoGravar() : m_ds.Post();
    };
    const bool seguir = ExecutarAcao([&] {
        switch (a) {
        case AcaoNavegador::Primeiro: if (editando && !gravar()) return false; m_ds.First(); break;
        case AcaoNavegador::Anterior: if (editando && !gravar()) return false; m_ds.Prior(); break;
        case AcaoNavegador::Proximo: if (editando && !gravar()) return false; m_ds.Next(); break;
        case AcaoNavegador::Ultimo: if (editando && !gravar()) return false; m_ds.Last(); break;
        case AcaoNavegador::Incluir:
            if (editando && !gravar()) return false;
            m_ds.Insert();
            m.recarregar();
            break;
        case AcaoNavegador::Excluir: if (!m_ds.IsEmpty()) m_ds.Delete(); break;
        case AcaoNavegador::Editar: if (!editando && !m_ds.IsEmpty()) m_ds.Edit(); break;
        case AcaoNavegador::Gravar: if (editando) gravar(); break;
        case AcaoNavegador::Cancelar:
            if (editando) m_ds.Cancel();
            m.recarregar();
            break;
        }
        return true;
    }, true);
    if (!seguir) return;
    m.recarregar();
    const int linha = m.linhaAtual();
    if (linha >= 0) {
        const int coluna = m_grade.currentIndex().isValid() ? m_grade.currentIndex().column() : 0;
        m_grade.setCurrentIndex(m.index(linha, a == AcaoNavegador::Incluir ? 0 : coluna));
    }
    if (a == AcaoNavegador::Incluir && m_ds.state() == db::State::Insert) {
        if (AposIncluir) AposIncluir();
        else m_grade.setFocus();
    }
}

// ---- DelegadoLista

QWidget* DelegadoLista::createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* c = new QComboBox(pai);
    c->setEditable(true);
    c->addItems(m_itens);
    c->setInsertPolicy(QComboBox::NoInsert);
    // What is typed is matched when the cell is written; a pop-up of
    // suggestions over the grid would take the Enter that moves on.
    c->setProperty(kSemSugestoes, true);
    c->setCompleter(nullptr);
    return c;
}

void DelegadoLista::setEditorData(QWidget* e, const QModelIndex& i) const
{
    auto* c = static_cast<QComboBox*>(e);
    c->setEditText(i.data(Qt::EditRole).toString());
    // The key that opened the cell replaces what it held.
    c->lineEdit()->selectAll();
}

void DelegadoLista::setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const
{
    auto* c = static_cast<QComboBox*>(e);
    const QString digitado = c->currentText().trimmed();
    const int item = ItemDigitado(*c->model(), c->modelColumn(), digitado);
    if (digitado.isEmpty() || item >= 0) {
        m->setData(i, item >= 0 ? c->itemText(item) : QString(), Qt::EditRole);
        return;
    }
    c->setEditText(QString());
    m->setData(i, QString(), Qt::EditRole);
    ShowMessage(MensagemForaDaLista(digitado));
    // The clerk stays in the cell: the key that left it does not move on.
    if (auto* modelo = qobject_cast<ModeloEdicao*>(m)) modelo->marcarRecusa();
}

}
