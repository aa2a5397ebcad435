/*
 * Builds two modal windows from data handed to them. The list window asks for a definition of
 * title and columns, creates an in-memory table from it, copies the query's rows in and shows them
 * through a read-only grid. The order matters: fields come before CreateDataSet, and rows before
 * the grid is attached. The margins window only displays four numbers and steps through them with
 * Enter.
 */
#include "stock/UListasProduto.h"

#include "core/Perfil.h"
#include "platform/format/Formato.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

TFListaProduto::TFListaProduto(db::Database& banco, listasproduto::Lista lista, const QString& produto, QWidget* pai)
    : QDialog(pai)
{
    const listasproduto::Definicao& d = listasproduto::DefinicaoDe(lista);
    setObjectName(d.nomeJanela.mid(1));
    setWindowTitle(d.titulo);
    QList<ui::DBGrid::Coluna> colunas;
    int largura = 30;
    for (const listasproduto::Coluna& c : d.colunas) {
        QLista.AddField(c.campo, c.tipo, c.tipo == db::FieldType::Text ? 255 : 0);
        colunas.append({c.campo, c.titulo, c.largura});
        largura += c.largura;
    }
    QLista.CreateDataSet();
    QList<QVariantList> linhas;
    // The rows are declared outside the action, so if it assigns nothing the grid opens empty and
    // the count is 0.
    ui::ExecutarAcao([&] {
        linhas = listasproduto::Linhas(banco, lista, produto.trimmed(), QDate::currentDate(), perfil::Ativo(67));
    });
    for (const QVariantList& l : linhas) {
        QLista.Append();
        // Values are matched to columns by position, so each row needs at least as many values as
        // the definition has columns, in the same order.
        for (int i = 0; i < d.colunas.size(); ++i) QLista.FieldByName(d.colunas.at(i).campo).SetValue(l.at(i));
        QLista.Post();
    }
    m_linhas = int(linhas.size());
    QLista.First();

    auto* raiz = new QVBoxLayout(this);
    m_fonte = std::make_unique<ui::FonteDados>(&QLista, false);
    DBGrid1 = new ui::DBGrid(m_fonte.get(), colunas, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("Fechar1"));
    fechar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    fechar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(fechar, &QAction::triggered, this, &QDialog::close);
    // The grid needs the action for its popup menu; the dialog gets it too.
    DBGrid1->addAction(fechar);
    addAction(fechar);
    raiz->addWidget(DBGrid1);
    // Columns of 100 and 200 give 30 + 300 + 20 = 350; the width stops at 900.
    resize(std::min(largura + 20, 900), 300);
}

// Defined here because the header only forward-declares ui::FonteDados, which unique_ptr must see
// complete to delete.
TFListaProduto::~TFListaProduto() = default;

TFMargensProdutos::TFMargensProdutos(const double margens[4], QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("FMargensProdutos"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    auto* form = new QFormLayout(this);
    for (int i = 0; i < 4; ++i) {
        Campos[i] = new QLineEdit(formato::FormatFloat(QStringLiteral("#,##0.00"), margens[i]), this);
        // Index 0 becomes "EPreco02" and index 3 "EPreco05".
        Campos[i]->setObjectName(QStringLiteral("EPreco0%1").arg(i + 2));
        Campos[i]->setReadOnly(true);
        Campos[i]->installEventFilter(this);
        form->addRow(QStringLiteral("Preço 0%1").arg(i + 2), Campos[i]);
    }
    resize(240, 150);
}

bool TFMargensProdutos::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            for (int i = 0; i < 4; ++i)
                if (o == Campos[i]) {
                    if (i == 3) accept();
                    else Campos[i + 1]->setFocus();
                    // Consumes the key so that neither the field nor the dialog handles Enter
                    // again.
                    return true;
                }
        }
    }
    return QDialog::eventFilter(o, e);
}
