#include "receivables/UAcompanhamentoContrato.h"

#include "core/USenha.h"
#include "platform/ui/Mensagens.h"
#include "receivables/OperacoesContratos.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

using namespace receivables;

TFAcompanhamentoContrato::TFAcompanhamentoContrato(db::Database& banco, qint64 chave2, QWidget* parent)
    : QDialog(parent), TAcompanhamentoCobranca(banco, QStringLiteral("AcompanhamentoContrato")), m_banco(banco),
      m_chave2(chave2)
{
    setObjectName(QStringLiteral("FAcompanhamentoContrato"));
    setWindowTitle(QStringLiteral("Acompanhamento da cobrança"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    TAcompanhamentoCobranca.SetIndexFieldNames(QStringLiteral("Chave1;Chave2"));
    TAcompanhamentoCobranca.SetFilter({{QStringLiteral("Chave1"), db::Op::Eq, chave2}});
    TAcompanhamentoCobranca.OnNewRecord = [this](db::Dataset& ds) {
        ds.FieldByName(QStringLiteral("Chave1")).SetValue(m_chave2);
    };
    TAcompanhamentoCobranca.AfterInsert = [](db::Dataset& ds) {
        const QDateTime agora = QDateTime::currentDateTime();
        ds.FieldByName(QStringLiteral("Data"))
            .SetValue(QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second())));
        ds.FieldByName(QStringLiteral("Responsavel")).SetAsString(UsuarioLogado().left(50));
    };
    TAcompanhamentoCobranca.BeforePost = [](db::Dataset& ds) {
        if (ds.FieldByName(QStringLiteral("Historico")).AsString().trimmed().isEmpty()) {
            ds.Cancel();
            throw db::Abort();
        }
    };
    // An edited note flags the title again (and leaves its audit row).
    TAcompanhamentoCobranca.AfterPost = [this](db::Dataset&) {
        MarcarAcompanhamentoContrato(m_banco, m_chave2);
        if (AoMudarAcompanhamento) AoMudarAcompanhamento();
    };
    TAcompanhamentoCobranca.AfterDelete = [this](db::Dataset&) {
        if (ConferirAcompanhamentoContrato(m_banco, m_chave2) && AoMudarAcompanhamento) AoMudarAcompanhamento();
    };
    TAcompanhamentoCobranca.Open();

    Modelo = new ui::ModeloEdicao(TAcompanhamentoCobranca,
                                  {{QStringLiteral("Data"), QStringLiteral("Data / hora"), 120, true, true},
                                   {QStringLiteral("Responsavel"), QStringLiteral("Responsável"), 130},
                                   {QStringLiteral("Historico"), QStringLiteral("Descrição"), 420}},
                                  false, this);
    DBGAcompanhamento = new ui::GradeEdicao(*Modelo, this);
    DBGAcompanhamento->setObjectName(QStringLiteral("DBGAcompanhamento"));
    DBGAcompanhamento->horizontalHeader()->setStretchLastSection(true);
    DBNavigator1 = new ui::Navegador(TAcompanhamentoCobranca, *DBGAcompanhamento,
                                     {ui::AcaoNavegador::Incluir, ui::AcaoNavegador::Excluir, ui::AcaoNavegador::Editar,
                                      ui::AcaoNavegador::Gravar, ui::AcaoNavegador::Cancelar},
                                     this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    const int descricao = Modelo->coluna(QStringLiteral("Historico"));
    DBNavigator1->AposIncluir = [this, descricao] {
        DBGAcompanhamento->setFocus();
        const int linha = Modelo->linhaAtual();
        if (linha >= 0) DBGAcompanhamento->setCurrentIndex(Modelo->index(linha, descricao));
    };
    DBNavigator1->AoGravar = [this] { return gravarNota(); };
    DBGAcompanhamento->UltimaEnter = descricao;
    DBGAcompanhamento->FimDaLinha = [this, descricao](int linha) {
        if (linha + 1 < Modelo->linhasGravadas() && Modelo->irPara(linha + 1))
            DBGAcompanhamento->setCurrentIndex(Modelo->index(linha + 1, descricao));
        return false;
    };
    DBGAcompanhamento->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    QAction* fechar = PopupMenu1->addAction(QStringLiteral("Fechar"));
    fechar->setObjectName(QStringLiteral("Fechra1"));
    fechar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    fechar->setShortcutContext(Qt::WindowShortcut);
    addAction(fechar);
    connect(fechar, &QAction::triggered, this, [this] { Fechra1Click(); });
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(DBGAcompanhamento)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { PopupMenu1->popup(w->mapToGlobal(p)); });
    }

    auto* topo = new QHBoxLayout;
    topo->addWidget(DBNavigator1);
    topo->addStretch(1);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addLayout(topo);
    l->addWidget(DBGAcompanhamento, 1);
    resize(720, 360);
}

TFAcompanhamentoContrato::~TFAcompanhamentoContrato() { DBGAcompanhamento->setModel(nullptr); }

bool TFAcompanhamentoContrato::eventFilter(QObject* o, QEvent* e)
{
    // Entering the grid puts the cursor on the note's text.
    if (o == DBGAcompanhamento && e->type() == QEvent::FocusIn) {
        const int linha = Modelo->linhaAtual();
        const int descricao = Modelo->coluna(QStringLiteral("Historico"));
        if (linha >= 0 && DBGAcompanhamento->currentIndex().column() != descricao)
            DBGAcompanhamento->setCurrentIndex(Modelo->index(linha, descricao));
    }
    return QDialog::eventFilter(o, e);
}

bool TFAcompanhamentoContrato::gravarNota()
{
    if (TAcompanhamentoCobranca.state() != db::State::Insert) return TAcompanhamentoCobranca.Post();
    const QString historico = TAcompanhamentoCobranca.FieldByName(QStringLiteral("Historico")).AsString();
    const QDateTime data = TAcompanhamentoCobranca.FieldByName(QStringLiteral("Data")).AsDateTime();
    const QString responsavel = TAcompanhamentoCobranca.FieldByName(QStringLiteral("Responsavel")).AsString();
    // The note is written before the typed row is let go: an error keeps the text.
    const bool gravada = AdicionarAcompanhamentoContrato(m_banco, m_chave2, historico, responsavel, data);
    TAcompanhamentoCobranca.Cancel();
    if (!gravada) return false;
    TAcompanhamentoCobranca.Refresh();
    TAcompanhamentoCobranca.Last();
    if (AoMudarAcompanhamento) AoMudarAcompanhamento();
    return true;
}

void TFAcompanhamentoContrato::done(int r)
{
    if (m_fechada) {
        QDialog::done(r);
        return;
    }
    m_fechada = true;
    DBGAcompanhamento->ConfirmarEdicao();
    try {
        const db::State s = TAcompanhamentoCobranca.state();
        if (s == db::State::Insert || s == db::State::Edit) {
            if (TAcompanhamentoCobranca.FieldByName(QStringLiteral("Historico")).AsString().trimmed().isEmpty())
                TAcompanhamentoCobranca.Cancel();
            else
                gravarNota();
        }
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
    }
    TAcompanhamentoCobranca.Close();
    QDialog::done(r);
}
