/*
 * Builds a two-row grid at run time, since the number of columns is known only after the branches
 * are listed. The first show event runs Preencher, which reads the branches, gathers one text for
 * each in Valores and puts descriptions and stocks into the in-memory dataset. The grid is created
 * last, over the filled rows, and the window is then sized to fit it.
 */
#include "stock/UEstoqueFiliais.h"

#include "platform/ui/ControlesDados.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "stock/VendasEstoque.h"

#include <QHeaderView>
#include <algorithm>
#include <QKeyEvent>
#include <QVBoxLayout>

TFEstoqueFiliais::TFEstoqueFiliais(db::Database& banco, const db::NamedConnections& conexoes, QWidget* pai)
    : QDialog(pai), m_banco(banco), m_conexoes(conexoes)
{
    setObjectName(QStringLiteral("FEstoqueFiliais"));
    setWindowTitle(QStringLiteral("Filiais"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    resize(123, 60);
}

TFEstoqueFiliais::~TFEstoqueFiliais() = default;

void TFEstoqueFiliais::Preencher()
{
    // Set before the work starts, so a later show event does not add the same fields and a second
    // grid.
    m_preenchido = true;
    ui::CursorEspera espera;
    QList<filiais::Filial> lista;
    ui::ExecutarAcao([&] {
        lista = filiais::Listar(m_banco);
    });
    const QString produto = Produto.trimmed();
    QHash<QString, double> estoques;
    Resultados = filiais::Percorrer(lista, m_conexoes, [&](const filiais::Filial& f, db::Database& b) {
        estoques.insert(f.codigo, filiais::EstoqueProduto(b, produto));
    });
    Valores.clear();
    QList<ui::DBGrid::Coluna> colunas;
    for (int i = 0; i < Resultados.size(); ++i) {
        // The position in Resultados names the field: the first branch is F0, the second F1. The
        // loops below rebuild the same names, so the order of Resultados must not change between
        // them.
        const QString campo = QStringLiteral("F%1").arg(i);
        QEstoque.AddField(campo, db::FieldType::Text, 60);
        colunas.append({campo, Resultados.at(i).filial.descricao, 100});
        Valores << (Resultados.at(i).disponivel ? vendasestoque::TextoQuantidade(estoques.value(Resultados.at(i).filial.codigo))
                                                : Indisponivel);
    }
    QEstoque.CreateDataSet();
    QEstoque.Append();
    for (int i = 0; i < Resultados.size(); ++i)
        QEstoque.FieldByName(QStringLiteral("F%1").arg(i)).SetAsString(Resultados.at(i).filial.descricao);
    QEstoque.Post();
    // The second row takes the stocks; Valores was filled in the order of Resultados, so both
    // share the index.
    QEstoque.Append();
    for (int i = 0; i < Resultados.size(); ++i) QEstoque.FieldByName(QStringLiteral("F%1").arg(i)).SetAsString(Valores.at(i));
    QEstoque.Post();
    QEstoque.First();
    // The columns are known only now: the grid is built over the filled rows.
    m_fonte = std::make_unique<ui::FonteDados>(&QEstoque, false);
    DBGrid1 = new ui::DBGrid(m_fonte.get(), colunas, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->verticalHeader()->hide();
    DBGrid1->installEventFilter(this);
    layout()->addWidget(DBGrid1);
    DBGrid1->setFocus();
    for (int i = 0; i < colunas.size(); ++i) DBGrid1->setColumnWidth(i, 100);
    const int n = std::max(1, int(Resultados.size()));
    // The last column gets 123 and the others 100: three branches give 100 * 2 + 123 = 323. With
    // no branch, n is held at 1 and the width stays 123.
    setFixedWidth(100 * (n - 1) + 123);
    setFixedHeight(DBGrid1->rowHeight(0) * 2 + 8);
    // The grid has room only for the short text, so the error of each unreachable branch goes into
    // the tooltip, one line per branch.
    for (const filiais::Resultado& r : Resultados)
        if (!r.disponivel) DBGrid1->setToolTip(DBGrid1->toolTip() + r.filial.descricao + QStringLiteral(": ") + r.erro + u'\n');
}

void TFEstoqueFiliais::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_preenchido) Preencher();
}

bool TFEstoqueFiliais::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
