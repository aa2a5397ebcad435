/*
 * Adapts the counter window built by TFVendaAuto as variant 7. The work is done in the
 * constructor, which reworks controls the base has already created: it hides some, opens the
 * commission box for typing and switches two actions off. Sale handling stays with the base class,
 * so what is added here is a closing action and buttons.
 */
#include "sales/UVendAuto4.h"

#include "platform/ui/OrdemTab.h"

#include <QAction>
#include <QGridLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QToolButton>

TFVendaAuto4::TFVendaAuto4(db::Database& banco, QWidget* pai) : TFVendaAuto(banco, 7, pai)
{
    setObjectName(QStringLiteral("FVendaAuto4"));
    MReferencia->hide();
    MEstoque->hide();
    EComissao->setReadOnly(false);
    // Being writable is not enough: the box also needs a focus policy before Tab, a click or the
    // tab order below can reach it.
    EComissao->setFocusPolicy(Qt::StrongFocus);
    ui::DefinirOrdemTab(this, {ECliente, EVendedor, EComissao, AEQuantidade, EProduto, EDesconto1, EDesconto2, EDinheiro,
                               ECheque, EFaturador, EFaturadorValor, EVencimento, EParcelas});
    CBCancelamento->setText(QStringLiteral("Cancelar"));
    // Neither the product lookup nor the pending sale exist here.
    for (QAction* a : {Produtos1, Pendencia1}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    Fechar1 = new QAction(QStringLiteral("Fechar"), this);
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(Fechar1, &QAction::triggered, this, &QWidget::close);
    // Added to the window itself, so Alt+F4 works even when there is no menu below to hold the
    // action.
    addAction(Fechar1);
    if (auto* barra = findChild<QMenuBar*>())
        if (!barra->actions().isEmpty())
            if (QMenu* m = barra->actions().first()->menu()) m->addAction(Fechar1);

    SpeedButton2 = SBBaixa;
    // Renamed before the buttons below are made, because one of them takes over the object name
    // SBBaixa.
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    auto* linha = SBBaixa->parentWidget();
    auto botao = [&](const char* nome, const char* texto, int coluna) {
        auto* b = new QToolButton(linha);
        b->setObjectName(QLatin1String(nome));
        b->setText(QString::fromUtf8(texto));
        b->setToolTip(QString::fromUtf8(texto));
        b->setFocusPolicy(Qt::NoFocus);
        if (auto* g = qobject_cast<QGridLayout*>(linha->layout())) g->addWidget(b, 0, coluna);
        return b;
    };
    // Fiscal printer buttons: this installation drives no fiscal printer.
    SpeedButton1 = botao("SpeedButton1", "Leitura X", 3);
    SBReducaoZ = botao("SBBaixa", "Redução Z", 4);
    BitBtn4 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->hide();
}
