/*
 * Shows two editable grids, one over CreditoPresumidoEntrada and one over CreditoPresumidoSaida.
 * Typed text is trimmed and put in capitals by the grid's model, then goes to the grid's table.
 * The table's BeforePost hook hands the row to the checks of fiscal::credito and throws the
 * message they return, which refuses the row. The constructor sets the hooks, opens the tables and
 * only then builds the grids; the destructor takes the grids down before the tables.
 */
#include "fiscal/UTabelasCreditoPresumido.h"

#include "fiscal/CreditoPresumido.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"
#include "registrations/TabelasICMS.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// A NULL field comes back as an invalid QVariant, so the checks receive "no value" rather than a
// number that could pass for a typed 0.
QVariant valorCampoCredito(db::Dataset& ds, const char* campo)
{
    const db::Field& f = ds.FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? QVariant() : f.Value();
}
}

TFTabelasCreditoPresumido::TFTabelasCreditoPresumido(db::Database& banco, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FTabelasCreditoPresumido"));
    setWindowTitle(QStringLiteral("Tabelas de crédito presumido"));
    fiscal::credito::DeclararTabelas();
    m_entrada = std::make_unique<db::Table>(banco, QStringLiteral("CreditoPresumidoEntrada"));
    // Rows stay where they were typed: a row half typed does not jump.
    m_entrada->SetIndexFieldNames(QStringLiteral("Chave"));
    // The hook keeps a reference to `banco`, so the database must outlive this dialog.
    m_entrada->BeforePost = [&banco](db::Dataset& ds) {
        const QString m = fiscal::credito::ConferirEntrada(
            banco, valorCampoCredito(ds, "Chave"), valorCampoCredito(ds, "AliquotaEntrada"),
            valorCampoCredito(ds, "AliquotaSaida"), ds.FieldByName(QStringLiteral("Fabricante")).AsString(),
            valorCampoCredito(ds, "Credito"));
        // An empty message lets the post go on; throwing here stops it before the row is stored.
        if (!m.isEmpty()) throw db::Error(m);
    };
    m_saida = std::make_unique<db::Table>(banco, QStringLiteral("CreditoPresumidoSaida"));
    m_saida->SetIndexFieldNames(QStringLiteral("Chave"));
    m_saida->BeforePost = [&banco](db::Dataset& ds) {
        const QString m = fiscal::credito::ConferirSaida(
            banco, valorCampoCredito(ds, "Chave"), ds.FieldByName(QStringLiteral("UF")).AsString(),
            ds.FieldByName(QStringLiteral("Fabricante")).AsString(), valorCampoCredito(ds, "Credito"));
        if (!m.isEmpty()) throw db::Error(m);
    };
    // Opened only now, with the hooks and the order in place, so that no row can be posted
    // unchecked.
    m_entrada->Open();
    m_saida->Open();

    using C = ui::ColunaEdicao;
    auto* raiz = new QVBoxLayout(this);
    // Serves every column of both grids: " t" becomes "T" and "sp" becomes "SP", the forms the
    // lists offer.
    const auto maiusculas = [](const QString&, const QString& texto) { return texto.trimmed().toUpper(); };
    // `grade` is a reference to the member pointer, so the assignment inside fills DBGEntrada or
    // DBGSaida.
    const auto parte = [&](const QString& titulo, db::Table& t, const QList<C>& colunas, ui::GradeEdicao*& grade,
                           const QString& nome) {
        auto* caixa = new QGroupBox(titulo, this);
        auto* l = new QVBoxLayout(caixa);
        grade = new ui::GradeEdicao(t, colunas, caixa);
        grade->setObjectName(nome);
        grade->Modelo()->AoDigitar = maiusculas;
        // Looked up by name because the position differs: column 2 in the entry grid, column 1 in
        // the exit grid.
        const int fab = grade->Modelo()->coluna(QStringLiteral("Fabricante"));
        grade->setItemDelegateForColumn(fab, new ui::DelegadoLista({QStringLiteral("T"), QStringLiteral("F")}, grade));
        l->addWidget(grade);
        auto* excluir = new QPushButton(QStringLiteral("Excluir linha"), caixa);
        excluir->setObjectName(nome + QStringLiteral("Excluir"));
        // Buttons of a QDialog are auto-default: without this, Enter pressed in the dialog could
        // start a deletion.
        excluir->setAutoDefault(false);
        // The click handler outlives this call, so it holds its own copy of the pointer; `t`
        // refers to a table the dialog owns.
        ui::GradeEdicao* g = grade;
        connect(excluir, &QPushButton::clicked, this, [this, &t, g] {
            // The row the clerk is on, not wherever the table last stood.
            if (g->Modelo()->irPara(g->currentIndex().row())) Excluir(t);
        });
        l->addWidget(excluir, 0, Qt::AlignLeft);
        raiz->addWidget(caixa);
    };
    parte(QStringLiteral("Crédito - entrada"), *m_entrada,
          {C{QStringLiteral("AliquotaEntrada"), QStringLiteral("ICMS entrada"), 110},
           C{QStringLiteral("AliquotaSaida"), QStringLiteral("ICMS saída"), 110},
           C{QStringLiteral("Fabricante"), QStringLiteral("Fabricante"), 90},
           C{QStringLiteral("Credito"), QStringLiteral("Crédito (%)"), 110}},
          DBGEntrada, QStringLiteral("DBGEntrada"));
    parte(QStringLiteral("Crédito - saída"), *m_saida,
          {C{QStringLiteral("UF"), QStringLiteral("UF"), 70}, C{QStringLiteral("Fabricante"), QStringLiteral("Fabricante"), 90},
           C{QStringLiteral("Credito"), QStringLiteral("Crédito (%)"), 110}},
          DBGSaida, QStringLiteral("DBGSaida"));
    // Column 0 is UF in the list just above; a column put before it would receive the states
    // instead.
    DBGSaida->setItemDelegateForColumn(0, new ui::DelegadoLista(registrations::UFs(), DBGSaida));
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("BBFechar"));
    fechar->setAutoDefault(false);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    raiz->addWidget(fechar, 0, Qt::AlignRight);
    resize(520, 560);
    // On a screen with 500 pixels of free height, 520 x 560 becomes 520 x 500.
    if (const QScreen* tela = screen()) resize(size().boundedTo(tela->availableSize()));
}

TFTabelasCreditoPresumido::~TFTabelasCreditoPresumido()
{
    // The grids listen to the tables: they go first.
    delete DBGEntrada;
    // Left to Qt, the grids would go with the base class, after the member tables. Deleting a
    // child also detaches it from its parent, so it is not deleted twice.
    delete DBGSaida;
}

// Deletes whatever row the table stands on, so the caller must position it first, as the button's
// handler does with irPara.
void TFTabelasCreditoPresumido::Excluir(db::Table& t)
{
    if (!t.Active() || t.IsEmpty()) return;
    if (!ui::Confirmar(QStringLiteral("Excluir a linha selecionada?"))) return;
    ui::ExecutarAcao([&] {
        t.Delete();
    });
}
