#include "exchange/UPar_Edifarma.h"

#include "core/Comandos.h"
#include "core/RegistroFixo.h"
#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"
#include "sales/ListasRelatorio.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

TFPar_Edifarma::TFPar_Edifarma(db::Database& banco, db::Database& cadastros, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco), m_cadastros(cadastros)
{
    setObjectName(QStringLiteral("FPar_Edifarma"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    Label1 = new QLabel(QStringLiteral("Inicial"), this);
    Label2 = new QLabel(QStringLiteral("Final"), this);
    Label3 = new QLabel(QStringLiteral("Nome do cliente"), this);
    DTPInicio = sales::listas::CampoData(this, QStringLiteral("DTPInicio"));
    DTPFinal = sales::listas::CampoData(this, QStringLiteral("DTPFinal"));
    CBCliente = new QComboBox(this);
    CBCliente->setObjectName(QStringLiteral("CBCliente"));
    CBCliente->setMinimumWidth(sales::listas::LarguraJanela - 40);
    CBCliente->setMaxVisibleItems(20);

    // "Todos" takes its place among the names, as in a sorted list.
    sales::listas::Itens clientes;
    ui::ExecutarAcao([&] {
        clientes = sales::listas::Clientes(m_cadastros, true);
    });
    const QString todos = QStringLiteral("Todos");
    bool todosPosto = false;
    for (const sales::listas::Item& c : clientes) {
        if (!todosPosto && QString::compare(todos, c.nome, Qt::CaseInsensitive) < 0) {
            CBCliente->addItem(todos, QString());
            todosPosto = true;
        }
        CBCliente->addItem(c.nome, c.codigo);
    }
    if (!todosPosto) CBCliente->addItem(todos, QString());
    CBCliente->setCurrentIndex(0);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Executar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);

    auto* grade = new QGridLayout(this);
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(Label2, 0, 1);
    grade->addWidget(DTPInicio, 1, 0);
    grade->addWidget(DTPFinal, 1, 1);
    grade->addWidget(Label3, 2, 0, 1, 2);
    grade->addWidget(CBCliente, 3, 0, 1, 2);
    grade->addWidget(BitBtn1, 4, 0, 1, 2, Qt::AlignHCenter);
    grade->setRowMinimumHeight(4, 40);
    setTabOrder(DTPInicio, DTPFinal);
    setTabOrder(DTPFinal, CBCliente);
    setTabOrder(CBCliente, BitBtn1);

    Clientes1 = new QAction(QStringLiteral("Clientes"), this);
    Clientes1->setObjectName(QStringLiteral("Clientes1"));
    Clientes1->setShortcut(QKeySequence(Qt::Key_F2));
    // F2 works whichever control of the window has the focus.
    Clientes1->setShortcutContext(Qt::WindowShortcut);
    addAction(Clientes1);
    connect(Clientes1, &QAction::triggered, this, &TFPar_Edifarma::Clientes1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFPar_Edifarma::BitBtn1Click);
    // Called at each run, so it can be replaced after construction.
    destino = [] { return exportacao::DestinoPadrao(); };
    DTPInicio->setFocus();
}

void TFPar_Edifarma::Clientes1Click()
{
    const std::optional<ui::Escolha> cliente = comandos::Consultar(QStringLiteral("TFClientes"));
    if (!cliente || cliente->codigo.isEmpty()) return;
    int i = CBCliente->findData(cliente->codigo);
    // A client picked in the lookup but absent from the list is added at the end, outside the sort
    // order, and shown by code when the name is empty.
    if (i < 0) {
        CBCliente->addItem(cliente->nome.isEmpty() ? cliente->codigo : cliente->nome, cliente->codigo);
        i = CBCliente->count() - 1;
    }
    CBCliente->setCurrentIndex(i);
}

void TFPar_Edifarma::BitBtn1Click()
{
    // The file belongs to one client: his tax number is in the header.
    const QString cliente = CBCliente->currentData().toString();
    if (cliente.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Escolha um cliente."));
        CBCliente->setFocus();
        return;
    }
    // destino() is called inside the action too, so its errors take the same path as those of the
    // export. A false result returns here, keeping the period and client on screen. The wait
    // cursor ends with the lambda, before the success message.
    if (!ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        exportacao::GerarEdifarma(m_banco, m_cadastros, {cliente, DTPInicio->date(), DTPFinal->date()}, destino());
    })) return;
    ui::ShowMessage(exportacao::MensagemSucesso);
    accept();
}
