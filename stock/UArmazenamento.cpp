#include "stock/UArmazenamento.h"

#include "platform/ui/ControlesDados.h"
#include "platform/ui/Mensagens.h"
#include "stock/Armazenamento.h"
#include "stock/LotesProducao.h"
#include "stock/UQuantidadeFracionada.h"
#include "stock/VendasEstoque.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

TFArmazenamento::TFArmazenamento(db::Database& banco, const QString& produtoLotes, QWidget* pai)
    : QDialog(pai), m_banco(banco), m_produto(produtoLotes.trimmed())
{
    setObjectName(QStringLiteral("FArmazenamento"));
    setWindowTitle(QStringLiteral("Armazens"));
    QArmazenamento.AddField(QStringLiteral("Armazenamento"), db::FieldType::Text, 20);
    QArmazenamento.AddField(QStringLiteral("Volumes"), db::FieldType::Text, 20);
    QArmazenamento.AddField(QStringLiteral("Estoque"), db::FieldType::Text, 20);
    QArmazenamento.CreateDataSet();

    auto* raiz = new QVBoxLayout(this);
    m_fonte = std::make_unique<ui::FonteDados>(&QArmazenamento, false);
    DBGrid1 = new ui::DBGrid(m_fonte.get(),
                             {{QStringLiteral("Armazenamento"), QStringLiteral("Armazem"), 160},
                              {QStringLiteral("Volumes"), QStringLiteral("Vol."), 70},
                              {QStringLiteral("Estoque"), QStringLiteral("Estoque"), 90}},
                             this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid1->installEventFilter(this);
    auto* fracionada = new QAction(QStringLiteral("Venda fracionada"), this);
    fracionada->setObjectName(QStringLiteral("VendaFracionada1"));
    fracionada->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    fracionada->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(fracionada, &QAction::triggered, this, &TFArmazenamento::VendaFracionadaClick);
    DBGrid1->addAction(fracionada);
    addAction(fracionada);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Escolher(); });
    raiz->addWidget(DBGrid1);
    resize(380, 260);
    Abrir();
}

TFArmazenamento::~TFArmazenamento() = default;

void TFArmazenamento::Abrir()
{
    QArmazenamento.EmptyDataSet();
    Armazens.clear();
    ui::ExecutarAcao([&] {
        Armazens = armazenamento::Armazens(m_banco, m_produto);
    });
    for (const estoque::SaldoArmazenamento& a : Armazens) {
        QArmazenamento.Append();
        QArmazenamento.FieldByName(QStringLiteral("Armazenamento")).SetAsString(a.armazenamento.trimmed());
        QArmazenamento.FieldByName(QStringLiteral("Volumes")).SetAsString(vendasestoque::TextoQuantidade(a.saldo.volumes));
        QArmazenamento.FieldByName(QStringLiteral("Estoque")).SetAsString(vendasestoque::TextoQuantidade(a.saldo.quantidade));
        QArmazenamento.Post();
    }
    QArmazenamento.First();
}

QString TFArmazenamento::ArmazemAtual() const
{
    const QModelIndex i = DBGrid1->currentIndex();
    const int linha = i.isValid() ? i.row() : 0;
    if (linha < 0 || linha >= Armazens.size()) return {};
    return Armazens.at(linha).armazenamento.trimmed();
}

void TFArmazenamento::Escolher()
{
    // An empty list picks nothing.
    if (Armazens.isEmpty()) return;
    m_resultado = ArmazemAtual();
    producao::LembrarLoteEscolhido(*m_resultado);
    accept();
}

void TFArmazenamento::VendaFracionadaClick()
{
    TFQuantidadeFracionada f(m_banco, this);
    f.Modo = TFQuantidadeFracionada::ModoArmazem;
    f.Produto = m_produto;
    f.Armazem = ArmazemAtual();
    if (f.exec() == QDialog::Accepted) Abrir();
}

bool TFArmazenamento::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Escolher();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
