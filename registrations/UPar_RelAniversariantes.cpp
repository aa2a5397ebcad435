/*
 * Collects a period, an output option, a person type and a state in a modal window and hands them
 * to aniversariantes::Executar. The combo boxes are read by position, so the order in which the
 * constructor fills them has to agree with the tables in Parametros. What a run needs besides
 * those choices comes from the function destino, which is called at the click and not at
 * construction.
 */
#include "registrations/UPar_RelAniversariantes.h"

#include "core/BancoDados.h"
#include "core/ECF.h"
#include "core/Perfil.h"
#include "core/AjustesInstalacao.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFPar_RelAniversariantes::TFPar_RelAniversariantes(db::Database& banco, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco)
{
    const QDate hoje = QDate::currentDate();
    const auto data = [this, &hoje] {
        auto* d = new QDateEdit(hoje, this);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return d;
    };
    DTInicial = data();
    DTFinal = data();
    CBTipo = new QComboBox(this);
    CBTipo->addItems({QStringLiteral("Aniversariantes"), QStringLiteral("Mala direta"), QStringLiteral("MD - Vendas")});
    CBTipo->setToolTip(QStringLiteral("MD - Vendas = Mala direta de clientes com vendas no período informado acima."));
    CBPessoa = new QComboBox(this);
    CBPessoa->addItems({QStringLiteral("PF"), QStringLiteral("PJ"), QStringLiteral("Todos")});
    CBPessoa->setCurrentIndex(2);
    CBUF = new QComboBox(this);
    CBGrupo = new QComboBox(this);
    BExecutar = new QPushButton(QStringLiteral("Executar"), this);
    BExecutar->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Inicial"), DTInicial);
    form->addRow(QStringLiteral("Final"), DTFinal);
    form->addRow(QStringLiteral("Opção"), CBTipo);
    form->addRow(QStringLiteral("Tipo"), CBPessoa);
    form->addRow(QStringLiteral("UF"), CBUF);
    form->addRow(QStringLiteral("Grupo"), CBGrupo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(BExecutar, 0, Qt::AlignRight);

    connect(BExecutar, &QPushButton::clicked, this, &TFPar_RelAniversariantes::BExecutarClick);
    // Held as a function so that the settings are read when the user runs, not when the window
    // opens. It captures this and must not be called after the window is gone.
    destino = [this] { return DestinoPadrao(); };
    carregarListas();
}

void TFPar_RelAniversariantes::carregarListas()
{
    // The fixed entries go in before the queries, so index 0 means no filter even when a query
    // fails and the lists stay short.
    CBUF->addItem(QStringLiteral("Todas"));
    CBGrupo->addItem(QStringLiteral("Todos"));
    ui::ExecutarAcao([&] {
        {
            // GROUP BY gives one row per stored state. The inner block ends this statement before
            // the groups are queried.
            const db::sql::Statement uf = db::sql::exec(m_banco, QStringLiteral("SELECT UF FROM Cad_Clientes GROUP BY UF"));
            while (uf->next())
                if (const QString s = uf->value(0).toString().trimmed(); !s.isEmpty()) CBUF->addItem(s);
            db::sql::checkFetch(*uf);
        }
        const db::sql::Statement g =
            db::sql::exec(m_banco, QStringLiteral("SELECT Descricao FROM Cad_GruposClientes ORDER BY Descricao"));
        while (g->next()) CBGrupo->addItem(g->value(0).toString());
        db::sql::checkFetch(*g);
    });
    CBUF->setCurrentIndex(0);
    CBGrupo->setCurrentIndex(0);
}

aniversariantes::Parametros TFPar_RelAniversariantes::Parametros() const
{
    using namespace aniversariantes;
    // Same order as the texts added to CBTipo: index 1, "Mala direta", gives Opcao::MalaDireta. A
    // new entry has to go into both places at the same position.
    static const Opcao opcoes[] = {Opcao::Aniversariantes, Opcao::MalaDireta, Opcao::MDVendas};
    static const Pessoa pessoas[] = {Pessoa::PF, Pessoa::PJ, Pessoa::Todos};
    aniversariantes::Parametros p;
    p.inicial = DTInicial->date();
    p.final = DTFinal->date();
    // A combo box without a selection has index -1; qBound turns it into 0, the first option,
    // instead of reading before the table.
    p.opcao = opcoes[qBound(0, CBTipo->currentIndex(), 2)];
    p.pessoa = pessoas[qBound(0, CBPessoa->currentIndex(), 2)];
    // Index 0 is "Todas" and leaves uf empty, which the query builder takes as no state filter.
    p.uf = CBUF->currentIndex() > 0 ? CBUF->currentText() : QString();
    return p;
}

aniversariantes::Destino TFPar_RelAniversariantes::DestinoPadrao()
{
    aniversariantes::Destino d;
    d.mdireta = ecf::Atual().MDireta;
    d.perfil69 = perfil::Ativo(69);
    d.porta = config::Instalacao().ImpressoraDOS;
    d.portas = config::Instalacao().PortasImpressora;
    // The header's company is read through Database4, while AbrirAniversariantes gives the lists
    // and the run Database1.
    d.empresa = core::DadosEmpresaRelatorio(bd::Bancos().Database4);
    d.mostrar = [this](report::Report& r) { core::MostrarPrevia(r, this); };
    return d;
}

void TFPar_RelAniversariantes::BExecutarClick()
{
    {
        // The block ends the wait cursor's life before the window is closed.
        ui::CursorEspera espera;
        // Reading the company for the header may fail: the message, and the
        // window closes as after a run.
        ui::ExecutarAcao([&] { aniversariantes::Executar(m_banco, Parametros(), destino()); });
    }
    accept();
}

namespace registrations {

void AbrirAniversariantes(QWidget* parent)
{
    TFPar_RelAniversariantes janela(bd::Bancos().Database1, parent);
    janela.exec();
}

}
