/*
 * Shows the CFOP register in a grid with insert, delete and search, and numbers its rows with
 * two-digit keys. The dialog works on a dataset handed in by the caller, which it then shares, or
 * on one it creates, sorted by Natureza and with the insert rule hung on it. An insert computes
 * the key first, fills it into the new record and posts at once, so the clerk edits a row that is
 * already stored. The search moves the dataset's own cursor and the grid selection follows.
 */
#include "sales/UCFOP.h"

#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/TabelasVendas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace sales {

QString ProximaChaveCFOP(db::Database& banco)
{
    // Keys are zero-padded, so the highest text is the highest number.
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT MAX(Chave) FROM CFOP"));
    QSqlQuery& q = *st;
    // MAX over an empty table still returns one row, holding NULL. Its text is empty and converts
    // to 0, so the first key is "01"; a highest key of "09" gives 9 + 1 and the text "10".
    const int ultimo = q.next() ? q.value(0).toString().trimmed().toInt() : 0;
    const int proximo = ultimo + 1;
    if (proximo > 99)
        throw db::Error(QStringLiteral("O cadastro de naturezas já tem 99 códigos, o máximo que o código de "
                                       "2 dígitos comporta."));
    return QStringLiteral("%1").arg(proximo, 2, 10, QLatin1Char('0'));
}

void RegrasCFOP(db::Table& t)
{
    // The key, from the BeforeInsert to the OnNewRecord of one insert.
    auto proxima = std::make_shared<QString>();
    t.BeforeInsert = [&t, proxima](db::Dataset&) { *proxima = ProximaChaveCFOP(t.database()); };
    t.OnNewRecord = [proxima](db::Dataset& ds) { ds.FieldByName(QStringLiteral("Chave")).SetAsString(*proxima); };
}

}

TFCFOP::TFCFOP(db::Database& banco, db::Table* tcfop, QWidget* parent) : QDialog(parent), m_tcfop(tcfop)
{
    setObjectName(QStringLiteral("FCFOP"));
    setWindowTitle(QStringLiteral("CFOP"));
    // Only a dataset created here is declared, sorted, given the insert rule and opened. One that
    // comes from the caller is used as it stands, with the caller's order and current row.
    if (!m_tcfop) {
        sales::DeclararTabelas();
        m_proprio = std::make_unique<db::Table>(banco, QStringLiteral("CFOP"));
        m_tcfop = m_proprio.get();
        m_tcfop->SetIndexFieldNames(QStringLiteral("Natureza"));
        sales::RegrasCFOP(*m_tcfop);
        m_tcfop->Open();
    }

    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto botao = [&](const QString& nome, const QString& dica, const QString& texto, auto acao) {
        auto* b = new QToolButton(this);
        b->setObjectName(nome);
        b->setText(texto);
        b->setToolTip(dica);
        connect(b, &QToolButton::clicked, this, acao);
        topo->addWidget(b);
    };
    botao(QStringLiteral("Incluir"), QStringLiteral("Incluir"), QStringLiteral("+"), [this] { Incluir(); });
    botao(QStringLiteral("Excluir"), QStringLiteral("Excluir"), QStringLiteral("−"), [this] { Excluir(); });
    topo->addSpacing(16);
    topo->addWidget(new QLabel(QStringLiteral("Localizar por cfop (descrição)"), this));
    m_localizar = new QLineEdit(this);
    m_localizar->setObjectName(QStringLiteral("ELocalizar"));
    connect(m_localizar, &QLineEdit::textChanged, this, &TFCFOP::ELocalizarChange);
    topo->addWidget(m_localizar, 1);
    raiz->addLayout(topo);

    using C = ui::ColunaEdicao;
    // "Observações" and "CST" name fields the register does not keep: they stay empty.
    m_grade = new ui::GradeEdicao(*m_tcfop,
                                     {C{QStringLiteral("Chave"), QStringLiteral("Código"), 0, true},
                                      C{QStringLiteral("CFOP"), QStringLiteral("CFOP")},
                                      C{QStringLiteral("Natureza"), QStringLiteral("Natureza")},
                                      C{QStringLiteral("CARCAP"), QStringLiteral("CAR/CAP")},
                                      C{QStringLiteral("Faturamento"), QStringLiteral("Faturamento")},
                                      C{QStringLiteral("Observacoes"), QStringLiteral("Observações"), 0, true},
                                      C{QStringLiteral("CST"), QStringLiteral("CST"), 0, true}},
                                     this);
    m_grade->setObjectName(QStringLiteral("DBGGrupos"));
    m_grade->setColumnWidth(0, 50);
    m_grade->setColumnWidth(1, 60);
    m_grade->setColumnWidth(2, 300);
    raiz->addWidget(m_grade);
    resize(760, 420);
    // With no current row the index is negative, so it is raised to 0. Column 1 is chosen because
    // column 0, the key, is read-only.
    const int linha = m_grade->Modelo()->linhaAtual();
    m_grade->setCurrentIndex(m_grade->Modelo()->index(std::max(linha, 0), 1));
}

TFCFOP::~TFCFOP()
{
    // The grid listens to the dataset: it goes first when the dataset is the window's own.
    delete m_grade;
}

void TFCFOP::ELocalizarChange(const QString& texto)
{
    // Runs at each keystroke. A text that is not found leaves the cursor and the selection where
    // they were; a match moves the dataset itself, and so also the caller's when it is shared.
    if (!m_tcfop->Active()) return;
    if (m_tcfop->Locate(QStringLiteral("Natureza"), texto)) {
        const int linha = m_grade->Modelo()->linhaAtual();
        if (linha >= 0) m_grade->setCurrentIndex(m_grade->Modelo()->index(linha, 1));
    }
}

void TFCFOP::Incluir()
{
    try {
        m_tcfop->Insert();
        if (!m_tcfop->Post()) m_tcfop->Cancel();
    } catch (const ErroComMensagem& e) {
        // The row begun is given up before the message.
        if (m_tcfop->state() != db::State::Browse) m_tcfop->Cancel();
        ui::ErroPadrao(e.mensagem());
        return;
    }
    // The clerk types the new row's code next: the focus goes to it.
    const int linha = m_grade->Modelo()->linhaAtual();
    if (linha >= 0) m_grade->setCurrentIndex(m_grade->Modelo()->index(linha, 1));
    m_grade->setFocus(Qt::OtherFocusReason);
}

void TFCFOP::Excluir()
{
    if (!m_tcfop->Active() || m_tcfop->IsEmpty()) return;
    ui::ExecutarAcao([&] {
        m_tcfop->Delete();
    });
}
