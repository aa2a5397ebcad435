/*
 * Builds the support window and controls when its work starts and how it is cancelled. Showing the
 * window starts Timer1, whose timeout calls Executar once; a transfer there reports through
 * Progresso(), which also lets the Cancel click arrive. The flags m_iniciado, m_trabalhando and
 * m_cancelado decide whether reject() closes the window or only asks the work to stop.
 */
#include "core/JanelaSuporte.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

JanelaSuporte::JanelaSuporte(const QString& legenda, bool comMedidor, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(legenda);
    setModal(true);
    QFont fonte = font();
    fonte.setPointSize(22);
    fonte.setBold(true);
    LAtualizando = new QLabel(legenda, this);
    LAtualizando->setObjectName(QStringLiteral("LAtualizando"));
    LAtualizando->setFont(fonte);
    LAtualizando->setStyleSheet(QStringLiteral("color: #000080;"));
    // Opposite margins give both labels the same size in the shared cell, with this text three
    // pixels further right and down.
    LAtualizando->setContentsMargins(3, 3, 0, 0);
    LLegenda = new QLabel(legenda, this);
    LLegenda->setObjectName(QStringLiteral("LLegenda"));
    LLegenda->setFont(fonte);
    LLegenda->setStyleSheet(QStringLiteral("color: #ff0000; background: transparent;"));
    LLegenda->setContentsMargins(0, 0, 3, 3);
    // The caption lies over its shadow, moved by three pixels.
    auto* sobrepostos = new QGridLayout;
    sobrepostos->addWidget(LAtualizando, 0, 0, Qt::AlignCenter);
    sobrepostos->addWidget(LLegenda, 0, 0, Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sobrepostos);
    if (comMedidor) {
        GQuorel = new QProgressBar(this);
        GQuorel->setObjectName(QStringLiteral("GQuorel"));
        GQuorel->setRange(0, 100);
        GQuorel->setValue(0);
        GQuorel->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #0000ff; }"));
        layout->addWidget(GQuorel);
    }
    BCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BCancelar->setObjectName(QStringLiteral("BCancelar"));
    // Keeps Enter from pressing Cancel.
    BCancelar->setAutoDefault(false);
    layout->addWidget(BCancelar, 0, Qt::AlignRight);
    connect(BCancelar, &QPushButton::clicked, this, &JanelaSuporte::reject);
    setMinimumWidth(420);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (m_iniciado) return;
        m_iniciado = true;
        Executar();
    });
}

void JanelaSuporte::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Showing the window again before the work has begun restarts the full second; afterwards it
    // starts nothing.
    if (!m_iniciado) Timer1->start();
}

void JanelaSuporte::reject()
{
    // During a transfer the button (or the close box) asks it to stop; the
    // work then closes the window itself.
    if (m_trabalhando) {
        m_cancelado = true;
        BCancelar->setEnabled(false);
        return;
    }
    Timer1->stop();
    // Marks the work as started so that a later show cannot launch it after a cancel.
    m_iniciado = true;
    QDialog::reject();
}

net::ProgressoTransferencia JanelaSuporte::Progresso()
{
    // The callback holds this window's pointer, so the window must outlive the transfer.
    return [this](qint64 feito, qint64 total) {
        if (GQuorel && total > 0) {
            // The gauge counts in kilobytes so large files stay within its range.
            GQuorel->setMaximum(int(qMin<qint64>(total / 1024 + 1, 2000000000)));
            GQuorel->setValue(int(qMin<qint64>(feito / 1024, GQuorel->maximum())));
        }
        // Runs before the flag is read, so a click delivered here stops the transfer at this very
        // report.
        QApplication::processEvents();
        return !m_cancelado;
    };
}
