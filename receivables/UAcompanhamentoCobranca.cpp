#include "receivables/UAcompanhamentoCobranca.h"

#include "core/USenha.h"
#include "platform/ui/Mensagens.h"
#include "receivables/AcompanhamentoCobranca.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

using namespace receivables;

TFAcompanhamentoCobranca::TFAcompanhamentoCobranca(db::Database& banco, qint64 chave2, QWidget* parent)
    : QDialog(parent), TAcompanhamento(banco, QStringLiteral("AcompanhamentoCobranca")), m_banco(banco), m_chave2(chave2)
{
    setObjectName(QStringLiteral("FAcompanhamentoCobranca"));
    setWindowTitle(QStringLiteral("Acompanhamento da cobrança"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    TAcompanhamento.SetIndexFieldNames(QStringLiteral("Chave1;Chave2"));
    TAcompanhamento.SetFilter({{QStringLiteral("Chave1"), db::Op::Eq, chave2}});
    TAcompanhamento.OnNewRecord = [this](db::Dataset& ds) {
        ds.FieldByName(QStringLiteral("Chave1")).SetValue(m_chave2);
    };
    TAcompanhamento.AfterInsert = [](db::Dataset& ds) {
        const QDateTime agora = QDateTime::currentDateTime();
        ds.FieldByName(QStringLiteral("Data"))
            .SetValue(QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second())));
        ds.FieldByName(QStringLiteral("Responsavel")).SetAsString(UsuarioLogado().left(50));
    };
    // An empty note is dropped, not posted.
    TAcompanhamento.BeforePost = [](db::Dataset& ds) {
        if (ds.FieldByName(QStringLiteral("Historico")).AsString().trimmed().isEmpty()) {
            ds.Cancel();
            throw db::Abort();
        }
    };
    TAcompanhamento.AfterPost = [this](db::Dataset&) {
        MarcarAcompanhamentoCobranca(m_banco, m_chave2);
        if (AoMudarAcompanhamento) AoMudarAcompanhamento();
    };
    TAcompanhamento.Open();

    Modelo = new ui::ModeloEdicao(TAcompanhamento,
                                  {{QStringLiteral("Data"), QStringLiteral("Data / hora"), 120, true, true},
                                   {QStringLiteral("Responsavel"), QStringLiteral("Responsável"), 130},
                                   {QStringLiteral("Historico"), QStringLiteral("Descrição"), 420}},
                                  false, this);
    DBGrid1 = new ui::GradeEdicao(*Modelo, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBNavigator1 = new ui::Navegador(TAcompanhamento, *DBGrid1,
                                     {ui::AcaoNavegador::Incluir, ui::AcaoNavegador::Excluir, ui::AcaoNavegador::Editar,
                                      ui::AcaoNavegador::Gravar, ui::AcaoNavegador::Cancelar},
                                     this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    const int descricao = Modelo->coluna(QStringLiteral("Historico"));
    // A new note is typed in "Descrição"; Enter there goes to the next note.
    DBNavigator1->AposIncluir = [this, descricao] {
        DBGrid1->setFocus();
        const int linha = Modelo->linhaAtual();
        if (linha >= 0) DBGrid1->setCurrentIndex(Modelo->index(linha, descricao));
    };
    // A new note goes through the routine that every writer of notes uses.
    DBNavigator1->AoGravar = [this] { return gravarNota(); };
    DBGrid1->UltimaEnter = descricao;
    DBGrid1->FimDaLinha = [this, descricao](int linha) {
        if (linha + 1 < Modelo->linhasGravadas() && Modelo->irPara(linha + 1))
            DBGrid1->setCurrentIndex(Modelo->index(linha + 1, descricao));
        return false;
    };
    DBGrid1->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    QAction* fechar = PopupMenu1->addAction(QStringLiteral("Fechar"));
    fechar->setObjectName(QStringLiteral("Fechar1"));
    fechar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    fechar->setShortcutContext(Qt::WindowShortcut);
    addAction(fechar);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    auto* topo = new QHBoxLayout;
    topo->addWidget(DBNavigator1);
    topo->addStretch(1);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addLayout(topo);
    l->addWidget(DBGrid1, 1);
    resize(720, 360);
}

bool TFAcompanhamentoCobranca::eventFilter(QObject* o, QEvent* e)
{
    // Entering the grid puts the cursor on the note's text.
    if (o == DBGrid1 && e->type() == QEvent::FocusIn) {
        const int linha = Modelo->linhaAtual();
        const int descricao = Modelo->coluna(QStringLiteral("Historico"));
        if (linha >= 0 && DBGrid1->currentIndex().column() != descricao)
            DBGrid1->setCurrentIndex(Modelo->index(linha, descricao));
    }
    return QDialog::eventFilter(o, e);
}

TFAcompanhamentoCobranca::~TFAcompanhamentoCobranca() { DBGrid1->setModel(nullptr); }

bool TFAcompanhamentoCobranca::gravarNota()
{
    if (TAcompanhamento.state() != db::State::Insert) return TAcompanhamento.Post();
    const QString historico = TAcompanhamento.FieldByName(QStringLiteral("Historico")).AsString();
    const QDateTime data = TAcompanhamento.FieldByName(QStringLiteral("Data")).AsDateTime();
    const QString responsavel = TAcompanhamento.FieldByName(QStringLiteral("Responsavel")).AsString();
    // Written before the typed row is let go: an error keeps the text.
    const bool gravada = AdicionarAcompanhamentoCobranca(m_banco, m_chave2, historico, responsavel, data);
    TAcompanhamento.Cancel();
    if (!gravada) return false;
    TAcompanhamento.Refresh();
    TAcompanhamento.Last();
    if (AoMudarAcompanhamento) AoMudarAcompanhamento();
    return true;
}

void TFAcompanhamentoCobranca::done(int r)
{
    if (m_fechada) {
        QDialog::done(r);
        return;
    }
    m_fechada = true;
    // What is being typed is kept; an empty note goes.
    DBGrid1->ConfirmarEdicao();
    try {
        if (TAcompanhamento.state() == db::State::Insert || TAcompanhamento.state() == db::State::Edit) {
            if (TAcompanhamento.FieldByName(QStringLiteral("Historico")).AsString().trimmed().isEmpty())
                TAcompanhamento.Cancel();
            else
                gravarNota();
        }
        if (ConferirAcompanhamentoCobranca(m_banco, m_chave2) && AoMudarAcompanhamento) AoMudarAcompanhamento();
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
    }
    TAcompanhamento.Close();
    QDialog::done(r);
}
