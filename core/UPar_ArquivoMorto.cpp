/*
 * Takes a limit date from the user and runs the archive with it once the question is confirmed.
 * The button handler passes arquivomorto::Arquivar a callback that moves the main window's bar
 * while this window is disabled. Success closes the dialog before the final message, while an
 * ErroComMensagem leaves it open for another try.
 */
#include "core/UPar_ArquivoMorto.h"

#include "core/ArquivoMorto.h"
#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/JanelaPrincipal.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFPar_ArquivoMorto::TFPar_ArquivoMorto(db::Database& banco, QProgressBar* progresso, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco), m_progresso(progresso)
{
    setObjectName(QStringLiteral("FPar_ArquivoMorto"));
    DTPData = new QDateEdit(QDate::currentDate(), this);
    DTPData->setObjectName(QStringLiteral("DTPData"));
    DTPData->setCalendarPopup(true);
    DTPData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    BitBtn1 = new QPushButton(QStringLiteral("Executar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Limite do arquivo morto"), DTPData);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    connect(BitBtn1, &QPushButton::clicked, this, &TFPar_ArquivoMorto::BitBtn1Click);
}

void TFPar_ArquivoMorto::showEvent(QShowEvent* e)
{
    // The date goes back to today at every show, so a limit chosen earlier is not carried over
    // when the same window is shown again.
    DTPData->setDate(QDate::currentDate());
    ui::JanelaParametros::showEvent(e);
}

void TFPar_ArquivoMorto::BitBtn1Click()
{
    const QDate limite = DTPData->date();
    if (!ui::Confirmar(arquivomorto::Pergunta(limite))) return;
    QProgressBar* barra = m_progresso;
    try {
        // The wait cursor lives only as long as the try block, so it is gone before either message
        // is shown.
        ui::CursorEspera espera;
        setEnabled(false);
        arquivomorto::Arquivar(m_banco, limite, [barra](int passo, int total) {
            if (barra) {
                barra->setMaximum(total);
                barra->setValue(passo);
                barra->repaint();
            }
            // Repaint only: the window is disabled, nothing can start twice.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const ErroComMensagem& e) {
        // The window is given back to the clerk, its bar at zero.
        setEnabled(true);
        if (barra) barra->setValue(0);
        ui::ErroPadrao(e.mensagem());
        return;
    }
    setEnabled(true);
    if (barra) barra->setValue(0);
    accept();
    ui::ShowMessage(arquivomorto::MensagemSucesso);
}

namespace arquivomorto {

void RegistrarJanela()
{
    // The bar and the parent are looked up when the lambda runs, not at registration. Without a
    // main window the bar is null and the archive runs without showing progress.
    comandos::RegistrarJanela(QStringLiteral("TFPar_ArquivoMorto"), []() -> QWidget* {
        principal::JanelaPrincipal* p = principal::Atual();
        return new TFPar_ArquivoMorto(bd::Bancos().Database1, p ? p->Progresso() : nullptr, principal::Pai());
    });
}

}
