/*
 * Fills a grid with the documents that ParametrosVendasDisponiveis selects for one date and copies
 * the row the user picks into a VendaMDFe. A change of date closes, rebinds and reopens QVendas; a
 * double click, Return or Enter goes through AdicionarVenda, which hands the row to
 * AdicionarVendaMDFe with the manifest number given at construction. AoAdicionar runs only after a
 * row was accepted. QVendas feeds m_fonte and m_fonte feeds the grid, so they are taken down in
 * the reverse order.
 */
#include "fiscal/UMDFeVendas.h"

#include "fiscal/MDFe.h"
#include "platform/ui/Mensagens.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace fiscal {

TFMDFeVendas::TFMDFeVendas(db::Database& banco, qlonglong mdfe, QWidget* parent)
    : QDialog(parent), QVendas(banco, SqlVendasDisponiveis()), m_banco(banco), m_mdfe(mdfe)
{
    setObjectName(QStringLiteral("FMDFeVendas"));
    setWindowTitle(QStringLiteral("Vendas disponíveis"));
    setModal(true);
    resize(520, 420);
    // Declared before the first Open, which DataChange makes at the end of this constructor;
    // AdicionarVenda reads these two fields as date-time and float.
    QVendas.SetFieldType(QStringLiteral("Emissao"), db::FieldType::DateTime);
    QVendas.SetFieldType(QStringLiteral("Semana"), db::FieldType::Float);
    m_fonte = std::make_unique<ui::FonteDados>(&QVendas, false);

    auto* geral = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Data"), this));
    DTPData = new QDateEdit(QDate::currentDate(), this);
    DTPData->setObjectName(QStringLiteral("DTPData"));
    DTPData->setCalendarPopup(true);
    DTPData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    topo->addWidget(DTPData);
    topo->addStretch(1);
    geral->addLayout(topo);
    DBGrid1 = new ui::DBGrid(m_fonte.get(),
                             {{QStringLiteral("Documento"), QStringLiteral("Documento"), 90},
                              {QStringLiteral("Emissao"), QStringLiteral("Emissão"), 110},
                              {QStringLiteral("Nome"), QStringLiteral("Cliente"), 300}},
                             this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->installEventFilter(this);
    geral->addWidget(DBGrid1, 1);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { AdicionarVenda(); });
    connect(DTPData, &QDateEdit::dateChanged, this, [this] { DataChange(); });
    // The initial date was set before the signal was connected, so today's rows need this explicit
    // call.
    DataChange();
}

// Qt would delete the grid as a child only after the members are gone, leaving it for a while with
// a destroyed source. It is therefore deleted first, then the source, while QVendas still exists.
TFMDFeVendas::~TFMDFeVendas()
{
    delete DBGrid1;
    DBGrid1 = nullptr;
    m_fonte.reset();
}

void TFMDFeVendas::DataChange()
{
    ui::ExecutarAcao([&] {
        QVendas.Close();
        for (const auto& [nome, valor] : ParametrosVendasDisponiveis(m_banco.backend(), DTPData->date()))
            QVendas.ParamByName(nome, valor);
        QVendas.Open();
    });
    // Kept outside the action so that the grid is refreshed even when the query could not be
    // opened.
    m_fonte->Atualizar();
}

void TFMDFeVendas::AdicionarVenda()
{
    if (!QVendas.Active() || QVendas.IsEmpty()) return;
    VendaMDFe v;
    v.documento = QVendas.FieldByName(QStringLiteral("Documento")).AsString();
    v.emissao = QVendas.FieldByName(QStringLiteral("Emissao")).AsDateTime();
    // This is the field Cliente, not Nome, which the grid shows under the heading "Cliente".
    v.cliente = QVendas.FieldByName(QStringLiteral("Cliente")).AsString();
    v.bruto = QVendas.FieldByName(QStringLiteral("Semana")).AsFloat();
    v.chaveCTe = QVendas.FieldByName(QStringLiteral("ChaveCTe")).AsString();
    v.chave = QVendas.FieldByName(QStringLiteral("Chave")).AsString();
    // Yields true only for an empty refusal text. A refusal is shown and gives false, and false is
    // also the fallback when the action fails.
    const bool adicionada = ui::ExecutarAcao([&] {
        const QString recusa = AdicionarVendaMDFe(m_banco, m_mdfe, v);
        if (!recusa.isEmpty()) ui::ShowMessage(recusa);
        return recusa.isEmpty();
    }, false);
    if (!adicionada) return;
    if (AoAdicionar) AoAdicionar();
}

bool TFMDFeVendas::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == DBGrid1 && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            AdicionarVenda();
            return true;   // consumed: the grid does not move on
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}
