/*
 * Keeps a log of contacts per client in an editable grid and prints it for a period. The window's
 * table is a detail of the caller's client dataset, so the grid follows the client current there,
 * and its posts pass through the hook set by RegrasAcompanhamento. The print button opens the
 * period dialog with that client's code; its Rodar builds the report, whose query reads the
 * database again rather than the grid. For a printed row the report calls Duracao twice, once for
 * the minutes and once for the hours.
 */
#include "registrations/UAcompanhamentoCliente.h"

#include "core/Configuracao.h"
#include "core/USenha.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace registrations {

void RegrasAcompanhamento(db::Dataset& t)
{
    t.BeforePost = [](db::Dataset& ds) {
        // Text of blanks alone counts as empty. Cancel leaves the pending edit before the Abort
        // stops the post; without it the entry would stay open for editing.
        if (ds.FieldByName(QStringLiteral("Historico")).AsString().trimmed().isEmpty()) {
            ds.Cancel();
            throw db::Abort();
        }
        // Who posts the entry, as the audit rows record it.
        ds.FieldByName(QStringLiteral("Responsavel")).SetAsString(UsuarioLogado());
    };
}

DuracaoAcompanhamento Duracao(const QDateTime& inicio, const QDateTime& final_)
{
    // A missing start or end gives two empty texts, so both duration cells print blank.
    if (!inicio.isValid() || !final_.isValid()) return {};
    const double minutos = double(inicio.msecsTo(final_)) / 60000.0;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Rounding to hundredths comes before the cut to whole hours. A span of 119 min 48 s is 1.9967
    // h, becomes 2.00 and prints "120" and "2"; 119 min 30 s is 1.9917 h, becomes 1.99 and prints
    // "120" and "1".
    const double horas = minutos / 60.0;
    // Whole hours: the part before the decimal comma of "#,##0.##".
    const double h2 = std::round(horas * 100.0) / 100.0;
    return {br.toString(std::round(minutos), 'f', 0), br.toString(std::trunc(h2), 'f', 0)};
}

}

// ---- period dialog

TFPar_AcompanhamentoClienteCadastro::TFPar_AcompanhamentoClienteCadastro(db::Database* banco, QString cliente,
                                                                         QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco), m_cliente(std::move(cliente))
{
    setObjectName(QStringLiteral("FPar_AcompanhamentoClienteCadastro"));
    FicaAbertaComNF62 = false;
}

void TFPar_AcompanhamentoClienteCadastro::showEvent(QShowEvent* e)
{
    PeriodoHoje();
    core::JanelaRelatorio::showEvent(e);
}

void TFPar_AcompanhamentoClienteCadastro::Rodar()
{
    if (!m_banco) return;   // the re-registration listing reads the dates itself
    TFRel_AcompanhamentoClientesAnalitico r(*m_banco, core::DadosEmpresaRelatorio(*m_banco), m_cliente, Inicio(), Fim());
    // The report reads its rows from Query1 while it is prepared and shown, so the query is opened
    // first and closed last.
    r.Query1.Open();
    r.prepare();
    Mostrar(r);
    r.Query1.Close();
}

// ---- analytic listing

TFRel_AcompanhamentoClientesAnalitico::TFRel_AcompanhamentoClientesAnalitico(db::Database& banco,
                                                                             const report::DadosEmpresa& empresa,
                                                                             const QString& cliente,
                                                                             const QDate& inicio, const QDate& fim)
    : Query1(banco), m_fonte(Query1)
{
    title = QStringLiteral("Acompanhamento dos clientes - analítico");
    // The inner join supplies the client's name and leaves out entries whose client code has no
    // row in Cad_Clientes.
    Query1.SetSQL(QStringLiteral(
        "SELECT Cad_Clientes.Nome, AcompanhamentoCliente.Cliente, AcompanhamentoCliente.Inicio, "
        "AcompanhamentoCliente.Final, AcompanhamentoCliente.Historico, AcompanhamentoCliente.Status, "
        "AcompanhamentoCliente.Contato, AcompanhamentoCliente.Responsavel\n"
        "FROM AcompanhamentoCliente\n"
        "   INNER JOIN Cad_Clientes\n"
        "   ON (AcompanhamentoCliente.Cliente = Cad_Clientes.Cliente)\n"
        "WHERE AcompanhamentoCliente.Inicio BETWEEN :Inicio AND :Final\n"
        "  AND AcompanhamentoCliente.Cliente = :Cliente\n"
        "ORDER BY Cad_Clientes.Nome, AcompanhamentoCliente.Inicio"));
    Query1.SetFieldType(QStringLiteral("Inicio"), db::FieldType::DateTime);
    Query1.SetFieldType(QStringLiteral("Final"), db::FieldType::DateTime);
    // The whole end day: up to the midnight that follows it.
    Query1.ParamByName(QStringLiteral("Inicio"), QDateTime(inicio, QTime(0, 0)));
    // The parameter :Final bounds the column Inicio, not Final: an entry started in the period is
    // listed even if its end falls later. A period of the 3rd to the 5th gives the limits 3rd
    // 00:00 and 6th 00:00.
    Query1.ParamByName(QStringLiteral("Final"), QDateTime(fim.addDays(1), QTime(0, 0)));
    Query1.ParamByName(QStringLiteral("Cliente"), cliente);

    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    // The source is built on Query1, which is declared before it and so is constructed earlier and
    // destroyed later.
    setDataSource(&m_fonte);
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, inicio, fim);
    const double w = contentWidth();

    report::Group& g = addGroup(QStringLiteral("Cliente"));
    g.header.height = 11;
    g.header.label(0, 1, 14, 4.5, QStringLiteral("Cliente:")).font = report::fontePadrao(8, true);
    g.header.field(15, 1, 120, 4.5, QStringLiteral("Nome")).font = report::fontePadrao(8, true);
    const auto titulo = [&](double x, double largura, const QString& t, Qt::Alignment a = Qt::AlignLeft) {
        report::Text& l = g.header.label(x, 6, largura, 4.5, t);
        l.font = report::fontePadrao(8, true);
        l.alignment = a | Qt::AlignTop;
    };
    titulo(0, 28, QStringLiteral("Início"));
    titulo(30, 28, QStringLiteral("Final"));
    // The history takes what the fixed columns leave. With w = 190 it covers 60 to 150, the
    // minutes 152 to 170 and the hours 172 to 190.
    titulo(60, w - 60 - 40, QStringLiteral("Histórico"));
    titulo(w - 38, 18, QStringLiteral("Qtd (min)"), Qt::AlignRight);
    titulo(w - 18, 18, QStringLiteral("Qtd (hr)"), Qt::AlignRight);
    g.header.line(0, 10.5, w);

    // Positions and widths repeat those of the headings above; change both together or the columns
    // no longer line up.
    detail().height = 4.5;
    detail().field(0, 0, 28, 4.5, QStringLiteral("Inicio"), QStringLiteral("dd/mm/yyyy hh:nn"));
    detail().field(30, 0, 28, 4.5, QStringLiteral("Final"), QStringLiteral("dd/mm/yyyy hh:nn"));
    detail().field(60, 0, w - 60 - 40, 4.5, QStringLiteral("Historico"));
    // Reads the fields of the row being printed, so it has to run per row and not here in the
    // constructor.
    const auto duracao = [this] {
        return registrations::Duracao(field(QStringLiteral("Inicio")).toDateTime(), field(QStringLiteral("Final")).toDateTime());
    };
    detail().expression(w - 38, 0, 18, 4.5, [duracao] { return QVariant(duracao().minutos); }).alignment =
        Qt::AlignRight | Qt::AlignTop;
    detail().expression(w - 18, 0, 18, 4.5, [duracao] { return QVariant(duracao().horas); }).alignment =
        Qt::AlignRight | Qt::AlignTop;
}

// ---- window

TFAcompanhamentoCliente::TFAcompanhamentoCliente(db::Database& banco, db::Dataset& clientes, QWidget* parent)
    : QDialog(parent), TAcompanhamento(banco, QStringLiteral("AcompanhamentoCliente")), m_banco(banco), m_clientes(clientes)
{
    setObjectName(QStringLiteral("FAcompanhamentoCliente"));
    setWindowTitle(QStringLiteral("Acompanhamento do cliente"));
    setModal(true);
    // Cliente comes first in the index because the master link selects on it; Inicio then puts the
    // client's entries in order of time.
    TAcompanhamento.SetIndexFieldNames(QStringLiteral("Cliente;Inicio"));
    TAcompanhamento.SetMaster(&m_clientes, {{QStringLiteral("Cliente"), QStringLiteral("Cliente")}});
    registrations::RegrasAcompanhamento(TAcompanhamento);
    TAcompanhamento.Open();

    Modelo = new ui::ModeloEdicao(TAcompanhamento,
                                  {{QStringLiteral("Inicio"), QStringLiteral("Data"), 120, false, true},
                                   {QStringLiteral("Final"), QStringLiteral("Retornar"), 120, false, true},
                                   {QStringLiteral("Historico"), QStringLiteral("Histórico"), 330},
                                   {QStringLiteral("Status"), QStringLiteral("Status"), 120},
                                   {QStringLiteral("Contato"), QStringLiteral("Contato"), 120},
                                   {QStringLiteral("Responsavel"), QStringLiteral("Responsavel"), 110}},
                                  false, this);
    DBGrid1 = new ui::GradeEdicao(*Modelo, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBNavigator1 = new ui::Navegador(TAcompanhamento, *DBGrid1,
                                     {ui::AcaoNavegador::Incluir, ui::AcaoNavegador::Excluir, ui::AcaoNavegador::Editar,
                                      ui::AcaoNavegador::Gravar, ui::AcaoNavegador::Cancelar},
                                     this);
    // Enter walks "Data" to "Contato"; on "Contato" the next entry, a new
    // one after the last, in the same column.
    DBGrid1->UltimaEnter = Modelo->coluna(QStringLiteral("Contato"));
    DBGrid1->FimDaLinha = [this](int linha) {
        const int coluna = Modelo->coluna(QStringLiteral("Contato"));
        // With three stored rows, leaving row 1 goes to row 2, while leaving row 2 fails 3 < 3 and
        // starts a new entry.
        if (linha + 1 < Modelo->linhasGravadas()) {
            if (Modelo->irPara(linha + 1)) DBGrid1->setCurrentIndex(Modelo->index(linha + 1, coluna));
            return false;
        }
        DBNavigator1->Executar(ui::AcaoNavegador::Incluir);
        const int nova = Modelo->linhaAtual();
        if (nova >= 0) DBGrid1->setCurrentIndex(Modelo->index(nova, coluna));
        return false;
    };

    BImprimir = new QPushButton(QStringLiteral("Imprimir acompanhamento"), this);
    BImprimir->setObjectName(QStringLiteral("BImprimir"));
    // Push buttons in a QDialog are auto-default, so Enter could press this one; here Enter
    // belongs to the grid.
    BImprimir->setAutoDefault(false);
    connect(BImprimir, &QPushButton::clicked, this, &TFAcompanhamentoCliente::BImprimirClick);

    PopupMenu1 = new QMenu(this);
    QAction* sair = PopupMenu1->addAction(QStringLiteral("Sair"));
    sair->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    sair->setShortcutContext(Qt::WindowShortcut);
    // The action also has to belong to the window, or Ctrl+A would not work while the menu is
    // closed.
    addAction(sair);
    connect(sair, &QAction::triggered, this, [this] { close(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    auto* topo = new QHBoxLayout;
    topo->addWidget(DBNavigator1);
    topo->addStretch(1);
    topo->addWidget(BImprimir);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addLayout(topo);
    l->addWidget(DBGrid1, 1);
    resize(960, 420);
}

// The table is a member and is destroyed before the child widgets, so the grid must let go of the
// model that reads it while it still exists.
TFAcompanhamentoCliente::~TFAcompanhamentoCliente() { DBGrid1->setModel(nullptr); }

void TFAcompanhamentoCliente::BImprimirClick()
{
    DBGrid1->ConfirmarEdicao();
    TFPar_AcompanhamentoClienteCadastro d(&m_banco, m_clientes.FieldByName(QStringLiteral("Cliente")).AsString(), this);
    d.exec();
}

void TFAcompanhamentoCliente::done(int r)
{
    // An entry being typed is not lost with the window (one without history
    // is dropped by its rule).
    DBGrid1->ConfirmarEdicao();
    // A new entry nobody typed in is cancelled; any other pending insert or edit is posted. The
    // cell text has to be confirmed first, because Modified() decides between the two.
    ui::ExecutarAcao([&] {
        if (TAcompanhamento.state() == db::State::Insert && !TAcompanhamento.Modified()) TAcompanhamento.Cancel();
        else if (TAcompanhamento.state() != db::State::Browse) TAcompanhamento.Post();
    });
    TAcompanhamento.Close();
    QDialog::done(r);
}
