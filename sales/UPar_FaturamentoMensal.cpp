/*
 * Collects a year and up to four optional filters for the monthly billing report. The constructor
 * loads the lists and hides the inherited date rows; Rodar passes the year and Filtros to the
 * calculation and prints RestricoesEscolhidas with the result. F2 opens the client lookup, which
 * can add to the client list an entry it did not hold. In the lists, position 0 means no filter,
 * and the code shared by Filtros and RestricoesEscolhidas depends on it.
 */
#include "sales/UPar_FaturamentoMensal.h"

#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"
#include "sales/ListasRelatorio.h"
#include "sales/URel_FaturamentoMensal.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QFormLayout>
#include <QDateEdit>
#include <QSpinBox>

TFPar_FaturamentoMensal::TFPar_FaturamentoMensal(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setMinimumWidth(sales::listas::LarguraJanela);
    OutroPerfilFicaAberta = 67;
    // A year, not a period: the two date rows of the frame stay hidden.
    Campos->setRowVisible(DTPInicio, false);
    Campos->setRowVisible(DTPFinal, false);

    QStringList estados;
    sales::listas::Itens clientes, vendedores, supergrupos;
    // The lists are read into locals first and the boxes are built afterwards from whatever was
    // read, so the window's fields exist even when a list is empty.
    ui::ExecutarAcao([&] {
        estados = sales::listas::Estados(
            m_banco, QStringLiteral("SELECT UF FROM Cad_Clientes WHERE UF IS NOT NULL GROUP BY UF"));
        clientes = sales::listas::Clientes(m_banco, true);
        vendedores = sales::listas::Vendedores(m_banco);
        supergrupos = sales::listas::Supergrupos(m_banco);
    });
    CBUF = Lista(QStringLiteral("UF"), estados, QStringLiteral("Todas"));
    CBUF->setObjectName(QStringLiteral("CBUF"));
    SEAno = new QSpinBox(this);
    SEAno->setObjectName(QStringLiteral("SEAno"));
    SEAno->setRange(1900, 2999);
    SEAno->setValue(QDate::currentDate().year());
    Campos->addRow(QStringLiteral("Ano"), SEAno);
    CBClientes = Lista(QStringLiteral("Cliente"), sales::listas::Nomes(clientes));
    CBClientes->setObjectName(QStringLiteral("CBClientes"));
    sales::listas::Codigos(CBClientes, clientes);
    CBVendedores = Lista(QStringLiteral("Vendedor"), sales::listas::Nomes(vendedores));
    CBVendedores->setObjectName(QStringLiteral("CBVendedores"));
    sales::listas::Codigos(CBVendedores, vendedores);
    CBSupergrupo = Lista(QStringLiteral("Supergrupo de produtos"), sales::listas::Nomes(supergrupos));
    CBSupergrupo->setObjectName(QStringLiteral("CBSupergrupo"));
    sales::listas::Codigos(CBSupergrupo, supergrupos);
    for (QComboBox* c : {CBUF, CBClientes, CBVendedores, CBSupergrupo}) c->setMinimumWidth(260);
    // Enter walks UF, year, client, seller, supergroup, then "Executar".
    setTabOrder(CBUF, SEAno);
    setTabOrder(SEAno, CBClientes);
    // Client, seller and supergroup need no call between them, as they already follow one another
    // in the order they were created.
    setTabOrder(CBSupergrupo, BitBtn1);
    CBUF->setFocus();

    Clientes1 = new QAction(QStringLiteral("Clientes"), this);
    Clientes1->setObjectName(QStringLiteral("Clientes1"));
    Clientes1->setShortcut(QKeySequence(Qt::Key_F2));
    Clientes1->setShortcutContext(Qt::WindowShortcut);
    addAction(Clientes1);
    // Shows the widget's actions as its right-click menu, so "Clientes" is reachable there as well
    // as by F2.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(Clientes1, &QAction::triggered, this, &TFPar_FaturamentoMensal::Clientes1Click);
}

void TFPar_FaturamentoMensal::Clientes1Click()
{
    const std::optional<ui::Escolha> cliente = comandos::Consultar(QStringLiteral("TFClientes"));
    // Leaving the lookup without a client keeps the present choice.
    if (!cliente || cliente->codigo.isEmpty()) return;
    // Searched by code rather than by name, since two clients may share a name.
    int i = CBClientes->findData(cliente->codigo);
    if (i < 0) {
        // A client the list does not hold (another kind of account): shown all the same.
        CBClientes->addItem(cliente->nome.isEmpty() ? cliente->codigo : cliente->nome, cliente->codigo);
        // addItem appends, so the new entry is the last one.
        i = CBClientes->count() - 1;
    }
    CBClientes->setCurrentIndex(i);
}

sales::faturamentomensal::Filtros TFPar_FaturamentoMensal::Filtros() const
{
    const auto codigo = [](const QComboBox* c) { return c->currentIndex() > 0 ? c->currentData().toString() : QString(); };
    return {Escolha(CBUF), codigo(CBClientes), codigo(CBVendedores), codigo(CBSupergrupo)};
}

QList<core::Restricao> TFPar_FaturamentoMensal::RestricoesEscolhidas() const
{
    // Uses the same "position above 0" test as Filtros, so the restrictions printed match the ones
    // applied. The client's line also carries the code, as in "name - code", which tells apart
    // clients of the same name.
    QList<core::Restricao> r;
    if (CBUF->currentIndex() > 0) r.append({QStringLiteral("UF:"), CBUF->currentText()});
    if (CBClientes->currentIndex() > 0)
        r.append({QStringLiteral("Cliente:"), CBClientes->currentText() + QStringLiteral(" - ")
                                                  + CBClientes->currentData().toString()});
    if (CBVendedores->currentIndex() > 0) r.append({QStringLiteral("Vendedor:"), CBVendedores->currentText()});
    if (CBSupergrupo->currentIndex() > 0) r.append({QStringLiteral("Supergrupo:"), CBSupergrupo->currentText()});
    return r;
}

void TFPar_FaturamentoMensal::Rodar()
{
    const int ano = SEAno->value();
    const sales::faturamentomensal::Resultado dados =
        sales::faturamentomensal::Calcular(m_banco, ano, Filtros(), hoje);
    TFRel_FaturamentoMensal r(dados, ano, core::DadosEmpresaRelatorio(m_banco), RestricoesEscolhidas());
    Mostrar(r);
}
