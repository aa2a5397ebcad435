#pragma once
// The frame shared by the support upload and the version update windows: a
// large bold red caption over its blue shadow (`LAtualizando`), an optional
// blue gauge, a "Cancelar" button, and the one-shot timer that starts the
// work once the window is on screen. Transfers report through Progresso(),
// which keeps the window painted and answering, and tells a transfer to stop
// when the user cancels.
#include "platform/net/Transferencia.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class JanelaSuporte : public QDialog {
    Q_OBJECT
public:
    JanelaSuporte(const QString& legenda, bool comMedidor, QWidget* parent = nullptr);

    QLabel* LAtualizando = nullptr;    // the blue shadow
    QLabel* LLegenda = nullptr;        // the red caption
    QProgressBar* GQuorel = nullptr;   // the gauge (upload only)
    QPushButton* BCancelar = nullptr;
    QTimer* Timer1 = nullptr;          // one second, single shot, started when shown

    // The transfer's progress callback of this window.
    net::ProgressoTransferencia Progresso();
    bool Cancelado() const { return m_cancelado; }

    // The work; runs once, from the timer.
    virtual void Executar() = 0;

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    bool m_iniciado = false;
    bool m_cancelado = false;
    bool m_trabalhando = false;

protected:
    // Marks the work as running (a close then means cancel).
    class Trabalho {
    public:
        explicit Trabalho(JanelaSuporte& j) : m_j(j) { m_j.m_trabalhando = true; }
        ~Trabalho() { m_j.m_trabalhando = false; }
    private:
        JanelaSuporte& m_j;
    };
};
